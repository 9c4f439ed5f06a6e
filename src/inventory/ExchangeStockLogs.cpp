// The remaining families of the exchange texts: a store's stock (root Items_stock), the
// item and stock change logs (their statements replayed here), a lacking-items request
// (root LackingRequest) and the general export of any query.
#include <algorithm>
#include <cctype>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "engine/Stock.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "shell/ConnectionOptions.h"
#include "shell/MainModule.h"

namespace tallyra {

using namespace exchange;

namespace {

// The change logs are read and replayed on Postgres only; the log methods test this first and
// answer with ServerOnlyText otherwise.
bool OnServer(Tx11AdoConnection& conn) { return conn.Db().Engine() == db::EngineType::Postgres; }

const std::vector<std::string_view>& ItemLogTables() {
    // The tables an item log may change. The list is static because TShape keeps a reference to
    // it; names are compared without regard to case, so the spelling here need not match the
    // log's.
    static const std::vector<std::string_view> tables{"LUnit",       "IGroups",      "Items",     "Items_Barcode",
                                                      "Items_units", "Items_prices", "Items_asm", "Items_alter"};
    return tables;
}

// ---- the shapes of the replayed statements ----

struct TToken {
    // The text is a view into the statement, which must outlive its tokens. A Str keeps its outer
    // quotes and its doubled inner ones; End closes a complete list and has no text.
    enum Kind { Word, Str, Num, Mark, End } kind;
    std::string_view text;
};

// Words, quoted texts ('' inside), unsigned numbers and the marks ( ) , = -; anything else
// (";", a comment, another quote) ends the reading with false.
bool Tokens(std::string_view s, std::vector<TToken>& out) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '\'') {
            // Looks for the closing quote. Two quotes in a row stand for one inside the text, so
            // both are passed over: 'a''b' is a single token of six characters. A text still open
            // at the end of the statement is refused.
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size()) return false;
                if (s[j] == '\'') {
                    if (j + 1 < s.size() && s[j + 1] == '\'') {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            out.push_back({TToken::Str, s.substr(i, j + 1 - i)});
            i = j + 1;
        } else if (std::isdigit(c)) {
            // Digits with at most one point, so 12.5 and 12. are each one token, while .5 is
            // refused because a point cannot begin a token. A sign is not part of the number;
            // Value takes it as a mark.
            size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && s[j] == '.') {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            out.push_back({TToken::Num, s.substr(i, j - i)});
            i = j;
        } else if (std::isalpha(c) || c == '_') {
            // A name has no point in it, so a qualified name such as a.b ends the reading at the
            // point.
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({TToken::Word, s.substr(i, j - i)});
            i = j;
        } else if (std::string_view("(),=-").find(char(c)) != std::string_view::npos) {
            // Marks are taken one at a time: two minus signs become two tokens, and Value accepts
            // just one before a number, so a comment opened by them fails there.
            out.push_back({TToken::Mark, s.substr(i, 1)});
            ++i;
        } else {
            return false;
        }
    }
    // The parser reads its current token without a bounds test. It can do so because no method
    // steps over End.
    out.push_back({TToken::End, {}});
    return true;
}

// Checks the tokens by recursive descent against three shapes: an insert of literal values, an
// update to literal values and a delete, the last two with a where. Each method moves i_ over what
// it matches and may stop midway on failure, so one object serves one Statement call. It keeps
// references to the tokens and the table names, and both must outlive it.
class TShape {
public:
    TShape(const std::vector<TToken>& t, const std::vector<std::string_view>& tables) : t_(t), tables_(tables) {}

