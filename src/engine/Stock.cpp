// The engine object, its texts, the item checks, the group tree and the current amount.
#include "engine/Stock.h"
#include "engine/RuleGate.h"

#include <algorithm>
#include <functional>

#include "common/Messages.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/SaleTerms.h"
#include "engine/StockSql.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/HeldRefusal.h"

namespace tallyra {

TBiText StockBalanceText() {
    return {"رصيد الصنف (@1 - @2 ) الحالى هو (@3) لا يسمح باتمام العملية",
            "Balance of item (@1 - @2 ) is (@3) disallow operation to be completed. "};
}
TBiText StockOutOfStockText() { return {"الصنف غير موجود بالمخزن.", "Out of stock for item."}; }
TBiText StockKitCycleText() { return {"الصنف المجمع (@1) يحتوي على نفسه.", "Kit item (@1) contains itself."}; }
TBiText StockBadStoreText() { return {"رقم المخزن (@1) غير صحيح.", "Store number (@1) is not valid."}; }
TBiText StockBadDateText() { return ledger::BadDateText(); }
TBiText StockLaterMonthText() {
    return {"رصيد الصنف (@1 - @2 ) سيصبح سالباً في شهر @3، مستند لاحق أخذ هذه الكمية بالفعل.",
            "Balance of item (@1 - @2 ) would fall below nothing in month @3: a later document already took it."};
}
TBiText StockBadUnitFactorText() {
    return {"معامل الوحدة يجب ان يكون اكبر من صفر.", "The unit factor must be greater than 0."};
}
TBiText StockNegativePartText() {
    return {"الصنف المجمع (@1) يحتوي على كمية سالبة من الصنف (@2).",
            "Kit item (@1) holds a negative quantity of part (@2)."};
}
TBiText StockPurchaseOrderText() {
    return {"رقم المخزن او امر الشراء او رقم الصنف غير صحيح.",
            "Either store number, purchase order or item number is incorrect."};
}
TBiText StockTryAgainText() { return {db::ConcurrencyConflictText(true), db::ConcurrencyConflictText(false)}; }

bool EngineArabic() { return IsArabicSession(); }

std::string EngineText(const TBiText& text) { return EngineBiText(text.arabic, text.english); }

// Both languages are filled with the same three values, so the choice between them can wait until
// the text is shown. A marker the text lacks is passed over.
TBiText FillBiText(const TBiText& text, std::string_view p1, std::string_view p2, std::string_view p3) {
    const auto fill = [&](const std::string& t) {
        std::string r = ReplaceWithFlags(t, "@1", p1, rfReplaceAll);
        r = ReplaceWithFlags(r, "@2", p2, rfReplaceAll);
        return ReplaceWithFlags(r, "@3", p3, rfReplaceAll);
    };
    return {fill(text.arabic), fill(text.english)};
}

std::string FillEngineText(const TBiText& text, std::string_view p1, std::string_view p2, std::string_view p3) {
    return EngineText(FillBiText(text, p1, p2, p3));
}

std::optional<int16_t> StoreNumberFromText(std::string_view text) {
    std::optional<int64_t> n = ReadInteger(text);
    // The range is tested on the 64-bit value before it is narrowed: 40000 gives nullopt, where a
    // bare cast would give store -25536.
    if (!n || *n < INT16_MIN || *n > INT16_MAX) return std::nullopt;
    return int16_t(*n);
}

Currency RescaleQuantity(Currency q, Currency oldFactor, Currency newFactor) {
    if (oldFactor.Raw() == 0) throw std::domain_error("Division by a unit factor of 0");
    // Multiplying before dividing leaves one rounding, and the product of two 64-bit raws needs
    // 128 bits. For 1 going from factor 3 to 2, raw 10000 x 20000 / 30000 is 6666 with rest 20000;
    // twice the rest reaches 30000, so the result is 6667, that is 0.6667.
    __int128 num = __int128(q.Raw()) * newFactor.Raw();
    __int128 den = oldFactor.Raw();
    // The sign moves to the numerator, because the half tests below need a positive den; the rest
    // then has the numerator's sign and tells which way to round.
    if (den < 0) num = -num, den = -den;
    __int128 whole = num / den, rest = num % den;
    if (rest * 2 >= den) ++whole;
    else if (rest * 2 <= -den) --whole;
    return Currency::FromRaw(int64_t(whole));
}

TTStock::TTStock(Tx11AdoConnection& conn1)
    : CashAdm(std::make_unique<TCashLedger>(conn1)), DBStockCon(conn1) {
    ArmProgramConnections(conn1);
}

std::unique_ptr<TTStock> TTStock::CreateUser(Tx11AdoConnection& conn1) { return std::make_unique<TTStock>(conn1); }

TTStock::~TTStock() {
    // The dated rows are shared and may outlive the engine, so their pointer back to it is cleared
    // before it dangles.
    if (dated_) dated_->engine = nullptr;
}

bool TTStock::Refuse(std::string_view tag, const std::string& text) {
    ErrorMsg = std::string(tag) + "\r\n" + text;
    return false;
}

// Call this only from within a catch block: the bare throws below pass on the exception being
// handled, and without one they would end the program.
bool TTStock::RefuseDbError(std::string_view tag, const db::DbError& error) {
    // A change held back to the commit found its store short. Inside a caller's unit that
    // unit's owner tells why; a unit of the engine's own is over, and the engine refuses in
    // its own words as the file database's commit does.
    if (dynamic_cast<const db::NoRowChanged*>(&error)) {
        if (DBStockCon.Db().InTransaction()) throw;
        try {
            // The explanation arrives as an exception. A TStockError becomes an ordinary refusal
            // under the later-days tag, whatever tag the caller passed.
            db::ExplainHeldRefusal(error);
        } catch (const TStockError& why) {
            return Refuse(kLaterDaysTag, EngineText(why.Message()));
        }
        // Reached when the explanation threw nothing; the original database error then goes on to
        // the caller.
        throw;
    }
    if (db::IsConcurrencyConflict(error)) return Refuse(tag, EngineText(StockTryAgainText()));
    // The server's money columns overflow a little later than the engine's arithmetic.
    if (error.SqlState() == "22003") return RefuseOverflow(tag);
    return Refuse(tag, FailureShown(tag, error));
}

bool TTStock::RefuseOverflow(std::string_view tag) { return Refuse(tag, EngineText(ledger::AmountTooLargeText())); }

std::string TTStock::ItemName(std::string_view itemId) {
    return DBStockCon.NameLookup("Items", "Item_id = ?", EngineArabic(), "Name_a", "Name_e", {Variant(itemId)});
}

// The path starts with the parent itself, so a tree leading back to it is caught too. A database
// error at any depth drops the partial list and gives an empty text, as a group with nothing below
// it does.
std::string TTStock::SubGroups(int16_t parentId) {
    std::vector<int16_t> path{parentId};
    try {
        return SubGroupsBelow(parentId, path);
    } catch (const db::DbError&) {
        return {};
    }
}

// A group met again below itself (a damaged tree) is listed once and not descended into.
std::string TTStock::SubGroupsBelow(int16_t parentId, std::vector<int16_t>& path) {
    db::RecordSet rs =
        DBStockCon.Db().Query("SELECT Group_id FROM IGroups WHERE Parent_id = ?", {Variant(int(parentId))});
    std::string result;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int16_t group = int16_t(rs.Value(r, 0).AsInt());
        if (!result.empty()) result += ", ";
        // The group is written before its own subtree: with 2 and 3 below 1, and 4 below 2, read
        // in that order, the list for 1 is "2, 4, 3".
        result += std::to_string(group);
        if (std::find(path.begin(), path.end(), group) != path.end()) continue;
        // The path holds just the branch being walked. Taking the group off again after the
        // descent lets it be listed in full where it also appears under another branch.
        path.push_back(group);
        const std::string below = SubGroupsBelow(group, path);
        path.pop_back();
        if (!below.empty()) result += ", " + below;
    }
    return result;
}

