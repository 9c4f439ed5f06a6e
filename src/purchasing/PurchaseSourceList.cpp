/*
 * Builds the tool bar, grid and texts that the conversion screens share and keeps their list
 * current. The constructor only applies the staff gate; the derived constructor then calls
 * InitList, which lays out the controls, binds the grid to List and reads the documents through
 * the derived OpenLists. Later activations and the Post button also lead into the derived class.
 */
#include "purchasing/PurchaseSourceList.h"

#include "common/DateTexts.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "shell/MainModule.h"

namespace tallyra {

TPurchaseSourceList::TPurchaseSourceList(TUniMainModule& module, std::string name)
    : ui::TUniForm(module, std::move(name)) {
    StaffGate(*this);
}

void TPurchaseSourceList::InitList(const TSourceListTexts& texts, Tx60MsgHolder& holder, const std::string& dateField) {
    SetClientSize(560, 440);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    btnPost.SetBounds(4, 6, texts.PostWidth, 28);
    // Close starts 4 pixels after Post ends: at the default width of 90, Post covers 4 to 94 and
    // Close begins at 98.
    btnClose.SetBounds(8 + texts.PostWidth, 6, 90, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    List.AddCalculatedField(dateField, [this](int row) -> Variant {
        const int32_t date = List.ValueOf(row, "Trans_date").AsInt();
        return date == 0 ? std::string() : SessionDateText(date);
    });
    struct TColumn {
        std::string field, titleA, titleE;
        int width;
    };
    for (const TColumn& c :
         {TColumn{"Trans_id", texts.NumberA, texts.NumberE, 100}, TColumn{dateField, "التاريخ", "Date", 110},
          TColumn{RTL() ? "Vendor_name" : "Vendor_nameE", "المورد", "Vendor", 300}}) {
        G.AddColumn(c.field, c.titleE, c.width);
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    Setup.Caption(*this, texts.CaptionA, texts.CaptionE)
        .Caption(btnPost, texts.PostA, texts.PostE)
        .Caption(btnClose, "إغلاق", "Close")
        .Holder(holder);
    InitUniForm(*this, Setup);
    btnPost.OnClick = [this] { btnPostClick(); };
    btnClose.OnClick = [this] { Close(); };
    // Back on the screen, the list shows the documents open now.
    OnActivate = [this] { OpenLists(); };
    // OpenLists is pure virtual in this class, so InitList has to be called from the derived
    // constructor, not from the one above.
    OpenLists();
}

}  // namespace tallyra
