#pragma once
// The criteria report frame: a small form on which the user ticks the criteria that apply,
// fills them in and presses OK; the form turns them into one SQL condition with bound
// values, reads the report's query, loads its layout and shows the PDF. The form stays
// open, so the user can change the criteria and print again. Every criteria report of the
// system is a member of this frame: a form class that declares its criteria as blocks and
// says, in a few overrides, how they become its query.
//
// Writing a member (reports/Rep402_Purchases_Rejections.h/.cpp is the model):
//
//     class TRep402 : public TCriteriaReportForm {
//     public:
//         explicit TRep402(TUniMainModule& module);
//         // Blocks, top to bottom in declaration order; each places its own row.
//         TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};       // C1 F1 B1 StoreName
//         TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
//         TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
//         TPartyCriterion Vendor{*this, "4", "مورد محدد", "Specific vendor", VendorParty()};
//         TCriteriaFlag C5{*this, "C5", "الفواتير", "Invoices"};
//         TCriteriaFlag C6{*this, "C6", "المرتجعات", "Rejections", TRowPlace::SameRow};
//         TStatusCriterion Status{*this, "F5"};
//         Tx60MsgHolder Fx{"Fx", {{4, "رقم المستودع غير صحيح.", "Incorrect Store number."},
//                                 {43, "من فضلك أدخل ...", "Please enter transaction(s) number(s)."}}};
//     protected:
//         void CheckCriteria() override {            // the refusals, in the report's order
//             Store.Check(Fx.GetItem(4));
//             Trans.Check(Fx.GetItem(43));
//         }
//         SqlCondition BuildCondition() override {   // AppendCriteria and the builders
//             SqlCondition where;
//             AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
//             AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
//             return where;
//         }
//         TPrintDataSet ReportQuery(const SqlCondition& where) override {   // read as "dbx"
//             return WhereQuery("Select Trans_a.Trans_id, ... From Trans_a Left Join ...", where,
//                               " Order By Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Trans_id");
//         }
//         std::string LayoutName() override { return "402"; }
//     };
//     // TRep402::TRep402: Setup.Holder(Fx); then FinishCreate() as its last line.
//     static const TRegistrar registration([] {
//         RegisterScreen("Rep402_Purchases_Rejections", "Purchases & rejections", "...");
//         RegisterReportEntry("PrintRep402", "Rep402_Purchases_Rejections", [] { PrintRep402(); });
//     });
//     void PrintRep402() { ShowCriteriaReport<TRep402>("Rep402_Purchases_Rejections", true); }
//
// A report that is more than one query reads the others in MoreQueries and makes what no
// SQL gives as rows in Compose, both in the same read unit: the account statements
// (reports/AccountStatement.h) read the documents and the vouchers and compose the lines
// with their running balances. One that writes before it reads does so in BeforeQuery:
// the ledgers (reports/PartyLedger.h) add the month's rows.
// Twin reports share a member base with a description of what tells them apart
// (reports/PartyList.h for the vendors' and customers' lists).
//
// What the frame does, so that no member does it again:
//  - Opening: StaffGate (no form without a staff login), the member's blocks with their
//    defaults (the store criterion holds the session's store and its name in the session's
//    language), the texts of the session's language, Cancel and Esc close and free the
//    form, F12 confirms. CbDesign stays hidden: no report designer runs in a browser.
//  - Edits: each block's key filter ("0-9 , -" for numbers and ranges, digits alone for one
//    number); the server refuses a text sent past it. The space bar in a block's edit opens
//    that block's picker while its switch is ticked (SpaceClicks rewires it).
//  - Pickers append by the list rule: a "," before the new value unless the edit is empty
//    or ends with "-" ("3-" and 9 give "3-9"). The group picker appends a group without
//    sub-groups, or every group below the chosen one (TTStock::SubGroups).
//  - Dates: the calendar buttons keep each bound as an integer and show it read-only; a
//    clear button empties it. A bound picked in the Hijri calendar is compared as the same
//    day of the Gregorian calendar the documents are stored in. A ticked range without
//    both bounds is refused. Reports that read typed dates take TEntry::Typed
//    (ParseDateRange, in the session's date format as every date box reads it).
//  - Ranges: one that starts after it ends would select nothing and print an empty report
//    as if there were nothing to report. Every range is refused so with "The range starts
//    after it ends.": a period and a range of amounts by the frame itself after the
//    member's checks (the blocks register their check, AddRangeCheck), two dates on rows
//    of their own when the later one names the earlier (TOneDateCriterion's EndsAt), and a
//    typed range of numbers by the builder. A range of codes is read either way round.
//  - OK: the member's checks (CheckCriteria), the blocks' range checks, the condition (BuildCondition; the builders'
//    bilingual refusals end the click), the member's writes before it reads
//    (BeforeQuery), the query (ReportQuery, then MoreQueries and AlsoRead, and what
//    Compose makes of them, all in one read unit), the layout (LayoutName) with the firm
//    variables, the typed variables ("StoreID" and "StoreName" when the form has a store
//    criterion, then AddVariables, then those Compose made from what was read), the PDF.
//    A query the database refuses, or a layout that does not load, ends the click after
//    its message: nothing half-made is printed. A refusal opens nothing and changes nothing.
//  - Entries: ShowCriteriaReport tests the Open right silently and shows the session's
//    one form (made on first use, freed when closed), modally or not. Over a modal form
//    the report window is modal too, so it can be read and closed.
//  - A selection that matches nothing prints its empty pages (titles, zero totals).
//
// The blocks: TStoreCriterion, TNumbersCriterion, TDateCriterion, TPartyCriterion (vendors
// and customers: VendorParty, CustomerParty, TPartyKind), TItemCriterion (a list of items,
// or one item that always applies; with the barcode and the unit of one item),
// TGroupCriterion, TCountryCriterion, TStatusCriterion, TCodeCriterion (a "code: name" list
// from a table), TTextCriterion (a typed name or phone), TMonthCriterion (a month of a
// year), TMonthRangeCriterion (months of the ledgers), TAmountRangeCriterion,
// TCriteriaFlag, TCriteriaChoice (radio buttons) and TCriteriaList (a drop-down list). A
// criterion a new report needs that none of them is (a time of day) becomes a block here,
// not code in its member. Names follow the reports: "Cn" the switch, "Fn" the value, "Bn"
// the picker's button.
// Also TAnyStoreCriterion (a store that need not be the user's: a transfer's destination)
// and TOneDateCriterion (one date typed on a row of its own); a list block whose pick
// replaces its entry sets PickReplaces.
//
// Conditions are SQL with "?" for every value the user typed (codes, item numbers) and
// validated integers written in (numbers, ranges, dates); column names are the member's
// own text. Stores are limited to the user's (reports/ReportStores.h): the store
// criterion checks the typed stores and ANDs the user's stores into its condition; a
// report without a store criterion that reads documents ANDs AllowedStoresCriteria itself.
//
// Testing a member (reports/CriteriaReportTestSupport.h): open its form in a test session,
// fill the criteria as a user does, press OK, and read the rows its query returned
// (LastData), the layout it chose and its variables, on both engines.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "common/UserRights.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"
#include "reports/DocumentPrint.h"
#include "shell/MainModule.h"

