/*
 * Seeds the setup tables that are still empty, then shows the lists in one grid and the chosen
 * list's items in another, which the master list base edits and saves. The opener checks the right
 * and gets the form; Prepare seeds, reads the lists into db and takes list_ from its current row.
 * From then on list_ steers everything: the item query, the defaults of a new item and the
 * deletion checks read it. So it has to be set before items are loaded, and changed only once a
 * pending edit is dealt with.
 */
#include "custody/staff/Setup_list_Form.h"

#include <limits>

#include "common/AppLog.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Setup_list_Form", "Setup_list_Form", "اعداد قوائم البرنامج ");
    RegisterMenuOpener("ShowSetupLists", ShowSetupLists);
});

constexpr const char* kScreen = "Setup_list_Form";

// The Fx numbers point into the message table the constructor passes along: 4 duplicate number, 5
// in use, 6 the delete question. With List_Id as the scope, item 1 may exist in list 1 and in list
// 2 alike.
TMasterListMember ListItemsMember() {
    return {
        .ScreenKey = kScreen,
        .Table = "Lists",
        .KeyColumn = "Item_Id",
        .KeyScope = "List_Id",
        .DupNumberFx = 4,
        .InUseFx = 5,
        .ConfirmDeleteFx = 6,
        .Grid = true,
        .OpensOnNew = false,
        .MaxKey = std::numeric_limits<int32_t>::max(),
        // Adding and editing an item both need the Add and the Edit right.
        .AddEditNeedBoth = true,
    };
}

// Which column names an item of a list: the lists other data refers to.
struct TListUse {
    int32_t List;
    const char* Table;
    const char* Column;
};
// A list without an entry here never counts as in use. Item 2 of list 2, for example, is in use as
// soon as an Employees row has Task_id = 2.
constexpr TListUse kListUses[] = {
    {1, "Employees", "Job_id"},
    {2, "Employees", "Task_id"},
    {10, "CVouchers", "Card_type"},
    {11, "CVouchers", "ExpenseType"},
};

// The screen's own seed rows (the schema's for the nationalities), in seeding order.
std::vector<schema::SeedRows> SetupSeeds() {
    // Blocks of one table must stand next to each other, because SeedSetupLists groups neighbours
    // only; a later separate block would find its table already filled and be skipped. The Lists
    // block must stay last here, as its rows are added through seeds.back().
    std::vector<schema::SeedRows> seeds{
        {"Clock_Types",
         {"Type_ID", "Type_Name"},
         {{1, "Acroprint"},
          {2, "HandPunch"},
          {3, "IGuard"},
          {4, "IDTI"},
          {5, "VP-II S"},
          {6, "ZKEM"},
          {7, "Amano"},
          {8, "Suprema(VIGILANCE)"},
          {9, "DuoPass"}}},
        {"List_Names",
         {"List_Id", "Name_a", "Name_e", "Is_system", "Can_Add"},
         {{1, "أنواع الوظائف", "Job titles", 0, 1},
          {2, "المهمة", "Task titles", 0, 1},
          {6, "أسماء الشهور", "Months", 0, 0},
          {7, "أنواع الدوام", "Schedule types", 1, 0},
          {8, "الديانة", "Religion", 0, 1},
          {9, "ملاحظات الحضور", "Attendance remarks", 0, 1},
          {10, "نوع الأجازة", "Vacation Type", 0, 1}}},
        {"Lists", {"List_Id", "Item_Id", "Name_a", "Name_e", "Can_Del", "Can_Edit"}, {}},
    };
    const char* monthsA[] = {"يناير",   "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                             "يوليو\t", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    const char* monthsE[] = {"Jan", " Feb", " Mar", " Apr", " May", " Jun",
                             "Jul", " Aug", " Sep", "Oct",  " Nov", " Dec"};
    // This reference points into seeds, so it must not be used once the nationalities are
    // appended: that can move the vector's elements.
    auto& items = seeds.back().rows;
    // Month numbers start at 1 while the arrays start at 0: m = 1 gives list 6, item 2, " Feb",
    // with Can_Del 1 and Can_Edit 0.
    for (int m = 0; m < 12; ++m) items.push_back({6, m + 1, monthsA[m], monthsE[m], 1, 0});
    items.push_back({7, 1, "دوام ثابت ", "Fixed shift", 0, 0});
    items.push_back({7, 2, "دوام مفتوح ", "Open Schedule", 0, 0});
    items.push_back({8, 1, "مسلم\t", "Moslem", 1, 1});
    items.push_back({8, 2, "مسيحي", "Christian", 1, 1});
    items.push_back({8, 3, "يهودي", "Jewish", 1, 1});
    items.push_back({8, 4, "اخرى", "Other", 1, 1});
    for (const schema::SeedRows* nationals : schema::SeedsOf("LNational")) seeds.push_back(*nationals);
    return seeds;
}

