/*
 * Shows the bookings of one store (Trans_a rows of type 9) with their lines, moves a booking to
 * another delivery state and prints the list. Find turns the boxes into a SQL condition in
 * filter_, which both the list and the prints read; db1 runs it, and scrolling db1 reopens db2_
 * for the current booking's lines and recomputes the distance. A state change goes to
 * SetDeliveryState and the list is then read again. Values travel as parameters beside the
 * condition's text, so both must be added in the same order.
 */
#include "webshop/Book_Customers_Delivery_List.h"

#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/StoredDates.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "common/WebCart.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/Tx11DateField.h"
#include "masterdata/Pickers.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "reports/ReportStores.h"
#include "shell/MainModule.h"
#include "webshop/DeliveryStates.h"

namespace tallyra {

namespace {

// The screen key "Book_Edit" is the booking screen's, registered by it.
const TRegistrar registration([] {
    RegisterProc("BookCustomersDeliveryList", [] { ShowBookCustomersDeliveryList(); });
});

// The bookings with their customer's contact and location, the store's location and
// names, and the state's names; a condition follows.
const char* const kBookingsSql =
    "Select Trans_a.*, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, Customers.Contact, "
    "Customers.Mobile, Customers.EMail, Customers.WEB, Customers.Address, Customers.Phone_1, Customers.Phone_2, "
    "Customers.Remarks As Remarks_1, Customers.gps_location, Customers.gps_Latitude, Customers.gps_Longitude, "
    "Stores.gps_Latitude As Storesgps_Latitude, Stores.gps_Longitude As Storesgps_Longitude, Stores.Store_name, "
    "Stores.Store_nameE, LDeliveryState.Name_a As DStateNAmea, LDeliveryState.Name_e As DStateNAmeE From Trans_a "
    "Left Join Customers On Customers.Cust_id = Trans_a.Cust_id "
    "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
    "Left Join LDeliveryState On LDeliveryState.Item_id = Trans_a.DeliveryStatus_id "
    "Where (Trans_a.Trans_type = 9)";

// Ends before any Where, because the screen adds the key of one booking while the print adds a
// join to Trans_a. Gross takes Disc_a off each unit: Price 10, Disc_a 1.5 and Qty 3 give (10 -
// 1.5) * 3 = 25.5.
const char* const kLinesSelect =
    "Select Trans_b.*, Round((Trans_b.Price - Trans_b.Disc_a) * Trans_b.Qty, 4) As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Trans_b Left Join Items On Items.Item_id = Trans_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id ";

// The condition follows the And without added parentheses, so one with a top-level Or must bring
// its own, or rows of other types would come in. The fixed text holds no placeholder, so the
// condition's parameters are the query's only ones.
std::string BookingsSql(const SqlCondition& where) {
    return std::string(kBookingsSql) + (where.IsBlank() ? "" : " And " + where.text) + " Order By Trans_a.Trans_ID";
}

struct TColumn {
    std::string field;
    const char *titleA, *titleE;
    int width;
};

// The grid's columns with their titles in both languages.
void AddColumns(TFormSetup& setup, ui::TUniDBGrid& grid, std::initializer_list<TColumn> columns) {
    for (const TColumn& c : columns) {
        grid.AddColumn(c.field, c.titleE, c.width);
        setup.Column(grid, int(grid.Columns().size()) - 1, c.titleA, c.titleE);
    }
}

// A coordinate kept as text, read as a four-decimal number; 0 when it is none.
double Coordinate(const Variant& v) {
    if (v.IsNothing()) return 0;
    const std::optional<Currency> c = Currency::Parse(TrimCopy(v.AsString()));
    return c ? c->ToDouble() : 0;
}

}  // namespace

// The bookings and their lines are two queries under one condition. The lines join Trans_a on
// store, type and number so that a condition written for the bookings fits unchanged; it may name
// only Trans_a columns, as the second query has neither Customers nor Stores.
TDocumentPrint DeliveryListPrint(const SqlCondition& where, const std::string& layout) {
    const std::string lines =
        std::string(kLinesSelect) +
        "Join Trans_a On Trans_a.Store_id = Trans_b.Store_id And Trans_a.Trans_type = "
        "Trans_b.Trans_type And Trans_a.Trans_ID = Trans_b.Trans_id Where Trans_b.Trans_type = 9" +
        (where.IsBlank() ? "" : " And " + where.text) + " Order By Trans_b.Store_id, Trans_b.Trans_id, Trans_b.Row_id";
    return {.ScreenKey = "Book_Edit",
            .Right = TPrintRight::Caller,
            .DataSets = {{"db1", BookingsSql(where), where.params}, {"db2", lines, where.params}},
            .Layout = layout};
}

TBookCustomersDeliveryList::TBookCustomersDeliveryList(TUniMainModule& module)
    : ui::TUniForm(module, "BookCustomersDeliveryList"), db1(&module.Conn), db2_(&module.Conn), module_(module) {
    StaffGate(*this);
    db1.Name = "SalesBookdb1";
    db2_.Name = "SalesBookdb2";
    db1.ReadOnly = db2_.ReadOnly = true;
    db1.DeclareField<Tx11DateField>("Trans_date");
    db2_.DeclareField<Tx11DateField>("Exp_date");
    db1.AfterScroll = [this](Tx60ADODataSet&) { db1AfterScroll(); };
    // BuildLayout fills Setup with the captions and column titles, so it has to run before
    // InitUniForm is given Setup.
    BuildLayout();
    InitUniForm(*this, Setup);
    OpenForm();
}

void TBookCustomersDeliveryList::BuildLayout() {
    SetClientSize(1180, 680);
    const bool rtl = module_.RTL();
    pnlFilter.Align = ui::alTop;
    pnlFilter.Height = 94;
    lblOtherStores.SetBounds(8, 70, 1160, 20);
    lblOtherStores.FontColor = ui::clMaroon;
    lblState.SetBounds(8, 10, 90, 20);
    cbOrderStatus.SetBounds(100, 8, 220, 24);
    lblDates.SetBounds(330, 10, 80, 20);
    lblFrom.SetBounds(412, 10, 40, 20);
    DateRange_a.SetBounds(452, 8, 100, 24);
    btnPickDate_a.SetBounds(554, 6, 28, 28);
    lblTo.SetBounds(590, 10, 30, 20);
    DateRange_b.SetBounds(622, 8, 100, 24);
    btnPickDate_b.SetBounds(724, 6, 28, 28);
    lblBookId.SetBounds(764, 10, 70, 20);
    edtBookId.SetBounds(836, 8, 90, 24);
    C1.SetBounds(8, 42, 150, 20);
    F1.SetBounds(160, 40, 160, 24);
    CustCode.SetBounds(324, 40, 240, 24);
    CustCode.ReadOnly = true;
    btnPickCustomer.SetBounds(568, 38, 28, 28);
    btnFind.SetBounds(940, 8, 100, 28);
    btnEmpty.SetBounds(940, 38, 100, 28);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    pnlTools.Width = 1180;
    // Each button is 140 wide and the step is 146, so the seven start at 8, 154 and so on to 884
    // and end at 1024, short of the close button at 1136. An eighth would end at 1170 and overlap
    // it.
    int x = 8;
    for (auto [button, hint] :
         {std::pair{&UniSpeedButton1, "تم الايصال"}, std::pair{&UniSpeedButton2, "تم الاعادة من قبل العميل"},
          std::pair{&UniSpeedButton3, "تمت "}, std::pair{&UniSpeedButton4, "ارسل الى العميل"},
          std::pair{&btnPrint, "طباعة الحالى"}, std::pair{&UniSpeedButton5, "طباعة الكل"},
          std::pair{&UniSpeedButton6, "طباعة ملخص"}}) {
        button->SetBounds(x, 6, 140, 28);
        button->Hint = hint;
        x += 146;
    }
    btnClose.SetBounds(1136, 6, 36, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;

    // The list, the lines and between them the seven rows of the booking's details.
    G.Align = ui::alTop;
    G.Height = 180;
    G.ReadOnly = true;
    G.SetDataSource(&ds1);
    AddColumns(Setup, G,
               {{"Trans_ID", "رقم الحجز", "Book ID", 80},
                {rtl ? "Cust_name" : "Cust_nameE", "العميل", "Customer", 200},
                {"Net_cost", "الصافي", "Net Cost", 100},
                {rtl ? "DStateNAmea" : "DStateNAmeE", "الحالة", "Order Status", 160},
                {"EMail", "البريد", "EMail", 160},
                {"gps_location", "الموقع", "GPS Location", 160},
                {"Mobile", "الجوال", "Mobile", 110},
                {"Address", "العنوان", "Address", 200}});
    G2.Align = ui::alBottom;
    G2.Height = 170;
    G2.ReadOnly = true;
    G2.SetDataSource(&ds2);
    AddColumns(Setup, G2,
               {{"Item_id", "رقم الصنف", "Item code", 90},
                {rtl ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200},
                {"Batch_id", "رقم الشحنة", "Batch no.", 70},
                {"Exp_date", "تاريخ الانتهاء", "Exp. date", 90},
                {rtl ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80},
                {"Qty", "الكمية", "Qty", 60},
                {"Price", "السعر", "Price", 80},
                {"Disc_a", "الخصم", "Disc.A", 70},
                {"Disc_b", "الخصم %", "Disc.%", 60},
                {"Gross", "الصافي", "Net", 100},
                {"TaxAmount", "الضريبة", "Tax Amount", 80},
                {"TaxPercent", "نسبة الضريبة", "Tax Percent", 70}});

    // Takes the height the other parts leave: 680 - 94 - 40 - 180 - 170 = 196. The seventh row
    // ends at 8 + 6 * 26 + 22 = 186, so an eighth would not fit without a taller form.
    pnlDetails.Align = ui::alClient;
    // A detail box, the db1 field it shows and its place among three columns of seven rows. A null
    // field leaves the box unbound, as for xDistance, which db1AfterScroll fills.
    struct TBox {
        ui::TUniEdit* box;
        const char* field;
        const char *titleA, *titleE;
        int column, row, width;
    };
    const TBox boxes[] = {
        {&xTrans_date, "Trans_date", "التاريخ ", "Date ", 0, 0, 110},
        {&xTrans_id, "Trans_ID", "رقم الحجز", "Booking No", 0, 1, 110},
        {&xCust_name, rtl ? "Cust_name" : "Cust_nameE", "العميل ", "Customer ", 0, 2, 180},
        {&xCust_Code, "Cust_Code", "كود العميل", "Customer code", 0, 3, 110},
        {&xStore_id, "Store_id", "رقم المخزن", "Store no.", 0, 4, 50},
        {&xStoreName, rtl ? "Store_name" : "Store_nameE", "اسم المخزن", "Store", 0, 5, 180},
        {&xStateName, rtl ? "DStateNAmea" : "DStateNAmeE", "حالة الطلب", "Order Status", 0, 6, 180},
        {&xItems_cost, "Items_cost", "الإجمالي ", "Gross ", 1, 0, 110},
        {&xDisc_a, "Disc_a", "قيمة الخصم ", "Disc. amount ", 1, 1, 110},
        {&xDisc_b, "Disc_b", "نسبة الخصم ", "Disc. percent ", 1, 2, 110},
        {&xExtra_cost, "Extra_cost", "مصاريف إضافية ", "Extra cost ", 1, 3, 110},
        {&xTaxAmount, "TaxAmount", "الضريبة", "Tax", 1, 4, 110},
        {&xTaxPercent, "TaxPercent", "نسبة الضريبة", "Tax Percent", 1, 5, 110},
        {&xNet_cost, "Net_cost", "الصافي ", "Net Cost ", 1, 6, 110},
        {&xMobile, "Mobile", "الجوال", "Mobile", 2, 0, 180},
        {&xPhones, "Phone_1", "الهاتف", "Phones", 2, 1, 180},
        {&xEMail, "EMail", "البريد الإلكتروني", "E-Mail", 2, 2, 180},
        {&xAddress, "Address", "العنوان", "Address", 2, 3, 180},
        {&xLatitude, "gps_Latitude", "موقعى", "My  Location", 2, 4, 88},
        {&xLongitude, "gps_Longitude", "", "", 2, 5, 88},
        {&xDistance, nullptr, "المسافة كم", "Distance KM", 2, 6, 110},
    };
    for (const TBox& b : boxes) {
        const int left = 10 + b.column * 360, top = 8 + b.row * 26;
        b.box->SetBounds(left + 120, top, b.width, 22);
        b.box->ReadOnly = true;
        if (b.field) b.box->BindField(ds1, b.field);
        // An empty title means no label: the longitude box stands under the latitude box and
        // shares its title. The labels made here are owned by labels_, so they live as long as the
        // form.
        if (*b.titleE) {
            auto& label = *labels_.emplace_back(std::make_unique<ui::TUniLabel>(pnlDetails, "lbl" + b.box->Name()));
            label.SetBounds(left, top + 2, 116, 20);
            Setup.Caption(label, b.titleA, b.titleE);
        }
    }
    xRemarks.SetBounds(1090, 8, 80, 80);
    xRemarks.ReadOnly = true;
    xRemarks.BindField(ds1, "Remarks");

    btnFind.OnClick = [this] { BuildDeliveryFilter(); };
    btnEmpty.OnClick = [this] { ClearFilter(); };
    btnPickDate_a.OnClick = [this] { PickDate(true); };
    btnPickDate_b.OnClick = [this] { PickDate(false); };
    btnPickCustomer.OnClick = [this] { PickCustomer(); };
    UniSpeedButton1.OnClick = [this] { SetState(kDeliveredToCustomer); };
    UniSpeedButton2.OnClick = [this] { SetState(kSentBackByCustomer); };
    UniSpeedButton3.OnClick = [this] { SetState(kProcessDone); };
    UniSpeedButton4.OnClick = [this] { SetState(kSentToCustomer); };
    btnPrint.OnClick = [this] { PrintList(true, "480"); };
    UniSpeedButton5.OnClick = [this] { PrintList(false, "480"); };
    UniSpeedButton6.OnClick = [this] { PrintList(false, "480_1"); };
    btnClose.OnClick = [this] { Close(); };
    // A booking's state is the booking's: changed here as on the booking screen, with its
    // Edit right, and only in a store that is still the user's when the button is pressed.
    DeclareWriteRights("Book_Edit",
                       {{UniSpeedButton1, "Edit"}, {UniSpeedButton2, "Edit"}, {UniSpeedButton3, "Edit"},
                        {UniSpeedButton4, "Edit"}, {btnPrint, "Open"}},
                       [this] { return CurrentBookingStore(); });
    Setup.Caption(*this, "قائمة التسليم للعملاء", "Book Customers Delivery List")
        .Caption(lblState, "حالة الطلب", "Order Status")
        .Caption(lblDates, " الفترة", " Date range")
        .Caption(lblFrom, "من", "From")
        .Caption(lblTo, "الى", "To")
        .Caption(lblBookId, "رقم الحجز", "Book Id")
        .Caption(C1, "رقم العميل", "Customer Code(s)")
        .Caption(btnPickDate_a, "...", "...")
        .Caption(btnPickDate_b, "...", "...")
        .Caption(btnPickCustomer, "...", "...")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnEmpty, "مسح", "Clear")
        .Caption(UniSpeedButton1, "تم الايصال", "Delivered ")
        .Caption(UniSpeedButton2, "تم الاعادة من قبل العميل", "Customer send it back")
        .Caption(UniSpeedButton3, "تمت ", "Done")
        .Caption(UniSpeedButton4, "ارسل الى العميل", "Send to Customer")
        .Caption(btnPrint, "طباعة الحالى", "Print Current")
        .Caption(UniSpeedButton5, "طباعة الكل", "Print All")
        .Caption(UniSpeedButton6, "طباعة ملخص", "Print Summary")
        .Holder(Fx);
}

// Fills only the state list; no booking is read until Find or Clear is pressed. Each entry's code
// is the Item_id, which the filter later turns back into a number.
void TBookCustomersDeliveryList::OpenForm() {
    try {
        cbOrderStatus.Clear();
        const db::RecordSet states =
            module_.Conn.Db().Query("Select Item_id, Name_a, Name_e From LDeliveryState Order By Item_id");
        for (size_t r = 0; r < states.RowCount(); ++r)
            cbOrderStatus.AddCodeName(states.Value(r, 0).AsString(), states.Value(r, module_.RTL() ? 1 : 2).AsString());
    } catch (const db::DbError& e) {
        ShowFailureAbort(this, Name(), e);
    }
}

// Keeps the numbers beside the texts formatted from them, because DateOf compares the two to tell
// a picked date from a typed one. Setting one without the other would break that.
void TBookCustomersDeliveryList::SetPickedDates(int32_t from, int32_t to) {
    pickedA_ = from;
    pickedB_ = to;
    DateRange_a.Text = FormatDateText(from, SessionDateTextFormat());
    DateRange_b.Text = FormatDateText(to, SessionDateTextFormat());
}

// The picker's date while the box still shows it; else the date typed, read in the
// session's date format. An unreadable date is refused with the format to type it in.
int32_t TBookCustomersDeliveryList::DateOf(ui::TUniEdit& edit, int32_t picked) {
    const std::string text = TrimCopy(edit.Text());
    if (text.empty()) return 0;
    // Once the text differs from the picked date's, even by one digit, the picked number is
    // ignored and the text is parsed.
    if (picked != 0 && text == FormatDateText(picked, SessionDateTextFormat())) return picked;
    try {
        return ParseCriteriaDate(text, SessionDateTextFormat());
    } catch (const TCriteriaError& e) {
        // Focus comes first: ShowErrorAbort does not return, which is also why no value follows
        // it.
        edit.SetFocus();
        ShowErrorAbort(e.Text(module_.RTL()), this);
    }
}

// Gathers the condition in a local and puts it in filter_ only after the boxes have been read. Bad
// input leaves through ShowErrorAbort before that, so the former list and the condition its prints
// use stay as they were and still match.
void TBookCustomersDeliveryList::BuildDeliveryFilter() {
    // The session's store while it is still one of the user's: a store taken from him since
    // his login lists nothing, nor prints.
    SqlCondition f{"(Trans_a.Store_id = ?)", {Variant(module_.CurrStore_id)}};
    AppendCriteria(AllowedStoresCriteria("Trans_a.Store_id"), f, true);
    const std::string state = cbOrderStatus.SelectedValue();
    if (!state.empty()) AppendCriteria({"Trans_a.DeliveryStatus_id = ?", {Variant(std::stoi(state))}}, f, true);
    const int32_t from = DateOf(DateRange_a, pickedA_), to = DateOf(DateRange_b, pickedB_);
    // True when just one end is given, which is refused. With both empty the period is left out;
    // with both given, the days at each end are included.
    if ((from == 0) != (to == 0)) ShowErrorAbort(Fx.GetItem(24), this);
    CheckPeriodOrder(from, to, this);
    if (from != 0) AppendCriteria({"Trans_a.Trans_date Between ? And ?", {Variant(from), Variant(to)}}, f, true);
    const std::string book = TrimCopy(edtBookId.Text());
    if (!book.empty()) {
        const std::optional<int32_t> number = ReadInteger32(book);
        if (!number) {
            edtBookId.SetFocus();
            ShowErrorAbort(Fx.GetItem(20), this);
        }
        AppendCriteria({"Trans_a.Trans_ID = ?", {Variant(*number)}}, f, true);
    }
    // Customer numbers left in F1 count only while C1 is ticked. They are matched with Cust_id;
    // the codes in CustCode are for show and do not reach the condition.
    if (C1.Checked()) {
        try {
            AppendCriteria(BuildNumberRangeCriteria(F1.Text(), "Trans_a.Cust_id"), f, true);
        } catch (const TCriteriaError& e) {
            F1.SetFocus();
            ShowErrorAbort(e.Text(module_.RTL()), this);
        }
    }
    filter_ = f;
    OpenLists();
    ShowOrdersOfOtherStores();
}

// The list shows the session's store, while a customer may order from any store: the
// user's other stores with web orders waiting are named, so that none waits unseen.
void TBookCustomersDeliveryList::ShowOrdersOfOtherStores() {
    // Starts from the stores the user may use and takes out the current one. The period, state,
    // customer and number in the filter play no part; only undeleted web orders in the state
    // kWaitingProcessing count.
    SqlCondition where = AllowedStoresCriteria("Trans_a.Store_id");
    AppendCriteria({"Trans_a.Store_id <> ?", {Variant(module_.CurrStore_id)}}, where, true);
    const bool rtl = module_.RTL();
    const db::RecordSet rs = module_.Conn.Db().Query(
        "Select Stores.Store_name, Stores.Store_nameE, Count(*) As Orders From Trans_a "
        "Join Stores On Stores.Store_id = Trans_a.Store_id Where Trans_a.Trans_type = 9 And Trans_a.Deleted = 0 "
        "And Trans_a.ISWebSite <> 0 And Trans_a.DeliveryStatus_id = ? And " +
            where.text +
            " Group By Stores.Store_id, Stores.Store_name, Stores.Store_nameE Order By Stores.Store_id",
        [&] {
            // The state's placeholder stands before the condition's in the text, so its value must
            // lead the list.
            db::Params p{Variant(int(kWaitingProcessing))};
            p.insert(p.end(), where.params.begin(), where.params.end());
            return p;
        }());
    // Two stores give a text such as "North (2), South (1)", the number being the waiting orders;
    // with none the label is emptied and hidden.
    std::string stores;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        stores += (r ? (rtl ? "، " : ", ") : "") + TrimCopy(rs.Value(r, rtl ? "Store_name" : "Store_nameE").AsString()) + " (" +
                  rs.Value(r, "Orders").AsString() + ")";
    lblOtherStores.Caption = stores.empty() ? std::string()
                                            : module_.BiText("طلبات الموقع تنتظر أيضاً في مخازنك الأخرى: ",
                                                             "Web orders also wait in your other stores: ") +
                                                  stores;
    lblOtherStores.Visible = !stores.empty();
}

// Both datasets close before the command changes, so no line of a former booking stays beside the
// new list. If the open fails, db1 is left closed, which the other methods take as no list:
// PrintList returns false and SetState refuses.
void TBookCustomersDeliveryList::OpenLists() {
    db1.Close();
    db2_.Close();
    db1.CommandText = BookingsSql(filter_);
    db1.Parameters = filter_.params;
    try {
        db1.Open();
        db1.First();
    } catch (const db::DbError& e) {
        db1.Close();
        ShowFailureAbort(this, Name(), e);
    }
    // Called directly so that the lines and distance fit the first row, or are cleared for an
    // empty list, whether or not opening raised the scroll event.
    db1AfterScroll();
}

// Clearing is a new search as well: the boxes are reset first because BuildDeliveryFilter reads
// them again, and the store conditions it begins with stay in force.
void TBookCustomersDeliveryList::ClearFilter() {
    cbOrderStatus.SetItemIndex(-1);
    C1.Checked = false;
    F1.Text = "";
    CustCode.Text = "";
    edtBookId.Text = "";
    SetPickedDates(0, 0);
    filter_ = {};
    BuildDeliveryFilter();
}

// The current booking's lines and its distance from the store.
void TBookCustomersDeliveryList::db1AfterScroll() {
    db2_.Close();
    xDistance.Text = "";
    if (!db1.Active() || db1.IsEmpty()) return;
    // Lines are matched on type, store and number together, the same three the print joins on.
    // Without the store, lines of another store's booking with the same number could come in.
    db2_.CommandText = std::string(kLinesSelect) +
                       "Where Trans_b.Trans_type = 9 And Trans_b.Store_id = ? And Trans_b.Trans_id = ? "
                       "Order By Trans_b.Row_id";
    db2_.Parameters = {db1.FieldValue("Store_id"), db1.FieldValue("Trans_ID")};
    try {
        db2_.Open();
        const double km = GeoDistanceKm(
            Coordinate(db1.FieldValue("gps_Latitude")), Coordinate(db1.FieldValue("gps_Longitude")),
            Coordinate(db1.FieldValue("Storesgps_Latitude")), Coordinate(db1.FieldValue("Storesgps_Longitude")));
        xDistance.Text = Currency::FromDouble(km).ToString();
    } catch (const db::DbError& e) {
        // Told without aborting, unlike in OpenLists, so that a caller such as SetState can go on
        // to its own message.
        ShowFailure(this, Name(), e);
    }
}

// Gives the rights check the store of the row that is current when it asks, not the session's
// store. An empty list means that no booking is current.
std::vector<int64_t> TBookCustomersDeliveryList::CurrentBookingStore() {
    if (!db1.Active() || db1.IsEmpty()) return {};
    return {db1.FieldByName("Store_id").AsLargeInt()};
}

// Passes the state on the user's screen along with the one he asks for, and acts on the answer:
// Unchanged ends the work, while the others reload the list before Gone or Moved is told.
void TBookCustomersDeliveryList::SetState(int16_t next) {
    if (!db1.Active() || db1.IsEmpty()) ShowErrorAbort(Fx.GetItem(21), this);
    if (db1.FieldByName("Deleted").AsBoolean()) ShowErrorAbort(Fx.GetItem(4), this);
    // Copied out of the row now, because OpenLists closes db1 and Locate needs the key afterwards.
    const int16_t store = int16_t(db1.FieldByName("Store_id").AsInteger());
    const int32_t number = db1.FieldByName("Trans_ID").AsInteger();
    const TField& stateField = db1.FieldByName("DeliveryStatus_id");
    const int16_t shown = stateField.IsNull() ? int16_t(0) : int16_t(stateField.AsInteger());
    const TStateChange change =
        SetDeliveryState(module_.Conn.Db(), store, number, shown, next, module_.UserInfo.User_ID);
    if (change == TStateChange::Unchanged) return;
    OpenLists();
    // Returns to the same booking after the reload. Its new state may no longer fit the filter:
    // with the list limited to one state, a booking moved to another has left it, and Locate finds
    // nothing.
    db1.Locate("Store_id;Trans_ID", std::vector<Variant>{Variant(int(store)), Variant(number)});
    db1AfterScroll();
    // Told last, since ShowErrorAbort leaves the method and the list must show the stored state by
    // then.
    if (change == TStateChange::Gone) ShowErrorAbort(Fx.GetItem(22), this);
    if (change == TStateChange::Moved) ShowErrorAbort(Fx.GetItem(23), this);
}

// Builds new queries from a condition instead of printing the rows on screen, so changes stored
// since the search show in print. The condition is the one last searched with, not what the boxes
// hold now.
bool TBookCustomersDeliveryList::PrintList(bool currentOnly, const std::string& layout) {
    if (!db1.Active()) return false;
    SqlCondition where = filter_;
    // Store and number replace the whole filter here, since together they name the row. An empty
    // list is refused only for this print.
    if (currentOnly) {
        if (db1.IsEmpty()) ShowErrorAbort(Fx.GetItem(21), this);
        where = {"(Trans_a.Store_id = ?) And (Trans_a.Trans_ID = ?)",
                 {db1.FieldValue("Store_id"), db1.FieldValue("Trans_ID")}};
    }
    return RunDocumentPrint(DeliveryListPrint(where, layout));
}

void TBookCustomersDeliveryList::PickDate(bool from) {
    ShowCalendarDialog(
        [this, from](TTUniFormCalendar& calendar, ui::TModalResult r) {
            if (r != ui::mrOk || calendar.IntDate == 0) return;
            // The filter compares this number with Trans_date, so it is brought to the stored form
            // first.
            const int32_t date = StoredIntDate(calendar.IntDate);
            if (from)
                SetPickedDates(date, pickedB_);
            else
                SetPickedDates(pickedA_, date);
            (from ? DateRange_a : DateRange_b).SetFocus();
        },
        false, from ? &DateRange_a : &DateRange_b);
}

// "3-" followed by a pick of 9 becomes the range "3-9"; otherwise the pick is added after
// a comma.
void TBookCustomersDeliveryList::PickCustomer() {
    ShowSelectCust(
        [this](TUniFormSelectCust& picker, ui::TModalResult r) {
            if (r != ui::mrOk || picker.Cust_id < 0) return;
            auto append = [](ui::TUniEdit& edit, const std::string& value) {
                const std::string text = TrimCopy(edit.Text());
                // An empty box takes the value alone and a trailing hyphen takes it directly;
                // "3,7" and a pick of 9 make "3,7,9".
                edit.Text = text + (text.empty() || text.back() == '-' ? "" : ",") + value;
            };
            const Variant code = module_.Conn.DLookup("Customers", "Cust_Code", "Cust_id = ?", {int(picker.Cust_id)});
            append(F1, std::to_string(picker.Cust_id));
            append(CustCode, code.IsNothing() ? std::string() : code.AsString());
            // Ticked for the user, because the search skips F1 otherwise; the list changes only at
            // the next Find.
            C1.Checked = true;
        },
        true);
}

// Both checks come before the form is made: without a selected branch the method returns, and the
// right to open is asked under the booking screen's key.
void ShowBookCustomersDeliveryList() {
    if (!CheckBranchSelected()) return;
    CheckOpenPermission("Book_Edit");
    UniMainModule().Form<TBookCustomersDeliveryList>().Show();
}

}  // namespace tallyra
