#include "common/NamedRows.h"

#include "common/FieldConversions.h"

namespace tallyra {

namespace {

// 0, none or no number: the record names nothing.
bool NamesNothing(const Variant& value) { return value.IsNothing() || VarAsCurr(value) == Currency(); }

}  // namespace

bool NamedRowExists(db::Connection& conn, const TNamedRow& named, const Variant& value) {
    if (NamesNothing(value)) return !named.Required;
    const Currency key = VarAsCurr(value);
    if (key.Raw() % Currency::Scale != 0 || key.Trunc() > named.MaxKey || key.Trunc() < -named.MaxKey - 1) return false;
    conn.LockForUnit(named.Table);
    std::string sql = "SELECT 1 FROM " + named.Table + " WHERE " + named.KeyColumn + " = ?";
    db::Params params{Variant(key.Trunc())};
    if (!named.Scope.empty()) {
        sql += " AND " + named.Scope;
        params.insert(params.end(), named.ScopeValues.begin(), named.ScopeValues.end());
    }
    return !conn.Query(sql + " LIMIT 1", params).Empty();
}

TBiText NamedRowGoneText(const TNamedRow& named, const Variant& value) {
    const std::string number = NamesNothing(value) ? "0" : VarCurrText(value);
    return {"السجل المختار (" + named.What.arabic + " رقم " + number + ") لم يعد موجوداً. اختر غيره.",
            "The chosen " + named.What.english + " (no. " + number + ") no longer exists. Choose another."};
}

}  // namespace tallyra
