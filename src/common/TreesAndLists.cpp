/*
 * Fills trees and combo boxes from queries on the current session's connection, and gives screens
 * the small text, date and URL helpers that go with them. The tree loaders first read a whole
 * query into rows and call BuildTree only if it opened, and the combo fillers collect their items
 * the same way, so a failed query leaves the old content standing. Keys are later read back out of
 * node and item texts, or out of a combo's hint, so the formats written here and the functions
 * that parse them must change together. Database helpers and MakeCacheFileName throw
 * std::logic_error on a thread that serves no session.
 */
#include "common/TreesAndLists.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "common/AppLog.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/SessionServices.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

namespace {

// A thread without a session is a programming mistake, so it throws past the loaders' "could not
// be opened" path instead of looking like a failed query.
Tx11AdoConnection& SessionConn() {
    TSessionServices* services = CurrentSessionServices();
    if (!services) throw std::logic_error("No session is served by this thread");
    return services->SessionConnection();
}

// The sink keeps the bare pointer, so it must not outlive the form. FillFromSql passes null,
// having no form at hand.
TShowMsgSink ShowOn(ui::TUniForm* form) {
    return [form](const std::string& text) { ShowMsg(form, text); };
}

// NULL reads as 0, and 0 as a parent means a root, so a row with a NULL Parent_id becomes a top
// node.
int32_t IntOf(const TField& f) { return f.IsNull() ? 0 : f.AsInteger(); }

// Reads every row of the SQL into tree rows; false when it could not be opened.
bool ReadTreeRows(std::string_view sql, bool readOnly, const TShowMsgSink& onError,
                  const std::function<TTreeRow(Tx60ADODataSet&)>& row, std::vector<TTreeRow>& rows) {
    // Rows are appended, so the caller's vector must start empty. The row function sees the
    // dataset on its current record and has to copy what it needs before Next moves on.
    std::unique_ptr<Tx60ADODataSet> ds = OpenAdoDataSet(SessionConn(), sql, {}, readOnly, true, onError);
    if (!ds) return false;
    for (ds->First(); !ds->Eof(); ds->Next()) rows.push_back(row(*ds));
    ds->Close();
    return true;
}

// The id shown is the parent's, not the row's: area 7 under an absent 40 gives "40: Not found".
void ReportNotFound(ui::TUniForm& form, const TTreeRow& row) {
    ShowMsg(&form, std::to_string(row.Parent) + ": Not found");
}

// Each node comes before its children and they before its next sibling; the indexes
// FindTreeNodeById returns count in this order.
void CollectNodes(const std::vector<std::unique_ptr<ui::TUniTreeNode>>& nodes, std::vector<ui::TUniTreeNode*>& out) {
    for (const auto& n : nodes) {
        out.push_back(n.get());
        CollectNodes(n->Children(), out);
    }
}

// The tree still owns the nodes, so these pointers last only until it is cleared or filled again.
std::vector<ui::TUniTreeNode*> FlatNodes(const ui::TUniTreeView& tree) {
    std::vector<ui::TUniTreeNode*> out;
    CollectNodes(tree.Items(), out);
    return out;
}

// The codes of a hint's fourth "|"-separated field.
std::vector<int32_t> HintCodes(const ui::TUniComboBox& combo) {
    // "1|A12|U|-1,4,7,9" gives {-1, 4, 7, 9}. The leading -1 stands for "nothing selected", so the
    // code of item k sits at k + 1.
    std::vector<std::string> fields = SplitText(combo.Hint(), '|');
    std::vector<int32_t> codes;
    if (fields.size() < 4) return codes;
    // A piece that is no number becomes 0 instead of being dropped, which keeps the codes after it
    // in step with their items.
    for (const std::string& piece : SplitText(fields[3], ',')) codes.push_back(ReadInteger32(piece).value_or(0));
    return codes;
}

template <class AddItem>
bool FillFromSql(std::string_view sql, const db::Params& params, const AddItem& add) {
    std::unique_ptr<Tx60ADODataSet> ds = OpenAdoDataSet(SessionConn(), sql, params, true, true, ShowOn(nullptr));
    if (!ds) return false;
    for (ds->First(); !ds->Eof(); ds->Next()) add(*ds);
    ds->Close();
    return true;
}

}  // namespace

