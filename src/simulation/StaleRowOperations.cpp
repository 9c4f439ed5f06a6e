// A saved document's line a clerk is retyping while another user, on the same document in a
// session of his own, retypes that line, deletes it or deletes the whole document, or only
// retypes another of its lines. The clerk's save then writes over nothing it did not read: it
// is refused with a message and nothing written when the row he read was changed or is gone,
// and taken when only another row changed.
#include "inventory/Stock_In.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// What the other user does to the document the clerk holds open.
enum class TMeanwhile { OtherLine, SameLine, LineDeleted, DocumentDeleted };

const char* Told(TMeanwhile w) {
    switch (w) {
        case TMeanwhile::OtherLine: return "retypes its other line";
        case TMeanwhile::SameLine: return "retypes the same line";
        case TMeanwhile::LineDeleted: return "deletes the line";
        default: return "deletes the voucher";
    }
}

// The units a receiving line keeps, by its row; nothing when the line or its voucher is gone.
std::optional<Currency> LineQty(db::Connection& db, int32_t store, int32_t number, int32_t row) {
    const db::RecordSet rs = db.Query(
        "Select b.Qty From Trans_b b Join Trans_a a On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And "
        "a.Trans_ID = b.Trans_id Where b.Store_id = ? And b.Trans_type = 1 And b.Trans_id = ? And b.Row_id = ? And "
        "b.Deleted = 0 And a.Deleted = 0",
        {store, number, row});
    if (rs.Empty()) return std::nullopt;
    return rs.Value(0, 0).AsCurrency();
}

// The line of that row made current and its units retyped on the screen; false when the
// screen does not show the row.
bool RetypeRow(TUiTester& ui, TDocumentForm& f, int32_t row, const std::string& qty) {
    bool found = false;
    ui.Run([&] { found = f.db2.Locate("Row_id", Variant(row)); });
    if (found) TypeCell(ui, f, "Qty", qty);
    return found;
}

}  // namespace

TOutcome LineChangedUnderForm(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    out.text = "receives A2 and A4:";
    auto& f = a.session->Open<TStockIn>();
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    const std::string q1 = d.Of(std::vector<std::string>{"2", "3", "5"});
    const std::string q2 = d.Of(std::vector<std::string>{"2", "3", "5"});
    const bool first = SaveNewLine(ui, db, f, {"A2", 1, 1}, q1, out).taken;
    const bool second = first && SaveNewLine(ui, db, f, {"A4", 1, 1}, q2, out).taken;
    if (first) m.stock[{store, "A2"}] += Qty(q1);
    if (second) m.stock[{store, "A4"}] += Qty(q2);
    out.text += " voucher " + std::to_string(number) + " of store " + std::to_string(store);
    if (!second) {
        m.soundRefused.push_back(out.text + ": a line of a new receiving voucher was refused");
        Leave(ui, f, out);
        return out;
    }
    const db::RecordSet rows = db.Query(
        "Select Row_id From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_id = ? Order By Row_id",
        {store, number});
    const int32_t row1 = rows.Value(0, 0).AsInt(), row2 = rows.Value(1, 0).AsInt();
    // The clerk retypes the first line and has not saved it yet.
    const std::string mine = d.Of(std::vector<std::string>{"1", "4", "6"});
    if (!RetypeRow(ui, f, row1, mine)) {
        m.shownWrong.push_back(out.text + ": the screen does not show its first line");
        Leave(ui, f, out);
        return out;
    }
    // Half the time the other user retypes only the other line, which leaves the clerk's
    // save to be taken; else one of the three changes that must refuse it.
    const int drawn = d.Below(6);
    const auto meanwhile = drawn < 3 ? TMeanwhile::OtherLine : TMeanwhile(drawn - 2);
    const std::string theirs = d.Of(std::vector<std::string>{"7", "8"});
    out.text += "; its A2 retyped to " + mine + " while another user " + Told(meanwhile);
    // The other user, on the same voucher in a session of his own.
    TActor other{&Actors()[kReaderActor], OtherUser(a)};
    TUiTester& them = other.session->Ui();
    auto& g = OpenOnNumber<TStockIn>(other, number, out);
    if (g.CurrentNumber() != number) {
        out.text += ", who does not find it";
        m.soundRefused.push_back(out.text);
        Leave(them, g, out);
        Leave(ui, f, out);
        return out;
    }
    switch (meanwhile) {
        case TMeanwhile::OtherLine:
        case TMeanwhile::SameLine:
            if (RetypeRow(them, g, meanwhile == TMeanwhile::SameLine ? row1 : row2, theirs)) them.Click(g.btnSave2);
            break;
        case TMeanwhile::LineDeleted:
            them.Run([&] { g.db2.Locate("Row_id", Variant(row1)); });
            them.Click(g.btnDel2);
            break;
        case TMeanwhile::DocumentDeleted:
            them.Click(g.btnDel);
            break;
    }
    TakeMessages(them, out);
    Leave(them, g, out);
    // What the other user's change must have left, by the model's own reckoning.
    std::optional<Currency> want1 = Qty(q1), want2 = Qty(q2);
    if (meanwhile == TMeanwhile::OtherLine) want2 = Qty(theirs);
    if (meanwhile == TMeanwhile::SameLine) want1 = Qty(theirs);
    if (meanwhile == TMeanwhile::LineDeleted || meanwhile == TMeanwhile::DocumentDeleted) want1.reset();
    if (meanwhile == TMeanwhile::DocumentDeleted) want2.reset();
    const std::optional<Currency> held1 = LineQty(db, store, number, row1), held2 = LineQty(db, store, number, row2);
    if (held1 != want1 || held2 != want2) {
        m.soundRefused.push_back(out.text + ": the other user's change was not kept as he made it");
        Leave(ui, f, out);
        return out;
    }
    m.stock[{store, "A2"}] += want1.value_or(Currency()) - Qty(q1);
    m.stock[{store, "A4"}] += want2.value_or(Currency()) - Qty(q2);
    // The clerk saves his line as he read it.
    const bool stale = meanwhile != TMeanwhile::OtherLine;
    const std::string shapeBefore = StoredShape(db, store, 1, number);
    const size_t before = out.messages.size();
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const std::optional<Currency> saved = LineQty(db, store, number, row1);
    const bool taken = saved == Qty(mine);
    out.text += taken ? "; then his line saved" : "; then his line refused";
    JudgeAnswer(m, "a line saved after another user " + std::string(Told(meanwhile)), taken,
                stale ? std::optional<std::string>("the row it read was changed or is gone") : std::nullopt, out);
    if (taken) {
        m.stock[{store, "A2"}] += Qty(mine) - want1.value_or(Currency());
    } else if (StoredShape(db, store, 1, number) != shapeBefore || out.messages.size() == before) {
        m.rulesBroken.push_back(out.text + ": refused without a word, or with something written");
    }
    out.accepted = taken;
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