    // The order matters: Shape fills table_ and keys_, which NamesItsStore then reads.
    bool Statement() { return Shape() && NamesItsStore(); }

private:
    // The first keyword picks the shape, and End must follow it, so neither a second statement nor
    // an added clause gets through. Delete from Items where (Item_id = 'A1') passes; with or
    // (Item_id = 'A2') after it, Where stops at "or", End is not there and the answer is false.
    bool Shape() {
        if (Keyword("Insert")) return Keyword("Into") && Table() && Insert() && At(TToken::End);
        if (Keyword("Update"))
            return Table() && Keyword("Set") && Assignments() && Keyword("where") && Where() && At(TToken::End);
        if (Keyword("Delete")) return Keyword("from") && Table() && Keyword("where") && Where() && At(TToken::End);
        return false;
    }
    // A statement on a table keyed by store changes one store's rows only: an insert gives
    // the store, an update or delete selects it.
    bool NamesItsStore() const {
        // Other tables need no store. A Store_id in the Set part of an update does not count,
        // since Assignments reads its columns through Name, which leaves keys_ alone.
        if (!EqualsNoCase(table_, "Items_stock")) return true;
        return std::any_of(keys_.begin(), keys_.end(), [](std::string_view k) { return EqualsNoCase(k, "Store_id"); });
    }

    bool At(TToken::Kind k) const { return t_[i_].kind == k; }
    // Moves on only when the word matches, so a failed call doubles as a look ahead: Where asks
    // for "and" this way, and the token stays in place for the End test.
    bool Keyword(std::string_view word) {
        if (!At(TToken::Word) || !EqualsNoCase(t_[i_].text, word)) return false;
        ++i_;
        return true;
    }
    bool Mark(char m) {
        if (!At(TToken::Mark) || t_[i_].text[0] != m) return false;
        ++i_;
        return true;
    }
    bool Name() {
        if (!At(TToken::Word)) return false;
        ++i_;
        return true;
    }
    // A column that names the rows a statement touches: inserted, or selected by the where.
    bool Key() {
        if (!At(TToken::Word)) return false;
        keys_.push_back(t_[i_].text);
        ++i_;
        return true;
    }
    bool Table() {
        if (!At(TToken::Word)) return false;
        const std::string_view name = t_[i_].text;
        // The table must be in the list given for this log, or the whole statement is refused.
        if (std::none_of(tables_.begin(), tables_.end(), [&](std::string_view t) { return EqualsNoCase(t, name); }))
            return false;
        table_ = name;
        ++i_;
        return true;
    }
    // Accepts literals alone: a quoted text, a number with or without a minus, or Null. Column
    // names, function calls and subqueries fail here, so no value can be drawn from other data.
    bool Value() {
        if (At(TToken::Str) || At(TToken::Num)) {
            ++i_;
            return true;
        }
        // The number must be the very next token after the minus; the comma operator steps over it
        // and makes the result true.
        if (Mark('-')) return At(TToken::Num) && (++i_, true);
        return Keyword("Null");
    }
    bool Insert() {
        int names = 0, values = 0;
        if (!Mark('(')) return false;
        do {
            if (!Key()) return false;
            ++names;
        } while (Mark(','));
        if (!Mark(')') || !Keyword("Values") || !Mark('(')) return false;
        do {
            if (!Value()) return false;
            ++values;
        } while (Mark(','));
        // Column and value counts must agree: (Item_id, Qty_in) Values ('A1') counts 2 against 1
        // and is refused before it reaches the database.
        return Mark(')') && names == values;
    }
    bool Assignments() {
        do {
            if (!Name() || !Mark('=') || !Value()) return false;
        } while (Mark(','));
        return true;
    }
    // Each condition stands in its own parentheses, as in (Store_id = 1) and (Item_id = 'A1').
    // With equality joined by "and" alone, a further condition can narrow the rows but never widen
    // them.
    bool Where() {
        do {
            if (!Mark('(') || !Key() || !Mark('=') || !Value() || !Mark(')')) return false;
        } while (Keyword("and"));
        return true;
    }
    static bool EqualsNoCase(std::string_view a, std::string_view b) {
        // Lengths are compared first because std::equal takes b to be at least as long as a. The
        // casts are needed since tolower is undefined for negative char values.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }

    const std::vector<TToken>& t_;
    const std::vector<std::string_view>& tables_;
    size_t i_ = 0;
    std::string_view table_;
    std::vector<std::string_view> keys_;
};

// Replays the R elements' SQL_Batch statements in order, each checked for its shape
// first; returns the last R_P_ID (0 without one) when withPosition.
int64_t Replay(TImportRun& run, const pugi::xml_node& root, const std::vector<std::string_view>& tables,
               bool withPosition) {
    int64_t position = 0;
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        // Skips text and comments between elements. Any element counts as a log row, whatever its
        // name.
        if (r.type() != pugi::node_element) continue;
        // The element, and below it the statement, are noted before the check and the execution,
        // so they still tell what was being replayed when either throws.
        run.at = r;
        // Each row overwrites the position, so the last one stands; that is the highest because
        // the export writes its rows in rising P_Id order.
        if (withPosition) position = Int(r, "R_P_ID");
        const std::string sql = Text(r, "SQL_Batch");
        run.last = {sql, {}};
        if (!IsReplayStatement(sql, tables)) {
            const std::string where = Where(r);
            Refuse({"العنصر " + where + ": العبارة ليست تغييراً مسموحاً به في السجل، فرُفض النص كله.",
                    "Element " + where + ": the statement is no change the log may carry; the whole text is refused."});
        }
        // The statement carries its values as literals, so it runs as it stands. Rows before a
        // refused one have run by then, and refusing the whole text depends on the surrounding
        // unit being rolled back.
        run.conn.Db().ExecuteDirect(sql);
    }
    return position;
}

