#pragma once
// The document form: one screen for every document that is a header row with line rows
// (stock vouchers, purchase requests, offers, orders and invoices, returns, sales
// documents, the till). It numbers documents, guards them, runs every save as one unit
// of work, deletes, drops an empty header on close, shows the deleted banner, the Go-to
// menu and the print button. A member screen is a configuration plus the rules of its
// own document.
//
// How to write a member
// ---------------------
// 1. Describe the document once in a TDocumentMember (tables, keys, type, numbering, Fx
//    items, Go-to items, print routine, switches) and hand it to the constructor with the
//    screen's numbered texts:
//
//        TStockIn::TStockIn(TUniMainModule& m) : TDocumentForm(m, "StockIn", Member(), {
//                {1, "لايمكن إلغاء أو تعديل سند ملغي.", "Editing or deleteing is not allowed ..."},
//                {5, "السجل المحدد غير موجود.", "The specified record number not found."}, ...}) {
//            Setup.Caption(*this, "  سند إدخال", "  Receiving voucher");
//            // header controls on pnlHeader, bound to ds1(); grid columns on G (ds2())
//            xRemarks.BindField(ds1(), "Remarks");
//            G.AddColumn("Item_id", "Item no.", 90);
//            InitDocumentForm();                  // last: texts, then InitForm
//        }
//
//    InitForm runs from there, inside the member's constructor: a member is a leaf class
//    (a step overridden in a class derived from it would not run while the form opens).
//    The worked example is TDocumentProbe in masterdata/DocumentProbe.h, with its tests.
//
// 2. Override only the steps the document has (they are named as the screens' steps
//    are). Each runs inside the unit of work of the action that calls it, on the stored
//    row: read the header with F1("..."), the line with F2("..."), a field's stored value
//    with OldValue(). A refusal is ErrorAbort(Fx.GetItem(n)) (or Refuse(n)): the unit
//    rolls back and the record stays in edit with the user's values.
//        HeaderDefaults, LineDefaults        the member's defaults of a new row
//        ValidateHeader, ValidateLine        checks before a save
//        PostLineToStock, ReverseLine        the engine postings of a saved / deleted line
//                                            (through the engine's field wrappers, which
//                                            end the action themselves on a refusal)
//        RecalcTotals                        totals after a line change; a member that
//                                            keeps them in the header calls
//                                            PostHeaderTotals, which saves the header
//        LineWritten                         the document's rows that follow from a line
//                                            just written or deleted
//        LinesFilter, LinesOrder             which lines are shown, and in what order
//        UpdateInvoiceLedger, UpdatePayVoucher   the party ledger and the own voucher
//        HeaderPosted                        after the header row is written, in its unit
//                                            (a voucher's new postings)
//        ApplyHeaderChangesToLines           a saved header's new date or store carried
//                                            into its lines and postings
//                                            (RefuseHeaderChange drops the header's
//                                            edit when the change is refused)
//        CheckCanEdit, HasOnlyOwnVoucher     the guards before any change
//        CheckCanAdd                         the guard before a new document
//        TakeUnitLocks                       locks every unit takes before its claims
//        LineSpace, TypedItemSpace           Space in the member's own grid fields
//                                            (SpaceFields) and on a typed item text
//        DeleteDocument                      the body of the confirmed delete
//        BeforeDropEmpty, RaiseNumber, ...   the hooks listed with the class below
//    Do not post db1, db2 or db3 yourself and never open a unit of your own around them:
//    the toolbar actions (SaveHeader, SaveLine, DeleteLineAsked ...) are the units. A
//    field-change handler that sets a linked field runs it inside a TReentryGuard.
//
// 3. Register the screen and its opener in the member's unit (RegisterScreen and
//    RegisterProc, or RegisterMenuOpener for the Items menu's vouchers); the opener sets
//    StartNumber to 0 (or a number to open on) before Show.
//
// Units of work
// -------------
// Every action that writes is one db::TransactionGuard: the header save, the line save
// (with RecalcTotals and the header save it makes), the line delete, the document delete
// and the drop of an empty header on close. Each first claims the header row by its full
// key, live (common/RowClaim.h: a row lock on PostgreSQL that writes nothing), so that of
// two sessions working on one document one waits for the other, and reads it again:
// guards and reversals see the stored row, not the screen's copy, and a change another
// user made to a value this user changed is refused with the conflict text. A refusal
// anywhere (an Fx item, the engine, a ledger, the database) rolls the whole unit back and
// leaves the header or line in edit with the user's values. No unit stays open across a
// question: a Yes opens its own unit and checks again.
//
// A line save also claims its item (ClaimItem, common/ItemClaim.h), the same claim the
// items screen takes before it renames or deletes an item.
//
// Numbering
// ---------
// A new document takes its number at its first save, inside the save's unit and under
// the numbering lock (one more than the highest number of its type over all stores, or
// over the whole table for tables without a type; 1 for the first), then RaiseNumber may
// raise it (the invoice skips the numbers postponed invoices hold). A failed save gives
// the number back. Lines take one more than the document's highest Row_id under the
// header's claim; a 16-bit column is refused past 32767 with a clear text.
//
// The list holds the keys of the documents of the form's list (the current store's, of
// the member's types, deleted ones too with the setting Show_Del_Document); db1 holds the
// current header only and db2 its lines, read by the full key, so that opening a store of
// twenty thousand documents stays quick and small.
//
// The keyed list
// --------------
// A member with KeyedList (the money vouchers: hundreds of thousands of one type) holds no
// list at all: First, Last, Next, Prior, Go-to and the moves after a save, a cancel or a
// delete each read the one key they need by the document's number, so that opening the
// screen costs the same on ten documents as on two hundred thousand.
//
// Documents without lines
// -----------------------
// A member whose header is the whole document (a money voucher: HeaderOnly, no line
// table) is never removed as an empty header: its delete is the member's DeleteDocument,
// which marks it itself. A new one nobody has typed into is dropped, not saved, when the
// user moves to another document.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FormSetup.h"
#include "common/ItemClaim.h"
#include "common/NamedRows.h"
#include "common/TypedItem.h"
#include "lib/DataSetSource.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