bool TTStock::ItemExists(std::string_view itemId) {
    return DBStockCon.DCount("Items", "Item_id = ?", {Variant(itemId)}) > 0;
}

bool TTStock::CanBuyItem(std::string_view itemId) {
    return DBStockCon.DLookup("Items", "Can_buy", "Item_id = ?", {Variant(itemId)}).AsInt() == 1;
}

bool TTStock::CanSellItem(std::string_view itemId) {
    const std::optional<TSaleTerms> terms = ReadSaleTerms(DBStockCon, itemId);
    return terms && terms->canSell;
}

bool TTStock::IsItemUnit(std::string_view itemId, int16_t unitId) {
    return DBStockCon.DCount("Items_units", "Item_id = ? And Unit_id = ?", {Variant(itemId), Variant(int(unitId))}) >
           0;
}

// Any value but 0 marks a kit, while CanBuyItem accepts 1 alone.
bool TTStock::IsKit(std::string_view itemId) {
    return DBStockCon.Db().Scalar("SELECT Is_asm FROM Items WHERE Item_id = ?", {Variant(itemId)}).AsInt() != 0;
}

std::vector<TTStock::KitPart> TTStock::KitParts(std::string_view itemId) {
    db::RecordSet rs = DBStockCon.Db().Query("SELECT Asm_id, Qty FROM Items_asm WHERE Item_id = ? ORDER BY Asm_id",
                                             {Variant(itemId)});
    std::vector<KitPart> parts;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        parts.push_back({rs.Value(r, 0).AsString(), rs.Value(r, 1).AsCurrency()});
    return parts;
}