// A log reader's text: empty changes nothing; the file database keeps no logs.
bool ReplayLog(Tx11AdoConnection& conn, std::string& errorMsg, const std::string& xml, std::string_view logName,
               const std::function<void(TImportRun&, const TXmlReading&)>& body) {
    errorMsg.clear();
    // Tested before the engine, so an empty log succeeds on the file database too.
    if (IsBlank(xml)) return true;
    if (!OnServer(conn)) {
        errorMsg = ServerOnlyText().Text(IsArabicSession());
        return false;
    }
    return RunImport(conn, errorMsg, logName, xml, body);
}

// One R per log row (its position under idAttr, its statement); the last position written.
int32_t WriteLogRows(TXmlWriter& w, const db::RecordSet& rows, const char* idAttr) {
    // Expects the position in column 0 and the statement in column 1, sorted by position: what it
    // returns is the last row's position, not a computed maximum, and 0 when there are no rows.
    int32_t last = 0;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        w.Begin("R");
        w.Attr(idAttr, ValueText(rows.Value(r, 0)));
        w.Attr("SQL_Batch", ValueText(rows.Value(r, 1)));
        w.End();
        last = rows.Value(r, 0).AsInt();
    }
    return last;
}

// A name an element or attribute can carry: characters other than letters, digits, "_",
// "-" and "." become "_", and a name may not begin with a digit, "-" or ".".
std::string XmlName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so the letters of a UTF-8 name outside ASCII stay whole. A
        // column called 2nd qty becomes _2nd_qty, its leading underscore added below.
        out += (std::isalnum(u) || c == '_' || c == '-' || c == '.' || u >= 0x80) ? c : '_';
    }
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '-' || out[0] == '.')
        out.insert(out.begin(), '_');
    return out;
}

// Leaves the element open so that the caller can put children into it; every call needs its own
// w.End() afterwards.
void WriteQueryRows(TXmlWriter& w, const char* element, const db::RecordSet& rows, size_t row) {
    w.Begin(element);
    for (int c = 0; c < rows.FieldCount(); ++c)
        w.Attr(XmlName(rows.Field(c).name), TrimCopy(ValueText(rows.Value(row, c))));
}

}  // namespace

namespace exchange {
bool IsReplayStatement(std::string_view sql, const std::vector<std::string_view>& tables) {
    std::vector<TToken> tokens;
    // Tokens must succeed first: a list broken off early has no End, and TShape would read past
    // it.
    return Tokens(sql, tokens) && TShape(tokens, tables).Statement();
}
}  // namespace exchange

// ---- store stock ----