// Every block of one table's rows, in one unit under the table's own lock.
void SeedTable(db::Connection& db, const std::vector<const schema::SeedRows*>& blocks) {
    // Needs at least one block; the caller's loop always collects the one it starts from.
    const std::string& table = blocks.front()->table;
    db::TransactionGuard unit(db);
    // A second session opening the screen at the same moment waits here and then finds
    // the table filled.
    db.LockForUnit("seed." + LowerAscii(table));
    // Counted again under the lock, since the caller's count was taken before it. If two sessions
    // both saw 0, the second gets here after the first has committed and leaves without inserting.
    if (db.Scalar("Select Count(*) From " + table).AsInt() > 0) return;
    for (const schema::SeedRows* block : blocks) {
        // Built per block, as blocks of one table may name different columns. Two columns Type_ID
        // and Type_Name give "Type_ID, Type_Name" and "?, ?".
        std::string columns, marks;
        for (const std::string& c : block->columns) {
            columns += (columns.empty() ? "" : ", ") + c;
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string insert =
            "Insert Into " + table + " (" + columns + ") Values (" + marks + ") On Conflict Do Nothing";
        // Values are bound by position, so each row must follow the order of its block's columns.
        for (const auto& row : block->rows) db.Execute(insert, row);
    }
    unit.Commit();
}

}  // namespace

void SeedSetupLists(db::Connection& db) {
    const std::vector<schema::SeedRows> seeds = SetupSeeds();
    for (size_t first = 0; first < seeds.size();) {
        std::vector<const schema::SeedRows*> blocks;
        size_t next = first;
        while (next < seeds.size() && seeds[next].table == seeds[first].table) blocks.push_back(&seeds[next++]);
        const std::string& table = seeds[first].table;
        // Moved on before the try block, so that a missing table, a filled one or a failure goes
        // on to the next group instead of repeating this one forever.
        first = next;
        try {
            // The attendance tables are not in this system's schema: asked for first, as a
            // failing statement would spoil the unit.
            if (!db.TableExists(table)) continue;
            // Spares the usual opening, with tables long filled, the transaction and the lock. It
            // is only a first look; SeedTable decides.
            if (db.Scalar("Select Count(*) From " + table).AsInt() > 0) continue;
            SeedTable(db, blocks);
        } catch (const db::DbError& e) {
            WriteAppLogQuietly("SeedSetupLists(" + table + "): " + e.what());
        }
    }
}

