#pragma once
// The session's account service: staff and customer credentials checked against their
// stored hashes under the login throttle, accounts read into and written from the packed
// user and rights texts, name uniqueness, deletion rules, a group's flags handed to its
// users, and the user log cleared. Every value reaches the SQL bound.
//
//     TUserSecurity security(module.Conn, module.ClientAddress());
//     if (security.Login_User(EncodeTransport(name), EncodeTransport(password))) ...
//     else if (security.Throttled()) ...   // refused without checking the password
//
// Customers' user names are stored in the letter-pair code; staff names as typed. The
// transport form (URL coding, then the letter-pair code) only carries texts between the
// server's own objects: it hides nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/LoginThrottle.h"

namespace tallyra {

class Tx11AdoConnection;

std::string EncodeTransport(std::string_view text);
std::string DecodeTransport(std::string_view text);

// The staff account as it is stored now, in the packed user and rights texts a login reads
// (the group's number kept); false, both texts empty, when the account can no longer log
// in: deleted, made a group, or expired. A session that is logged in with it follows it.
bool StoredStaffAccount(Tx11AdoConnection& conn, int32_t userId, std::string& userText, std::string& rightsText);
// What the customer's account is now to a session logged in with that (stored) user name:
// open, ended (expired, or its user name changed) or gone (the customer deleted).
enum class TStoredCustomer { Open, Ended, Gone };
TStoredCustomer StoredCustomerAccount(Tx11AdoConnection& conn, int32_t customerId, std::string_view userName);

class TOperationSecurity {
public:
    explicit TOperationSecurity(Tx11AdoConnection& conn);
    // Features of the secUsers row (0 without one).
    void GetUserMainPerm(int32_t userId, int32_t& features);

    Tx11AdoConnection& Conn;
    std::string ErrorMsg;
};

class TUserSecurity {
public:
    // The service on the session's connection; ClientAddress keys the throttle.
    explicit TUserSecurity(Tx11AdoConnection& conn1, std::string clientAddress = {},
                           TLoginThrottle& throttle = TLoginThrottle::Process());
    ~TUserSecurity();

    std::string ErrorMsg;
    std::unique_ptr<TOperationSecurity> UserSec;
    Tx11AdoConnection& Conn;

    // Credentials in transport form. False for a wrong or refused try; Throttled() tells
    // which.
    bool Login_User(std::string_view pUserName, std::string_view pPassword);
    bool Login_CustUser(std::string_view pCustUserName, std::string_view pPassword);
    // The last login was refused by the throttle, without checking its password.
    bool Throttled() const { return throttled_; }

    // Plain credentials. An unknown name takes as long as a wrong password; an empty name
    // or password, a group, an expired account, customer 0 and an account without a stored
    // password never match.
    bool IsAccountValid(std::string_view pUserName, std::string_view pPassword);
    bool IsCustAccountValid(std::string_view pCustUserName, std::string_view pPassword);

    // The packed user and rights texts of an account (both empty when there is none).
    void GetAccountInfo(std::string_view pUserName, std::string& userGrPerm, std::string& userScrPerm);
    void GetCustAccountInfo(std::string_view pCustUserName, std::string& userGrPerm, std::string& userScrPerm);
    // The same by id, both in transport form; Parent_ID stays 0.
    void GetUserInfo(int32_t pUserId, std::string& userGrPerm, std::string& userScrPerm);
    // Writes the account's row and, unless the rights text is blank, its whole rights list,
    // in one unit (the caller's, when one is open). False with ErrorMsg and nothing changed
    // on failure.
    bool UpdateAccountInfo(int32_t pUserId, std::string_view pUserPrvillage, std::string_view userScrPerm);

    bool IsUserNameValid(int32_t pUserId, std::string_view pUserName);
    bool IsCustUserNameValid(int32_t pCustId, std::string_view pCustUserName);
    // IsRoot: the account is a group.
    bool CanDeleteUser(int32_t userId, bool isRoot);
    bool CLearUserLog(int32_t pUserId, int32_t pDateStart, int32_t pDateEnd);
    void GetUserMainPerm(int32_t pUserId, int32_t& pFeatures);
    // Every user of the group gets the features (the group's own when 0); false with
    // ErrorMsg when the statement fails.
    bool OverrideChildrenPremissions(int32_t pParentId, int32_t pFeatures);
    std::string ErrorMessage() const { return ErrorMsg; }

private:
    bool LoginAs(TLoginKind kind, std::string_view pUserName, std::string_view pPassword);
    std::string clientAddress_;
    TLoginThrottle& throttle_;
    bool throttled_ = false;
};

}  // namespace tallyra
