#include "lib/DataSetSource.h"

#include <gtest/gtest.h>

#include "lib/AdoTestFixture.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/Tx11DateField.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// A session that shows the library's dialogs as message boxes, as the real session does.
class TLinesSession : public TUniSession, private LibraryDialogSink {
public:
    TLinesSession(TSessionStart start, Tx11AdoConnection& conn) : TUniSession(std::move(start)), conn(conn) {}
    Tx11AdoConnection& conn;

protected:
    void EnterEvent() override { previous_ = SetThreadDialogSink(this); }
    void LeaveEvent() override { SetThreadDialogSink(previous_); }
    void ShowDialog(TT11FormMsg d, std::function<void(bool)> onResult) override {
        MessageDlg(d.message, mtError, {mrOk}, [onResult](TModalResult r) {
            if (onResult) onResult(r == mrOk);
        });
    }

private:
    LibraryDialogSink* previous_ = nullptr;
};

class TLinesForm : public TUniForm {
public:
    explicit TLinesForm(TUniSession& s) : TUniForm(s, "LinesForm"), db1(&dynamic_cast<TLinesSession&>(s).conn) {
        db1.CommandText = "Select * From Lines Order By Line_id";
        db1.AfterScroll = [this](Tx60ADODataSet&) { ++scrolls; };
        db1.DeclareField<TField>("Price").DisplayFormat = "#,##0.00";
        db1.Open();
        qStores.CommandText = "Select Store_id, Store_name From Stores Order By Store_id";
        qStores.Open();

        grid.AddColumn("Line_id", "No.").DisplayFormat = "000";
        grid.AddColumn("Item_name", "Item");
        grid.AddColumn("Price", "Unit price");
        grid.AddColumn("Trans_date", "Date").KeyFilter = TKeyFilter::Only(std::string(Tx11DateField::ValidChars));
        grid.SetDataSource(&ds1);
        lblName.BindField(ds1, "item_name");
        lblPrice.BindField(ds1, "Price");
        edtDate.BindField(ds1, "Trans_date");
        memName.BindField(ds1, "Item_name");
        cboStore.SetListSource(dsStores, "Store_id", "Store_name");
        cboStore.BindField(ds1, "Store_id");
        btnAppend.OnClick = [this] { db1.Append(); };
    }

    int scrolls = 0;
    Tx60ADODataSet db1;
    Tx11DateField& db1Trans_date = db1.DeclareField<Tx11DateField>("Trans_date");
    TDataSetSource ds1{db1};
    Tx60ADODataSet qStores{db1.Connection()};
    TDataSetSource dsStores{qStores};
    TUniDBGrid grid{*this, "grid"};
    TUniLabel lblName{*this, "lblName"};
    TUniLabel lblPrice{*this, "lblPrice"};
    TUniEdit edtDate{*this, "edtDate"};
    TUniMemo memName{*this, "memName"};
    TUniDBLookupComboBox cboStore{*this, "cboStore"};
    TUniButton btnAppend{*this, "btnAppend"};
};

class BoundWidgets : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        if (IsSkipped()) return;
        Run("CREATE TABLE Stores (Store_id INTEGER PRIMARY KEY, Store_name VARCHAR(20));"
            "INSERT INTO Stores VALUES (1, 'Main');"
            "INSERT INTO Stores VALUES (2, 'Branch');"
            "CREATE TABLE Lines (Line_id INTEGER PRIMARY KEY, Item_name VARCHAR(20), Price " +
            Money() +
            ", Trans_date INTEGER, Store_id INTEGER);"
            "INSERT INTO Lines VALUES (1, 'Bolt', 1234.5, 20190703, 1);"
            "INSERT INTO Lines VALUES (2, 'Nut', 2, 14400101, 2);"
            "INSERT INTO Lines VALUES (3, 'Washer', NULL, NULL, 1)");
        t = std::make_unique<TUiTester>(
            std::make_unique<TLinesSession>(TSessionStart{"10.0.0.5", dir / "cache"}, conn));
        f = &t->Open<TLinesForm>();
    }
    void TearDown() override {
        t.reset();
        AdoTest::TearDown();
    }
    Variant Stored(const char* column, int id) { return conn.DLookup("Lines", column, "Line_id = ?", {id}); }
    int ClientRow() { return t->Client(f->grid).value("row", -2); }
    std::string OnlyDialog() {
        auto shown = t->Dialogs();
        if (shown.size() != 1) return "(" + std::to_string(shown.size()) + " dialogs)";
        std::string text = shown[0].Text;
        t->Answer(mrOk);
        return text;
    }

    tallyra::testing::TempDir dir;
    std::unique_ptr<TUiTester> t;
    TLinesForm* f = nullptr;
};

