#pragma once
// What an administrator leaves the staff user (user 2) on one screen, stored as another
// session stores it (the rights' version raised): the user's open screens meet it at their
// next write. Features: Open 1, Add 2, Edit 4, Delete 8.
#include <string_view>

#include "common/StoredVersions.h"
#include "platform/db/Connection.h"

namespace tallyra::testing {

inline void LeaveStaffRights(db::Connection& db, std::string_view screen, int features) {
    db.Execute("Delete From secUsersList Where User_id = 2");
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, ?, ?)",
               {Variant(std::string(screen)), Variant(features)});
    RaiseStoredVersion(db, TStoredVersion::Accounts);
}

}  // namespace tallyra::testing
