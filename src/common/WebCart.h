#pragma once
// The web shop's cart: lines kept in the session (TUniMainModule::CartList), not in the
// database, until the checkout turns them into one booking. A line is one item of one
// store; lines added through AddToCart are unique per (Item_id, Store_id), and a line's
// quantity never passes the stock seen when it was filled.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

namespace ui {
class TUniForm;
}

struct TCart {
    Currency CurrentQty;  // stock an order could book in the line's store when the line was filled
    int32_t Cust_ID = 0;
    std::string cmpType;  // from the cart screen's key
    std::string UnitcmpName, QtycmpName, pricecmplbl;
    int32_t Store_id = 0;
    int32_t Trans_type = 9;  // a booking
    int32_t Trans_id = 0, Row_id = 0;
    std::string Item_id;
    int32_t Batch_id = 0;
    int32_t Trans_date = 0, Exp_date = 0;
    int32_t Unit_id = 0, MainUnit_id = 0;
    Currency Unit_qty;
    Currency Qty, Bonus_Qty, Qty_in, Qty_out, Cost, Price;
    Currency Disc_a, Disc_b, Disc_a_2, Disc_b_2, Profit;
    int32_t Sales_Offer_Tr_Id = 0, Sales_Offer_Store_Id = 0, Pur_Off_Store_id = 0, Pur_Off_Trans_id = 0,
            Pur_Off_Trans_Type = 0;
    bool Deleted = false;
    int32_t Serial_id = 0, Return_id = 0;
    Currency TaxAmount, TaxPercent;
    std::string Name_a, Name_e;
    int32_t Group_id = 0;
    Currency WebSitePrice;
    std::string WebSiteShotDesc, WebSiteDescription;
    std::string Group_Name_a, Group_name_E;
    std::string Unit_Name_A, Unit_Name_E;
    std::string Vendor_name, Vendor_nameE, CountryName_a, CountryName_e;
};

// A line as the cart window showed it: the figures an order of it books.
struct TShownCartLine {
    int32_t Store_id = 0;
    std::string Item_id;
    int32_t Unit_id = 0;
    Currency Unit_qty, Qty, Price, TaxAmount, TaxPercent;
    bool operator==(const TShownCartLine&) const = default;
};

struct TCartList {
    std::vector<TCart> Cart;  // in the order lines were added
    // The lines as the cart window last showed them, in the cart's order; empty until it
    // did. An order is taken only of a cart that is still what the customer saw.
    std::vector<TShownCartLine> Shown{};
};

// What the cart window shows of a line.
TShownCartLine ShownCartLine(const TCart& line);
// Whether the cart's lines are, one for one and in order, the lines it last showed.
bool CartAsShown(const TCartList& cart);

// The first line of that item (exact text) and store; -1 when none.
int FindCartLine(const TCartList& cart, std::string_view itemId, int32_t storeId);

// Adds the line, or raises the quantity of the cart's line of the same item and store by
// one while the stock seen allows (in base units: the quantity times the line's factor). A session without a logged-in customer gets the
// customer login instead and an unchanged cart; false then.
bool AddToCart(TCartList& cart, const TCart& line);
// Whether a customer's open window still acts for her: her login stands. If it does not,
// the session is logged out and says why, and the window closes.
bool CustomerWindowStands(ui::TUniForm& window);
// Removes every line of the item, in every store.
void RemoveFromCart(TCartList& cart, std::string_view itemId);
// The cart screen's key store + "|" + item + "|" + type: sets the line's Store_id (0 when
// no number), Item_id and cmpType; item receives the item code.
void ParseCartKey(std::string_view key, TCart& line, std::string& item);

// Great-circle distance in km (haversine, earth radius 6371 km); 0 when any coordinate is
// exactly 0 (a location not set).
double GeoDistanceKm(double lat1, double lon1, double lat2, double lon2);

// The refusal of an order or an account change of a customer whose account was deleted
// since the login.
TBiText CustomerAccountGoneText();

// The customer login the cart opens for a visitor; the main form's unit registers it while
// the program starts.
void RegisterCustomerLogin(std::function<void()> openLogin);

}  // namespace tallyra