namespace db {
class QueryBatch;
}

struct TAppSetupDataRec;

// How a new document's number is counted; either way the first is 1.
enum class TDocNumbering {
    PerType,   // one more than the highest number of the document's type, over all stores
    OverTable  // one more than the highest number in the table (tables without a type)
};

// What the confirmed delete of a document with lines does (a header without lines is
// always removed outright).
enum class TDocDeletion {
    MarkDeleted,  // the header, and the lines where they have the column, flagged Deleted
    StockEngine   // the stock engine reverses every line and the party's ledger and flags them
};

enum class TDocGotoKind {
    Number,       // the typed number
    Date,         // the first document of a date chosen in the calendar
    TypedDate,    // the first document of a date typed as yyyymmdd (another text finds none)
    SessionDate,  // the same, or typed in the session's date format as the date boxes
                  // read it (any date separator)
    TextPrefix,   // the first document whose header column starts with the typed text
    PartyPrefix,  // the first document of the first party whose code or name starts so
    ColumnNumber  // the first document whose header column holds the typed whole number
};

// A Go-to menu item. Typed texts are bound: "*" stands for any run of characters, a quote
// or "%" is searched as typed, letter case and the Arabic letter forms do not matter.
// Every search runs over the form's list (another store's document is not found).
struct TDocGoto {
    TDocGotoKind Kind = TDocGotoKind::Number;
    std::string CaptionA, CaptionE;
    int PromptFx = 0;      // the prompt's title (not for Date)
    std::string Column{};  // TextPrefix, ColumnNumber: the header column; PartyPrefix: the party's column
    std::string PartyTable{}, PartyKey{}, HeaderPartyColumn{};  // PartyPrefix: Vendors, Vendor_id, Vendor_id
};

// A further list of the document's rows besides its lines (the vendors a price request is
// sent to), with its own grid G3 and toolbar Toolbar3. Its rows carry the header's key
// columns; the table's own key is written back by KeyFields.
struct TDocChildList {
    std::string Table{};
    std::string Select{};            // up to the Where; "Select * From " + Table when empty
    std::string Alias{};             // of Table in Select, when it joins others
    std::vector<std::string> Key{};  // the table's key columns
    std::string Order{};             // the rows' order (a column of Table)
};

struct TDocumentMember {
    std::string ScreenKey;  // the permission key of every right test

    // The header table and its full key as the table declares it (every key column an
    // integer): {"Store_id", "Trans_type", "Trans_ID"}.
    std::string HeaderTable;
    std::vector<std::string> HeaderKey;
    std::string NumberColumn = "Trans_id";
    std::string StoreColumn = "Store_id";   // empty: documents that belong to no store
    std::string TypeColumn = "Trans_type";  // empty: a table of one kind of document
    int16_t NewType = 0;                    // the type of a new document
    std::vector<int16_t> ListedTypes;       // the types the form lists; empty: NewType
    TDocNumbering Numbering = TDocNumbering::PerType;
    std::string DeletedColumn = "Deleted";  // empty: the table has none
    std::string PostedColumn = "Posted";    // empty: none
    std::string DateColumn = "Trans_date";
    // Further header dates (a cheque's maturity, where the table has it); like DateColumn,
    // saved as Gregorian days.
    std::vector<std::string> MoreDateColumns;
    std::string UserColumn = "User_id";  // the session's user at every save; empty: none
    std::string BookColumn;              // a book number set to the number when below 1
    // The message of a book number another document of the type holds (over all stores),
    // checked once the book number is final; 0: book numbers may repeat.
    int BookRepeatedFx = 0;
    // The header's query up to its Where (joined names allowed) and the alias of the
    // header table in it; the list's order (columns of the header table).
    std::string HeaderSelect, HeaderAlias;
    std::string ListOrder;  // the number when empty
    std::string ListWhere;  // a further condition of the list, written by the member