TEST_P(BoundWidgets, GridAndFieldsShowTheTableAndFollowTheDataSet) {
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(
        t->Rows(f->grid, 0, 10),
        (Rows{{"001", "Bolt", "1,234.50", "03-07-2019"}, {"002", "Nut", "2.00", "01-01-1440"}, {"003", "Washer", "", ""}}));
    EXPECT_EQ(ClientRow(), 0);
    EXPECT_EQ(t->Client(f->lblPrice).value("caption", ""), "1,234.50");
    EXPECT_EQ(t->Client(f->edtDate).value("text", ""), "03-07-2019");
    EXPECT_EQ(t->Client(f->cboStore).value("index", -1), 0);

    // A click moves the dataset, and its scroll handler runs.
    const int scrolls = f->scrolls;
    t->SelectCell(f->grid, 1, 1);
    EXPECT_EQ(f->db1.RecNo(), 2);
    EXPECT_EQ(f->scrolls, scrolls + 1);
    EXPECT_EQ(t->Client(f->lblName).value("caption", ""), "Nut");
    EXPECT_EQ(t->Client(f->edtDate).value("text", ""), "01-01-1440");
    EXPECT_EQ(t->Client(f->cboStore).value("index", -1), 1);

    // The form's code moves the dataset: the grid follows.
    t->Run([&] { f->db1.Last(); });
    EXPECT_EQ(ClientRow(), 2);
    EXPECT_EQ(t->Client(f->lblName).value("caption", ""), "Washer");
    EXPECT_EQ(t->ClientDifference(), "");

    // Reading other rows for the grid moves nothing.
    const int before = f->scrolls;
    t->Rows(f->grid, 0, 3);
    EXPECT_EQ(f->scrolls, before);
    EXPECT_EQ(f->db1.RecNo(), 3);
}

TEST_P(BoundWidgets, TypedValuesPostThroughTheDataSet) {
    // Cells of one row stay an edit of the record until the user moves on.
    t->EditCell(f->grid, 1, 1, "Hex nut");
    t->EditCell(f->grid, 1, 3, "3-7-2019");
    EXPECT_EQ(f->db1.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Stored("Item_name", 2), Variant("Nut"));
    EXPECT_EQ(t->Rows(f->grid, 1, 1), (std::vector<std::vector<std::string>>{{"002", "Hex nut", "2.00", "03-07-2019"}}));
    t->SelectCell(f->grid, 0, 1);
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(Stored("Item_name", 2), Variant("Hex nut"));
    EXPECT_EQ(Stored("Trans_date", 2).AsInt(), 20190703);

    // The edit box and the lookup combo of the current record, posted by the form.
    t->SetText(f->edtDate, "1.1.1440");
    t->Change(f->edtDate);
    t->SetItemIndex(f->cboStore, 1);
    t->Change(f->cboStore);
    t->Run([&] { f->db1.Post(); });
    // A date typed in the Hijri calendar is kept as its Gregorian day (1 Muharram 1440).
    EXPECT_EQ(Stored("Trans_date", 1).AsInt(), 20180911);
    EXPECT_EQ(Stored("Store_id", 1).AsInt(), 2);
    EXPECT_EQ(t->Client(f->edtDate).value("text", ""), "11-09-2018");

    // A record being inserted is a row of its own until it is posted.
    t->Click(f->btnAppend);
    EXPECT_EQ(t->Client(f->grid).value("n", 0), 4);
    EXPECT_EQ(ClientRow(), 3);
    t->EditCell(f->grid, 3, 0, "4");
    t->EditCell(f->grid, 3, 1, "Screw");
    t->SelectCell(f->grid, 0, 1);
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(Stored("Item_name", 4), Variant("Screw"));
    EXPECT_EQ(f->db1.RecordCount(), 4);
    EXPECT_EQ(f->db1.RecNo(), 1);

    // Lists edited cell by cell write every value at once.
    f->ds1.AutoPost = true;
    t->EditCell(f->grid, 2, 2, "7.5");
    EXPECT_EQ(f->db1.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored("Price", 3).AsCurrency(), *Currency::Parse("7.5"));
    EXPECT_EQ(t->Rows(f->grid, 2, 1)[0][2], "7.50");
}