std::string TExpVoucher::ItemsStock_Export_Rec_gen(int16_t Store_ID) {
    ErrorMsg.clear();
    TUniMainModule& m = UniMainModule();
    TXmlWriter w;
    // Stays empty when the store has no stock rows or the database is a file, and the position in
    // SetupData is then left as it is.
    std::optional<int32_t> position;
    std::string text = RunExport(ErrorMsg, w, [&] {
        db::Connection& db = m.Conn.Db();
        db::TransactionGuard unit(db, db::TxMode::Read);
        const db::RecordSet rows = db.Query(
            "Select Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book From Items_stock Where Store_id = "
            "? "
            "Order By Item_id, Batch_id, Exp_date",
            {int(Store_ID)});
        if (rows.Empty()) return;
        // The stock log's position of the same snapshot: its later rows are what changed since.
        if (OnServer(m.Conn))
            position =
                db.Scalar("Select Coalesce(Max(P_Id), 0) From Items_Stock_Log Where Store_Id = ?", {int(Store_ID)})
                    .AsInt();
        w.Begin("Items_stock");
        w.Attr("Store_Id", std::to_string(Store_ID));
        // Matched to the query's columns by place, so a change in the select list needs the same
        // change here, in the loop's 7 and in the names ItemsStock_Import_Rec_gen reads.
        static const char* const names[] = {"Store_Id", "I", "B", "E", "QI", "QO", "QB"};
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            w.Begin("R");
            for (int c = 0; c < 7; ++c) w.Attr(names[c], ValueText(rows.Value(r, c)));
            w.End();
        }
        unit.Commit();
    });
    if (position) m.SetupData.Items_Stock_Log_P_ID = *position;
    if (!text.empty()) KeepCopyBesideProgram(text);
    return text;
}

bool TImportVoucher::ItemsStock_Import_Rec_gen(Tx11AdoConnection& Conn, const std::string& XmlStr) {
    ErrorMsg.clear();
    if (IsBlank(XmlStr)) return true;
    return RunImport(
        Conn, ErrorMsg, "ItemsStock_Import_Rec_gen ", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
            const pugi::xml_node root = doc.RootNamed("Items_stock");
            const pugi::xml_node first = root.child("R");
            // The store number is read from the first row, so a text without rows cannot say whose
            // stock to replace.
            if (!first) Refuse(NoNodesText());
            run.at = first;
            // This one number serves for the delete and for every insert. The Store_Id of later
            // rows is not read, so all rows land in the store that was emptied.
            const int64_t store = Int(first, "Store_Id");
            if (store <= 0)
                Refuse({"رقم المستودع في النص يجب أن يكون أكبر من صفر (" + std::to_string(store) + ").",
                        "The text's store number must be above 0 (" + std::to_string(store) + ")."});
            if (run.Query("Select Count(*) From Stores Where Store_id = ?", {store}).Value(0, 0).AsInt() == 0)
                Refuse({"المستودع " + std::to_string(store) + " غير موجود في هذه المنشأة.",
                        "The store " + std::to_string(store) + " is no store of this installation."});
            // Postings of other sessions wait (or are told to try again) until the store's stock
            // has been replaced.
            TTStock(Conn).HoldStockAgainstPostings();
            // The text replaces the store's stock instead of adding to it: an item it does not
            // name has no stock row afterwards. The store has to pass the checks above before
            // anything is deleted.
            run.Exec("Delete From Items_stock Where Store_id = ?", {store});
            for (pugi::xml_node r = first; r; r = r.next_sibling("R")) {
                run.at = r;
                run.Exec(
                    "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                    "Values (?, ?, ?, ?, ?, ?, ?)",
                    {store, Key(r, "I"), Int(r, "B"), Int(r, "E"), Money(r, "QI"), Money(r, "QO"), Money(r, "QB")});
            }
        });
}

// ---- change logs ----

std::string TExpVoucher::Item_Log_Changes_Export(Tx11AdoConnection& Conn, int32_t P_ID) {
    ErrorMsg.clear();
    if (!OnServer(Conn)) {
        ErrorMsg = ServerOnlyText().Text(IsArabicSession());
        return {};
    }
    TXmlWriter w;
    return RunExport(ErrorMsg, w, [&] {
        // P_ID is the last position already taken, hence the strict comparison: with 40 given and
        // rows 39 to 42 in the log, 41 and 42 are exported.
        const db::RecordSet rows =
            Conn.Db().Query("Select P_Id, SQL_Batch From Items_Log Where P_Id > ? Order By P_Id", {P_ID});
        if (rows.Empty()) return;
        w.Begin("Item_Log_Changes_Export");
        // The returned position is not needed here, as the importer finds it in the R_P_ID
        // attributes.
        WriteLogRows(w, rows, "R_P_ID");
    });
}