// Every failure gives 0, and so does a kit that contains itself, so a caller cannot tell these
// from an empty stock.
Currency TTStock::GetCurrentItemAmount(std::string_view itemId, int32_t storeId, int32_t batchId, int32_t expDate) {
    try {
        std::vector<std::string> path;
        return ItemAmount({int16_t(storeId), std::string(itemId), batchId, expDate}, path).value_or(Currency());
    } catch (const std::exception&) {
        return Currency();
    }
}

// nullopt: a kit met again on its own explosion path (it contains itself).
std::optional<Currency> TTStock::ItemAmount(const StockKey& key, std::vector<std::string>& path) {
    // ItemAmount and KitsAllowed call each other down the kit's tree. An item that is no kit ends
    // the descent with its own row; every part is read at the kit's store, batch and expiry date.
    if (!IsKit(key.item)) {
        db::RecordSet rs = DBStockCon.Db().Query(
            "SELECT Qty_in, Qty_out FROM Items_stock WHERE Store_id = ? AND Item_id = ? AND Batch_id = ? AND "
            "Exp_date = ?",
            StockKeyParams(key.store, key.item, key.batch, key.exp));
        if (rs.Empty()) return Currency();
        return rs.Value(0, 0).AsCurrency() - rs.Value(0, 1).AsCurrency();
    }
    return KitsAllowed(key.item, path, [&](const std::string& part) {
        return ItemAmount({key.store, part, key.batch, key.exp}, path);
    });
}

// The scarcest part decides. A kit taking 2 of a part with 7 in stock and 1 of a part with 5 has
// quotients 3.5 and 5, so it allows 3 kits.
std::optional<Currency> TTStock::KitsAllowed(
    const std::string& kit, std::vector<std::string>& path,
    const std::function<std::optional<Currency>(const std::string&)>& partAmount) {
    // This test must come before the kit joins the path, or every kit would seem to contain
    // itself.
    if (std::find(path.begin(), path.end(), kit) != path.end()) return std::nullopt;
    PathStep step(path, kit);
    std::optional<Currency> smallest;
    for (const KitPart& part : KitParts(kit)) {
        if (part.qty < Currency()) return Currency();  // a kit with a negative part makes no kits
        // Skipping it also keeps the division below from meeting a divisor of 0.
        if (part.qty == Currency()) continue;          // a part of 0 per kit limits nothing
        std::optional<Currency> amount = partAmount(part.item);
        // A cycle deeper down makes the outer kit's answer nullopt as well, rather than counting
        // as a part with no stock.
        if (!amount) return std::nullopt;
        const Currency quotient = *amount / part.qty;
        if (!smallest || quotient < *smallest) smallest = quotient;
    }
    // No part set a limit, because there are none or all take 0 per kit; that means no kits, not
    // unlimited ones.
    if (!smallest) return Currency();
    if (*smallest > Currency()) return Currency::FromInt64(smallest->Trunc());
    // A negative quotient keeps its fraction, so a shortage stays visible: -1 of a part taken 2 at
    // a time gives -0.5, which cutting to whole kits would turn into 0.
    return smallest;
}

}  // namespace tallyra
