// The stocktaking sheet's controls beyond the stock vouchers' and the lines it shows: the
// filter panel (every typed text a bound value), the sort and go-to-line menus, and the
// print and spreadsheet of what is shown.
#include <algorithm>

#include "common/FormSetup.h"
#include "common/ListPicker.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "inventory/Stock_Taking.h"
#include "lib/IntegerText.h"
#include "lib/SearchText.h"
#include "masterdata/Pickers.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// The vendor numbers of the hidden list: numbers between "," (or "-").
std::vector<int32_t> VendorNumbers(const std::string& list) {
    // The numbers keep their order and any repeats. "4,7-9" gives 4, 7 and 9, and a piece that
    // does not read as a 32-bit integer is dropped without a message.
    std::vector<int32_t> numbers;
    std::string piece;
    // The comma added at the end closes the last piece inside the loop; without it the 7 of "4,7"
    // would never be read. Since "-" also separates, no negative number can come out.
    for (char c : list + ",") {
        if (c != ',' && c != '-') {
            piece += c;
            continue;
        }
        if (const std::optional<int32_t> n = ReadInteger32(TrimCopy(piece))) numbers.push_back(*n);
        piece.clear();
    }
    return numbers;
}

}  // namespace

void TStockTaking::BuildControls() {
    SetClientSize(1100, 660);
    pnlHeader.Height = 190;
    lblAdjust.SetBounds(390, 36, 95, 20);
    xV_Serial_id.SetBounds(490, 34, 100, 24);
    xV_Serial_id.ReadOnly = true;
    xV_Serial_id.BindField(ds1(), "V_Serial_id");
    // The header's buttons after the pattern's; "Read file" and "Export Excel" are wider than
    // a standard button, so they follow at their own widths.
    PlaceToolButton(btnadapt, 0);
    PlaceToolButton(btnFill, 1);
    PlaceToolButton(UniFileUpload1, 2);
    UniFileUpload1.Width = 90;
    // Placed from the upload button's own position, so it must come after that button is placed:
    // 90 wide and a gap of 2 make the 92.
    btnExportToExcel.SetBounds(UniFileUpload1.Left() + 92, UniFileUpload1.Top(), 100, UniFileUpload1.Height());
    // Widens the form when the last header button would end beyond it, leaving 4 to its right; it
    // never narrows the form.
    SetClientSize(std::max(ClientWidth(), btnExportToExcel.Left() + btnExportToExcel.Width() + 4), ClientHeight());
    // The lines' menus after the pattern's four line buttons.
    btnSort.SetBounds(574, 4, 88, 28);
    btnDs2Goto.SetBounds(664, 4, 88, 28);
    btnSort.SetDropdownMenu(&MenuItemSort);
    btnDs2Goto.SetDropdownMenu(&MenuItem);

    xPanel1.SetBounds(0, 124, 1100, 64);
    // A label is 96 wide and its box starts 98 from x. The group box at x 6 therefore runs from
    // 104 to 164, and its "..." button follows at 166. Changing the 98 means moving the buttons
    // and name boxes placed by hand.
    auto box = [](ui::TUniLabel& label, ui::TUniEdit& edit, int x, int y, int width) {
        label.SetBounds(x, y + 2, 96, 20);
        edit.SetBounds(x + 98, y, width, 24);
    };
    box(lblItemCode, xItem_code, 6, 4, 100);
    box(lblItemName, xItem_Name, 214, 4, 180);
    box(lblItemLoc, xItemloc, 502, 4, 100);
    box(lblGroup, xGroup_id, 6, 34, 60);
    btnGroup.SetBounds(166, 34, 26, 24);
    xGroupName.SetBounds(194, 34, 180, 24);
    box(lblVendor, VendorCode, 386, 34, 70);
    btnVendor.SetBounds(556, 34, 26, 24);
    VendorName.SetBounds(584, 34, 180, 24);
    btnSearch.SetBounds(790, 18, 90, 28);
    // F4 holds the vendor numbers that the filter reads; VendorCode is only the visible side of
    // that list, so the two have to be kept in step by PickVendor and the change handler below.
    F4.Visible = false;
    xGroupName.ReadOnly = true;
    VendorName.ReadOnly = true;
    // What an item code holds, as the other code boxes: digits, Latin and Arabic letters, a few signs.
    xItem_code.KeyFilter = CodeKeyFilter();
    xItem_code.MaxLength = 15;
    xGroup_id.KeyFilter = ui::TKeyFilter::Digits();
    xGroup_id.MaxLength = 5;
    VendorCode.KeyFilter = ui::TKeyFilter::Digits();
    btnGroup.Caption = "...";
    btnVendor.Caption = "...";

    PanelProgressBar.SetBounds(640, 62, 440, 58);
    PanelProgressBar.Visible = false;
    ProgressBar1.SetBounds(4, 4, 430, 20);
    Label2.SetBounds(4, 30, 80, 20);
    Label1.SetBounds(86, 30, 80, 20);
    Label4.SetBounds(180, 30, 80, 20);
    Label3.SetBounds(262, 30, 80, 20);

    Setup.Caption(*this, "  سند جرد مستودع", "  Stocktaking voucher")
        .Caption(lblNumber, "رقم السند", "Voucher  no. ")
        .Caption(lblDate, "التاريخ", "Date ")
        .Caption(lblRemarks, "ملاحظات", "Remarks ")
        .Caption(lblAdjust, "سند التسوية", "Adjust. voucher ")
        .Caption(btnadapt, "اعتماد", "Adapt")
        .Caption(btnFill, "تعبئة الجدول", "Fill Grid")
        .Caption(btnExportToExcel, "تصدير إكسل", "Export Excel")
        .Caption(btnSort, "ترتيب", "Sort")
        .Caption(btnDs2Goto, "إذهب إلى", "Go to")
        .Caption(mSortCodeAsc, "كود الصنف أ..ي", "Item Code A..Z")
        .Caption(mSortNameAsc, "اسم الصنف أ..ي", "Item Name A..Z")
        .Caption(mSortCodeDesc, "كود الصنف ي..أ", "Item Code Z..A")
        .Caption(mSortNameDesc, "اسم الصنف ي..أ", "Item Name Z..A")
        .Caption(mItemCode, "كود الصنف", "Item Code")
        .Caption(mItemName, "اسم الصنف", "Item Name")
        .Caption(lblItemCode, "كود الصنف", "Item code")
        .Caption(lblItemName, "اسم الصنف", "Item name")
        .Caption(lblItemLoc, "المكان على الرف", "Loc. on shelf ")
        .Caption(lblGroup, "المجموعة", "Group")
        .Caption(lblVendor, "المورد", "Vendor")
        .Caption(btnSearch, "تصفية", "Filter")
        .Caption(Label2, "المقروء", "Read")
        .Caption(Label4, "المرفوض", "Rejected");
    LocalizeUploadDialog(UniFileUpload1);
    // Set after the general upload texts, so this caption is the one that SetTexts hands to the
    // control.
    UniFileUpload1.Texts.Browse = ByLanguage("قراءة ملف", "Read file");
    UniFileUpload1.SetTexts(UniFileUpload1.Texts);
    // 10 x 1024 x 1024 bytes.
    UniFileUpload1.MaxFileSize = 10485760;

    btnadapt.OnClick = [this] { AdaptStocktaking(); };
    btnFill.OnClick = [this] { FillStockB(); };
    btnExportToExcel.OnClick = [this] { PrintSheet(true); };
    UniFileUpload1.OnCompleted = [this](const ui::TUploadedFile& file) { UniFileUpload1Completed(file); };
    UniFileUpload1.OnError = [this](const std::string& message) { ShowMsg(this, message); };
    mSortCodeAsc.OnClick = [this] { SortLines(TLineSort::CodeAsc); };
    mSortNameAsc.OnClick = [this] { SortLines(TLineSort::NameAsc); };
    mSortCodeDesc.OnClick = [this] { SortLines(TLineSort::CodeDesc); };
    mSortNameDesc.OnClick = [this] { SortLines(TLineSort::NameDesc); };
    mItemCode.OnClick = [this] {
        ShowTextPrompt(Fx.GetStrA(119), Fx.GetStrE(119), [this](const std::string& text) { GotoItemCode(text); });
    };
    mItemName.OnClick = [this] {
        ShowTextPrompt(Fx.GetStrA(120), Fx.GetStrE(120), [this](const std::string& text) { GotoItemName(text); });
    };
    btnSearch.OnClick = [this] { ApplyLineFilter(); };
    xGroup_id.OnExit = [this] { ShowGroupName(); };
    xGroup_id.OnChange = [this] { ShowGroupName(); };
    SpaceOpens(xGroup_id, [this] { PickGroup(); });
    btnGroup.OnClick = [this] { PickGroup(); };
    btnVendor.OnClick = [this] { PickVendor(); };
    // Emptying the code box is how the user drops the vendor condition: it clears the whole hidden
    // list, not just the last vendor chosen. F4 is cleared before ShowVendorName reads it.
    VendorCode.OnChange = [this] {
        if (TrimCopy(VendorCode.Text()).empty()) F4.Text = "";
        ShowVendorName();
    };
}