// Works in passes: index the ids, settle which rows reach a root, group those under their parent's
// id, then clear the tree and add nodes from the roots down. Nothing is attached until every row
// is judged, which is why a child may come before its parent.
void BuildTree(ui::TUniTreeView& tree, const std::vector<TTreeRow>& rows,
               const std::function<void(const TTreeRow&)>& reportMissing) {
    // The first row of each id is the one its children hang under.
    std::unordered_map<int32_t, size_t> first;
    // emplace keeps an entry that is already there, so a later row with the same id never replaces
    // the first.
    for (size_t i = 0; i < rows.size(); ++i) first.emplace(rows[i].Id, i);

    // Whether each row reaches a root; a walk that comes back to a row on its own path is a
    // cycle, and every row of it fails.
    enum class Reach : char { Unknown, Walking, Yes, No };
    std::vector<Reach> reach(rows.size(), Reach::Unknown);
    // Each answer is remembered, so a shared chain of parents is walked once. For 5 under 9 and 9
    // under 5, the walk from 5 marks both Walking, meets 5 again and fails, and both end as No. A
    // row hanging below a cycle fails with it. The recursion goes as deep as the longest chain of
    // parents.
    std::function<bool(size_t)> reaches = [&](size_t i) -> bool {
        if (reach[i] == Reach::Yes) return true;
        if (reach[i] == Reach::No || reach[i] == Reach::Walking) return false;
        if (rows[i].Parent == 0) return (reach[i] = Reach::Yes), true;
        auto parent = first.find(rows[i].Parent);
        if (parent == first.end()) return (reach[i] = Reach::No), false;
        // The mark has to be set before the recursive call; without it a cycle would recurse
        // without end.
        reach[i] = Reach::Walking;
        bool ok = reaches(parent->second);
        reach[i] = ok ? Reach::Yes : Reach::No;
        return ok;
    };

    std::unordered_map<int32_t, std::vector<size_t>> children;
    std::vector<size_t> roots;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows below a missing parent fail too and are reported one by one: with 5 under 9, 9
        // under 12 and no row 12, the reports name 9 and then 12.
        if (!reaches(i)) {
            if (reportMissing) reportMissing(rows[i]);
            continue;
        }
        if (rows[i].Parent == 0)
            roots.push_back(i);
        else
            children[rows[i].Parent].push_back(i);
    }

    // The old nodes stay until here, so reportMissing runs while the previous tree is still in
    // place.
    tree.Clear();
    // Only rows that reach a root were put in children, so this recursion cannot run round a
    // cycle.
    std::function<void(ui::TUniTreeNode&, size_t)> attachChildren = [&](ui::TUniTreeNode& node, size_t i) {
        if (first.at(rows[i].Id) != i) return;  // a repeated id: its first row takes the children
        auto it = children.find(rows[i].Id);
        if (it == children.end()) return;
        for (size_t c : it->second) attachChildren(node.Add(rows[c].Text, rows[c].Data), c);
    };
    for (size_t r : roots) attachChildren(tree.Add(rows[r].Text, rows[r].Data), r);
}

// Without a colon, find gives npos and substr takes the whole text, so a bare number is a key as
// well. A label with no number yields 0, so a search for id 0 stops at the first such node.
int32_t TreeNodeKey(std::string_view text) {
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    return ReadInteger32(text.substr(0, text.find(':'))).value_or(0);
}