namespace tallyra {

class TCriteriaReportForm;
class TStoreCriterion;

// Where a block goes: a row of its own under the previous one, or beside the previous
// block in its row (switches side by side).
enum class TRowPlace { NewRow, SameRow };

// The criteria report form; members derive from it (see above).
class TCriteriaReportForm : public ui::TUniForm {
public:
    // OK: the checks, the condition, the query, the layout, the variables, the PDF.
    void Confirm();
    // The report's screen key: its open right.
    const std::string& ScreenKey() const { return screenKey_; }

    // The last confirm that got past the checks: the print it ran (its query, layout and
    // variables) and what its query read (nothing when the query failed).
    const TDocumentPrint& LastPrint() const { return lastPrint_; }
    const TPrintData& LastData() const { return lastData_; }
    const std::string& LastLayout() const { return lastPrint_.Layout; }
    const TPrintVariables& LastVariables() const { return lastVariables_; }
    // The rows of a print stream into its pages and are not kept; set, the last confirm's
    // rows stay readable in LastData (a test's hook).
    bool KeepRows = false;
    // Read after the report's own queries in the same read unit, so a check sees exactly
    // the state the print saw (a test's hook; LastData holds the rows).
    std::vector<TPrintDataSet> AlsoRead;

    // For the blocks: the top of the block's row (rows stack as blocks are made).
    int PlaceRow(TRowPlace place, int height, int& left);
    TFormSetup& Texts() { return Setup; }
    // The space bar in Edit runs Click (a picker's button) and types nothing.
    void SpaceClicks(ui::TUniCustomEdit& edit, std::function<void()> click);
    // A refusal of the member's or a block's check: the message, the focus, the silent abort.
    [[noreturn]] void Refuse(std::string_view message, ui::TUniControl* focus = nullptr);
    // For the blocks: a check of the block's range, run at every OK after the member's
    // checks, so that no member can leave it out.
    void AddRangeCheck(std::function<void()> check) { rangeChecks_.push_back(std::move(check)); }
    // The one refusal of a range that starts after it ends (Reversed): "The range starts
    // after it ends.", in Arabic the words of a period when Dates; the focus on Focus.
    void CheckRangeOrder(bool reversed, bool dates, ui::TUniControl* focus);
    void SetStoreCriterion(TStoreCriterion* store) { store_ = store; }

