// The payments' pickers: the purchase-invoice picker by its caller's condition, the
// purchase-invoice search by its criteria, the lines of a document, the bank picker's
// find; what each hands back after OK and after Cancel.
#include <gtest/gtest.h>

#include "payments/Payments.h"
#include "payments/PaymentsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class PaymentPickers : public tallyra::testing::VoucherTest {
protected:
    template <class F>
    F* Shown(const std::string& name) {
        return dynamic_cast<F*>(ShownForm(Module(), name));
    }
    std::string TakeMessage() { return tallyra::testing::TVoucherDriver::TakeLastMessageOf(Ui()); }
};

}  // namespace

// Live purchase invoices only; a caller's condition lists postponed ones too, none lists
// the others by number; an empty list says so and still opens; Enter hands back the
// current row's number (0 on an empty list), Esc nothing.
TEST_P(PaymentPickers, PurchaseInvoicePickerListsByItsCallersCondition) {
    struct Case {
        const char* name;
        std::string condition;
        db::Params values;
        std::vector<int> listed;
    };
    for (const Case& c : {Case{"a vendor's, postponed too", "Vendor_id = ?", {3}, {12, 16}},
                          Case{"every one not postponed", "", {}, {12, 15}}, Case{"none", "Vendor_id = ?", {2}, {}}}) {
        SCOPED_TRACE(c.name);
        for (bool ok : {true, false}) {
            std::optional<int32_t> chosen;
            Ui().Run([&] {
                PickVendorInvoice(
                    [&](TUniFormVendorInvoice& p, TModalResult r) { chosen = r == mrOk ? p.Trans_id : -1; },
                    c.condition, c.values);
            });
            auto* picker = Shown<TUniFormVendorInvoice>("FormVendorInvoice");
            ASSERT_NE(picker, nullptr);
            // An empty list says so over the picker, and is answered before the picker is used.
            EXPECT_EQ(TakeMessage(), c.listed.empty() ? "No records." : "");
            ASSERT_EQ(picker->List.RecordCount(), int(c.listed.size()));
            for (size_t i = 0; i < c.listed.size(); ++i)
                EXPECT_EQ(picker->List.ValueOf(int(i), "Trans_id").AsInt(), c.listed[i]);
            Ui().Key(*picker, ok ? "Enter" : "Escape");
            EXPECT_EQ(Shown<TUniFormVendorInvoice>("FormVendorInvoice"), nullptr);
            EXPECT_EQ(chosen, ok ? (c.listed.empty() ? 0 : c.listed[0]) : -1);
        }
    }
}

// The amount still due, and the date as the session's language writes dates.
TEST_P(PaymentPickers, PurchaseInvoicePickerShowsTheDueAndTheDateInTheSessionsFormat) {
    Db().Execute("Update Trans_a Set Amount = 250, Trans_date = 20190703 Where Trans_type = 5 And Trans_ID = 12");
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff();
    for (tallyra::testing::TScreenSession* s : {&Session(), &arabic}) {
        s->Ui().Run([] { PickVendorInvoice(nullptr, "Vendor_id = ?", {3}); });
        auto* picker = dynamic_cast<TUniFormVendorInvoice*>(ShownForm(s->Module(), "FormVendorInvoice"));
        ASSERT_NE(picker, nullptr);
        const auto& columns = picker->G.Columns();
        std::map<std::string, std::string> row;
        const auto cells = s->Ui().Rows(picker->G, 0, 1).at(0);
        for (size_t i = 0; i < columns.size(); ++i) row[columns[i].FieldName] = cells[i];
        EXPECT_EQ(row["Due"], "750.00");
        EXPECT_EQ(row["Trans_datestr"], "03-07-2019");
        s->Ui().Key(*picker, "Escape");
    }
}

