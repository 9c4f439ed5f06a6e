#include "lib/Tx11AdoConnection.h"

#include <algorithm>
#include <cctype>

#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/SqlText.h"
#include "platform/db/UnitGate.h"
#include "platform/rtl/Text.h"

namespace tallyra {

Tx11AdoConnection::Tx11AdoConnection() = default;

Tx11AdoConnection::~Tx11AdoConnection() {
    // Datasets that outlive the connection forget it.
    for (Tx60ADODataSet* ds : std::vector<Tx60ADODataSet*>(dataSets_)) ds->SetConnection(nullptr);
    if (shared_ && db_) db::ConnectionPool::Process().Release(params_, std::move(db_));
    db_.reset();
}

void Tx11AdoConnection::DoConnect() {
    // A shared connection is borrowed now, so that a database that cannot be opened says
    // so here, as an own connection would.
    db_ = shared_ ? db::ConnectionPool::Process().Acquire(params_) : db::Connection::Open(params_);
    db::ArmProgramConnection(*db_);
    open_ = true;
    ++totalUsers_;
}

void Tx11AdoConnection::Open() {
    if (Connected()) {
        ++totalUsers_;
        return;
    }
    DoConnect();
}

void Tx11AdoConnection::Open(std::string_view userId, std::string_view password) {
    if (Connected()) {
        ++totalUsers_;
        return;
    }
    if (params_.engine == db::EngineType::Postgres) {
        params_.SetKeyword("user", std::string(userId));
        params_.SetKeyword("password", std::string(password));
    }
    DoConnect();
}

void Tx11AdoConnection::Close() {
    if (!Connected()) return;
    for (Tx60ADODataSet* ds : std::vector<Tx60ADODataSet*>(dataSets_)) ds->Close();
    if (shared_ && db_) db::ConnectionPool::Process().Release(params_, std::move(db_));
    db_.reset();
    open_ = false;
    totalUsers_ = std::max(0, totalUsers_ - 1);
}

void Tx11AdoConnection::SetConnected(bool value) {
    if (value)
        Open();
    else
        Close();
}

void Tx11AdoConnection::SetShared(bool shared) {
    if (shared == shared_) return;
    if (!shared) return KeepOwnConnection();
    if (Connected()) {
        // An own connection is not handed to the pool: the next event borrows one.
        if (db_ && db_->InTransaction()) throw db::DbError("A connection inside a unit of work cannot be shared");
        db_.reset();
    }
    shared_ = true;
}

void Tx11AdoConnection::KeepOwnConnection() {
    if (!shared_) return;
    shared_ = false;
    if (db_) db::ConnectionPool::Process().Detach(params_);
}

void Tx11AdoConnection::GiveBackShared() {
    // A unit still open belongs to a caller further up: the connection stays until it ends.
    if (shared_ && db_ && !db_->InTransaction()) db::ConnectionPool::Process().Release(params_, std::move(db_));
}

db::Connection& Tx11AdoConnection::Db() {
    if (!db_ && open_) {
        db_ = shared_ ? db::ConnectionPool::Process().Acquire(params_) : db::Connection::Open(params_);
        db::ArmProgramConnection(*db_);
    }
    if (!db_) throw db::DbError("The database connection is closed");
    return *db_;
}

std::string Tx11AdoConnection::QuoteText(std::string_view text) const { return db::QuoteText(text); }

std::string Tx11AdoConnection::Literal(const Variant& value) const { return db::SqlLiteral(params_.engine, value); }

namespace {

// "Select " + field + " From " + table [+ " Where (" + criteria + ")"].
std::string LookupSql(std::string_view tableName, std::string_view fieldName, std::string_view criteria) {
    std::string sql = "Select " + std::string(fieldName) + " From " + std::string(tableName);
    if (!IsBlank(criteria)) sql += " Where (" + std::string(criteria) + ")";
    return sql;
}

}  // namespace

// Inside a unit a failed read is no neutral value: the unit would go on (on the server in a
// transaction that can only roll back) and could write what the value decided, or end with
// a refusal that names another cause. The failure ends the unit instead.
bool Tx11AdoConnection::InUnit() const { return db_ && db_->InTransaction(); }

Variant Tx11AdoConnection::DLookup(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                   const db::Params& params) {
    if (!Connected()) return Variant();
    const std::string sql = LookupSql(tableName, fieldName, criteria);
    Variant result(0);
    try {
        db::RecordSet rs = Db().Query(sql, params);
        if (!rs.Empty() && rs.FieldCount() > 0 && !rs.Value(0, 0).IsNull()) result = rs.Value(0, 0);
    } catch (const std::exception& e) {
        if (InUnit()) throw;
        ErrorMessage = e.what();
    }
    return result;
}

bool Tx11AdoConnection::DLookup(std::string_view sqlSelect, std::vector<Variant>& data, const db::Params& params) {
    for (Variant& v : data) v = Variant();
    std::unique_ptr<Tx60ADODataSet> rs = OpenRecordSet(sqlSelect, true, params);
    if (!rs || rs->IsEmpty()) return false;
    if (size_t(rs->FieldCount()) != data.size()) {
        ShowError("DLookup: number of fields not the same as output array.");
        return false;
    }
    for (int i = 0; i < rs->FieldCount(); ++i) data[size_t(i)] = rs->Fields(i).Value();
    return true;
}

Variant Tx11AdoConnection::Aggregate(std::string_view expression, std::string_view tableName, std::string_view criteria,
                                     const db::Params& params) {
    return DLookup(tableName, expression, criteria, params);
}

int32_t Tx11AdoConnection::DCount(std::string_view tableName, std::string_view criteria, const db::Params& params) {
    return Aggregate("Count (*) As The_Total_Count", tableName, criteria, params).AsInt();
}

Variant Tx11AdoConnection::DMax(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                const db::Params& params) {
    return Aggregate("Max (" + std::string(fieldName) + ") As The_Max_Value", tableName, criteria, params);
}

Variant Tx11AdoConnection::DMin(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                const db::Params& params) {
    return Aggregate("Min (" + std::string(fieldName) + ") As The_Min_Value", tableName, criteria, params);
}

Variant Tx11AdoConnection::DSum(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                const db::Params& params) {
    Variant v = Aggregate("Sum (" + std::string(fieldName) + ") As The_Sum_Amount", tableName, criteria, params);
    if (IsBlank(v.AsString())) return Variant("0");
    return v;
}

namespace {

// "A3" -> "A4", "A9" -> "A10", "19" -> "110", "AB" -> "AB1".
std::string StepLastCharacter(std::string s) {
    if (s.empty()) return "1";
    char& c = s.back();
    if (c < '0' || c > '9') return s + "1";
    if (c == '9') {
        c = '1';
        return s + "0";
    }
    ++c;
    return s;
}

}  // namespace

// The numbering lock's name: the column and the rows it is counted over, the values put in
// place of their "?" and blanks, brackets and letter case left out, so "(Trans_type = ?)"
// with 9 and "Trans_type = 9" name one lock.
std::string NumberingLockKey(std::string_view table, std::string_view column, std::string_view criteria,
                             const db::Params& params) {
    std::string scope;
    size_t next = 0;
    bool quoted = false;
    for (const char c : criteria) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == '?' && next < params.size()) {
            scope += params[next++].AsString();
            continue;
        }
        if (!quoted && (c == ' ' || c == '(' || c == ')' || c == '\t' || c == '\n')) continue;
        scope += quoted ? c : char(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string key = LowerAscii(table) + "." + LowerAscii(column);
    return scope.empty() ? key : key + ":" + scope;
}

Variant Tx11AdoConnection::GetNextID(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                     const db::Params& params) {
    if (!Connected()) return Variant();
    // The column's type comes from the table's declaration; a table that cannot be read
    // raises here.
    const std::vector<db::ColumnInfo> columns = Db().Columns(tableName);
    if (columns.empty()) {
        ErrorMessage = "Table '" + std::string(tableName) + "' not found";
        throw db::DbError(ErrorMessage);
    }
    auto column = std::find_if(columns.begin(), columns.end(),
                               [&](const db::ColumnInfo& c) { return SameText(c.name, fieldName); });
    if (column == columns.end()) {
        ErrorMessage = "Field '" + std::string(fieldName) + "' not found";
        throw db::DbError(ErrorMessage);
    }
    const std::string declared = UpperAscii(column->declaredType);
    const bool variableText =
        column->type == db::FieldType::Text &&
        (declared.find("VARCHAR") != std::string::npos || declared.find("CHARACTER VARYING") != std::string::npos);
    const bool numeric =
        !column->autoIncrement && (column->type == db::FieldType::Integer || column->type == db::FieldType::Int64 ||
                                   column->type == db::FieldType::Float || column->type == db::FieldType::Money);
    if (!variableText && !numeric) {
        ShowError("GetNextID error: Unsupported field data type.");
        return Variant();
    }
    Variant max;
    if (Db().InTransaction()) {
        // Inside a unit of work the number stays ours until the unit ends: the lock is held
        // by whoever numbers this column within the same criteria, and the row is inserted
        // before the unit commits. Numbers of another criteria (another document type) are
        // counted apart, so they need not wait for this one. The lock travels with the
        // reading of the highest number, in its round trip, and a lock that cannot be had
        // fails that reading, so the unit ends there.
        LockNumbering(tableName, fieldName, criteria, params);
        max = Db().Scalar(LookupSql(tableName, "Max (" + std::string(fieldName) + ") As The_Max_Value", criteria),
                          params);
        if (max.IsNothing()) max = Variant(0);
    } else {
        max = DMax(tableName, fieldName, criteria, params);
    }
    std::string s = max.AsString();
    if (s.empty()) s = "0";
    if (variableText) return Variant(StepLastCharacter(s));
    return Variant(max.AsFloat() + 1.0);
}

void Tx11AdoConnection::LockNumbering(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                                      const db::Params& params) {
    db::Connection& db = Db();
    // What is held back now goes ahead of the lock, in the lock's round trip.
    db::Traffic at = db.Sent();
    at.statements += db.StatementsHeldBack();
    db.LockForUnitLater(NumberingLockKey(tableName, fieldName, criteria, params));
    numberedAt_ = at;
}

std::string Tx11AdoConnection::NameLookup(std::string_view tableName, std::string_view criteria, bool rightToLeft,
                                          std::string_view arabicField, std::string_view englishField,
                                          const db::Params& params) {
    std::string_view field = rightToLeft ? arabicField : englishField;
    if (!FieldExists(tableName, field))
        ShowErrorThenAbort(PickByDirection("ربما أحد أو كلا الحقلين [Name_a] و [Name_e] غير موجود.",
                                           "Either [Name_a] or [Name_e] field doesn't exist."));
    std::string value = DLookup(tableName, field, criteria, params).AsString();
    return value == "0" ? std::string() : value;
}

bool Tx11AdoConnection::Exec(std::string_view sql, const db::Params& params) {
    if (!Connected()) return false;
    try {
        const std::vector<std::string> statements = db::SplitStatements(sql);
        size_t used = 0;
        std::vector<int> counts;
        for (const std::string& s : statements) counts.push_back(db::CountPlaceholders(s));
        size_t total = 0;
        for (int c : counts) total += size_t(c);
        if (total != params.size())
            throw db::DbError("The statements take " + std::to_string(total) + " values but " +
                              std::to_string(params.size()) + " were given");
        for (size_t i = 0; i < statements.size(); ++i) {
            if (counts[i] == 0) {
                Db().ExecuteDirect(statements[i]);
            } else {
                db::Params part(params.begin() + long(used), params.begin() + long(used) + counts[i]);
                used += size_t(counts[i]);
                Db().Execute(statements[i], part);
            }
        }
        return true;
    } catch (const std::exception& e) {
        // Inside a unit the statements before the failed one stay written: a caller that
        // read the false and went on would commit them without the rest.
        if (InUnit()) throw;
        ErrorMessage = e.what();
        return false;
    }
}

std::unique_ptr<Tx60ADODataSet> Tx11AdoConnection::OpenRecordSet(std::string_view sql, bool readOnly,
                                                                 const db::Params& params) {
    if (!Connected()) return nullptr;
    auto ds = std::make_unique<Tx60ADODataSet>(this);
    ds->CommandText = std::string(sql);
    ds->Parameters = params;
    ds->ReadOnly = readOnly;
    try {
        ds->Open();
    } catch (const std::exception& e) {
        if (InUnit()) throw;
        ErrorMessage = std::string(db_ ? db_->LastError() : e.what()) + "\r\n" + std::string(sql);
        return nullptr;
    }
    return ds;
}

bool Tx11AdoConnection::TableExists(std::string_view tableName) {
    if (!Connected()) return false;
    try {
        return Db().TableExists(tableName);
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        return false;
    }
}

bool Tx11AdoConnection::FieldExists(std::string_view tableName, std::string_view fieldName) {
    if (!Connected()) return false;
    try {
        return Db().ColumnExists(tableName, fieldName);
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        return false;
    }
}

namespace {

// The row a setting is kept in: the shared one (user 0) before any user's own.
constexpr const char* kLocateSetting =
    "SELECT Setting_value, User_ID, Dept_ID FROM Settings WHERE Setting_id = ? "
    "ORDER BY CASE WHEN User_ID = 0 THEN 0 ELSE 1 END, User_ID, Dept_ID LIMIT 1";

}  // namespace

void Tx11AdoConnection::OpenSettingsTable() {
    try {
        Db().Query("Select * From Settings LIMIT 1");
    } catch (const std::exception& e) {
        WriteDebugLog("ERROR: " + Name + ".OpenSettingsTable\r\n" + e.what());
    }
}

Variant Tx11AdoConnection::ReadSetting(int settingId, const Variant& pDefault) {
    if (!Connected()) return pDefault;
    OpenSettingsTable();
    db::RecordSet rs = Db().Query(kLocateSetting, {settingId});
    Variant result = pDefault;
    if (rs.Empty())
        SaveSetting(settingId, "", pDefault);
    else
        result = rs.Value(0, 0);
    if (result.IsNothing() || (result.kind() == Variant::Kind::Text && result.AsString().empty())) return pDefault;
    return result;
}

void Tx11AdoConnection::SaveSetting(int settingId, std::string_view settingName, const Variant& value) {
    OpenSettingsTable();
    db::Connection& db = Db();
    db::TransactionGuard unit(db);
    db::RecordSet rs = db.Query(kLocateSetting, {settingId});
    const std::string text = value.AsString();
    if (rs.Empty()) {
        db.Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (?, ?, ?)",
                   {settingId, std::string(settingName), text});
    } else {
        db.Execute(
            "UPDATE Settings SET Setting_value = ?, Setting_name = CASE WHEN Setting_name IS NULL OR "
            "Setting_name = '' THEN ? ELSE Setting_name END WHERE Setting_id = ? AND User_ID = ? AND Dept_ID = ?",
            {text, std::string(settingName), settingId, rs.Value(0, 1), rs.Value(0, 2)});
    }
    unit.Commit();
}

void Tx11AdoConnection::Refresh() {
    for (Tx60ADODataSet* ds : std::vector<Tx60ADODataSet*>(dataSets_)) {
        if (ds->State() != TDataSetState::dsBrowse) continue;
        try {
            ds->Requery();
        } catch (const std::exception& e) {
            WriteDebugLog("Refresh " + ds->Name + ": " + e.what());
        }
    }
}

void Tx11AdoConnection::AttachDataSet(Tx60ADODataSet* dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void Tx11AdoConnection::DetachDataSet(Tx60ADODataSet* dataSet) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace tallyra