    ui::TUniPanel pnlCriteria{*this, "pnlCriteria"};
    ui::TUniPanel pnlButtons{*this, "pnlButtons"};
    ui::TUniCheckBox CbDesign{pnlButtons, "CbDesign"};
    ui::TUniButton btnOk{pnlButtons, "btnOk"};
    ui::TUniButton btnCancel{pnlButtons, "btnCancel"};

protected:
    // Staff only: without a staff login the form ends its creation with the silent abort.
    TCriteriaReportForm(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                        std::string captionE);
    // The member's last line: the form's size from its rows, the texts of the session's
    // language and the form's keys.
    void FinishCreate();

    // The member's refusals, in the report's order.
    virtual void CheckCriteria() {}
    // The condition of the ticked criteria.
    virtual SqlCondition BuildCondition() = 0;
    // The query around it (read as "dbx" unless the member names it otherwise).
    virtual TPrintDataSet ReportQuery(const SqlCondition& where) = 0;
    virtual std::string LayoutName() = 0;
    // The report's own typed variables, after "StoreID" and "StoreName".
    virtual void AddVariables(TPrintVariables& variables) {}
    // What the report writes before its query reads (the ledgers' months of a ledger
    // report), as its own unit of work; after the checks and the condition.
    virtual void BeforeQuery() {}
    // Further datasets, read after the report's query in the same read unit, so that they
    // agree with its rows (an opening balance, the lines under a report's totals, the total
    // of a box listed), each under its own name.
    virtual std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) { return {}; }
    // What the report makes of what was read, in the same read unit (TDocumentPrint::
    // Compose): variables (a total read with the rows, set after AddVariables'), or sources
    // no SQL gives as rows (a statement's lines after an opening read on the same snapshot).
    // It runs each time the print runs: what it takes from the criteria is kept by the
    // confirm (BuildCondition), never read from the edits again.
    virtual void Compose(TPrintData& data) {}

    // Select + " Where " + the condition (left out when blank) + Tail, the condition's
    // values bound.
    static TPrintDataSet WhereQuery(std::string_view select, const SqlCondition& where, std::string_view tail = {});
    // The documents of the session's user ("Column = ?") when the setting RestrictUser is
    // on; blank otherwise.
    static SqlCondition RestrictUserCriteria(std::string_view column);
    // A pair of document kinds (invoices and their returns): the ticked ones joined with
    // " Or "; none ticked means both kinds without the postponed invoices.
    static SqlCondition DocumentKindsCriteria(bool invoices, bool returns, int invoiceType, int returnType);

    TFormSetup Setup{*this};

private:
    std::string screenKey_;
    TStoreCriterion* store_ = nullptr;
    std::vector<std::function<void()>> rangeChecks_;
    int rowTop_ = 4, rowBottom_ = 4, rowLeft_ = 0;
    bool finished_ = false;
    TDocumentPrint lastPrint_;
    TPrintData lastData_;
    TPrintVariables lastVariables_;
};

