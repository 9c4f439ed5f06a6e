// The master-data family of the exchange texts: the item catalogue (root ItemsData, one
// section per table with its TN and RN) and the stores (root Stores). One description per
// table serves the writer and the reader, so the two always agree.
#include <string_view>
#include <vector>

#include "common/AppLog.h"
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/ItemCodes.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"

namespace tallyra {

using namespace exchange;

namespace {

enum class TKind { Int, IntOrNull, Text, Key, Money, Flag };

struct TAttrDef {
    const char* attr;
    const char* column;
    TKind kind;
    bool imported = true;  // the stores' phone and contact travel but are not applied
};

struct TTableDef {
    const char* element;
    const char* table;  // also the section's TN
    const char* order;
    std::vector<TAttrDef> attrs;
    size_t keys;            // the first `keys` attributes are the row's key
    bool keepExisting;      // an existing row is left alone (a barcode)
    bool readWithoutCount;  // read even with RN "0"
};

const std::vector<TTableDef>& Sections() {
    static const std::vector<TTableDef> sections{
        {"Units",
         "LUnit",
         "Item_id",
         {{"I", "Item_id", TKind::Int}, {"a", "Name_a", TKind::Text}, {"e", "Name_e", TKind::Text}},
         1,
         false,
         true},
        {"IGroups",
         "IGroups",
         "Group_id",
         {{"G", "Group_id", TKind::Int},
          {"a", "Group_name", TKind::Text},
          {"e", "Group_name_e", TKind::Text},
          {"P", "Parent_id", TKind::IntOrNull}},
         1,
         false,
         true},
        {"Items",
         "Items",
         "Item_id",
         {{"I", "Item_id", TKind::Key},
          {"a", "Name_a", TKind::Text},
          {"e", "Name_e", TKind::Text},
          {"G", "Group_id", TKind::IntOrNull},
          {"U", "Unit_id", TKind::Int},
          {"UD", "Use_date", TKind::Flag},
          {"Ia", "Is_asm", TKind::Flag},
          {"Cb", "Can_buy", TKind::Flag},
          {"Cs", "Can_sell", TKind::Flag},
          {"C", "Country_Of_Origin_id", TKind::IntOrNull}},
         1,
         false,
         false},
        {"Items_Barcode",
         "Items_Barcode",
         "Item_ID, BarCode",
         {{"I", "Item_ID", TKind::Key}, {"B", "BarCode", TKind::Key}},
         2,
         true,
         false},
        {"Items_units",
         "Items_units",
         "Item_id, Unit_id",
         {{"I", "Item_id", TKind::Key},
          {"U", "Unit_id", TKind::Int},
          {"Q", "Qty", TKind::Money},
          {"C", "Cost", TKind::Money},
          {"P", "Price", TKind::Money}},
         2,
         false,
         false},
        {"Items_prices",
         "Items_prices",
         "Item_id, Unit_id, Batch_ID, Exp_Date",
         {{"I", "Item_id", TKind::Key},
          {"U", "Unit_id", TKind::Int},
          {"B", "Batch_ID", TKind::Int},
          {"ED", "Exp_Date", TKind::Int},
          {"P", "Purch_Price", TKind::Money},
          {"S", "Sales_Price", TKind::Money}},
         4,
         false,
         false},
        {"Items_asm",
         "Items_asm",
         "Item_id, Asm_id",
         {{"I", "Item_id", TKind::Key}, {"A", "Asm_id", TKind::Key}, {"Q", "Qty", TKind::Money}},
         2,
         false,
         false},
        {"Items_alter",
         "Items_alter",
         "Item_id, Alter_id",
         {{"I", "Item_id", TKind::Key}, {"A", "Alter_id", TKind::Key}, {"N", "Remarks", TKind::Text}},
         2,
         false,
         false},
    };
    return sections;
}

const TTableDef& StoresTable() {
    static const TTableDef stores{"R",
                                  "Stores",
                                  "Store_id",
                                  {{"Store_Id", "Store_id", TKind::Int},
                                   {"Store_name", "Store_name", TKind::Text},
                                   {"Store_namee", "Store_nameE", TKind::Text},
                                   {"Address", "Address", TKind::Text},
                                   {"Phone", "Phone", TKind::Text, false},
                                   {"Contact", "Contact", TKind::Text, false},
                                   {"Is_Main_store", "Is_Main_store", TKind::Flag},
                                   {"Is_Expiry_store", "Is_Expiry_store", TKind::Flag}},
                                  1,
                                  false,
                                  true};
    return stores;
}

std::string SelectOf(const TTableDef& t) {
    std::string cols;
    for (const TAttrDef& a : t.attrs) cols += (cols.empty() ? "" : ", ") + std::string(a.column);
    return "Select " + cols + " From " + t.table + " Order By " + t.order;
}

// One statement per row whatever it finds: an existing row (by its key) takes the text's
// values, a missing one is inserted; a key the text repeats under another case, or a name
// another row holds, is refused by the table's unique indexes.
std::string UpsertOf(const TTableDef& t) {
    std::string cols, marks, keys, sets;
    size_t i = 0;
    for (const TAttrDef& a : t.attrs) {
        if (!a.imported) continue;
        cols += (cols.empty() ? "" : ", ") + std::string(a.column);
        marks += marks.empty() ? "?" : ", ?";
        if (i++ < t.keys) {
            keys += (keys.empty() ? "" : ", ") + std::string(a.column);
        } else {
            sets += (sets.empty() ? "" : ", ") + std::string(a.column) + " = excluded." + a.column;
        }
    }
    return "Insert Into " + std::string(t.table) + " (" + cols + ") Values (" + marks + ") On Conflict (" + keys +
           ") Do " + (t.keepExisting || sets.empty() ? std::string("Nothing") : "Update Set " + sets);
}

std::string AttrText(TKind kind, const Variant& v) {
    switch (kind) {
        case TKind::Flag:
            return FlagText(v);
        case TKind::IntOrNull:
            return KeyText(v);
        default:
            return ValueText(v);
    }
}

Variant AttrValue(const pugi::xml_node& r, const TAttrDef& a) {
    switch (a.kind) {
        case TKind::Int:
            return Variant(Int(r, a.attr));
        case TKind::IntOrNull:
            return IntOrNull(r, a.attr);
        case TKind::Key:
            return Variant(Key(r, a.attr));
        case TKind::Money:
            return Variant(Money(r, a.attr));
        case TKind::Flag:
            return Variant(Flag(r, a.attr));
        case TKind::Text:
            break;
    }
    return Variant(Text(r, a.attr));
}

void WriteRows(TXmlWriter& w, const TTableDef& t, const db::RecordSet& rows) {
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        w.Begin("R");
        for (size_t c = 0; c < t.attrs.size(); ++c)
            w.Attr(t.attrs[c].attr, AttrText(t.attrs[c].kind, rows.Value(r, int(c))));
        w.End();
    }
}

// Applies the R children of a section (or of the stores' root) row by row.
int64_t ApplyRows(TImportRun& run, const TTableDef& t, const pugi::xml_node& parent) {
    const std::string sql = UpsertOf(t);
    int64_t rows = 0;
    db::Params values;
    for (pugi::xml_node r = parent.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element) continue;
        run.at = r;
        values.clear();
        for (const TAttrDef& a : t.attrs)
            if (a.imported) values.push_back(AttrValue(r, a));
        run.Exec(sql, values);
        ++rows;
    }
    return rows;
}