    // The lines; a document without lines leaves LineTable empty. Their query (names by
    // join) and alias, as for the header; lines carry the header's key columns.
    std::string LineTable;
    std::string LineSelect, LineAlias;
    std::string RowColumn = "Row_id";
    // A table whose lines are told apart by what they hold (an item, unit and batch)
    // instead of a number: those columns, besides the header's; the lines are then not
    // numbered (RowColumn empty) and are read in LineOrder.
    std::vector<std::string> LineKey;
    std::string LineOrder;
    std::string ItemColumn = "Item_id";  // claimed and checked in the line's unit; empty: none
    std::string UnitColumn = "Unit_id";
    std::string LineDeletedColumn = "Deleted";  // flagged by MarkDeleted; empty: none
    std::string LineDateColumn = "Trans_date";  // the header's date on a new line; empty: none
    // Grid fields where Space opens the item picker (with ItemPickerMask: 1 no kits, 2 kits
    // only, 4 can be bought, 8 can be sold) or the unit picker of the line's item; fields
    // after which Enter moves to the next column; batch and expiry columns dropped when
    // the firm does not track them.
    std::vector<std::string> ItemFields{"Item_id"}, UnitFields{"Unit_id"}, EnterJumpFields;
    uint8_t ItemPickerMask = 0;
    std::vector<std::string> DatedFields{"Batch_id", "Exp_date"};
    // Further grid fields whose Space the member's LineSpace answers (a batch picker).
    std::vector<std::string> SpaceFields;
    std::string BatchColumn = "Batch_id", ExpiryColumn = "Exp_date";  // a scanned batch code fills them
    // An invoice's line column counting what returns took back of the line (a sale's
    // Qty_in, a purchase's Qty_out); empty for documents nothing is returned against.
    std::string ReturnedColumn;

    std::optional<TDocChildList> Extra;

    // The rows of other tables a header (or a further row) names by a chosen key: a vendor, a
    // bank, a collector. Each is read again inside the save's unit, after the member's own
    // checks, under the lock its deletion takes (common/NamedRows.h): one another user
    // deleted while the form held it refuses the save, nothing written.
    std::vector<TNamedRow> HeaderNames{}, ExtraNames{};

    // Fx items of the common texts; 0 takes the form's own wording.
    int NotFoundFx = 0;         // Go-to and LocateRecord
    int DeletedFx = 0;          // a change of a deleted document
    int PostedFx = 0;           // a change of a posted (converted) document
    int ConfirmDeleteFx = 0;    // the delete question, "@" the number
    int LineDeleteFx = 0;       // the line delete question, "@" the item's name; 0: none
    std::string LineNameField;  // the field naming a line in that question

    std::vector<TDocGoto> Goto;
    // The document's print (store and number); no print button without one.
    std::function<void(int32_t storeId, int32_t number)> Print;
    TDocDeletion Deletion = TDocDeletion::MarkDeleted;

    bool TestsOpenRight = true;      // the Open right is tested as the form opens
    bool DropEmptyOnClose = true;    // a header without lines is removed on close
    bool AddNeedsLines = false;      // Add only while the list is empty or the document has lines
    bool AsksOnlyWithLines = false;  // a line-less header is deleted without the question
    bool DeleteAsks = true;          // false: the confirmed delete runs at once, without the question
    bool HeaderOnly = false;         // the header is the whole document (see the top)
    // The list is not held: its moves read one key each (see "The keyed list" at the top).
    // For a list of one type ordered by its number.
    bool KeyedList = false;
    // Deleted documents are listed whatever Show_Del_Document says (a dialog opened on a
    // deleted one shows it under its banner).
    bool ListsDeleted = false;
    // The list holds every store's live documents; with Show_Del_Document on, the current
    // store's, deleted ones too (the price requests).
    bool EveryStoreUnlessDeletedShown = false;
    // A line's unit changes the header's row only through the form (its claim read it as
    // stored, its totals are posted from it): the header the unit leaves is shown as it is,
    // not read again after the commit. Off for a member whose line postings change the
    // header's row in SQL (an invoice's amount paid).
    bool LineUnitWritesHeaderAlone = false;
    // A new line's unit writes the document's lines only through the form: the line's own
    // row, as the form holds it once posted, with nothing added or changed in SQL. The lines
    // its totals add up are then read with the unit's claims, before the line is written,
    // and the saved line is added to them from the form, which spares the unit a round trip
    // on the server. Only for lines kept in the order of their numbers.
    bool NewLineWritesItsRowAlone = false;
    // A new document starts with the keyboard in its lines (a till's scan box) rather than
    // in its first header box.
    bool StartsInLines = false;
};