// The entry of a criteria report: the Open right of its screen key, tested silently (a
// refusal shows nothing), then the session's form of the report, made on first use.
template <class F>
void ShowCriteriaReport(std::string_view screenKey, bool modal) {
    if (!HasPermission(screenKey, "Open")) return;
    F& form = UniMainModule().Form<F>();
    if (modal)
        form.ShowModal();
    else
        form.Show();
}

// ---- The blocks ----

// A switch alone: a kind of document, an item flag, a choice of the layout.
class TCriteriaFlag : public ui::TUniCheckBox {
public:
    TCriteriaFlag(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                  TRowPlace place = TRowPlace::NewRow);
};

// One choice among a few (an order, a type): a radio group across the form.
class TCriteriaChoice : public ui::TUniRadioGroup {
public:
    // Items as (Arabic, English) pairs; the first is chosen at first.
    TCriteriaChoice(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                    std::vector<std::pair<std::string, std::string>> items, int columns = 2);
};

// The store every store report opens with: C1 hidden and always ticked, F1 the typed
// stores (starting with the session's store), B1 the picker of the user's stores (it
// replaces F1), and StoreName, the name of the store F1 holds in the session's language.
// A switchable store shows C1, ticked at first; cleared, it stands for all the user's
// stores.
class TStoreCriterion {
public:
    enum class TEntry {
        Ranges,  // "1,3-5"
        List,    // "1,3"
        One      // "1": digits only
    };
    TStoreCriterion(TCriteriaReportForm& form, TEntry entry, bool switchable = false);
    bool Ticked() const { return C1.Checked; }

    // F1 blank (or C1 not ticked, unless switchable): Message. Then a store that is not the
    // user's: "Store 7 is not one of your stores.". Typed text the entry's reading refuses:
    // its message.
    void Check(std::string_view message);
    // The typed stores on Column (when ticked), ANDed with the user's stores.
    SqlCondition Criteria(std::string_view column) const;
    // The store of a single-store entry (0 when F1 holds no number).
    int32_t Store() const;
    // The name of the store F1 holds, looked up again.
    void LookUp() { F1Change(); }

    ui::TUniCheckBox C1;
    ui::TUniLabel lblStore;
    ui::TUniEdit F1;
    ui::TUniButton B1;
    ui::TUniEdit StoreName;

private:
    void F1Change();
    void B1Click();
    TCriteriaReportForm& form_;
    TEntry entry_;
    bool switchable_;
};

// A switch and a value typed into its edit: Cn and Fn, the edit Width wide.
class TTypedCriterion {
public:
    bool Ticked() const { return C.Checked; }
    // Ticked and blank: Message.
    void Check(std::string_view message);

    ui::TUniCheckBox C;
    ui::TUniEdit F;

protected:
    TTypedCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                    int width);
    TCriteriaReportForm& form_;
};

// A typed list of numbers (document numbers "3,5", with Ranges also "3-9").
class TNumbersCriterion : public TTypedCriterion {
public:
    TNumbersCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                      bool ranges = false);
    // The list on Column when ticked, blank otherwise.
    SqlCondition Criteria(std::string_view column) const;

private:
    bool ranges_;
};

// The date range: Cn and the panel PDate with DateRange_a and DateRange_b, their calendar
// buttons btnPickDate_a and btnPickDate_b and their clear buttons. Picked: each bound is
// chosen with the calendar, kept as an integer and shown read-only. Typed: the edits are
// typed into (the calendar writes there too) and read by ParseDateRange in the session's
// date format; one date is both bounds.
class TDateCriterion {
public:
    enum class TEntry { Picked, Typed };
    // An empty N makes a range that always applies: no switch, a label with the caption.
    TDateCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                   TEntry entry = TEntry::Picked);
    bool Ticked() const { return C.Checked; }
    // Ticked and a bound missing: Missing ("Choose both dates of the range." when blank);
    // typed: what ParseDateRange refuses. Then a range that starts after it ends.
    void Check(std::string_view missing = {});
    // Both bounds today, shown: ticking the switch alone prints today.
    void StartToday();
    // The bounds as the documents store their dates (Gregorian; a Hijri bound is the same
    // day).
    TDateRange Range() const;
    // "Column Between a And b" (one day: "Column = a") when ticked, blank otherwise.
    SqlCondition Criteria(std::string_view column) const;
    // Both bounds (typed: the edits' texts) set to these dates, as a form opens with them.
    void SetRange(int32_t from, int32_t to);
    // A bound as chosen (0 for none): Hijri when picked in the Hijri calendar.
    int32_t BoundA = 0, BoundB = 0;

    ui::TUniCheckBox C;
    ui::TUniPanel PDate;
    ui::TUniLabel lblDates;  // the caption of a range that always applies
    ui::TUniLabel lblFrom, lblTo;
    ui::TUniEdit DateRange_a, DateRange_b;
    ui::TUniButton btnPickDate_a, btnPickDate_b, btnClearDate_a, btnClearDate_b;