// Matches the key parsed from the label, not the node's data, so a node whose text loses its "id:"
// prefix is no longer found.
int FindTreeNodeById(int32_t id, const ui::TUniTreeView& tree) {
    std::vector<ui::TUniTreeNode*> nodes = FlatNodes(tree);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (TreeNodeKey(nodes[i]->Text()) == id) return int(i);
    return -1;
}

// Walks in the same order as FindTreeNodeById, so for a repeated id both settle on the same node.
ui::TUniTreeNode* FindTreeNodeByKey(int32_t id, const ui::TUniTreeView& tree) {
    for (ui::TUniTreeNode* n : FlatNodes(tree))
        if (TreeNodeKey(n->Text()) == id) return n;
    return nullptr;
}

void LoadAreasTree(ui::TUniForm& form, ui::TUniTreeView& tree) {
    std::vector<TTreeRow> rows;
    bool opened = ReadTreeRows(
        "Select Area_id, Parent_id, Area_name From Areas Order By Parent_id, Area_id", true, ShowOn(&form),
        [](Tx60ADODataSet& ds) {
            int32_t id = IntOf(ds.FieldByName("Area_id")), parent = IntOf(ds.FieldByName("Parent_id"));
            std::string name = TrimCopy(ds.FieldByName("Area_name").AsString());
            return TTreeRow{id, parent, std::to_string(id) + ":" + std::to_string(parent) + ": " + name, Variant(id)};
        },
        rows);
    if (opened) BuildTree(tree, rows, [&](const TTreeRow& r) { ReportNotFound(form, r); });
}

// Only a query that fails goes quietly to the log; a group whose parent is missing is still
// reported on the form.
void LoadGroupsTree(ui::TUniForm& form, ui::TUniTreeView& tree) {
    std::vector<TTreeRow> rows;
    bool rtl = form.RTL;
    bool opened = ReadTreeRows(
        "Select Group_id, Parent_id, Group_name, Group_name_e From IGroups Order By Parent_id, Group_id", false,
        [](const std::string& message) { WriteAppLog("LoadGroupsTree:" + message); },
        [rtl](Tx60ADODataSet& ds) {
            int32_t id = IntOf(ds.FieldByName("Group_id")), parent = IntOf(ds.FieldByName("Parent_id"));
            std::string name = TrimCopy(ds.FieldByName(rtl ? "Group_name" : "Group_name_e").AsString());
            return TTreeRow{id, parent, std::to_string(id) + ":" + std::to_string(parent) + ": " + name, Variant(id)};
        },
        rows);
    if (opened) BuildTree(tree, rows, [&](const TTreeRow& r) { ReportNotFound(form, r); });
}

// The details are collected while the rows are read, before BuildTree judges them, so the map also
// holds users the tree leaves out. It is empty when the query cannot be opened.
std::map<int32_t, TUserTreeNode> LoadUsersTree(ui::TUniForm& form, ui::TUniTreeView& tree) {
    std::vector<TTreeRow> rows;
    std::map<int32_t, TUserTreeNode> details;
    bool rtl = form.RTL;
    bool opened = ReadTreeRows(
        "Select User_ID, Parent_id, User_name, User_name as User_namee From secUsers Order By Parent_id, User_ID", true,
        ShowOn(&form),
        [&](Tx60ADODataSet& ds) {
            int32_t id = IntOf(ds.FieldByName("User_ID")), parent = IntOf(ds.FieldByName("Parent_id"));
            std::string arabic = ds.FieldByName("User_name").AsString();
            std::string english = ds.FieldByName("User_namee").AsString();
            // For a repeated id the first row's details are kept, the same row that takes the
            // children in the tree.
            details.emplace(id, TUserTreeNode{Currency(int64_t(id)), Currency(int64_t(parent)), arabic, english});
            return TTreeRow{id, parent, std::to_string(id) + ":" + (rtl ? arabic : english), Variant(id)};
        },
        rows);
    if (opened) BuildTree(tree, rows, [&](const TTreeRow& r) { ReportNotFound(form, r); });
    return details;
}