// Documents moved a kit as its flag and parts then were: a text changes neither once rows
// hold the item, as the items screen refuses. The item is held still from the check to the
// end of the import, so no line of it is saved in between.
void CheckKitsHeld(TImportRun& run, const TTableDef& t, const pugi::xml_node& section) {
    const bool recipe = std::string_view(t.table) == "Items_asm";
    if (!recipe && std::string_view(t.table) != "Items") return;
    db::Connection& db = run.conn.Db();
    for (pugi::xml_node r = section.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element) continue;
        run.at = r;
        const std::string item = Key(r, "I");
        bool changes = false;
        if (recipe) {
            const db::RecordSet rs =
                run.Query("Select Qty From Items_asm Where Item_id = ? And Asm_id = ?", {item, Key(r, "A")});
            changes = rs.Empty() || rs.Value(0, 0).AsCurrency() != Money(r, "Q");
        } else {
            const db::RecordSet rs = run.Query("Select Is_asm From Items Where Item_id = ?", {item});
            changes = !rs.Empty() && rs.Value(0, 0).AsBool() != (Flag(r, "Ia") != 0);
        }
        if (!changes) continue;
        ClaimItem(db, item, TItemClaim::Change);
        if (KitFrozen(db, item)) throw TBiTextError(recipe ? KitRecipeFrozenText() : KitFlagFrozenText());
    }
}