// A field-change handler that sets a linked field does not run again for it:
//     TReentryGuard discountGuard;
//     f.OnChange = [this](TField&) { discountGuard.Run([&] { F1("Disc_b").SetValue(...); }); };
class TReentryGuard {
public:
    template <class F>
    void Run(F&& body) {
        if (busy_) return;
        busy_ = true;
        try {
            body();
        } catch (...) {
            busy_ = false;
            throw;
        }
        busy_ = false;
    }
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

// A header box with its label before it, as the document screens lay their headers out.
inline void PlaceLabelled(ui::TUniLabel& label, ui::TUniControl& box, int left, int top, int width) {
    label.SetBounds(left, top + 2, 95, 20);
    box.SetBounds(left + 100, top, width, 24);
}

// A column of the line grid: its field, its titles, its width, and whether it takes no typing.
struct TLineColumn {
    std::string Field;
    std::string TitleA, TitleE;
    int Width = 80;
    bool ReadOnly = false;
};

// The pickers the grid opens with Space; the master-data folder installs them as the
// program starts (this folder sits below it).
struct TDocumentPickers {
    std::function<void(uint8_t mask, std::function<void(const std::string& itemId)> chosen)> PickItem;
    std::function<void(const std::string& itemId, std::function<void(int16_t unitId)> chosen)> PickItemUnit;
};
void SetDocumentPickers(TDocumentPickers pickers);
const TDocumentPickers& DocumentPickers();

// The largest number an integer column holds as the database declares it: 32767 for a
// 16-bit one, else 2147483647.
int32_t IntegerColumnMax(db::Connection& db, const std::string& table, const std::string& column);

class TDocumentForm : public ui::TUniForm, private TDataSetObserver {
public:
    TDocumentForm(ui::TUniSession& session, std::string name, TDocumentMember member,
                  std::initializer_list<MsgHolderItemRec> fx);
    ~TDocumentForm() override;

    const TDocumentMember& Member() const { return member_; }
    // The document to open on; 0 starts on a new header. Set by the opener before Show.
    int32_t StartNumber = 0;

    // Moves to the document of that number as an opener does (after the form was made on a
    // new document): a new document nobody has typed into is dropped, one being edited is
    // saved first, the list is read again when it lacks the number; not found, the
    // not-found text and the list's first document.
    void OpenOn(int32_t number);

    // The toolbars' actions (the buttons call these; so may a member's own buttons).
    void AddHeader();
    void SaveHeader();
    void CancelHeader();
    void DeleteDocumentAsked();  // rights, guards, the question, then the delete's unit
    void First();
    void Prior();
    void Next();
    void Last();
    void AddLine();
    void SaveLine();
    // Saves the line being edited and starts the next one (a scan): the saved line's balance
    // is not read, as the new line's label takes its place at once.
    void SaveLineAndAdd();
    void CancelLine();
    void DeleteLineAsked();
    void AddExtra();
    void SaveExtra();
    void CancelExtra();
    void DeleteExtraAsked();
    void Refresh();
    void PrintDocument();
    // The Go-to items' searches (the menu prompts, then calls these).
    void GotoText(const TDocGoto& item, const std::string& text);
    void GotoDate(int32_t yyyymmdd);

    // The form's state.
    // The documents of the form's list (counted by the database for a keyed list).
    int DocumentCount() const;
    int DocumentIndex() const { return index_; }  // -1 on none or a new header (0 on a keyed list)
    bool NewHeaderFlag() const { return newHeader_; }
    bool TotalsFlag() const { return totals_; }
    bool HasHeader() const;  // a saved header is current
    bool HasLines() const;   // the current header has lines
    bool IsDeleted() const;  // the current header is flagged deleted
    int32_t CurrentNumber() const;

    // Widgets. Members place their header controls on pnlHeader and their own buttons on
    // pnlTools after btnClose (PlaceToolButton); the grid's columns are theirs.
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"}, btnDel{pnlTools, "btnDel"}, btnSave{pnlTools, "btnSave"},
        btnCancel{pnlTools, "btnCancel"}, btnFirst{pnlTools, "btnFirst"}, btnPrior{pnlTools, "btnPrior"},
        btnNext{pnlTools, "btnNext"}, btnLast{pnlTools, "btnLast"}, btnGoto{pnlTools, "btnGoto"},
        btnPrint{pnlTools, "btnPrint"}, btnRefresh{pnlTools, "btnRefresh"}, btnClose{pnlTools, "btnClose"};
    ui::TUniPanel Status{*this, "Status"};  // the "Deleted transaction" banner
    ui::TUniPanel pnlHeader{*this, "pnlHeader"};
    ui::TUniPanel Toolbar2{*this, "Toolbar2"};
    ui::TUniButton btnAdd2{Toolbar2, "btnAdd2"}, btnDel2{Toolbar2, "btnDel2"}, btnSave2{Toolbar2, "btnSave2"},
        btnCancel2{Toolbar2, "btnCancel2"};
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPanel Toolbar3{*this, "Toolbar3"};
    ui::TUniButton btnAdd3{Toolbar3, "btnAdd3"}, btnDel3{Toolbar3, "btnDel3"}, btnSave3{Toolbar3, "btnSave3"},
        btnCancel3{Toolbar3, "btnCancel3"};
    ui::TUniDBGrid G3{*this, "G3"};
    ui::TUniPopupMenu Menu{*this, "Menu"};

