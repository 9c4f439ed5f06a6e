#include "reports/Rep408_ItemTrans.h"

#include <optional>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep408_ItemTrans", "Item transactions", "حركة صنف خلال فترة");
    RegisterReportEntry("PrintRep408", "Rep408_ItemTrans", [] { PrintRep408(); });
});

// How each kind of line counts, as the stock postings count it: a store's own stock lines
// receive (types 1, 3, 5, 8) and issue (types 2, 3, 4, 6, 7); the types after 9 move no
// stock. A transfer's lines receive their issued quantity in the store their header sends
// them to. Point-of-sale sales issue (7) and returns receive (8). An open booking (9, its
// header neither posted nor deleted) holds its quantity out of the stock and the item
// ledger until it is invoiced or deleted, so it is listed as issued, under a name of its
// own, and the running balance ends where the ledger and the stock end.
struct TLineName {
    const char* arabic;
    const char* english;
};
struct TLineKind {
    const char* table;
    const char* qtyIn;
    const char* qtyOut;
    const char* from;   // after "From": the table and its joins
    const char* where;  // the store ("?") and the kinds counted
    std::optional<TLineName> name = std::nullopt;  // else the type's own name
};

constexpr TLineKind kOwnLines{
    "Trans_b",
    "Case When Trans_b.Trans_type In (1, 3, 5, 8) Then Coalesce(Trans_b.Qty_in, 0) Else 0 End",
    "Case When Trans_b.Trans_type In (2, 3, 4, 6, 7) Then Coalesce(Trans_b.Qty_out, 0) Else 0 End",
    "Trans_b",
    "Trans_b.Store_id = ? And Trans_b.Trans_type Between 1 And 8",
};
constexpr TLineKind kTransfersIn{
    "Trans_b",
    "Coalesce(Trans_b.Qty_out, 0)",
    "0",
    "Trans_b Join Trans_a On Trans_a.Store_id = Trans_b.Store_id And Trans_a.Trans_type = Trans_b.Trans_type "
    "And Trans_a.Trans_ID = Trans_b.Trans_id",
    "Trans_a.TStore_id = ? And Trans_b.Trans_type = 4",
};
constexpr TLineKind kTillLines{
    "Trans_pos_b",
    "Case When Trans_pos_b.Trans_type = 8 Then Coalesce(Trans_pos_b.Qty_in, 0) Else 0 End",
    "Case When Trans_pos_b.Trans_type = 7 Then Coalesce(Trans_pos_b.Qty_out, 0) Else 0 End",
    "Trans_pos_b",
    "Trans_pos_b.Store_id = ? And Trans_pos_b.Trans_type In (7, 8)",
};
constexpr TLineKind kOpenBookings{
    "Trans_b",
    "0",
    "Coalesce(Trans_b.Qty_out, 0)",
    "Trans_b Join Trans_a On Trans_a.Store_id = Trans_b.Store_id And Trans_a.Trans_type = Trans_b.Trans_type "
    "And Trans_a.Trans_ID = Trans_b.Trans_id",
    "Trans_b.Store_id = ? And Trans_b.Trans_type = 9 And Trans_a.Posted = 0 And Trans_a.Deleted = 0",
    TLineName{"محجوز", "Booked"},
};
constexpr const TLineKind* kKinds[] = {&kOwnLines, &kTransfersIn, &kTillLines, &kOpenBookings};

std::string Condition(const TLineKind& kind, const TLineDates& dates) {
    const std::string t = kind.table;
    return std::string(kind.where) + " And " + t + ".Item_id = ? And " + t + ".Deleted = 0 And " + dates(t);
}

// One member of the union, written without parentheses (SQLite refuses parenthesised
// members of a compound select). The unit factor is never 0 in a line the screens save;
// NullIf keeps one that is from failing the whole report on PostgreSQL.
std::string ListedMember(const TLineKind& kind, bool arabic, const TLineDates& dates) {
    const std::string t = kind.table, in = kind.qtyIn, out = kind.qtyOut;
    const std::string nameA = kind.name ? "'" + std::string(kind.name->arabic) + "'" : "LTType.Name_a",
                      nameE = kind.name ? "'" + std::string(kind.name->english) + "'" : "LTType.Name_e";
    return "Select " + t + ".Store_id, " + t + ".Trans_date, " + t + ".Trans_type, " + nameA + " As TypeNameA, " +
           nameE + " As TypeNameE, " + (arabic ? nameA : nameE) + " As TypeName, " + t + ".Trans_id, " + t +
           ".Row_id, " + t +
           ".Batch_id, " + t + ".Exp_date, " + in + " As Qty_in, " + out + " As Qty_out, " + t + ".Unit_qty, " + t +
           ".Unit_id, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE, " +
           (arabic ? "LUnit.Name_a" : "LUnit.Name_e") + " As LineUnit, Round(" + in + " / NullIf(" + t +
           ".Unit_qty, 0), 4) As oinqty, Round(" + out + " / NullIf(" + t + ".Unit_qty, 0), 4) As ooutqty From " +
           kind.from + " Left Join LTType On LTType.Item_id = " + t +
           ".Trans_type Left Join LUnit On LUnit.Item_id = " + t + ".Unit_id Where " + Condition(kind, dates);
}

}  // namespace