// ---- the filter ----

void TStockTaking::ApplyLineFilter() {
    if (Editing(db1)) return;
    // The new filter is built aside and replaces lines_ only when complete, so condition and
    // values always change together. The sort order is carried over because the filter panel does
    // not set it.
    TStocktakingLines lines;
    lines.Order = lines_.Order;
    auto add = [&](const std::string& condition) {
        if (condition.empty()) return;
        lines.Condition += (lines.Condition.empty() ? "" : " And ") + condition;
    };
    const std::vector<int32_t> vendors = VendorNumbers(F4.Text());
    if (!vendors.empty()) {
        // One marker for each vendor: 4 and 7 give "i.Vendor_id In (?, ?)" with the values 4 and
        // 7. Markers are matched by position, so every condition below must push its values in the
        // order in which its text is added.
        std::string marks;
        for (int32_t v : vendors) {
            marks += marks.empty() ? "?" : ", ?";
            lines.Values.push_back(v);
        }
        add("i.Vendor_id In (" + marks + ")");
    }
    // Codes are kept in capitals.
    if (const std::string code = UpperAscii(TrimCopy(xItem_code.Text())); !code.empty()) {
        // A prefix search: "a" becomes "A%" and shows A1, A2 and A4. The Escape clause makes a
        // backslash turn the % or _ after it into an ordinary character.
        add("b.Item_id Like ? Escape '\\'");
        lines.Values.push_back(LikeLiteral(code) + "%");
    }
    // Either name: a name typed in one language finds the item in both.
    if (const std::string name = TrimCopy(xItem_Name.Text()); !name.empty()) {
        const db::EngineType engine = Conn().Db().Engine();
        // The two calls are separate statements because each receives the value list. Within one
        // concatenation C++ would not fix which runs first, and the values could end up in another
        // order than the markers.
        const std::string arabic = SearchPrefixCondition(engine, "i.Name_a", name, lines.Values);
        const std::string english = SearchPrefixCondition(engine, "i.Name_e", name, lines.Values);
        // The brackets are needed because And binds tighter than Or; without them an English match
        // would slip past the other conditions.
        add("(" + arabic + " Or " + english + ")");
    }
    // Text that does not read as a number adds no condition, so the lines are then not limited by
    // group.
    if (const std::optional<int32_t> group = ReadInteger32(TrimCopy(xGroup_id.Text()))) {
        add("i.Group_id = ?");
        lines.Values.push_back(*group);
    }
    if (const std::string location = TrimCopy(xItemloc.Text()); !location.empty()) {
        // The whole location must match, unlike the code and the names, which match from their
        // beginning.
        add("i.Location = ?");
        lines.Values.push_back(location);
    }
    lines_ = std::move(lines);
    ReloadLines();
}