private:
    void CheckOrder();
    void Pick(int32_t& bound, ui::TUniEdit& edit);
    void Clear(int32_t& bound, ui::TUniEdit& edit);
    TCriteriaReportForm& form_;
    TEntry entry_;
};

// One choice among a few in a drop-down list (a sort order, a kind of balance): its label
// and its combo. FirstChosen: the first entry is chosen at first; otherwise none is.
class TCriteriaList {
public:
    // Items as (Arabic, English) pairs.
    TCriteriaList(TCriteriaReportForm& form, const std::string& name, std::string captionA, std::string captionE,
                  std::vector<std::pair<std::string, std::string>> items, bool firstChosen = true);
    // The chosen entry, -1 for none.
    int Index() const { return Combo.ItemIndex(); }

    ui::TUniLabel lblList;
    ui::TUniComboBox Combo;
};

// The texts of the records' status, Arabic and English: the caption and the three items.
struct TStatusTexts {
    std::pair<std::string, std::string> all{"جميع السجلات", "All records"};
    std::pair<std::string, std::string> deleted{"السجلات الملغية", "Deleted records"};
    std::pair<std::string, std::string> undeleted{"السجلات الغير ملغية", "Undeleted records"};
    std::pair<std::string, std::string> caption{"الحالة", "Status"};
};
// The status of master rows: active or not.
TStatusTexts ActiveStatusTexts();
// The money voucher reports' wording: "Deleted records only", "Undeleted records".
inline TStatusTexts VoucherStatusTexts() {
    return {.deleted = {"السجلات الملغية فقط", "Deleted records only"},
            .undeleted = {"السجلات الغير ملغية فقط", "Undeleted records"}};
}

// The records' status: "All records", "Deleted records", "Undeleted records" (or the
// member's texts for the three: all, flag set, flag clear).
class TStatusCriterion : public TCriteriaList {
public:
    // FirstChosen: "All records" is chosen at first; otherwise none is (which acts as all).
    TStatusCriterion(TCriteriaReportForm& form, std::string name, bool firstChosen = true,
                     TStatusTexts texts = TStatusTexts());
    // "Column<>0" for the second entry, "Column=0" for the third, blank for all.
    SqlCondition Criteria(std::string_view column) const;

    ui::TUniLabel& lblStatus = lblList;
};

// A switch and a list to choose one entry from (an employee, a customer, an asset): the
// switch and its combo, whose items are "code: name" (FillComboBox, the name of the
// session's language).
class TComboCriterion {
public:
    TComboCriterion(TCriteriaReportForm& form, std::string switchName, std::string comboName, std::string captionA,
                    std::string captionE);
    void Fill(std::string_view sql, std::string_view codeColumn, std::string_view arabicColumn,
              std::string_view englishColumn);
    bool Ticked() const { return C.Checked; }
    // Ticked and nothing chosen: Message.
    void Check(std::string_view message);
    // "Column = ?" with the chosen entry's code bound, when ticked; blank otherwise.
    SqlCondition Criteria(std::string_view column) const;

    ui::TUniCheckBox C;
    ui::TUniComboBox Combo;

private:
    TCriteriaReportForm& form_;
};

