/*
 * Connects an application to its SQLite data file and keeps per-user options, function rights and
 * small lookups in that database. OpenDatabase finds the folder through an ini entry, opens the
 * file and then registers the attached security objects; most database methods call EnsureOpen
 * first, so the first use opens the connection. Security objects and the connection point at each
 * other through conn_ and secList_, and both sides must be kept in step. Rights reach the objects
 * when ReadPermissions runs for a user, after which the Can... methods answer from memory.
 * Database errors are mostly caught here, shown in a box and turned into a default result.
 */
#include "lib/Tx60AdoConnection.h"

#include <algorithm>
#include <regex>

#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/Session.h"

namespace tallyra {
namespace {

// Without a current session this is false, so messages fall back to the left-to-right layout.
bool ArabicSession() {
    ui::TUniSession* s = ui::CurrentSession();
    return s && s->RTL();
}

std::string WithSlash(std::filesystem::path p) {
    std::string s = p.string();
    // An empty path stays empty, since adding a slash would turn it into the root folder.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// Whether path lies inside folder once both are resolved (no ".." or link leads out).
bool InsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    auto file = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    // With folder /srv/files, the path /srv/files/a/b.db gives "a/b.db" and passes, while
    // /srv/other/b.db gives "../other/b.db" and is refused. The folder itself gives "." and
    // passes, so a caller that needs a file must test for one too.
    auto rel = file.lexically_relative(root);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

// ---- permission objects ------------------------------------------------------------------

Tx60Security::Tx60Security(std::string ownerName, int funcId, Tx60FuncTypes type)
    : Func_type(type), Func_id(funcId), owner_(std::move(ownerName)) {}

// The flag is returned unchanged; ShowError only decides whether a refusal is also shown to the
// user. Asking for a right can therefore open a message box.
bool Tx60Security::Checked(bool flag, const char* arabic, const char* english) const {
    if (!flag && ShowError) ShowErrorBoxBiDi(arabic, english, ArabicSession());
    return flag;
}

bool Tx60Security::CanOpen() const {
    return Checked(canOpen_, "عفواً ليس لديك صلاحية تشغيل هذه الوظيفة.", "Sorry, you don't have permissions.");
}
bool Tx60Security::CanAdd() const {
    return Checked(canAdd_, "عفواً ليس لديك صلاحية الإضافة.", "Sorry, you don't have Add permission.");
}
bool Tx60Security::CanEdit() const {
    return Checked(canEdit_, "عفواً ليس لديك صلاحية التعديل.", "Sorry, you don't have Edit permission.");
}
bool Tx60Security::CanDel() const {
    return Checked(canDel_, "عفواً ليس لديك صلاحية الإلغاء.", "Sorry, you don't have Delete permission.");
}

void Tx60Security::SetPermissions(bool canOpen, bool canAdd, bool canEdit, bool canDel) {
    canOpen_ = canOpen, canAdd_ = canAdd, canEdit_ = canEdit, canDel_ = canDel;
}

Tx60AdoSecurity::~Tx60AdoSecurity() { SetConnection(nullptr); }

// Leaves the old connection's list before joining the new one, so an object is in one secList_ at
// most. The early return keeps a repeated call from adding it twice. Attaching stores no function
// row and reads no rights; RegisterSecurityObjects and ReadPermissions do that.
void Tx60AdoSecurity::SetConnection(Tx60AdoConnection* connection) {
    if (conn_ == connection) return;
    if (conn_) std::erase(conn_->secList_, this);
    conn_ = connection;
    if (conn_) conn_->secList_.push_back(this);
}

// ---- the connection ----------------------------------------------------------------------

Tx60AdoConnection::Tx60AdoConnection() { Name = "Tx60AdoConnection"; }

Tx60AdoConnection::~Tx60AdoConnection() {
    // Clears the back pointers so that security objects outliving the connection don't reach into
    // a destroyed list. It sets conn_ directly because SetConnection would erase from secList_
    // during this loop.
    for (Tx60AdoSecurity* s : secList_) s->conn_ = nullptr;
}

// Table names are joined into the SQL text, where a bound parameter can't stand, so only plain
// identifiers of 1 to 64 characters are accepted. "Users_2" passes; "2Users" and "a.b" return
// false and leave table as it was.
bool Tx60AdoConnection::SetTable(std::string& table, std::string_view name) {
    static const std::regex identifier("^[A-Za-z_][A-Za-z0-9_]{0,63}$");
    if (!std::regex_match(name.begin(), name.end(), identifier)) return false;
    table = std::string(name);
    return true;
}

// The key names the ini entry that OpenDatabase reads and writes, so a change has no effect on a
// connection that is already open.
void Tx60AdoConnection::SetIdentifier(std::string_view key) { ident_ = IsBlank(key) ? "Data path" : std::string(key); }

// ErrorMessage keeps the exception text alone, while the box adds the statement. Nothing is
// rethrown, so callers carry on to their default result.
void Tx60AdoConnection::Report(const std::exception& e, std::string_view sql) {
    ErrorMessage = e.what();
    ShowErrorBox(ErrorMessage + "\n" + std::string(sql));
}

bool Tx60AdoConnection::OpenDatabase() {
    if (Connected()) return true;
    dataPath_ = ReadIni("App", ident_, WithSlash(Folders().programFolder / "Data"));
    const std::filesystem::path file = dataPath_ / _DatabaseFile;
    // The original asked for the file in a dialog here; a server has nobody to ask.
    if (_DatabaseFile.empty() || !std::filesystem::is_regular_file(file)) {
        ErrorMessage = "The database file was not found: " + file.string();
        ShowErrorBox(ErrorMessage);
        return false;
    }
    // Stores the folder in use, so a default taken on the first run becomes an explicit ini entry.
    // This happens before Open and stays even if opening fails.
    WriteIni("App", ident_, WithSlash(dataPath_));
    db::ConnectParams params = db::ConnectParams::Sqlite(file.string());
    // SQLite normally creates a missing file, which would hide a wrong path behind an empty
    // database.
    params.mustExist = true;
    SetConnectParams(params);
    try {
        Open();
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        ShowErrorBox(ErrorMessage);
        return false;
    }
    RegisterSecurityObjects();
    return Connected();
}

bool Tx60AdoConnection::RelocateData(const std::filesystem::path& file) {
    if (!InsideFolder(file, Folders().filesFolder) || !std::filesystem::is_regular_file(file)) {
        ErrorMessage = "The database file must be a file inside the files folder: " + file.string();
        ShowErrorBox(ErrorMessage);
        return false;
    }
    // The ini entry and _DatabaseFile must both be set before OpenDatabase, which builds its path
    // from them. For /srv/files/b/shop.db they become "/srv/files/b/" and "shop.db".
    WriteIni("App", ident_, WithSlash(file.parent_path()));
    _DatabaseFile = file.filename().string();
    // OpenDatabase returns at once while connected, so without this the old file would stay in
    // use.
    Close();
    return OpenDatabase();
}

bool Tx60AdoConnection::EnsureOpen() { return Connected() || OpenDatabase(); }

// A function met for the first time is stored once (two sessions registering it at the
// same time insert one row) and every user gets a row that grants nothing: rights are
// given on purpose, not by registering a screen.
void Tx60AdoConnection::RegisterSecurityObjects() {
    if (secList_.empty() || !Connected()) return;
    const std::string insertFunc = "Insert Into " + tblFuncs_ +
                                   " (Func_id, Type_id, Desc_a, Desc_e, Unit_name) Values (?, ?, ?, ?, ?) "
                                   "On Conflict Do Nothing";
    const std::string insertPerm =
        "Insert Into " + tblPerm_ +
        " (User_id, Func_id, Can_open, Can_Add, Can_Edit, Can_Del) Select User_id, ?, 0, 0, 0, 0 "
        "From " +
        tblUsers_ + " Where User_id > 0 On Conflict Do Nothing";
    // Follows the statement being run, so the error report shows the one that failed.
    std::string sql = insertFunc;
    try {
        db::TransactionGuard unit(Db());
        for (Tx60AdoSecurity* s : secList_) {
            sql = insertFunc;
            // Zero affected rows means the function was already stored, so its permission rows are
            // left alone.
            if (Db().Execute(sql, {s->Func_id, int(s->Func_type), s->Desc_a, s->Desc_e, s->OwnerName()}) == 0) continue;
            sql = insertPerm;
            Db().Execute(sql, {s->Func_id});
        }
        unit.Commit();
    } catch (const std::exception& e) {
        Report(e, sql);
    }
}

// The default comes back for a missing row, a stored null, a failed query or a database that can't
// be opened. Names match regardless of case, as in SaveOption.
Variant Tx60AdoConnection::ReadOption(std::string_view optionName, const Variant& pDefault, int32_t userId) {
    if (!EnsureOpen()) return pDefault;
    const std::string sql =
        "Select Option_data From " + tblOptions_ + " Where Lower(Option_name) = Lower(?) And User_id = ?";
    try {
        db::RecordSet rs = Db().Query(sql, {std::string(optionName), userId});
        if (!rs.Empty() && !rs.Value(0, 0).IsNull()) return rs.Value(0, 0);
    } catch (const std::exception& e) {
        Report(e, sql);
    }
    return pDefault;
}

void Tx60AdoConnection::SaveOption(std::string_view optionName, const Variant& optionData, int32_t userId) {
    if (!EnsureOpen()) return;
    const std::string update =
        "Update " + tblOptions_ + " Set Option_data = ? Where Lower(Option_name) = Lower(?) And User_id = ?";
    const std::string insert = "Insert Into " + tblOptions_ + " (User_id, Option_name, Option_data) Values (?, ?, ?)";
    std::string sql = update;
    try {
        db::TransactionGuard unit(Db());
        // Two sessions saving a new option at once: the second waits and then updates.
        Db().LockForUnit("Options:" + tblOptions_);
        const std::string text = optionData.AsString();
        // Tries the update first and inserts only when no row matched. Updating leaves Option_name
        // alone, so the spelling of the first save remains.
        if (Db().Execute(update, {text, std::string(optionName), userId}) == 0) {
            sql = insert;
            Db().Execute(insert, {userId, std::string(optionName), text});
        }
        unit.Commit();
    } catch (const std::exception& e) {
        Report(e, sql);
    }
}

void Tx60AdoConnection::ReadPermissions(int32_t userId) {
    if (secList_.empty() || !EnsureOpen()) return;
    const std::string sql =
        "Select Func_id, Can_open, Can_Add, Can_Edit, Can_Del From " + tblPerm_ + " Where User_id = ?";
    try {
        db::RecordSet rs = Db().Query(sql, {userId});
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            const int funcId = rs.Value(r, 0).AsInt();
            // Several objects may share one Func_id, so the loop goes on after a match and gives
            // each of them the same rights.
            for (Tx60AdoSecurity* s : secList_)
                if (s->Func_id == funcId)
                    s->SetPermissions(rs.Value(r, 1).AsBool(), rs.Value(r, 2).AsBool(), rs.Value(r, 3).AsBool(),
                                      rs.Value(r, 4).AsBool());
        }
    } catch (const std::exception& e) {
        Report(e, sql);
    }
}

void Tx60AdoConnection::CopyUserOptions(int32_t sourceUserId, int32_t destUserId) {
    if (!EnsureOpen()) return;
    const std::string sql = "Insert Into " + tblOptions_ +
                            " (User_id, Option_name, Option_data) Select ?, Option_name, " + "Option_data From " +
                            tblOptions_ + " Where User_id = ?";
    try {
        db::TransactionGuard unit(Db());
        // The first placeholder is the user id written on the copied rows and the second selects
        // the source, hence destination before source.
        Db().Execute(sql, {destUserId, sourceUserId});
        unit.Commit();
    } catch (const std::exception& e) {
        Report(e, sql);
    }
}

void Tx60AdoConnection::CopyUserPerm(int32_t sourceUserId, int32_t destUserId) {
    if (!EnsureOpen()) return;
    const std::string remove = "Delete From " + tblPerm_ + " Where User_id = ?";
    const std::string copy = "Insert Into " + tblPerm_ + " (User_id, Func_id, Can_open, Can_Add, Can_Edit, Can_Del) " +
                             "Select ?, Func_id, Can_open, Can_Add, Can_Edit, Can_Del From " + tblPerm_ +
                             " Where User_id = ?";
    std::string sql = remove;
    try {
        // Delete and copy share one transaction, committed only after both succeed, so a failed
        // copy isn't saved as a user stripped of rights.
        db::TransactionGuard unit(Db());
        Db().Execute(remove, {destUserId});
        sql = copy;
        Db().Execute(copy, {destUserId, sourceUserId});
        unit.Commit();
    } catch (const std::exception& e) {
        Report(e, sql);
    }
}

// Stored order is the file database's row number and the server's physical row position,
// which for these append-only lists is the order the rows were written in.
Variant Tx60AdoConnection::FirstOrLast(std::string_view tableName, std::string_view fieldName,
                                       std::string_view criteria, const db::Params& params, bool last) {
    if (!EnsureOpen()) return Variant(0);
    const char* position = DatabaseType() == db::EngineType::Postgres ? "ctid" : "rowid";
    std::string sql = "Select " + std::string(fieldName) + " From " + std::string(tableName);
    if (!IsBlank(criteria)) sql += " Where (" + std::string(criteria) + ")";
    sql += std::string(" Order By ") + position + (last ? " Desc" : "") + " Limit 1";
    try {
        db::RecordSet rs = Db().Query(sql, params);
        if (!rs.Empty() && !rs.Value(0, 0).IsNull()) return rs.Value(0, 0);
    } catch (const std::exception& e) {
        Report(e, sql);
    }
    return Variant(0);
}

Variant Tx60AdoConnection::DFirst(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                  const db::Params& params) {
    return FirstOrLast(tableName, fieldName, criteria, params, false);
}

Variant Tx60AdoConnection::DLast(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                 const db::Params& params) {
    return FirstOrLast(tableName, fieldName, criteria, params, true);
}

bool Tx60AdoConnection::DExist(std::string_view tableName, const TField& field, std::string_view criteria,
                               const db::Params& params) {
    // An unchanged value would find the record's own saved row and look like a duplicate, so it is
    // answered without a query.
    if (field.Value() == field.OldValue()) return false;
    if (!EnsureOpen()) return false;
    std::string sql =
        "Select " + field.FieldName() + " From " + std::string(tableName) + " Where (" + field.FieldName() + " = ?)";
    // The brackets keep an Or inside the criteria from escaping the field test: "A = 1 Or B = 2"
    // would otherwise match rows with B = 2 whatever the field holds.
    if (!IsBlank(criteria)) sql += " And (" + std::string(criteria) + ")";
    // The field's placeholder comes first in the text, so its value must precede the caller's
    // parameters.
    db::Params all{field.Value()};
    all.insert(all.end(), params.begin(), params.end());
    try {
        return !Db().Query(sql + " Limit 1", all).Empty();
    } catch (const std::exception& e) {
        Report(e, sql);
        return false;
    }
}

bool Tx60AdoConnection::DValid(std::string_view tableName, const std::vector<const TField*>& fields) {
    if (fields.empty()) ShowErrorBoxThenAbort("DValid error: no specified fields.");
    std::string criteria;
    db::Params params;
    for (const TField* f : fields) {
        // Fields A and B build "(A = ?) And (B = ?)", with values added in the same order. One row
        // must match all of them together.
        criteria += (criteria.empty() ? "(" : " And (") + f->FieldName() + " = ?)";
        params.push_back(f->Value());
    }
    if (!EnsureOpen()) return false;
    return DCount(tableName, criteria, params) > 0;
}

}  // namespace tallyra