// Until a criterion is given the search lists the current store's documents without a
// vendor; each criterion reads the list again; Delete in the vendor box, or a date taken
// away, brings back the starting list; the vendor's invoice number takes digits only and
// "0" is no criterion.
TEST_P(PaymentPickers, InvoiceSearchFiltersByVendorDateAndVendorInvoice) {
    Db().Execute("Update Trans_a Set Vendor_Inv_ID = 555 Where Trans_type = 5 And Trans_ID = 12");
    Db().Execute("Update Trans_a Set Trans_date = 20240120 Where Trans_type = 5 And Trans_ID = 16");
    std::optional<int32_t> chosen;
    TSelectVendorInvoice* f = nullptr;
    Ui().Run([&] {
        f = &SelectVendorInvoice();
        ShowPickerWith<TSelectVendorInvoice>(*f,
                                             [&](auto& p, TModalResult r) { chosen = r == mrOk ? p.Trans_id : -1; });
    });
    ASSERT_NE(Shown<TSelectVendorInvoice>("SelectVendorInvoice"), nullptr);
    auto listed = [&] {
        std::vector<int> numbers;
        for (int r = 0; r < f->List.RecordCount(); ++r) numbers.push_back(f->List.ValueOf(r, "Trans_id").AsInt());
        return numbers;
    };
    EXPECT_EQ(listed(), (std::vector<int>{12, 13, 14}));  // store 1's sales invoices have no vendor
    Ui().Key(f->xVendor_Code, "Space");
    tallyra::testing::ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", 3);
    EXPECT_EQ(f->xVendor_Code.Text(), "V3");
    EXPECT_EQ(f->xVendorName.Caption(), "Nile");
    EXPECT_EQ(listed(), (std::vector<int>{12, 16, 17}));
    Ui().Run([&] { f->SetDate(20240120); });
    EXPECT_EQ(f->xTrans_date.Text(), "20-01-2024");
    EXPECT_EQ(listed(), (std::vector<int>{16}));
    Ui().Key(f->xVendor_Code, "Delete");
    EXPECT_EQ(f->xVendor_Code.Text(), "");
    EXPECT_EQ(f->xVendorName.Caption(), "");
    EXPECT_EQ(listed(), (std::vector<int>{16}));  // the date still holds
    Ui().Key(f->xTrans_date, "Backspace");
    EXPECT_EQ(listed(), (std::vector<int>{12, 13, 14}));
    // Letters are refused as they come in; "0" is no criterion.
    Ui().SetText(f->xvendInvNo, "ab");
    Ui().Change(f->xvendInvNo);
    EXPECT_EQ(TakeMessage(), "The text holds characters this box does not take.");
    EXPECT_EQ(f->xvendInvNo.Text(), "");
    Ui().SetText(f->xvendInvNo, "0");
    Ui().Change(f->xvendInvNo);
    EXPECT_EQ(listed(), (std::vector<int>{12, 13, 14}));
    Ui().SetText(f->xvendInvNo, "555");
    Ui().Change(f->xvendInvNo);
    EXPECT_EQ(listed(), (std::vector<int>{12}));
    Ui().Key(*f, "Enter");
    EXPECT_EQ(chosen, 12);
}

// The lines of one document, read only: Gross by the document's type, the batch and
// expiry columns only where the firm tracks them, nothing for (0, 0, 0).
TEST_P(PaymentPickers, LinesViewShowsADocumentsLines) {
    for (auto [type, cost, price, disc] :
         std::vector<std::tuple<int, int, int, int>>{{5, 10, 15, 1}, {7, 10, 15, 1}, {1, 10, 15, 1}})
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Cost, Price, Disc_a, Exp_date) Values (1, ?, 12, 1, 'A1', 20240110, 1, 1, 3, ?, ?, ?, 20250101)",
            {type, cost, price, disc});
    Ui().Run([] { ShowInvoiceLines(0, 0, 0); });
    EXPECT_EQ(ShownForm(Module(), "Invoice_details"), nullptr);
    struct Case {
        int type;
        const char* gross;
    };
    for (bool dated : {false, true}) {
        Module().SetupData.UseExpireDate = dated;
        for (const Case& c : {Case{5, "27.00"}, Case{7, "42.00"}, Case{1, ""}}) {
            SCOPED_TRACE(c.type);
            Ui().Run([&] { ShowInvoiceLines(int16_t(c.type), 12, 1); });
            auto* view = Shown<TInvoice_details>("Invoice_details");
            ASSERT_NE(view, nullptr);
            const auto& columns = view->G.Columns();
            const auto cells = Ui().Rows(view->G, 0, 1).at(0);
            EXPECT_EQ(cells.back(), c.gross);
            EXPECT_EQ(columns.size(), dated ? 13u : 11u);
            if (dated) {
                EXPECT_EQ(cells[3], "01-01-2025");
            }
            Ui().Key(*view, "Escape");
            EXPECT_EQ(Shown<TInvoice_details>("Invoice_details"), nullptr);
        }
    }
}

// The bank picker's find matches either name from its start, "*" standing for any run of
// characters; OK hands back the bank's number and names; an empty table opens nothing.
TEST_P(PaymentPickers, BankPickerFindsEitherNameAndHandsBackTheBank) {
    std::optional<int> chosen;
    std::string nameA;
    Ui().Run([&] {
        PickBank(false, [&](TUniFormSelectBank& p, TModalResult r) {
            chosen = r == mrOk ? p.Bank_id : -1;
            nameA = p.Bank_name;
        });
    });
    auto* picker = Shown<TUniFormSelectBank>("FormSelectBank");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->List.RecordCount(), 3);  // the inactive one too
    struct Case {
        const char* text;
        int bank;  // where the list stands afterwards
    };
    for (const Case& c : {Case{"nat", 2}, Case{"riy", 1}, Case{"*onal", 2}, Case{"*bank", 1}, Case{"zzz", 1},
                          Case{"exp", 3}, Case{"%", 3}}) {
        SCOPED_TRACE(c.text);
        bool found = false;
        Ui().Run([&] { found = picker->FindName(c.text); });
        EXPECT_EQ(picker->List.Current("Bank_id").AsInt(), c.bank);
        EXPECT_EQ(found, std::string(c.text) != "zzz" && std::string(c.text) != "%");
    }
    Ui().Run([&] { picker->FindName("nat"); });
    Ui().Key(*picker, "Enter");
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(nameA, "national bank");

    Db().Execute("Delete From Banks");
    chosen.reset();
    Ui().Run([&] { PickBank(false, [&](TUniFormSelectBank&, TModalResult) { chosen = 0; }); });
    EXPECT_EQ(Shown<TUniFormSelectBank>("FormSelectBank"), nullptr);
    EXPECT_EQ(TakeMessage(), "No records.");
    EXPECT_FALSE(chosen.has_value());
}

TALLYRA_DB_ENGINES(PaymentPickers);