// A party (a vendor, a customer) kept as its number in the hidden Fn and shown as its code
// and name: Cn, the code edit (VendorCode), Fn, Bn (the picker of every party) and the name
// edit (VendorName). One party (a pick replaces it) or a list (a pick appends the number
// and the code by the list rule). Emptying the code, or typing over what was picked,
// empties the numbers, so the code shown and the party printed never differ; a party that
// always applies is also found by the code typed.
struct TPartyKind {
    std::string Table, IdColumn, CodeColumn, NameColumnA, NameColumnE;
    std::string CodeEditName, NameEditName;
    // Opens the picker; Chosen gets the party's number, code, Arabic and English name.
    using TChosen = std::function<void(int32_t id, std::string code, std::string nameA, std::string nameE)>;
    std::function<void(TChosen)> Pick;
};
const TPartyKind& VendorParty();
// Customers: CustCode and CustName; the picker offers every customer, the cash customer 0
// included.
const TPartyKind& CustomerParty();

enum class TPartyEntry {
    One,    // one party, picked; a pick replaces it
    List,   // numbers and ranges; a pick appends
    Always  // one party every run names (no switch, a label): picked, or found by its code
};

class TPartyCriterion {
public:
    TPartyCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                    const TPartyKind& kind, bool list = false);
    TPartyCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                    const TPartyKind& kind, TPartyEntry entry);
    bool Ticked() const { return C.Checked; }
    // Ticked and no party, or (one party) a number that is not in the party table: Message.
    void Check(std::string_view message);
    // Column = the party (one), or the numbers and ranges (list), when ticked.
    SqlCondition Criteria(std::string_view column) const;
    // The one party's number (0 when F holds none).
    int32_t Party() const;

    ui::TUniCheckBox C;
    ui::TUniLabel lblParty;  // the caption of a party that always applies
    ui::TUniEdit Code;
    ui::TUniEdit F;  // hidden
    ui::TUniButton B;
    ui::TUniEdit Name;

private:
    void FChange();
    void CodeChange();
    void BClick();
    TCriteriaReportForm& form_;
    const TPartyKind& kind_;
    TPartyEntry entry_;
    std::string picked_;  // the code text the picks wrote
};

// A typed text (a name, a phone). Pattern: "*" stands for any run of characters, anything
// else for itself, and letters are folded as the pickers fold them; Exact: the text as
// typed.
class TTextCriterion : public TTypedCriterion {
public:
    enum class TMatch { Pattern, Exact };
    TTextCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                   int maxLength, TMatch match);
    // The comparison on Column, the text bound, when ticked.
    SqlCondition Criteria(std::string_view column) const;

private:
    TMatch match_;
};

// A ledger's year as typed, in any script's digits: the ledgers keep Gregorian months, so a
// year is Gregorian, 1980 to 2099 (nullopt otherwise). CheckLedgerYear refuses any other
// text in the form's YearMessage, and a year of the Hijri range in words that ask for the
// Gregorian year.
std::optional<int32_t> LedgerYear(const std::string& text);
void CheckLedgerYear(TCriteriaReportForm& form, ui::TUniEdit& edit, std::string_view yearMessage);

// One month of a year: Year_id (the year typed, four digits; this year at first) and
// Month_id (the months of LMonth as "code: name"; this month at first).
class TMonthCriterion {
public:
    explicit TMonthCriterion(TCriteriaReportForm& form);
    // The year typed must be a ledger year (CheckLedgerYear).
    void CheckYear(TCriteriaReportForm& form, std::string_view yearMessage);
    // The year typed (0 when it is no number).
    int32_t Year() const;
    // The chosen month by its place in the list (1 for the first) and by the code its
    // entry shows; 0 when none is chosen.
    int Month() const;
    int MonthCode() const;
    // The chosen month's name ("March", "مارس" for a right-to-left form) and the year
    // typed: "March 2024".
    std::string MonthAndYear(bool rightToLeft) const;

    ui::TUniLabel lblYear, lblMonth;
    ui::TUniEdit Year_id;
    ui::TUniComboBox Month_id;
};

// A range of amounts on one row (a balance): a label, From and To; either bound may be
// blank.
class TAmountRangeCriterion {
public:
    TAmountRangeCriterion(TCriteriaReportForm& form, const std::string& fromName, const std::string& toName,
                          std::string captionA, std::string captionE);
    // A bound that is no amount: Message. From above To is refused by the frame.
    void Check(std::string_view message);
    // "(Expression >= from)" and "(Expression <= to)" for the bounds given, bound.
    SqlCondition Criteria(std::string_view expression) const;

    ui::TUniLabel lblRange, lblFrom, lblTo;
    ui::TUniEdit From, To;

private:
    TCriteriaReportForm& form_;
};