// Appends to the caller's values instead of replacing them, so the returned condition must stand
// after the markers whose values are already in the list.
std::string TStockTaking::LinesFilter(db::Params& values) {
    values.insert(values.end(), lines_.Values.begin(), lines_.Values.end());
    return lines_.Condition;
}

// The order text comes from the fixed cases here and is kept in lines_, where a later filter and
// the print pick it up. Code, batch and expiry date break ties, so lines of one item keep a steady
// order; batch and date stay ascending even in the descending sorts.
void TStockTaking::SortLines(TLineSort sort) {
    const std::string name = std::string("i.") + (RTL() ? "Name_a" : "Name_e");
    switch (sort) {
        case TLineSort::CodeAsc:
            lines_.Order = "b.Item_id Asc, b.Batch_id Asc, b.Exp_date Asc";
            break;
        case TLineSort::NameAsc:
            lines_.Order = name + " Asc, b.Item_id Asc, b.Batch_id Asc, b.Exp_date Asc";
            break;
        case TLineSort::CodeDesc:
            lines_.Order = "b.Item_id Desc, b.Batch_id Asc, b.Exp_date Asc";
            break;
        case TLineSort::NameDesc:
            lines_.Order = name + " Desc, b.Item_id Desc, b.Batch_id Asc, b.Exp_date Asc";
            break;
    }
    ReloadLines();
}

