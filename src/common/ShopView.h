#pragma once
// What the main form and the web shop's catalogue frame know of each other. The main form
// creates the catalogue by its registered frame class name and fills it through
// TShopView; the catalogue reaches the page's customer login and cart caption through
// TShopHost, which the session's main form implements.
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"

namespace tallyra {

// A condition on the catalogue's item query, its values bound ("?" in Sql, one value each).
struct TShopFilter {
    std::string Sql;
    db::Params Params;
};

class TShopView {
public:
    virtual ~TShopView() = default;
    // Fills the frame with the cards of the items that match the filter and the group
    // (0: all groups).
    virtual void BuildShopCards(const TShopFilter& searchFilter, int32_t groupId) = 0;
};

class TShopHost {
public:
    virtual ~TShopHost() = default;
    // Opens the customer login when nobody is logged in.
    virtual void MakeCustLogin() = 0;
    virtual void UpdateCartCaption() = 0;
    // Builds the shop page again (after the customer's store changed).
    virtual void RefreshShopView() = 0;
    // The page's header and menus as for a visitor, once the session's customer was logged
    // out under it (the account ended meanwhile).
    virtual void CustomerLoggedOut() = 0;
};

// The calling session's main form as a shop host (else a shown form that is one); null
// when there is none.
TShopHost* SessionShopHost();

}  // namespace tallyra