    // The header (db1, one row: the current document), its lines (db2) and the further
    // rows (db3), as the widgets see them.
    Tx60ADODataSet db1, db2, db3;
    Tx60MsgHolder Fx;

    // Puts a member's own toolbar button (or upload) at `slot` (0, 1 ...) after btnClose, as
    // wide as the pattern's buttons, and widens the form when the toolbar would pass its edge.
    // A caption longer than "Refresh" takes more than one slot.
    void PlaceToolButton(ui::TUniControl& button, int slot, int slots = 1);

protected:
    // The document's lines as the open unit has written them, read once through the query
    // that shows them (without a member's lines filter): a member's totals add them up from
    // here, and the screen shows them after a line's save without reading them again. A
    // line posted or deleted in the unit has them read anew.
    const db::RecordSet& LinesInUnit();
    // The open unit saves or deletes a line (TakeUnitLocks may leave out the locks that
    // only the header's saves need).
    bool LineUnitOpen() const { return unitOpen_ && lineUnit_; }

    // ---- steps; the defaults are what a member without its own does ----
    // As the form is made: the Open right, the grid, OpenData, a new header (or the
    // StartNumber). An exception shows the form's name and its text; the form stays.
    virtual void InitForm();
    // (Re)opens the list of documents, the member's lookups and the current document.
    virtual void OpenData();
    // The member's lookup lists (store names, units ...), opened by OpenData.
    virtual void OpenLookups() {}
    // Moves to the document of that number in the list; false after the not-found text.
    virtual bool LocateRecord(int32_t number);
    virtual void UpdateButtons();
    // Shows the text and ends the action with the silent abort. Not a step a member
    // replaces: the unit's rollback and every refusal rely on it never returning.
    [[noreturn]] void ErrorAbort(const std::string& text);
    virtual void HeaderDefaults() {}
    virtual void LineDefaults() {}
    virtual void ExtraDefaults() {}
    virtual void ValidateHeader() {}
    virtual void ValidateLine() {}
    virtual void ValidateExtra() {}
    // The item a line's save claimed in the open unit, as the claim read it, when it is
    // the one coded; nullptr otherwise (the checks then read the item themselves).
    const TClaimedItem* ClaimedItem(std::string_view code) const {
        return unitOpen_ && claimedItem_ && claimedItem_->code == code ? &*claimedItem_ : nullptr;
    }
    // The line's number, base quantity and postings, in the member's order: by default
    // ValidateLine, NumberLine, SetBaseQuantity, PostLineToStock.
    virtual void PrepareLine();
    // The line's quantity in base units (Qty x Unit_qty by default) and the column that
    // keeps it ("Qty_in" or "Qty_out"; none by default).
    virtual Currency BaseQuantity();
    virtual std::string BaseQuantityColumn() const { return {}; }
    virtual void PostLineToStock() {}
    // Takes a deleted line's postings back (the line's stored values).
    virtual void ReverseLine() {}
    virtual void RecalcTotals() {}
    // Inside a line's unit, right after the line was written or deleted: the document's
    // rows that follow from it (figures the document's other lines share).
    virtual void LineWritten() {}
    virtual void UpdateInvoiceLedger() {}
    virtual void UpdatePayVoucher() {}
    // Inside the header save's unit, after the row was written (and numbered).
    virtual void HeaderPosted() {}
    // First in every unit of work, before the header's claim: the locks the member's
    // postings take, so that every unit takes them in one order. A member whose units post
    // money takes the cash box's lock here (TCashLedger::LockCashBox), as the ledger engine
    // takes it before any account's and the voucher screens before any document's row.
    virtual void TakeUnitLocks() {}
    // A saved header whose date or store changed, with lines: carried into them.
    virtual void ApplyHeaderChangesToLines() {}
    // Refuses a change of a document that may no longer change: by default the right to
    // change it (CheckChangeRight), a deleted and a posted document.
    virtual void CheckCanEdit();
    // The right a change of the current document needs, as stored now: the Edit right, or
    // for the document its user has just made, the Add right that made it (a new line
    // holds the one it opened under). Every member's CheckCanEdit asks this one.
    void CheckChangeRight();
    // Refuses a new document: by default without the Add right.
    virtual void CheckCanAdd();
    virtual bool HasOnlyOwnVoucher() { return true; }
    // The stored document has a line that returns took goods back from (the member's
    // ReturnedColumn above 0): an invoice with returns keeps its header and lines, for the
    // returns were valued from them.
    bool AnyLineReturned();
    virtual void UpdatePayButtons() {}
    virtual void GetCurrentQty() {}
    // The body of the confirmed delete of a document with lines, inside its unit. A
    // member whose header table has no Deleted column removes the document here.
    virtual void DeleteDocument();
    // Inside the unit that removes a header without lines (the close's, the delete's),
    // before it goes.
    virtual void BeforeDropEmpty() {}
    // A new document's number, inside the save's unit: by default one more than the highest
    // of its type over all stores (or of the table), under the numbering lock.
    virtual int64_t NextNumber();
    // A new document's number may be raised past numbers another kind holds.
    virtual int32_t RaiseNumber(int32_t number) { return number; }
    // Refuses the delete of the current document beyond CheckCanEdit (its payments): before
    // the question and again inside the delete's unit.
    virtual void CheckCanDelete() {}
    // The user leaves the current saved document: a move to another, Add, or closing the
    // screen on one with lines (not the drop of an empty one). A header being edited was
    // saved first.
    virtual void LeavingDocument() {}
    // After Add made a new header (in insert, shown).
    virtual void HeaderAdded() {}
    // After AddLine appended a new line (in insert).
    virtual void LineAdded() {}
    // After a document became current (a move, a save, a reload).
    virtual void HeaderShown() {}
    // After a line was saved and read again, outside the unit (a price question).
    virtual void AfterLineSaved() {}
    // The item the picker chose for the current line (the line is in edit).
    virtual void ItemChosen(const std::string& itemId);
    virtual void UnitChosen(int16_t unitId);
    // A grid cell the user may not type into (an item without batches).
    virtual bool LineCellReadOnly(int row, int col) { return false; }
    // Space in one of the member's SpaceFields (rights and guards passed, the header saved).
    virtual void LineSpace(const std::string& field) {}
    // Space in the item column of a line being edited whose item cell holds a typed text
    // that is no scanned batch code: true when the member took it (else the item picker).
    virtual bool TypedItemSpace() { return false; }
    // A further condition on the lines read (over LineSelect's names, "?" for each value,
    // appended to values), and their order; the member's LineOrder (or RowColumn) when empty.
    virtual std::string LinesFilter(db::Params& values) { return {}; }
    // A further condition on the list that the member sets while the screen is open (a
    // search bar's filter), over the header table's columns, "?" for each value appended
    // to values; OpenData reads the list with it.
    virtual std::string ListFilter(db::Params& values) const { return {}; }
    virtual std::string LinesOrder() { return {}; }