std::string ItemMovementsSql(bool arabic, const TLineDates& dates) {
    std::string sql;
    for (const TLineKind* kind : kKinds) sql += (sql.empty() ? "" : " Union All ") + ListedMember(*kind, arabic, dates);
    return sql + " Order By Trans_date, Qty_out, Trans_type, Trans_id, Row_id";
}

std::string ItemMovementsSumSql(const TLineDates& dates) {
    std::string members;
    for (const TLineKind* kind : kKinds)
        members += (members.empty() ? "" : " Union All ") + std::string("Select ") + kind->qtyIn + " As Qty_in, " +
                   kind->qtyOut + " As Qty_out From " + kind->from + " Where " + Condition(*kind, dates);
    return "Select Round(Coalesce(Sum(Qty_in - Qty_out), 0), 4) As QtyStart From (" + members + ") Lines";
}

db::Params ItemMovementsParams(int32_t store, const std::string& item) {
    return {store, item, store, item, store, item, store, item};
}

TRep408_::TRep408_(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep408", "Rep408_ItemTrans", "حركة صنف خلال فترة", "  Item transactions") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.").Caption(Item.lblItem, "رقم الصنف", " Item number");
    const int32_t today = TodayIntDate();
    Dates.SetRange(today, today);
    // Back on the form, the names follow what others changed meanwhile.
    OnActivate = [this] {
        Store.LookUp();
        Item.LookUp();
    };
    FinishCreate();
}

void TRep408_::CheckCriteria() {
    Store.Check(Fx.GetItem(45));
    Item.Check(Fx.GetItem(36));
    Dates.Check();
}

SqlCondition TRep408_::BuildCondition() {
    Range = Dates.Range();
    return {};
}

TPrintDataSet TRep408_::ReportQuery(const SqlCondition&) {
    return {"dbx",
            ItemMovementsSql(
                IsArabicSession(),
                [this](std::string_view table) { return Dates.Criteria(std::string(table) + ".Trans_date").text; }),
            ItemMovementsParams(Store.Store(), Item.ItemId())};
}

std::vector<TPrintDataSet> TRep408_::MoreQueries(const SqlCondition&) {
    const int32_t from = Range.fromDate;
    return {{"dbStart", ItemMovementsSumSql([from](std::string_view table) {
                 return std::string(table) + ".Trans_date < " + std::to_string(from);
             }),
             ItemMovementsParams(Store.Store(), Item.ItemId())}};
}

void TRep408_::AddVariables(TPrintVariables& variables) {
    const bool arabic = IsArabicSession();
    variables.emplace_back("DateName", report::Value::Text("  " + PeriodName(Range.fromDate, Range.toDate)));
    variables.emplace_back("ItemID", report::Value::Text(Item.ItemId()));
    variables.emplace_back("ItemName", report::Value::Text(Item.Name.Text()));
    // The quantities are in the item's base unit.
    const Variant unit = UniMainModule().Conn.Db().Scalar(
        std::string("Select ") + (arabic ? "LUnit.Name_a" : "LUnit.Name_e") +
            " From Items Join LUnit On LUnit.Item_id = Items.Unit_id Where Items.Item_id = ?",
        {Item.ItemId()});
    variables.emplace_back("UnitName", report::Value::Text(unit.IsNothing() ? std::string() : unit.AsString()));
}

void TRep408_::Compose(TPrintData& data) {
    const db::RecordSet& start = data.Rows("dbStart");
    data.Variables.emplace_back("QtyStart",
                                report::Value::Money(start.Empty() ? Currency() : start.Value(0, 0).AsCurrency()));
}

void PrintRep408() { ShowCriteriaReport<TRep408_>("Rep408_ItemTrans", true); }

}  // namespace tallyra