// A code chosen from a table's "code: name" list (FillComboBoxLang in the session's
// language), or typed: a label and the combo. No choice means every code. The code is the
// text before the ":" (ExtractToken), bound into the condition; one that is no integer is
// refused with "No numbers.", and one that no entry of the list has with "Choose an entry
// of the list: none has the number 9.".
class TCodeCriterion {
public:
    TCodeCriterion(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                   std::string_view sql, std::string_view codeColumn, std::string_view nameColumnA,
                   std::string_view nameColumnE);
    bool Blank() const;
    // Blank: Message.
    void Check(std::string_view message);
    // The code; nullopt when blank; TCriteriaError when it is no integer or no entry's.
    std::optional<int32_t> Code() const;
    // "Column = ?" with the code, blank when no code is chosen.
    SqlCondition Criteria(std::string_view column) const;

    ui::TUniLabel lblCode;
    ui::TUniComboBox Combo;

private:
    TCriteriaReportForm& form_;
};

// A switch with a list its picker fills: Cn, Fn, Bn and the name of the one entry Fn holds
// (a list shows no name).
class TListCriterion {
public:
    virtual ~TListCriterion() = default;
    bool Ticked() const { return C.Checked; }
    // Ticked and blank: Message.
    void Check(std::string_view message);
    // Adds a value by the list rule, focuses Fn and shows Name.
    void Append(std::string_view value, std::string name);
    // The look-up of what Fn holds, run again (its name, and what the block does on a change).
    void LookUp() { FChange(); }
    // One entry: a pick replaces what Fn holds instead of being added by the list rule.
    bool PickReplaces = false;

    ui::TUniCheckBox C;
    ui::TUniEdit F;
    ui::TUniButton B;
    ui::TUniEdit Name;

protected:
    TListCriterion(TCriteriaReportForm& form, const std::string& n, std::string nameEdit, std::string captionA,
                   std::string captionE, ui::TKeyFilter filter, const std::string& switchName = {});
    // Opens the picker (B, and the space bar in Fn, while C is ticked).
    virtual void Pick() = 0;
    // Fn changed by the user.
    virtual void FChange();
    // The name of the one entry Text holds; "" for a list or an unknown entry.
    virtual std::string LookUpName(const std::string& text) = 0;
    TCriteriaReportForm& form_;
};

// Item numbers (text: "A1,B2" and ranges "A1-A9"), the item picker, ItemName. With
// Barcode a scanned barcode is replaced by its item's number; with Unit the row below holds
// xUnit, the unit quantities are shown in, chosen only with the item's unit picker (the
// space bar in xUnit). One item (TEntry::One): a label in place of the switch, which is
// hidden and always ticked; the picker replaces the item, the space bar does nothing, and
// the edit takes an item code or a barcode (15 characters).
class TItemCriterion : public TListCriterion {
public:
    enum class TEntry { List, One };
    TItemCriterion(TCriteriaReportForm& form, const std::string& n, bool barcode = false, bool unit = false,
                   TEntry entry = TEntry::List);
    // Ticked and blank: Message; one item that is not in Items: Message too.
    void Check(std::string_view message);
    // "(Column = ?) Or ((Column >= ?) And (Column <= ?))" with the codes bound, when ticked.
    SqlCondition Criteria(std::string_view column) const;
    // The item code F holds, trimmed.
    std::string ItemId() const;
    // The unit chosen in xUnit (0: none, quantities in the base unit).
    int16_t UnitId = 0;
    // The chosen unit of the item: its factor (Qty) with its cost and price; all 1 when no
    // unit is chosen, and all 0 when the item has no such unit (any more).
    struct TUnitValues {
        Currency qty{1}, cost{1}, price{1};
    };
    TUnitValues ChosenUnit() const;
    // The factor quantities are divided by: the chosen unit's, at least 1.
    Currency UnitQty() const;

    ui::TUniLabel lblUnit;
    ui::TUniEdit xUnit;
    ui::TUniLabel lblItem;  // the caption of one item

protected:
    void Pick() override;
    void FChange() override;
    std::string LookUpName(const std::string& text) override;

private:
    void PickUnit();
    void TakeItem(const std::string& itemId);
    bool barcode_;
    bool one_;
    bool lookingUp_ = false;  // the look-up writes F itself
};