    // ---- helpers for members ----
    // Runs after the member's controls exist, last in its constructor.
    void InitDocumentForm();
    TField& F1(std::string_view name) { return db1.FieldByName(name); }
    TField& F2(std::string_view name) { return db2.FieldByName(name); }
    TField& F3(std::string_view name) { return db3.FieldByName(name); }
    // A header, line or further row's field to give a label or a handler before the dataset opens (found,
    // or declared when the dataset has not read it yet).
    TField& HeaderField(std::string_view name);
    TField& LineField(std::string_view name);
    TField& ExtraField(std::string_view name);
    // The line grid's columns, titled in the session's language.
    void AddGridColumns(const std::vector<TLineColumn>& columns);
    // The Fx item in the session's language, then the silent abort.
    [[noreturn]] void Refuse(int fx);
    // Inside a header save: Refuse, and the header's unsaved changes are dropped (the
    // header shows its stored values again) instead of staying in edit.
    [[noreturn]] void RefuseHeaderChange(int fx);
    // Writes the totals into the header and saves it (the header save's steps run with
    // the totals flag set); called by RecalcTotals inside the line's unit.
    void PostHeaderTotals(const std::vector<std::pair<std::string, Variant>>& totals);
    // The net cost a header save writes under the firm's rounding of totals. A stored document
    // saved again with its figures as stored (each header column named, and sourceKept for
    // what the header does not show, such as the invoice a return is against) keeps the net
    // it was saved with: the rounding it was figured under stays with it, and no party's
    // account or cash moves for a save that changed no figure. Any other save takes figured(),
    // the net under the rounding the firm keeps now.
    Currency NetKeptOrFigured(std::initializer_list<std::string_view> figures, const std::function<Currency()>& figured,
                              bool sourceKept = true, std::string_view netColumn = "Net_cost");
    // The line's number (one more than the document's highest) when it has none.
    void NumberLine();
    // A member's own action on the current document's rows (a fill, an import) as one
    // unit of work: the header claimed and read again and its guards passed, then body;
    // afterwards the header and its lines are read again. A refusal in body rolls it all
    // back. Never around a toolbar action, which is a unit of its own.
    void RunRowsUnit(const std::function<void()>& body);
    // Reads the current document's lines again (a new filter or order).
    void ReloadLines();
    // The current line's item and unit names (its ItemNameA/E and UnitNameA/E fields, from
    // Items and LUnit) shown at once, before the line is read back; from the typed code's
    // facts when they are held for its item and unit.
    void ShowLineNames();
    // The facts of a code typed into the line's item cell (common/TypedItem.h), read in one
    // statement and held while the returned hold lives: the steps of that one event
    // (ShowLineNames, the line's balance) take them from there instead of reading each
    // again. Hold them for the typed code's event only, never past it.
    class TTypedItemHold {
    public:
        TTypedItemHold(std::optional<TTypedItem>& slot, TTypedItem typed);
        TTypedItemHold(const TTypedItemHold&) = delete;
        TTypedItemHold& operator=(const TTypedItemHold&) = delete;
        ~TTypedItemHold();
        const TTypedItem& operator*() const { return *slot_; }
        const TTypedItem* operator->() const { return &*slot_; }

