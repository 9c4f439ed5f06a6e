/*
 * Answers whether the row a record refers to by number is still in its table, and ties that answer
 * to a lock. NamedRowQuery settles what it can from the value alone and otherwise builds one
 * SELECT. NamedRowExists runs that SELECT under the table's lock, while NamedRowReadByRow hands it
 * to the caller to send. LockRowForDeletion is the deleting side of the row-lock variant.
 */
#include "common/NamedRows.h"

#include "common/FieldConversions.h"

namespace tallyra {

namespace {

// 0, none or no number: the record names nothing.
bool NamesNothing(const Variant& value) { return value.IsNothing() || VarAsCurr(value) == Currency(); }

}  // namespace

namespace {

constexpr int64_t kSmallKeyMax = 32767;

TNamedRow SmallKeyed(std::string column, std::string table, std::string key, TBiText what) {
    return {.Column = std::move(column),
            .Table = std::move(table),
            .KeyColumn = std::move(key),
            .What = std::move(what),
            .MaxKey = kSmallKeyMax};
}

}  // namespace

TNamedRow NamedVendor(std::string column) {
    return SmallKeyed(std::move(column), "Vendors", "Vendor_id", {"المورد", "vendor"});
}
TNamedRow NamedCustomer(std::string column) {
    return SmallKeyed(std::move(column), "Customers", "Cust_id", {"العميل", "customer"});
}
TNamedRow NamedBank(std::string column) { return SmallKeyed(std::move(column), "Banks", "Bank_id", {"البنك", "bank"}); }
TNamedRow NamedCollector(std::string column) {
    return SmallKeyed(std::move(column), "Commissary", "Comm_id", {"المحصل", "collector"});
}

namespace {

// Either answer is set and sql stays empty, or answer is empty and sql must be run; callers test
// answer first.
TNamedRowRead NamedRowQuery(db::EngineType engine, const TNamedRow& named, const Variant& value, bool byRow) {
    if (NamesNothing(value)) return {.answer = !named.Required};
    const Currency key = VarAsCurr(value);
    // A fraction or a key out of range can match no row, so it is answered without a query. With
    // MaxKey 32767, both 2.5 and 32768 stop here while -32768 passes.
    if (key.Raw() % Currency::Scale != 0 || key.Trunc() > named.MaxKey || key.Trunc() < -named.MaxKey - 1)
        return {.answer = false};
    TNamedRowRead read{.sql = "SELECT 1 FROM " + named.Table + " WHERE " + named.KeyColumn + " = ?",
                       .params = {Variant(key.Trunc())}};
    if (!named.Scope.empty()) {
        read.sql += " AND " + named.Scope;
        // The scope's placeholders follow the key's in the text, so its values must follow the key
        // too.
        read.params.insert(read.params.end(), named.ScopeValues.begin(), named.ScopeValues.end());
    }
    read.sql += " LIMIT 1";
    // FOR KEY SHARE does not conflict with itself, but it does with the FOR UPDATE of
    // LockRowForDeletion.
    if (byRow && engine == db::EngineType::Postgres) read.sql += " FOR KEY SHARE";
    return read;
}

}  // namespace

bool NamedRowExists(db::Connection& conn, const TNamedRow& named, const Variant& value) {
    const TNamedRowRead read = NamedRowQuery(conn.Engine(), named, value, false);
    if (read.answer) return *read.answer;
    // Locked before the read: a row seen first and locked afterwards could be deleted in between.
    conn.LockForUnit(named.Table);
    return !conn.Query(read.sql, read.params).Empty();
}

TNamedRowRead NamedRowReadByRow(db::EngineType engine, const TNamedRow& named, const Variant& value) {
    return NamedRowQuery(engine, named, value, true);
}

void LockRowForDeletion(db::Connection& conn, std::string_view table, std::string_view keyColumn, const Variant& key) {
    if (conn.Engine() != db::EngineType::Postgres) return;
    conn.Query("SELECT 1 FROM " + std::string(table) + " WHERE " + std::string(keyColumn) + " = ? FOR UPDATE", {key});
}

TBiText NamedRowGoneText(const TNamedRow& named, const Variant& value) {
    const std::string number = NamesNothing(value) ? "0" : VarCurrText(value);
    return {"السجل المختار (" + named.What.arabic + " رقم " + number + ") لم يعد موجوداً. اختر غيره.",
            "The chosen " + named.What.english + " (no. " + number + ") no longer exists. Choose another."};
}

}  // namespace tallyra