void FillComboBoxLang(bool arabic, ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                      std::string_view arabicColumn, std::string_view englishColumn, const db::Params& params) {
    std::vector<std::pair<std::string, std::string>> items;
    if (!FillFromSql(sql, params, [&](Tx60ADODataSet& ds) {
            items.emplace_back(ds.FieldByName(codeColumn).AsString(),
                               ds.FieldByName(arabic ? arabicColumn : englishColumn).AsString());
        }))
        return;
    // Cleared only now that the query has been read, so a failure above returns with the old items
    // untouched.
    combo.Clear();
    for (const auto& [code, name] : items) combo.AddCodeName(code, name);
}

void FillComboBox(ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                  std::string_view arabicColumn, std::string_view englishColumn, const db::Params& params) {
    FillComboBoxLang(combo.Session().RTL(), combo, sql, codeColumn, arabicColumn, englishColumn, params);
}

void FillComboBoxWithHintCodes(bool arabic, ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                               std::string_view arabicColumn, std::string_view englishColumn,
                               const db::Params& params) {
    std::vector<std::string> names;
    std::string codes;
    if (!FillFromSql(sql, params, [&](Tx60ADODataSet& ds) {
            names.push_back(ds.FieldByName(arabic ? arabicColumn : englishColumn).AsString());
            // Every code brings its own comma, so the list joins straight onto the "-1" below, and
            // an empty result still leaves a valid "|-1".
            codes += "," + ds.FieldByName(codeColumn).AsString();
        }))
        return;
    combo.SetItems(std::move(names));
    // HintCodes reads the fourth field, so the hint must hold exactly three fields here. Set it
    // afresh before filling the same combo again, or the earlier codes remain the ones read.
    combo.Hint = combo.Hint() + "|-1" + codes;
}

// Starts at 1 to pass over the leading -1: in -1,4,7,9 the code 7 is at position 2 and belongs to
// item 1.
int ComboHintIndexOf(const ui::TUniComboBox& combo, int32_t code) {
    std::vector<int32_t> codes = HintCodes(combo);
    for (size_t k = 1; k < codes.size(); ++k)
        if (codes[k] == code) return int(k) - 1;
    return -1;
}

// With no selection ItemIndex is -1, which lands on position 0 and its -1; item 2 lands on
// position 3. A hint without codes also gives -1.
int32_t ComboHintSelectedCode(const ui::TUniComboBox& combo) {
    std::vector<int32_t> codes = HintCodes(combo);
    size_t at = size_t(combo.ItemIndex() + 1);
    return at < codes.size() ? codes[at] : -1;
}

// Meant for items written as "7: Cheque" by FillComboBox. A combo filled with hint codes has bare
// names, so its code comes from ComboHintSelectedCode.
std::string ComboSelectedCode(const ui::TUniComboBox& combo) {
    if (combo.ItemIndex() < 0) return "0";
    return ExtractToken(combo.Items()[size_t(combo.ItemIndex())], ":");
}

// The caller owns the dataset and its source and must keep both while the combo uses them. On
// failure both come back empty, since the old ones are given up before the new list opens.
bool SetupLookupCombo(ui::TUniForm& form, ui::TUniDBLookupComboBox& combo, std::unique_ptr<Tx60ADODataSet>& listDataSet,
                      std::unique_ptr<TDataSetSource>& listSource, std::string_view sql, std::string_view dataField,
                      std::string_view keyColumn, std::string_view arabicListColumn, std::string_view englishListColumn,
                      ui::TUiDataSource* dataSource, const db::Params& params) {
    // The source watches the dataset, so it goes before a new dataset replaces the old.
    listSource.reset();
    listDataSet = OpenDataSetOn(SessionConn(), std::move(listDataSet), sql, params, false, true, ShowOn(&form));
    if (!listDataSet) return false;
    listSource = std::make_unique<TDataSetSource>(*listDataSet);
    combo.SetListSource(*listSource, std::string(keyColumn),
                        std::string(form.RTL ? arabicListColumn : englishListColumn));
    if (dataSource && !dataField.empty()) combo.BindField(*dataSource, std::string(dataField));
    return true;
}