    private:
        std::optional<TTypedItem>& slot_;
        std::optional<TTypedItem> before_;
    };
    [[nodiscard]] TTypedItemHold HoldTypedItem(std::string_view code, const TTypedItemRead& read);
    // The held facts when they are of that item; null otherwise.
    const TTypedItem* HeldTypedItem(std::string_view itemId) const;
    // Saves a line or further row being edited (a new one left unchanged is dropped);
    // then a header being edited is the caller's to save.
    void FinishEdits();
    // FinishEdits before the header is edited, except that a new line nothing has been
    // typed into stays: the grid keeps its row for the next scan or typing, which saves
    // the header first (a header's change never loses the line the user is about to fill).
    void FinishEditsKeepingNewLine();
    // After the header's save: a new line left waiting takes the header's key again.
    void NewLineFollowsHeader();
    // FinishEdits' two halves: the line, the further row.
    void FinishLineEdit();
    void FinishExtraEdit();
    void SetBaseQuantity();
    // The stored header has lines (or further rows) in the database, whatever the screen
    // shows.
    bool HeaderHasRows();
    // The current header's key as bound values, and "a.k1 = ? And a.k2 = ?" over it.
    db::Params HeaderKeyValues(bool stored = false);
    std::string KeyCondition(std::string_view alias) const;
    // The text for the session's language.
    std::string ByLanguage(std::string arabic, std::string english) const { return RTL() ? arabic : english; }
    int UnitColumnIndex() const;                   // the grid column of the unit, -1 when none
    bool Editing(const Tx60ADODataSet& ds) const;  // in edit or insert
    // Space in a code box (a party's code, an invoice number) runs the action, a picker.
    void SpaceOpens(ui::TUniCustomEdit& edit, std::function<void()> open);
    // The header's store box of a document of the current store: the combo lists that store
    // alone (its name in the session's language), bound to the store column. Members open it
    // in OpenLookups.
    void OpenCurrentStoreCombo(ui::TUniDBLookupComboBox& combo);
    // The calendar for the header's date, beside anchor, after the guards of a change
    // (CheckCanEdit); with whileNoLines only while the document has no lines. The chosen date
    // puts the header in edit; chosen then runs (a date that follows it, set there).
    void PickHeaderDate(ui::TUniControl& anchor, bool whileNoLines, std::function<void()> chosen = {});
    Tx11AdoConnection& Conn() const;
    const TAppSetupDataRec& Settings() const;
    // What the firm saved of its settings, as it stands now, for what a save books (a tax, a
    // rounding); the user's own settings are Settings()'.
    const TAppSetupDataRec& FirmSettings() const;
    int32_t UserId() const;
    int32_t StoreId() const;

    ui::TUiDataSource& ds1();
    ui::TUiDataSource& ds2();
    ui::TUiDataSource& ds3();

    TFormSetup Setup{*this};
    Tx60MsgHolder Px;  // the form's own texts

    // The text of a change another user made meanwhile.
    std::string ConflictText() const;

    // Whether the lines may change (toolbar and grid): by default unless deleted.
    virtual bool LinesLocked() { return IsDeleted(); }

private:
    class TRowSource;
    // A document of the list: its key columns' values in the member's order.
    struct TKey {
        std::vector<int32_t> values;
        bool operator==(const TKey&) const = default;
    };
    void DataSetEvent(Tx60ADODataSet& dataSet, TDataEvent event, TField*) override;
    void BuildLayout();
    void WireDataSets();
    void AdaptGrid();
    void BuildGotoMenu();
    void LoadKeys();
    int ListedCount() const { return int(keys_.size() / member_.HeaderKey.size()); }
    // The keyed list (member_.KeyedList): keys_ holds the current document's key alone.
    enum class TListMove { First, Last, After, Before, Number };
    std::optional<TKey> ListedKey(TListMove move, int32_t number = 0) const;
    void ShowListed(const TKey& key);
    bool AnyListed() const;  // the list holds a document
    void ShowDocument(int index);
    void ShowCurrent();
    // Opened by their queries, or on their rows read already (with a unit's commit).
    void ReadHeader(const TKey& key, db::RecordSet* read = nullptr);
    void ReadLines(db::RecordSet* read = nullptr);
    // The header's and the lines' reads added to a batch, as ReadHeader and ReadLines run them.
    size_t AddHeaderRead(db::QueryBatch& batch, const TKey& key) const;
    size_t AddLinesRead(db::QueryBatch& batch);
    std::pair<std::string, db::Params> LinesQuery();
    void ReadExtra();
    static void LabelFields(Tx60ADODataSet& ds, const ui::TUniDBGrid& grid);
    void CloseForm();
    // Before a move: the header being edited saved (or an untouched new one dropped), then
    // LeavingDocument when the move leaves the document.
    void LeaveHeader(bool leaving = true);
    void StartNewHeader();  // a new header appended and shown (Add's rules passed)
    TKey KeyOfHeader(bool stored);
    int FindKey(const TKey& key) const;
    int IndexOfNumber(int32_t number) const;  // -1 when not in the list
    size_t NumberIndex() const;               // where the number is among the key's columns
    TKey KeyAt(int index) const;
    std::string ListSql(db::Params& values) const;
    std::string ListFromWhere(db::Params& values) const;  // " From T Where ..." of the list
    std::string HeaderSql() const;
    std::string LineSql(const TDocChildList* extra, const std::string& filter = {},
                        const std::string& order = {}) const;

