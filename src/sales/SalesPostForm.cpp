/*
 * Shared behaviour of a screen that lists source documents and turns the chosen one into an
 * invoice. Derived classes supply the texts, the query, the checks and the conversion itself.
 * Control passes from the button through a confirmation, a check and a book number prompt to Run,
 * each step starting in the callback of the one before. The store and number read at the click
 * travel through those callbacks, so the list's current row is not consulted again.
 */
#include "sales/SalesPostForm.h"

#include "common/DateTexts.h"
#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/Dialogs.h"
#include "sales/SalesConversion.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Replaces only the first '@': "No. @" with 57 gives "No. 57". A text without '@' comes back
// unchanged.
std::string WithNumber(std::string text, int32_t number) {
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(number));
    return text;
}

}  // namespace

// The list is not opened here, because ListSql is pure virtual and the derived part does not exist
// yet. OpenList has to be called after construction.
TSalesPostForm::TSalesPostForm(TUniMainModule& module, std::string name, TTexts texts)
    : ui::TUniForm(module, std::move(name)), module_(module), texts_(std::move(texts)) {
    StaffGate(*this);
    SetClientSize(560, 420);
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnPost.SetBounds(8, 8, 120, 28);
    btnClose.SetBounds(452, 8, 100, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    struct TColumn {
        const char* field;
        std::string titleA, titleE;
        int width;
    };
    for (const TColumn& c :
         {TColumn{"Trans_id", texts_.numberColumn.arabic, texts_.numberColumn.english, 130},
          TColumn{"Trans_datestr", "التاريخ", "Date", 110}, TColumn{"Cust_name", "العميل", "Customer", 280}}) {
        G.AddColumn(c.field, c.titleE, c.width);
        // The column just added is the last one, hence size minus one.
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    List.AddCalculatedField("Trans_datestr", [this](int row) -> Variant {
        const Variant date = List.ValueOf(row, "Trans_date");
        // A null or zero date shows as blank.
        return date.IsNothing() || date.AsInt() == 0 ? std::string() : SessionDateText(date.AsInt());
    });
    Setup.Caption(*this, texts_.title.arabic, texts_.title.english)
        .Caption(btnPost, "تحويل", "Convert")
        .Caption(btnClose, "إغلاق", "Close");
    InitUniForm(*this, Setup);
    btnPost.OnClick = [this] { btnPostClick(); };
    btnClose.OnClick = [this] { Close(); };
}

void TSalesPostForm::OpenList() {
    try {
        List.Open(module_.Conn.Db(), ListSql(), {module_.CurrStore_id}, "Trans_id");
        // Every reading selects the first row again; the earlier selection is not kept.
        if (List.RecordCount() > 0) List.SetCurrentRow(0);
    } catch (const db::DbError&) {
        // An error while the list opens leaves it empty.
        List.Close();
    }
}

void TSalesPostForm::btnPostClick() {
    if (List.RecordCount() == 0 || List.Current("Trans_id").IsNothing()) return;
    const int16_t store = int16_t(List.Current("Store_id").AsInt());
    const int32_t number = List.Current("Trans_id").AsInt();
    if (!HasLines(store, number)) return;
    const bool arabic = RTL();
    ui::MessageDlg(WithNumber(texts_.confirm.Text(arabic), number), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, store, number, arabic](ui::TModalResult r) {
                       // Any answer but Yes ends here, before the check and the prompt.
                       if (r != ui::mrYes) return;
                       try {
                           CheckBeforeBook(store, number);
                       } catch (const TBiTextError& e) {
                           ShowErrorAbort(e.Text(arabic), this);
                       }
                       ShowTextPrompt(texts_.bookPrompt.arabic, texts_.bookPrompt.english,
                                      [this, store, number](const std::string& text) { Run(store, number, text); });
                   });
}

void TSalesPostForm::Run(int16_t store, int32_t number, const std::string& bookText) {
    int32_t invoice = 0;
    try {
        // BookNumberOf runs inside the try, so a TBiTextError from it is reported like a refused
        // conversion.
        invoice = Convert(store, number, BookNumberOf(bookText));
    } catch (const TBiTextError& e) {
        // Read again before the error is shown, since ShowErrorAbort must not return: otherwise
        // the success message below would appear with invoice number 0.
        OpenList();
        ShowErrorAbort(e.Text(RTL()), this);
    }
    OpenList();
    ui::MessageDlg(WithNumber(texts_.posted.Text(RTL()), invoice), ui::mtInformation, {ui::mrOk});
}

}  // namespace tallyra