bool TImportVoucher::Item_Log_Changes_Import(Tx11AdoConnection& Conn, const std::string& XmlStr) {
    return ReplayLog(Conn, ErrorMsg, XmlStr, "Item_Log_Changes_Import ", [&](TImportRun& run, const TXmlReading& doc) {
        const int64_t position = Replay(run, doc.RootNamed("Item_Log_Changes_Export"), ItemLogTables(), true);
        // In the same unit: a position saved apart could pass statements that were rolled back.
        SaveConnOption(Conn, "Items_Log_P_ID", Variant(position), -1);
    });
}

std::string TExpVoucher::Item_Stock_Log_Changes_Export(int16_t Store_ID, int32_t& P_ID) {
    ErrorMsg.clear();
    Tx11AdoConnection& conn = UniMainModule().Conn;
    if (!OnServer(conn)) {
        ErrorMsg = ServerOnlyText().Text(IsArabicSession());
        return {};
    }
    TXmlWriter w;
    // Starts from the caller's position, so P_ID comes back unchanged when the log holds nothing
    // newer.
    int32_t last = P_ID;
    std::string text = RunExport(ErrorMsg, w, [&] {
        const db::RecordSet rows =
            conn.Db().Query("Select P_Id, SQL_Batch From Items_Stock_Log Where Store_Id = ? And P_Id > ? Order By P_Id",
                            {int(Store_ID), P_ID});
        if (rows.Empty()) return;
        w.Begin("Item_Stock_Log_Changes_Export");
        w.Attr("Store_Id", std::to_string(Store_ID));
        // Here the position goes back to the caller through P_ID; the importing side does not read
        // the attribute.
        last = WriteLogRows(w, rows, "P_ID");
    });
    P_ID = last;
    return text;
}

bool TImportVoucher::Items_Stock_Log_Changes_Import(Tx11AdoConnection& Conn, const std::string& XmlStr) {
    static const std::vector<std::string_view> stockTable{"Items_stock"};
    return ReplayLog(Conn, ErrorMsg, XmlStr, "Items_Stock_Log_Changes_Import ",
                     [&](TImportRun& run, const TXmlReading& doc) {
                         // With Items_stock as the one allowed table, each statement has to name
                         // Store_id among its keys. No position is asked for, since none is saved
                         // here.
                         Replay(run, doc.RootNamed("Item_Stock_Log_Changes_Export"), stockTable, false);
                     });
}

// ---- lacking-items request ----

std::string TExpVoucher::ItemLacking_Export_Rec_Gen(int16_t Store_ID, int16_t Trans_type, int32_t Trans_Id,
                                                    int32_t Transdate, int16_t UserId, int32_t) {
    ErrorMsg.clear();
    TXmlWriter w;
    return RunExport(ErrorMsg, w, [&] {
        db::Connection& db = UniMainModule().Conn.Db();
        const db::RecordSet rows = db.Query(
            "Select Row_id, Item_id, Qty, Unit_id, Unit_qty, Coalesce(CurrentItemQty, 0), "
            "Coalesce(LastMonthSoldItemQty, 0) From Purchase_b Where Trans_id = ? And Trans_type = ? And Store_id = ? "
            "Order By Row_id",
            {Trans_Id, int(Trans_type), int(Store_ID)});
        if (rows.Empty()) return;
        const Variant user = db.Scalar("Select User_name From secUsers Where User_id = ?", {int(UserId)});
        w.Begin("LackingRequest");
        w.Begin("ItemLacking");
        w.Attr("UserName", ValueText(user));
        w.Attr("StoreId", std::to_string(Store_ID));
        w.Attr("Trans_type", std::to_string(Trans_type));
        w.Attr("Trans_Id", std::to_string(Trans_Id));
        w.Attr("Trans_date", std::to_string(Transdate));
        // Closes the head before the rows are written, so the R elements are its siblings. The
        // import depends on this when it walks on from the head.
        w.End();
        static const char* const names[] = {
            "Row_id", "Item_id", "Qty", "Unit_id", "Unit_qty", "CurrentItemQty", "LastMonthSoldItemQty"};
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            w.Begin("R");
            for (int c = 0; c < 7; ++c) w.Attr(names[c], ValueText(rows.Value(r, c)));
            w.End();
        }
    });
}