    // Units (DocumentUnits.cpp).
    // The unit commits with lastReads' queries (the body adds them), in one round trip on
    // the server.
    template <class Body, class Undo>
    void RunUnit(Body&& body, Undo&& undo, db::QueryBatch* lastReads = nullptr);
    [[noreturn]] void DbFailure(const db::DbError& error);
    void ClaimHeader(bool liveOnly = true, bool forEdit = false);
    std::string HeaderClaimSql(bool liveOnly, std::string_view alsoWhere = {}) const;
    // A line save's claims and reads, sent together (see SaveLine).
    void ClaimForLine(bool inserting);
    // Whether a new line's unit reads the lines before writing it (NewLineWritesItsRowAlone).
    bool ReadsLinesBeforeNewLine();
    // The lines read before the new line was written, with the line as the form posted it.
    std::pair<std::string, db::RecordSet> WithPostedLine(std::pair<std::string, db::RecordSet> before);
    // The line's unit, batch and expiry date its item's claim reads the prices of.
    std::optional<TClaimedLine> LineForClaim();
    void RereadHeader(bool forEdit);
    void ClaimHeaderForRows();
    void CheckStoreAllowed();
    // Whether the open unit has already found this store among the user's.
    bool StoreAllowedInUnit(int64_t store) const { return unitOpen_ && store != 0 && store == storeAllowedInUnit_; }
    void CheckRowsMayChange();
    void RereadRow(Tx60ADODataSet& ds, const TDocChildList* extra);
    std::string RowSql(const TDocChildList* extra) const;
    std::vector<std::string> RowKeyColumns(const TDocChildList* extra) const;
    std::vector<Variant> LineKeyValues();
    void HeaderBeforePost();
    // Every row the names list names still there, or the refusal naming the first gone.
    void CheckNamedRows(Tx60ADODataSet& ds, const std::vector<TNamedRow>& names);
    void TakeNumber();
    void CheckBookNumber(bool inserting);
    void LineBeforeEdit(Tx60ADODataSet& ds);
    void DeleteLineNow(const std::vector<Variant>& row);
    void DeleteDocumentNow(const TKey& key);
    void DropEmptyHeader();
    void RemoveEmptyHeader();
    int32_t MaxOf(const std::string& table, const std::string& column);
    std::string DeletedText() const;

    // Grid and Go-to (DocumentGrid.cpp).
    void GridKeyDown(ui::TKeyEvent& key);
    bool ScannedBatchCode();
    void PromptGoto(const TDocGoto& item);
    std::optional<int32_t> FirstNumberWhere(const std::string& condition, const db::Params& values);

    TDocumentMember member_;
    std::unique_ptr<TRowSource> src1_, src2_, src3_;
    std::vector<int32_t> keys_;  // the list's keys, one after the other (a keyed list: the current one)
    int index_ = -1;
    bool newHeader_ = false;
    bool totals_ = false;
    bool unitOpen_ = false;
    // The store the open unit found among the user's stores (0: none yet).
    int64_t storeAllowedInUnit_ = 0;
    std::optional<TClaimedItem> claimedItem_;
    std::optional<TTypedItem> typedItem_;  // while a typed code's event runs (HoldTypedItem)
    // The document's highest line number as the open unit read it with its claim.
    std::optional<int64_t> highestRowInUnit_;
    bool lineFollows_ = false;  // SaveLineAndAdd: a new line follows the one being saved
    bool lineUnit_ = false;     // the unit about to open saves or deletes a line
    // LinesInUnit's query text and rows.
    std::optional<std::pair<std::string, db::RecordSet>> linesInUnit_;
    // The same, read with a new line's claims before the line was written.
    std::optional<std::pair<std::string, db::RecordSet>> linesBeforeLine_;
    bool showingDocument_ = false;
    bool readingLines_ = false;  // the lines' dataset closed and opened again: buttons wait for the end
    bool closed_ = false;
    bool dropHeaderEdit_ = false;
    std::vector<std::unique_ptr<ui::TUniMenuItem>> gotoItems_;
    std::vector<std::pair<std::string, int32_t>> maxOf_;  // column ranges read from the schema
    std::unique_ptr<Tx60ADODataSet> storeList_;           // the current store's combo
    std::unique_ptr<TDataSetSource> storeListSource_;
};

}  // namespace tallyra