TSetupList::TSetupList(TUniMainModule& module)
    : TMasterListForm(module, "SetupList", ListItemsMember(),
                      {
                          {3, "مطلوب اسم القائمة", " Lis name  required"},
                          {4, "رقم العنصر مكرر.", "Duplicated item number."},
                          {5, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
                           "Can't delete this record because it is already deployed."},
                          {6, "حذف هذا السجل ", "Delete this record"},
                      }) {
    SetClientSize(760, 460);
    ArrangeToolbar({&btnSave, &btnCancel, &btnAdd, &btnDel, &btnClose});
    GLists.Align = ui::alLeft;
    GLists.Width = 300;
    GLists.ReadOnly = true;
    GLists.SetDataSource(&db);
    // Hidden, yet it still takes index 0, which is why the captions below address the two name
    // columns as 1 and 2.
    GLists.AddColumn("List_Id", "List_Id", 40).Visible = false;
    GLists.AddColumn("Name_a", "Arabic name", 140);
    GLists.AddColumn("Name_e", "English Name", 140);
    GLists.OnSelect = [this] { SelectList(VarAsInt(db.Current("List_Id"))); };
    G.AddColumn("Item_Id", "#", 50).ReadOnly = true;
    G.AddColumn("Name_a", "Arabic Name", 170);
    G.AddColumn("Name_e", "English Name", 170);
    Setup.Caption(*this, "  اعداد قوائم البرنامج", "  Setup programs lists")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "اهمال", "Cancel")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "حذف", "Delete")
        .Caption(btnClose, "خروج", "Close")
        .Column(GLists, 1, "الاسم العربي", "Arabic name")
        .Column(GLists, 2, "الاسم الانجليزي", "English Name")
        .Column(G, 1, "الاسم العربي", "Arabic Name")
        .Column(G, 2, "الاسم الانجليزي", "English Name");
    // Comes before InitMasterForm so that list_ is known when ListParams is asked for it.
    Prepare();
    InitMasterForm();
}

// Seeding precedes the query so that a first opening already shows the new rows. Is_system = 0
// hides list 7, so six of the seven seeded lists appear. This sets list_ but does not reload the
// items; on a form already shown, SelectList has to follow.
void TSetupList::Prepare() {
    SeedSetupLists(Conn().Db());
    try {
        db.Open(Conn().Db(), "Select List_Id, Name_a, Name_e From List_Names Where Is_system = 0", {}, "List_Id");
    } catch (const db::DbError& e) {
        db.Close();
        ShowFailure(this, Name(), e);
    }
    GLists.Invalidate();
    if (db.RecordCount() > 0 && db.CurrentRow() < 0) db.SetCurrentRow(0);
    list_ = VarAsInt(db.Current("List_Id"));
}

void TSetupList::SelectList(int32_t listId) {
    // Must run while list_ still names the old list, because the checks on the pending item read
    // it. Should it throw, list_ and the items shown still agree.
    LeaveRecord();
    list_ = listId;
    Refresh();
}

void TSetupList::SetDefaults() {
    SetField("List_Id", list_);
    SetField("Name_a", "");
    SetField("Name_e", "");
}

// An empty name pair gives message 3; a number out of range and a duplicate one both give message
// 4.
void TSetupList::CheckRecord() {
    CheckNamePair("Name_a", "Name_e", 3);
    CheckKeyRange(4);
    CheckDuplicateKey(4);
}

// Refuses every item of list 1, whether or not an employee uses it.
void TSetupList::CheckDeletion() {
    if (list_ == 1)
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"), this);
}

bool TSetupList::IsKeyInUse(const Variant& key) {
    // A row without a number yet cannot be referred to.
    if (key.IsNothing()) return false;
    for (const TListUse& use : kListUses)
        if (use.List == list_ && TableExists(use.Table) &&
            RecordExistsOn(Conn(), use.Table, use.Column, std::string(use.Column) + " = ?", {key}))
            return true;
    return false;
}

void ShowSetupLists() {
    // Asked first, so that without the right neither the seeding nor the form is started.
    if (!HasPermission(kScreen, "Open")) return;
    TSetupList& form = UniMainModule().Form<TSetupList>();
    if (form.IsShown()) {
        form.Prepare();
        // CurrentList is read after Prepare, so the items loaded belong to the row the reread
        // lists stand on.
        form.SelectList(form.CurrentList());
    }
    form.Show();
}

}  // namespace tallyra