bool TImportVoucher::ItemLacking_Import_Rec(Tx11AdoConnection& Conn, const std::string& XmlStr, int32_t) {
    ErrorMsg.clear();
    if (IsBlank(XmlStr)) return true;
    return RunImport(Conn, ErrorMsg, "ItemLacking_Import Error ", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
        const pugi::xml_node head = doc.RootNamed("LackingRequest").first_child();
        run.at = head;
        const int64_t store = Int(head, "StoreId"), number = Int(head, "Trans_Id");
        // A request read twice would be served twice: the store's request number is its key.
        if (run.Query("Select Count(*) From Rec_Lack_item_A Where Store_id = ? And Trans_id = ?", {store, number})
                .Value(0, 0)
                .AsInt() > 0)
            Refuse({"طلب النواقص " + std::to_string(number) + " من المستودع " + std::to_string(store) +
                        " مستورد من قبل؛ لم يُكتب شيء.",
                    "The lacking-items request " + std::to_string(number) + " of store " + std::to_string(store) +
                        " was imported before; nothing was written."});
        // The head row is written before its item rows, under the fixed user 1; the UserName and
        // Trans_type of the text are not read.
        run.Exec("Insert Into Rec_Lack_item_A (Store_id, Trans_id, Trans_Date, User_Id) Values (?, ?, ?, 1)",
                 {store, number, Int(head, "Trans_date")});
        // The rows are the elements that follow the head, whatever their names; other nodes are
        // passed over.
        for (pugi::xml_node r = head.next_sibling(); r; r = r.next_sibling()) {
            if (r.type() != pugi::node_element) continue;
            run.at = r;
            run.Exec(
                "Insert Into Rec_Lack_item_B (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty, "
                "CurrentItemQty, LastMonthSoldItemQty) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {store, number, Int(r, "Row_id"), Key(r, "Item_id"), Money(r, "Qty"), Int(r, "Unit_id"),
                 Money(r, "Unit_qty"), Money(r, "CurrentItemQty"), Money(r, "LastMonthSoldItemQty")});
        }
    });
}

// ---- general export ----

std::string TExpVoucher::General_Export_Rec_gen(const std::string& XMlTitle, const std::string& SQL,
                                                const std::string& SQLDetails, const std::string& Vendors,
                                                const std::string& Customers, const std::string& Items,
                                                const std::string& Stores) {
    ErrorMsg.clear();
    TXmlWriter w;
    return RunExport(ErrorMsg, w, [&] {
        db::Connection& db = UniMainModule().Conn.Db();
        // One read transaction spans the main, side and detail queries, so that they belong to one
        // unit of reading.
        db::TransactionGuard unit(db, db::TxMode::Read);
        const db::RecordSet main = db.Query(SQL);
        // Without main rows nothing is written, and the side queries are not even run.
        if (main.Empty()) return;
        // The title is cleaned together with its prefix: Sales 2024 gives the root U_Sales_2024.
        w.Begin(XmlName("U_" + XMlTitle));
        const std::pair<const char*, const std::string*> sides[] = {
            {"Vendors", &Vendors}, {"Stores", &Stores}, {"Items", &Items}, {"Customers", &Customers}};
        for (const auto& [element, sql] : sides) {
            // A blank query leaves its element out, whereas a query that finds no rows still
            // writes the element, empty.
            if (TrimCopy(*sql).empty()) continue;
            const db::RecordSet rows = db.Query(*sql);
            w.Begin(element);
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                WriteQueryRows(w, "R", rows, r);
                w.End();
            }
            w.End();
        }
        // The detail query takes nothing of its master row, so every M carries the same rows.
        const db::RecordSet details = TrimCopy(SQLDetails).empty() ? db::RecordSet() : db.Query(SQLDetails);
        // The details were read once, ahead of this loop: 3 main rows and 4 detail rows give 3 M
        // elements and 12 R elements.
        for (size_t m = 0; m < main.RowCount(); ++m) {
            WriteQueryRows(w, "M", main, m);
            for (size_t d = 0; d < details.RowCount(); ++d) {
                WriteQueryRows(w, "R", details, d);
                w.End();
            }
            w.End();
        }
        unit.Commit();
    });
}

}  // namespace tallyra
