#pragma once
// The older connection class of the library with its permission objects, kept for
// callers written against it: per-user options, per-function permissions in the tables
// sec_Functions and sec_Perm, and a few one-line lookups more than Tx11AdoConnection has.
// It works on the file database through the library connection it derives from; the
// database file lies in a data folder named in the program ini file (section "App", key
// _Identifier). Failures are shown in the library's error box and give 0, false or Empty.
//
//     Tx60AdoConnection legacy;
//     legacy._DatabaseFile = "Legacy.db";
//     Tx60AdoSecurity rights("frmStores", 12, ft_Form);
//     rights.SetConnection(&legacy);        // registered on opening
//     legacy.OpenDatabase();
//     legacy.ReadPermissions(userId);       // sets rights' four flags
//     dataSet.Set_Security(&rights);       // the dataset asks before add, edit, delete
//
// Criteria take their values bound ("?" and params); values of fields go through the
// connection's binding, never into the SQL text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"

namespace tallyra {

enum Tx60FuncTypes { ft_Unknown, ft_Form, ft_Report, ft_Proc };

// A function's four permissions, all granted until ReadPermissions says otherwise. A
// refused permission is reported in the session's language when ShowError is set.
class Tx60Security : public Tx60DataSetRights {
public:
    // ownerName: the name of the screen the object belongs to (stored with the function).
    explicit Tx60Security(std::string ownerName = {}, int funcId = 0, Tx60FuncTypes type = ft_Unknown);

    const char* About() const { return "Tx60Security"; }
    Tx60FuncTypes Func_type = ft_Unknown;
    int Func_id = 0;
    std::string Desc_a, Desc_e;
    bool ShowError = true;
    const std::string& OwnerName() const { return owner_; }

    bool CanOpen() const;
    bool CanAdd() const override;
    bool CanEdit() const override;
    bool CanDel() const override;
    void SetPermissions(bool canOpen, bool canAdd, bool canEdit, bool canDel);

private:
    bool Checked(bool flag, const char* arabic, const char* english) const;
    std::string owner_;
    bool canOpen_ = true, canAdd_ = true, canEdit_ = true, canDel_ = true;
};

class Tx60AdoConnection;

// A permission object registered with a connection.
class Tx60AdoSecurity : public Tx60Security {
public:
    using Tx60Security::Tx60Security;
    ~Tx60AdoSecurity() override;
    Tx60AdoSecurity(const Tx60AdoSecurity&) = delete;
    Tx60AdoSecurity& operator=(const Tx60AdoSecurity&) = delete;

    Tx60AdoConnection* Connection() const { return conn_; }
    // Registers the object with the connection (and leaves the previous one).
    void SetConnection(Tx60AdoConnection* connection);

private:
    friend class Tx60AdoConnection;
    Tx60AdoConnection* conn_ = nullptr;
};

class Tx60AdoConnection : public Tx11AdoConnection {
public:
    Tx60AdoConnection();
    ~Tx60AdoConnection();

    std::string _DatabaseFile;
    // Table names: letters, digits and underscores, at most 64 characters; others are
    // refused by the setters.
    const std::string& _TableOptions() const { return tblOptions_; }
    const std::string& _TableFunctions() const { return tblFuncs_; }
    const std::string& _TableUsers() const { return tblUsers_; }
    const std::string& _TablePerm() const { return tblPerm_; }
    bool SetTableOptions(std::string_view name) { return SetTable(tblOptions_, name); }
    bool SetTableFunctions(std::string_view name) { return SetTable(tblFuncs_, name); }
    bool SetTableUsers(std::string_view name) { return SetTable(tblUsers_, name); }
    bool SetTablePerm(std::string_view name) { return SetTable(tblPerm_, name); }
    // The ini key of the data folder; a blank name restores "Data path".
    const std::string& _Identifier() const { return ident_; }
    void SetIdentifier(std::string_view key);

    // The folder the database file is in, as last read from or written to the ini key.
    const std::filesystem::path& DataPath() const { return dataPath_; }

    // Opens data folder + _DatabaseFile when not connected, then registers the security
    // objects. A missing file is reported with its name. True when connected.
    bool OpenDatabase();
    // Moves to another database file inside the server's files folder: its folder goes to
    // the ini key and the connection is opened there. A path outside that folder or a
    // missing file is refused (false, with a message).
    bool RelocateData(const std::filesystem::path& file);

    // The option's text for the user, or pDefault when there is none; inserts nothing.
    Variant ReadOption(std::string_view optionName, const Variant& pDefault, int32_t userId);
    void SaveOption(std::string_view optionName, const Variant& optionData, int32_t userId);

    // Sets the registered objects' flags from the user's permission rows; rows of
    // functions this connection has not registered are left alone.
    void ReadPermissions(int32_t userId);
    void CopyUserOptions(int32_t sourceUserId, int32_t destUserId);
    void CopyUserPerm(int32_t sourceUserId, int32_t destUserId);

    // The column's value in the first or last row in stored order (Empty-safe: 0 when no row).
    Variant DFirst(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                   const db::Params& params = {});
    Variant DLast(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                  const db::Params& params = {});
    // Whether another row of the table has the value now in the field: false at once when
    // the value did not change since the edit began.
    bool DExist(std::string_view tableName, const TField& field, std::string_view criteria = "",
                const db::Params& params = {});
    // Whether a row has all the fields' present values; no fields shows "DValid error: no
    // specified fields." and ends the action.
    bool DValid(std::string_view tableName, const std::vector<const TField*>& fields);

    const std::vector<Tx60AdoSecurity*>& SecList() const { return secList_; }
    // Stores the registered objects' functions that the functions table lacks, each with
    // a row for every user that grants nothing. OpenDatabase does this after connecting;
    // a caller that opened the connection itself calls it.
    void RegisterSecurityObjects();

private:
    friend class Tx60AdoSecurity;
    bool EnsureOpen();
    Variant FirstOrLast(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                        const db::Params& params, bool last);
    // Shows the failure with the statement and keeps it in ErrorMessage.
    void Report(const std::exception& e, std::string_view sql);
    static bool SetTable(std::string& table, std::string_view name);

    std::string tblOptions_ = "Options", tblFuncs_ = "sec_Functions", tblUsers_ = "sec_Users", tblPerm_ = "sec_Perm";
    std::string ident_ = "Data path";
    std::filesystem::path dataPath_;
    std::vector<Tx60AdoSecurity*> secList_;
};

}  // namespace tallyra