TEST_P(BoundWidgets, RefusedValuesReachTheUserAndLeaveTheTable) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "rtl" : "ltr");
        t->Session().SetRTL(arabic);
        f->db1.RightToLeft = arabic;
        t->EditCell(f->grid, 0, 2, "abc");
        // The field named as its column is captioned: the column's name as stored ("price"
        // on PostgreSQL) is never shown.
        EXPECT_EQ(OnlyDialog(), arabic ? "القيمة 'abc' ليست رقماً صالحاً للحقل 'Unit price'."
                                       : "'abc' is not a valid number for field 'Unit price'.");
        t->EditCell(f->grid, 0, 3, "31-4-2019");
        EXPECT_EQ(OnlyDialog(), DateTextRefusal({}).Text(arabic));
        t->EditCell(f->grid, 0, 3, "31-12-1440");
        EXPECT_EQ(OnlyDialog(), IntDateFieldMessages().invalidHijriDate.Text(arabic));
        EXPECT_EQ(f->db1.State(), TDataSetState::dsBrowse);  // no edit left behind
        EXPECT_EQ(t->Rows(f->grid, 0, 1)[0], (std::vector<std::string>{"001", "Bolt", "1,234.50", "03-07-2019"}));
    }
    t->Session().SetRTL(false);
    f->db1.RightToLeft = false;
    EXPECT_EQ(Stored("Price", 1).AsCurrency(), *Currency::Parse("1234.5"));
    EXPECT_EQ(Stored("Trans_date", 1).AsInt(), 20190703);

    // A refusal in the middle of a record keeps what the user typed before it.
    t->EditCell(f->grid, 1, 1, "Big nut");
    t->EditCell(f->grid, 1, 2, "1,2");
    EXPECT_EQ(OnlyDialog(), "'1,2' is not a valid number for field 'Unit price'.");
    EXPECT_EQ(f->db1.State(), TDataSetState::dsEdit);

    // A post the form refuses keeps the user on the row, in the grid too.
    f->db1.BeforePost = [](Tx60ADODataSet& ds) {
        if (ds.FieldByName("Item_name").AsString() == "Big nut") ShowErrorThenAbort("Unknown item.");
    };
    t->SelectCell(f->grid, 2, 1);
    EXPECT_EQ(OnlyDialog(), "Unknown item.");
    EXPECT_EQ(f->db1.RecNo(), 2);
    EXPECT_EQ(ClientRow(), 1);
    EXPECT_EQ(Stored("Item_name", 2), Variant("Nut"));
    t->EditCell(f->grid, 1, 1, "Wing nut");
    t->SelectCell(f->grid, 2, 1);
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(Stored("Item_name", 2), Variant("Wing nut"));
    EXPECT_EQ(Stored("Price", 2).AsCurrency(), Currency(2));

    // Clearing a date cell clears the date, without a word.
    t->EditCell(f->grid, 0, 3, "");
    EXPECT_TRUE(t->Dialogs().empty());
    t->SelectCell(f->grid, 1, 1);
    EXPECT_EQ(conn.DCount("Lines", "Line_id = 1 And Trans_date Is Null"), 1);

    // Letters never reach a date column: the user is told what it takes.
    t->EditCell(f->grid, 1, 3, "3-July-2019");
    EXPECT_NE(OnlyDialog().find("This box takes only these characters: "), std::string::npos);
    EXPECT_EQ(f->db1.State(), TDataSetState::dsBrowse);

    // The dataset's guards end the edit silently.
    f->db1._AllowEdit = false;
    t->EditCell(f->grid, 1, 1, "Spring");
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(f->db1.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored("Item_name", 2), Variant("Wing nut"));
    EXPECT_EQ(t->Rows(f->grid, 1, 1)[0][1], "Wing nut");
}

