#pragma once
// The offer and booking tests: the sales fixture (SalesTest.h's master rows, audits and
// receipts of stock) with the screens driven as a user drives them: a new document of a
// customer, lines typed and saved, the conversion screens' Convert with its question and
// book-number prompt.
#include <initializer_list>
#include <string>

#include "common/DateTexts.h"
#include "common/ListPicker.h"
#include "sales/Book_Edit.h"
#include "sales/Offer_Edit.h"
#include "sales/SalesPostForm.h"
#include "sales/SalesTestSupport.h"

namespace tallyra::testing {

class QuoteTest : public SalesTest {
protected:
    static bool Editing(const Tx60ADODataSet& ds) {
        return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
    }
    // The screen on a new document of the customer, saved (numbered) unless refused; the
    // message met.
    template <class F>
    std::string NewDocument(F& f, const std::string& custCode, const std::string& date = "") {
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_Code, custCode);
        if (!date.empty()) Type(Ui(), f.xTrans_date, date);
        Ui().Click(f.btnSave);
        return TakeMessage();
    }
    struct TLine {
        std::string item, qty, unit = "", price = "", batch = "", expiry = "";
    };
    // A new line typed and saved; the message met ("" for none); a refused line is cancelled.
    std::string AddQuoteLine(TDocumentForm& f, const TLine& l) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", l.item);
        if (!l.unit.empty()) f.db2.FieldByName("Unit_id").SetValue(std::stoi(l.unit));
        if (!l.batch.empty()) TypeCell(Ui(), f, "Batch_id", l.batch);
        if (!l.expiry.empty()) TypeCell(Ui(), f, "Exp_date", l.expiry);
        TypeCell(Ui(), f, "Qty", l.qty);
        if (!l.price.empty()) TypeCell(Ui(), f, "Price", l.price);
        return SaveQuoteLine(f);
    }
    // An offer of customer 1 with these lines, saved through its screen; its number.
    int MakeOffer(std::initializer_list<TLine> lines) {
        auto& f = Open<TOfferEdit>();
        EXPECT_EQ(NewDocument(f, "C1"), "");
        for (const TLine& l : lines) EXPECT_EQ(AddQuoteLine(f, l), "") << l.item;
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }
    // "Convert to Inv" on the booking screen answered Yes; the messages met.
    std::string ConvertHere(TBookEdit& f) {
        Ui().Click(f.btnConvert);
        if (Ui().Dialogs().empty()) return "nothing asked";
        Ui().Answer(ui::mrYes);
        return TakeMessage();
    }
    std::string SaveQuoteLine(TDocumentForm& f) {
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (!message.empty() && Editing(f.db2)) Ui().Click(f.btnCancel2);
        return message;
    }
    // A header box typed and saved; the message met (a refused header is cancelled).
    std::string SaveHeaderWith(TQuoteDocument& f, ui::TUniEdit& box, const std::string& text) {
        Type(Ui(), box, text);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (!message.empty() && Editing(f.db1)) Ui().Click(f.btnCancel);
        return message;
    }

    // Convert on a conversion screen for that number: Yes, then the book text at the prompt
    // (not asked when the conversion stops before it); every message met, joined by " | ".
    static std::string Convert(ui::TUiTester& ui, TSalesPostForm& f, int number, const std::string& book) {
        f.OpenList();
        if (f.List.Locate("Trans_id", Variant(number)) < 0) return "not listed";
        ui.Click(f.btnPost);
        if (ui.Dialogs().empty()) return "nothing asked";
        ui.Answer(ui::mrYes);
        std::string messages;
        if (auto* prompt = ShownForm(ui.SessionAs<TUniMainModule>(), "TextPrompt")) {
            ui.SetText(*dynamic_cast<ui::TUniEdit*>(prompt->FindControl("edtText")), book);
            ui.Click(*prompt->FindControl("btnOk"));
        }
        while (!ui.Dialogs().empty()) {
            messages += (messages.empty() ? "" : " | ") + ui.Dialogs().back().Text;
            ui.Answer(ui.Dialogs().back().Buttons.front());
        }
        return messages;
    }
    std::string Convert(TSalesPostForm& f, int number, const std::string& book) {
        return Convert(Ui(), f, number, book);
    }

    Currency StockColumn(const std::string& column, const std::string& item, int batch = 0, int expiry = 0) {
        const Variant v = Db().Scalar("Select " + column +
                                          " From Items_stock Where Store_id = 1 And Item_id = ? And Batch_id = ? And "
                                          "Exp_date = ?",
                                      {item, batch, expiry});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    // The item's ledger outflow of a month of store 1.
    Currency LedgerOut(const std::string& item, int yyyymm) {
        const Variant v = Db().Scalar(
            "Select Qty_out From Items_ledger Where Store_id = 1 And Item_id = ? And Year_id = ? And "
            "Month_id = ?",
            {item, yyyymm / 100, yyyymm % 100});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
};

}  // namespace tallyra::testing