// Just one leading separator is skipped, so "::12" gives an empty token.
std::string ExtractToken(std::string_view text, std::string_view separators) {
    if (!text.empty() && separators.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    return std::string(text.substr(0, text.find_first_of(separators)));
}

// Replacing byte by byte is fine for UTF-8, where no byte of a longer character equals a blank or
// "|".
std::string ToControlNameSuffix(std::string_view text) {
    std::string s = "_" + std::string(text);
    for (char& c : s)
        if (c == ' ' || c == '|') c = '_';
    return s;
}

TDateTime ParseDateTextByLanguage(std::string_view text) {
    std::vector<int> parts;
    std::string rest = TrimCopy(text);
    while (!rest.empty()) {
        const std::string part = NextToken(rest, TDelimiters{'-', '.', '/', ':', '\\', ' '});
        // A part longer than four characters, or one that is no number, counts as 0 and still
        // takes its place, so the parts after it do not shift.
        parts.push_back(part.size() <= 4 ? ReadInteger32(part).value_or(0) : 0);
    }
    // Without a session the text is read as day, month, year: "03-07-2019" becomes
    // EncodeIntDate(2019, 7, 3).
    ui::TUniSession* session = ui::CurrentSession();
    const bool arabic = session && session->RTL();
    // Stays 0 unless there are exactly three parts, and the check below refuses it.
    int32_t date = 0;
    if (parts.size() == 3)
        date = arabic ? EncodeIntDate(parts[0], parts[1], parts[2]) : EncodeIntDate(parts[2], parts[1], parts[0]);
    // A Hijri date is checked against its own months and read as its Gregorian day.
    if (!IsValidIntDate(date) || IntDateDay(date) > DaysInIntDateMonth(date))
        throw EConvertError("'" + std::string(text) + "' is not a valid date");
    return IntDateToDateTime(date);
}

std::string MakeCacheFileName(std::string_view name, std::string_view extension) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("No session is served by this thread");
    std::string file = std::filesystem::path(std::string(name)).filename().string();
    // A name ending in a slash has an empty last part, and "." and ".." name folders, so these all
    // become "file".
    if (file.empty() || file == "." || file == "..") file = "file";
    return (session->CacheFolder() / (file + "." + std::string(extension))).string();
}

bool CheckBranchSelected() {
    TSessionServices* services = CurrentSessionServices();
    if (services && services->SessionStoreId() > 0) return true;
    ShowMsg(nullptr, SessionBiText("لم يتم اختيار الفرع", "Please Select Branch"));
    return false;
}

std::string UrlEncodeText(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: std::isalnum is undefined for negative values, and the shift
    // below would index outside the digits.
    for (unsigned char ch : text) {
        // "+" and "%" are not in the list, so a real plus becomes %2B and cannot be taken for a
        // blank when decoded.
        if (std::isalnum(ch) || std::string_view("@!$'()*-._").find(char(ch)) != std::string_view::npos)
            out += char(ch);
        else if (ch == ' ')
            out += '+';
        else
            out += {'%', hex[ch >> 4], hex[ch & 15]};
    }
    return out;
}

std::string UrlDecodeText(std::string_view text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both digits must lie inside the text, so "100%" and "%4" pass through unchanged.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits, so a decoded character is not decoded again: "%2541" gives
            // "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Clears the caller's name as well, so a path left from before is not taken for a choice.
bool SelectImportFileOut(std::string& fileName, std::string_view, std::string_view) {
    fileName.clear();
    return false;
}

bool SelectImportFileIn(std::string& fileName, std::string_view, std::string_view) {
    fileName.clear();
    return false;
}

}  // namespace tallyra