// Item groups (numbers and ranges), the group picker with the group rule, GroupName.
class TGroupCriterion : public TListCriterion {
public:
    TGroupCriterion(TCriteriaReportForm& form, const std::string& n);
    SqlCondition Criteria(std::string_view column) const;

protected:
    void Pick() override;
    std::string LookUpName(const std::string& text) override;
};

// Countries of origin (numbers and ranges), the country picker, CountryName. The switch
// may have a name of its own ("C7" beside "F4").
class TCountryCriterion : public TListCriterion {
public:
    TCountryCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA, std::string captionE,
                      const std::string& switchName = {});
    SqlCondition Criteria(std::string_view column) const;

protected:
    void Pick() override;
    std::string LookUpName(const std::string& text) override;
};

// A period of ledger months: from a month (F6) of a year (F7) to a month (F8) of a year
// (F9). The months are chosen from LMonth ("1: January"); the years are typed, Gregorian
// ledger years (CheckLedgerYear); F7 starts with this year. Without a last month the period
// is the first month alone; a blank last year is the first year.
class TMonthRangeCriterion {
public:
    explicit TMonthRangeCriterion(TCriteriaReportForm& form);
    // No first month: MonthMessage. A year out of range: YearMessage. A last year before
    // the first, or a last month before the first in one year: DurationMessage.
    void Check(std::string_view monthMessage, std::string_view yearMessage, std::string_view durationMessage);
    // The months of the period on the columns Prefix.Month_id and Prefix.Year_id, as one
    // criterion (the other criteria apply to every year of it).
    SqlCondition Criteria(std::string_view prefix) const;
    // The first month's name (the Gregorian names, in the form's reading direction), a
    // blank and the first year.
    std::string DateName() const;
    // The month chosen in a list (0: none).
    static int Month(const ui::TUniComboBox& list);

    ui::TUniLabel lblFrom, lblYear1, lblTo, lblYear2;
    ui::TUniComboBox F6, F8;
    ui::TUniEdit F7, F9;

private:
    TCriteriaReportForm& form_;
};

// A store that need not be one of the user's (where a transfer went): Cn, Fn (one store,
// digits), Bn (the picker of every store, which replaces Fn) and the store's name.
class TAnyStoreCriterion : public TListCriterion {
public:
    TAnyStoreCriterion(TCriteriaReportForm& form, const std::string& n, std::string nameEdit, std::string captionA,
                       std::string captionE);
    // Ticked and blank, or a number no store has: Message.
    void Check(std::string_view message);
    // "Column = store" when ticked, blank otherwise.
    SqlCondition Criteria(std::string_view column) const;

protected:
    void Pick() override;
    std::string LookUpName(const std::string& text) override;
};

// One date on a row of its own: a label, the edit it is typed into (the calendar button
// writes there too) and the calendar button, read in the session's date format
// (ParseCriteriaDate). A Hijri date is the same day of the Gregorian calendar the documents
// are stored in. The first date of a range names its last (EndsAt): when both are given,
// one after the other is refused.
class TOneDateCriterion {
public:
    TOneDateCriterion(TCriteriaReportForm& form, std::string editName, std::string buttonName, std::string captionA,
                      std::string captionE, const TOneDateCriterion* endsAt = nullptr);
    bool Blank() const;
    // Blank: Message.
    void Check(std::string_view message);
    // The date; 0 when blank. A text that is no date is refused with "Incorrect date: ", the
    // date and its format, the focus on the edit.
    int32_t Date() const;

    ui::TUniLabel lblDate;
    ui::TUniEdit Edit;
    ui::TUniButton btnPick;

private:
    TCriteriaReportForm& form_;
};

// The records' status by its choice: 1 the deleted ("Column<>0"), 2 the undeleted
// ("Column=0"), any other all (blank).
SqlCondition DeletedStateCriteria(int choice, std::string_view column);

// A period as the report titles show it, the dates as the session writes them:
// "(from)  -  (to)".
std::string PeriodName(int32_t from, int32_t to);

// The list rule: Value after a "," unless List is empty or ends with "-".
std::string AppendToList(std::string_view list, std::string_view value);

}  // namespace tallyra