// A number or a date typed on an Arabic keyboard, or a number pasted as grids show it, is
// stored as the number or date typed, in a cell and in a box alike; a text column keeps the
// digits it was given.
TEST_P(BoundWidgets, NumbersAndDatesTypedInAnyDigitsAreStoredAsTyped) {
    struct Case {
        const char* typed;
        const char* column;
        Variant stored;
    } cases[] = {
        {"١٢", "Price", Variant(Currency(12))},
        {"۶۴", "Price", Variant(Currency(64))},
        {"٢٫٥", "Price", Variant(*Currency::Parse("2.5"))},
        {"1,200", "Price", Variant(Currency(1200))},
        {"١٬٢٠٠", "Price", Variant(Currency(1200))},
        {"1,234.56", "Price", Variant(*Currency::Parse("1234.56"))},
        {"١٤-١٢-٢٠٢٦", "Trans_date", Variant(20261214)},
        {"۳/۷/۲۰۱۹", "Trans_date", Variant(20190703)},
        {"٣", "Store_id", Variant(3)},
        {"بند ١٢", "Item_name", Variant("بند ١٢")},
    };
    const auto col = [&](std::string_view column) {
        for (size_t c = 0; c < f->grid.Columns().size(); ++c)
            if (SameText(f->grid.Columns()[c].FieldName, column)) return int(c);
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (const int column = col(c.column); column >= 0) {
            t->EditCell(f->grid, 2, column, c.typed);
        } else {
            // The store has no cell: its value is typed as the form's code would take it.
            t->Run([&] { f->ds1.SetValue(2, f->ds1.FieldIndex(c.column), c.typed); });
        }
        t->SelectCell(f->grid, 0, 1);
        EXPECT_TRUE(t->Dialogs().empty()) << (t->Dialogs().empty() ? "" : OnlyDialog());
        const Variant stored = Stored(c.column, 3);
        if (c.stored.IsText())
            EXPECT_EQ(stored.AsString(), c.stored.AsString());
        else if (std::string_view(c.column) == "Price")
            EXPECT_EQ(stored.AsCurrency(), c.stored.AsCurrency());
        else
            EXPECT_EQ(stored.AsInt(), c.stored.AsInt());
    }
    // The date box bound to the date column reads the same way, and shows the date back in
    // the digits it shows every date in.
    t->SetText(f->edtDate, "١-١-١٤٤٠");
    t->Change(f->edtDate);
    t->Run([&] { f->db1.Post(); });
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(Stored("Trans_date", 1).AsInt(), 20180911);
    EXPECT_EQ(t->Client(f->edtDate).value("text", ""), "11-09-2018");
    EXPECT_EQ(t->ClientDifference(), "");
}

TEST_P(BoundWidgets, TypedTextKeepsToItsColumnAndHoldsNoHiddenCharacters) {
    // A box bound to a VARCHAR(20) column takes 20 characters, on both engines.
    EXPECT_EQ(f->memName.EffectiveMaxLength(), 20);
    t->SetText(f->memName, std::string(21, 'x'));
    t->Change(f->memName);
    EXPECT_EQ(OnlyDialog(), "The text is longer than 20 characters.");
    EXPECT_EQ(Stored("Item_name", 1), Variant("Bolt"));
    // A grid cell refuses a right-to-left override and leaves the row as it was.
    t->EditCell(f->grid, 0, 1, "Bolt\u202Etxt.exe");
    EXPECT_EQ(OnlyDialog(), "The text holds control characters or direction marks that are not allowed.");
    t->SelectCell(f->grid, 1, 1);
    EXPECT_EQ(Stored("Item_name", 1), Variant("Bolt"));
}

TEST_P(BoundWidgets, FieldTextHooks) {
    TField& name = f->db1.FieldByName("Item_name");
    name.OnGetText = [](const TField& sender, std::string& text, bool displayText) {
        if (displayText) text += " (" + sender.DataSet().FieldByName("Line_id").AsString() + ")";
    };
    name.OnSetText = [](TField& sender, std::string_view text) { sender.SetAsString(TrimCopy(text)); };
    auto rows = t->Rows(f->grid, 0, 3);
    EXPECT_EQ(rows[1][1], "Nut (2)");  // the row's own other field, not the current record's
    EXPECT_EQ(rows[2][1], "Washer (3)");
    EXPECT_EQ(name.Text(), "Bolt");
    t->EditCell(f->grid, 0, 1, "  Rivet ");
    t->SelectCell(f->grid, 1, 1);
    EXPECT_EQ(Stored("Item_name", 1), Variant("Rivet"));
}

TALLYRA_DB_ENGINES(BoundWidgets);

}  // namespace