void TStockTaking::ShowGroupName() {
    const std::optional<int32_t> group = ReadInteger32(TrimCopy(xGroup_id.Text()));
    xGroupName.Text =
        group ? Conn().DLookup("IGroups", RTL() ? "Group_name" : "Group_name_e", "Group_id = ?", {*group}).AsString()
              : std::string();
}

void TStockTaking::PickGroup() {
    TUniFormSelectGroup& picker = UniFormSelectGroup();
    picker.ShowModal([this, &picker](ui::TModalResult r) {
        // A picker closed with OK but with group 0 counts as nothing chosen and leaves the box as
        // it was.
        if (r != ui::mrOk || picker.SelectedGroupId == 0) return;
        xGroup_id.Text = std::to_string(picker.SelectedGroupId);
        ShowGroupName();
    });
}

// Each vendor chosen joins the list the filter takes.
void TStockTaking::PickVendor() {
    ShowSelectVendor(
        [this](TUniFormSelectVendor& p, ui::TModalResult r) {
            if (r != ui::mrOk || p.Vendor_id <= 0) return;
            const std::string list = F4.Text();
            // Choosing 4 and then 7 gives "4,7". A list already ending in "-" needs no comma, as
            // VendorNumbers splits there too.
            F4.Text = list + (list.empty() || list.back() == '-' ? "" : ",") + std::to_string(p.Vendor_id);
            // F4 is extended first, because the change handler of VendorCode reads it to decide
            // which name to show.
            VendorCode.Text = p.Vendor_Code;
            VendorName.Text = RTL() ? p.Vendor_name : p.Vendor_nameE;
        },
        false);
}

void TStockTaking::ShowVendorName() {
    const std::vector<int32_t> vendors = VendorNumbers(F4.Text());
    // Only a single vendor can be named from the list. With several, the name already shown stays,
    // which after PickVendor is that of the latest choice; with none it is cleared.
    if (vendors.size() != 1) {
        if (vendors.empty()) VendorName.Text = "";
        return;
    }
    VendorName.Text = vendors.front() == 0 ? std::string()
                                           : Conn()
                                                 .DLookup("Vendors", RTL() ? "Vendor_name" : "Vendor_nameE",
                                                          "Vendor_id = ?", {vendors.front()})
                                                 .AsString();
}

// ---- go to a line ----

void TStockTaking::GotoItemCode(const std::string& code) {
    const std::string wanted = TrimCopy(code);
    if (wanted.empty()) return;
    // Case is ignored, so "a2" finds A2. The Active test comes first, so a closed line set is
    // never searched and gives the same "not found" message.
    if (!db2.Active() || !db2.Locate("Item_id", wanted, {.caseInsensitive = true})) ShowMsg(this, Fx.GetItem(121));
}

void TStockTaking::GotoItemName(const std::string& name) {
    // The typed text and both stored names pass through the same folding, so they are compared in
    // the same form. A match must start at the beginning of the name: "Appl" finds Apple.
    const std::string wanted = FoldSearchText(TrimCopy(name));
    if (wanted.empty() || !db2.Active()) return;
    const int a = db2.FieldByName("ItemName_a").Index(), e = db2.FieldByName("ItemName_e").Index();
    // Rows are read by index from the top, so the first match in the current sort wins, and asking
    // again for the same name lands on the same line.
    for (int row = 0; row < db2.RecordCount(); ++row) {
        for (int field : {a, e}) {
            if (!FoldSearchText(db2.RowValue(row, field).AsString()).starts_with(wanted)) continue;
            // Item, unit, batch and expiry date together pick out the matched row; the item alone
            // could stop at another of its lines, such as the box instead of the pieces.
            db2.Locate("Item_id;Unit_id;Batch_id;Exp_date", {db2.RowValue(row, db2.FieldByName("Item_id").Index()),
                                                             db2.RowValue(row, db2.FieldByName("Unit_id").Index()),
                                                             db2.RowValue(row, db2.FieldByName("Batch_id").Index()),
                                                             db2.RowValue(row, db2.FieldByName("Exp_date").Index())});
            return;
        }
    }
    ShowMsg(this, Fx.GetItem(122));
}

// ---- print ----

void TStockTaking::PrintSheet(bool spreadsheet) {
    // Open edits are finished and a header still being edited is saved before the report is called
    // with the store and sheet number. If there is still no header after that, nothing is printed.
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    // Both reports receive lines_, so they follow the filter and sort last applied, not text typed
    // in the panel since.
    if (spreadsheet)
        PrintRep415Excel(SheetStore(), SheetNumber(), lines_);
    else
        PrintRep415(SheetStore(), SheetNumber(), lines_);
}

}  // namespace tallyra
