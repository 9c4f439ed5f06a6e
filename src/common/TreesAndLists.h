#pragma once
// Trees and combo boxes filled from SQL, the codes kept beside the texts a user picks, and
// small text, date and URL helpers.
//
// Tree nodes are labelled with their key first (id + ":" + parent + ": " + name, or
// id + ":" + name for users) and keep the key as their data too. A tree is built by
// making every node first and attaching it afterwards, so the order of the rows does not
// matter; a row whose parent is missing, or that is its own ancestor, is reported and
// left out with the rows below it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx60ADODataSet;
class TDataSetSource;
namespace ui {
class TUniControl;
class TUniForm;
class TUniTreeView;
class TUniTreeNode;
class TUniComboBox;
class TUniDBLookupComboBox;
class TUiDataSource;
}  // namespace ui

// One row of a tree: its key, its parent's key (0 for a root), the node's text and data.
struct TTreeRow {
    int32_t Id = 0;
    int32_t Parent = 0;
    std::string Text;
    Variant Data;
};

// Clears the tree and fills it from the rows; siblings keep the rows' order. Rows that
// cannot be attached (parent missing, or a cycle) are passed to ReportMissing in row
// order and left out. A repeated id attaches children to its first row.
void BuildTree(ui::TUniTreeView& tree, const std::vector<TTreeRow>& rows,
               const std::function<void(const TTreeRow&)>& reportMissing);

// The key of a node's text: one leading ":" dropped, the characters up to the next ":"
// as an integer (0 when no number).
int32_t TreeNodeKey(std::string_view text);
// The index, in the tree's depth-first order, of the first node whose key is Id; -1 when
// none.
int FindTreeNodeById(int32_t id, const ui::TUniTreeView& tree);
// The node itself; null when none.
ui::TUniTreeNode* FindTreeNodeByKey(int32_t id, const ui::TUniTreeView& tree);

// What the users tree keeps of each user or group, by id.
struct TUserTreeNode {
    Currency mUser_ID;
    Currency mParent_ID;
    std::string ArabicName;
    std::string EnglishName;
};

// The trees of areas, item groups and users, on the session's connection. A query that
// cannot be opened leaves the tree as it was: the areas and users show the database's
// message, the item groups log it. A missing parent shows parent + ": Not found".
void LoadAreasTree(ui::TUniForm& form, ui::TUniTreeView& tree);
void LoadGroupsTree(ui::TUniForm& form, ui::TUniTreeView& tree);
// Returns the details of every user and group in the tree, by id.
std::map<int32_t, TUserTreeNode> LoadUsersTree(ui::TUniForm& form, ui::TUniTreeView& tree);

// Items code + ": " + name (Arabic or English column by the session's language or the
// flag). A query that cannot be opened shows its message and leaves the items alone.
void FillComboBox(ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                  std::string_view arabicColumn, std::string_view englishColumn, const db::Params& params = {});
void FillComboBoxLang(bool arabic, ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                      std::string_view arabicColumn, std::string_view englishColumn, const db::Params& params = {});
// Names as items; the codes appended to the hint: hint + "|-1" + "," + code ... .
void FillComboBoxWithHintCodes(bool arabic, ui::TUniComboBox& combo, std::string_view sql, std::string_view codeColumn,
                               std::string_view arabicColumn, std::string_view englishColumn,
                               const db::Params& params = {});
// The item index of a code of the hint's list; -1 when absent (or for the leading -1).
int ComboHintIndexOf(const ui::TUniComboBox& combo, int32_t code);
// The code of the selected item from the hint's list; -1 when none is selected.
int32_t ComboHintSelectedCode(const ui::TUniComboBox& combo);
// The text before the first ":" of the selected item; "0" when none is selected.
std::string ComboSelectedCode(const ui::TUniComboBox& combo);

// Opens the list (listDataSet, made when empty) on the session's connection and binds the
// combo: key column, list column by the form's direction, and the data field of
// dataSource when one is given. False (the message shown) when the list cannot be opened.
bool SetupLookupCombo(ui::TUniForm& form, ui::TUniDBLookupComboBox& combo, std::unique_ptr<Tx60ADODataSet>& listDataSet,
                      std::unique_ptr<TDataSetSource>& listSource, std::string_view sql, std::string_view dataField,
                      std::string_view keyColumn, std::string_view arabicListColumn, std::string_view englishListColumn,
                      ui::TUiDataSource* dataSource = nullptr, const db::Params& params = {});

// The picker screens' name for the same set-up.
inline bool SetupLookupComboEx(ui::TUniForm& form, ui::TUniDBLookupComboBox& combo,
                               std::unique_ptr<Tx60ADODataSet>& listDataSet,
                               std::unique_ptr<TDataSetSource>& listSource, std::string_view sql,
                               std::string_view dataField, std::string_view keyColumn,
                               std::string_view arabicListColumn, std::string_view englishListColumn,
                               ui::TUiDataSource* dataSource = nullptr, const db::Params& params = {}) {
    return SetupLookupCombo(form, combo, listDataSet, listSource, sql, dataField, keyColumn, arabicListColumn,
                            englishListColumn, dataSource, params);
}

// The first token: one leading separator dropped, then up to the next separator.
std::string ExtractToken(std::string_view text, std::string_view separators);
// "_" + the text with blanks and "|" replaced by "_".
std::string ToControlNameSuffix(std::string_view text);
// Three numbers separated by "-", ".", "/", ":", "\" or a blank: year, month, day in an
// Arabic session, day, month, year otherwise. A Hijri date gives the same day of the
// Gregorian calendar. A text that names no day of its calendar raises EConvertError.
TDateTime ParseDateTextByLanguage(std::string_view text);
// A file of that name in the session's cache folder (only the name's last part is kept, so
// it stays inside) with the extension.
std::string MakeCacheFileName(std::string_view name, std::string_view extension);
// True when the session has a current store; otherwise "Please Select Branch" (Arabic in
// an Arabic session) and false.
bool CheckBranchSelected();

// Letters, digits, "@!$'()*-._" stay, a blank becomes "+", every other byte of the UTF-8
// text becomes "%" + two upper-case hexadecimal digits.
std::string UrlEncodeText(std::string_view text);
// The inverse; a "%" not followed by two hexadecimal digits stays as it is.
std::string UrlDecodeText(std::string_view text);

// There is no file dialog in the browser: no file is ever chosen.
bool SelectImportFileOut(std::string& fileName, std::string_view defaultExtension = "Zip",
                         std::string_view filter = "Compressed Files|*.Zip");
bool SelectImportFileIn(std::string& fileName, std::string_view defaultExtension = "Zip",
                        std::string_view filter = "Compressed Files|*.Zip");

}  // namespace tallyra