const TTableDef* SectionByName(std::string_view tn) {
    for (const TTableDef& t : Sections())
        if (tn == t.table) return &t;
    return nullptr;
}

}  // namespace

std::string TExpVoucher::Items_Export_Rec_gen(Tx11AdoConnection& Conn, int32_t, int32_t) {
    ErrorMsg.clear();
    TXmlWriter w;
    return RunExport(ErrorMsg, w, [&] {
        db::Connection& db = Conn.Db();
        // Empty costs and prices travel as 0: the exporting database is mended first.
        {
            db::TransactionGuard unit(db);
            db.Execute("Update Items_units Set Cost = 0 Where Cost Is Null");
            db.Execute("Update Items_units Set Price = 0 Where Price Is Null");
            db.Execute("Update Items_prices Set Purch_Price = 0 Where Purch_Price Is Null");
            db.Execute("Update Items_prices Set Sales_Price = 0 Where Sales_Price Is Null");
            unit.Commit();
        }
        // Every section from one snapshot, so that the units of an item match its rows.
        db::TransactionGuard unit(db, db::TxMode::Read);
        bool first = true;
        for (const TTableDef& t : Sections()) {
            db::RecordSet rows;
            try {
                rows = db.Query(SelectOf(t));
            } catch (const db::DbError& e) {
                // A section that cannot be read is left out; the rest still travel.
                WriteAppLogQuietly("Items_Export_Rec_gen (" + std::string(t.table) + ") Error :" + e.what());
                ErrorMsg = SessionBiText(
                    "تعذرت قراءة " + std::string(t.table) + "؛ التفاصيل في سجل البرنامج.",
                    "The table " + std::string(t.table) + " could not be read; the details are in the program's log.");
                if (first) return;
                continue;
            }
            if (first) {
                if (rows.Empty()) return;  // without units nothing can be described
                w.Begin("ItemsData");
            }
            w.Begin(t.element);
            w.Attr("TN", t.table);
            if (!first) w.Attr("RN", std::to_string(rows.RowCount()));
            WriteRows(w, t, rows);
            w.End();
            first = false;
        }
        unit.Commit();
    });
}

bool TImportVoucher::Items_Data_Import_All(Tx11AdoConnection& Conn, const std::string& XmlStr) {
    ErrorMsg.clear();
    if (TrimCopy(XmlStr).empty()) return true;
    return RunImport(Conn, ErrorMsg, "Import All Items", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
        KeepCopyBesideProgram(XmlStr);
        const pugi::xml_node root = doc.RootNamed("ItemsData");
        for (pugi::xml_node s = root.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element) continue;
            const TTableDef* t = SectionByName(s.attribute("TN").value());
            if (!t) continue;  // a table this installation does not take
            if (!t->readWithoutCount && std::string_view(s.attribute("RN").value()) == "0") continue;
            run.at = s;
            CheckKitsHeld(run, *t, s);
            const int64_t rows = ApplyRows(run, *t, s);
            WriteAppLogQuietly("Import All Items (" + std::string(t->table) + "): " + std::to_string(rows) + " rows");
        }
    });
}

std::string TExpVoucher::Stores_Export_Rec_gen(Tx11AdoConnection& Conn) {
    ErrorMsg.clear();
    TXmlWriter w;
    return RunExport(ErrorMsg, w, [&] {
        const db::RecordSet rows = Conn.Db().Query(SelectOf(StoresTable()));
        if (rows.Empty()) return;
        w.Begin("Stores");
        WriteRows(w, StoresTable(), rows);
    });
}

bool TImportVoucher::Stores_Data_Update(Tx11AdoConnection& Conn, const std::string& XmlStr) {
    ErrorMsg.clear();
    if (TrimCopy(XmlStr).empty()) return true;
    return RunImport(Conn, ErrorMsg, "Stores_Data_Update", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
        ApplyRows(run, StoresTable(), doc.RootNamed("Stores"));
    });
}

}  // namespace tallyra
