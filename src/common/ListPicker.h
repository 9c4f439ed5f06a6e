#pragma once
// The list picker: the modal form through which a screen chooses one row of a master
// table (an item, a store, a vendor, a document line). A picker is a configuration of
// this form: the query, its columns, the name column of each language, what the search
// box and the find button compare, what an empty list does. The rows come from a
// windowed read-only list, so a picker over every item opens as fast as one over three
// stores.
//
//     class TUniFormSelectVendor : public TListPickerForm {
//     public:
//         explicit TUniFormSelectVendor(ui::TUniSession& s) : TListPickerForm(s, "FormSelectVendor", Spec()) {}
//         int16_t Vendor_id = -1;
//     protected:
//         void CopyResult() override { Vendor_id = int16_t(List.Current("Vendor_id").AsInt()); }
//     };
//     picker.ShowPicker([](ui::TModalResult r) { if (r == ui::mrOk) ... });
//
// Keys: Enter (without Shift, Ctrl or Alt) is OK, Esc is Cancel; a double click on a row
// is OK. Callers pass their conditions as SQL with "?" and the values; what the user
// types is always bound, and searched as typed (a quote or "%" included).
//
// The search box matches the start of the name of the session's language, on the name's
// index; a picker over a list of thousands (the employees) may match inside any of
// several columns instead, the list keeping its own order:
//
//     spec.TypeAhead = true;
//     spec.ContainsColumns = {"Name_a", "Name_e"};   // "li" finds "Ali" and "علي" rows alike
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

struct TPickerColumn {
    TPickerColumn(std::string field, std::string titleA, std::string titleE, int width = 100, bool visible = true,
                  std::string displayFormat = {})
        : Field(std::move(field)),
          TitleA(std::move(titleA)),
          TitleE(std::move(titleE)),
          Width(width),
          Visible(visible),
          DisplayFormat(std::move(displayFormat)) {}
    std::string Field;  // kNameField: the name column of the session's language
    std::string TitleA, TitleE;
    int Width = 100;
    bool Visible = true;
    std::string DisplayFormat;
};

struct TListPickerSpec {
    std::string CaptionA, CaptionE;
    // The list without Where or Order By: "Select Vendor_id, Vendor_name ... From Vendors".
    std::string Select;
    // A unique column: the "ID" order and the last key of every order.
    std::string KeyColumn;
    std::string NameColumnA, NameColumnE;
    std::vector<TPickerColumn> Columns;
    // The order of a list not sorted by the user; empty: the key.
    std::string DefaultOrder;
    // Added to the conditions while the picker's ActiveOnly is set.
    std::string ActiveOnlyCondition;
    bool TypeAhead = false;       // a search box over the name of the session's language
    bool Find = false;            // a find button positioning the list on a name
    bool FindEitherName = false;  // the find matches the Arabic or the English name
    bool FindWildcards = false;   // a "*" in the found text stands for any run of characters
    bool Sort = true;             // the sort menu: "ID" and "Name"
    // The search box matches inside any of these columns (joined by Or) instead; empty:
    // the start of the name.
    std::vector<std::string> ContainsColumns;
    bool Refresh = false;
    // The command of the editor the Add button opens beside the picker; the button shows
    // only while that command is registered.
    std::string AddCommand;
    bool StartsEmpty = false;  // nothing is listed until something is typed or sorted
    bool EmptyMessage = true;  // an empty first list shows EmptyA / EmptyE
    bool EmptyCloses = true;   // an empty first list: no picker
    bool EmptyAborts = false;  // an empty first list also ends the caller's action
    std::string EmptyA = "لاتوجد سجلات.", EmptyE = "No records.";
};

inline constexpr const char* kNameField = "@name";

class TListPickerForm : public ui::TUniForm {
public:
    // Staff only: without a staff login the form ends its creation with the silent abort.
    TListPickerForm(ui::TUniSession& session, std::string name, TListPickerSpec spec);

    // The caller's condition ("Cust_id = ?" with its values); empty: every row.
    void SetCondition(std::string sql, db::Params values = {});
    const std::string& Condition() const { return condition_; }
    bool ActiveOnly = false;

    // Opens the list and shows the picker modally. An open picker is brought to the front
    // and keeps its first caller. An empty first list (when the picker's description says
    // so) shows its message instead and the picker closes. False when the picker was not
    // shown.
    bool ShowPicker(std::function<void(ui::TModalResult)> onResult);
    // Shown and waiting for its answer.
    bool PickerShown() const { return IsModal() && Visible(); }
    // Opens the list with the caller's and the picker's conditions, the typed text and the
    // chosen order; a failure shows the form's name and the database's text and leaves the
    // list empty (false); Quiet leaves the failure to the caller.
    bool OpenList(bool quiet = false);
    // Positions the list on the first row whose name (of the session's language, or either
    // name when the picker's description says so) starts with the text as folded for
    // searches ("*" inside it any run of characters, when the description says so). False
    // when none; the position stays.
    bool FindName(const std::string& text);

    enum class TOrder { Default, Id, Name };
    void SortBy(TOrder order);

    TQueryWindowSource List;
    ui::TUniPanel pnlTop{*this, "pnlTop"};
    ui::TUniEdit xName{pnlTop, "xName"};
    ui::TUniButton btnFind{pnlTop, "btnFind"};
    ui::TUniButton btnSort{pnlTop, "btnSort"};
    ui::TUniButton btnAdd{pnlTop, "btnAdd"};
    ui::TUniButton btnRefresh{pnlTop, "btnRefresh"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnOk{pnlBottom, "btnOk"};
    ui::TUniButton btnCancel{pnlBottom, "btnCancel"};
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPopupMenu Menu{*this, "Menu"};
    ui::TUniMenuItem& mID;
    ui::TUniMenuItem& mName;

protected:
    // Copies the current row into the result fields (an empty list gives empty values).
    virtual void CopyResult() = 0;
    // Conditions of the picker's own (the item filters), each with its values appended.
    virtual std::vector<std::string> PickerConditions(db::Params& values) const { return {}; }
    // The where clause of the list, without the typed text; the values appended.
    std::string ListWhere(db::Params& values) const;
    const TListPickerSpec& Spec() const { return spec_; }
    // A picker whose query depends on its caller's input.
    void SetSelect(std::string select) { spec_.Select = std::move(select); }
    db::EngineType Engine() const;
    std::string NameColumn() const;
    // The width of the name column as the list reads it; kPromptMaxLength when unknown.
    int NameWidth() const;
    // Shows "No records." in the session's language.
    void ShowEmptyMessage() const;
    // A text column of a yyyymmdd date field as the session shows dates; empty for 0.
    void AddDateTextField(std::string name, std::string dateField);
    // Whether the list is read (a picker that starts empty lists nothing until then).
    void SetListWanted(bool wanted) { listWanted_ = wanted; }

    void btnOkClick();
    void btnCancelClick();
    TFormSetup Setup{*this};

private:
    void xNameChange();
    void btnFindClick();
    // The typed text's condition, its values appended; "" for a blank text.
    std::string TypedCondition(db::Params& values) const;
    std::string OrderBy() const;

    TListPickerSpec spec_;
    std::string condition_;
    db::Params conditionValues_;
    TOrder order_ = TOrder::Default;
    bool listWanted_ = true;
    bool listJustOpened_ = false;  // by ShowPicker, for the show that follows
};

// Shows a picker whose callback receives the picker itself and the modal result.
template <class F>
bool ShowPickerWith(F& picker, std::function<void(F&, ui::TModalResult)> callback) {
    return picker.ShowPicker([&picker, callback = std::move(callback)](ui::TModalResult r) {
        if (callback) callback(picker, r);
    });
}

// The longest text a prompt takes when its caller names no column width.
inline constexpr int kPromptMaxLength = 100;

// A small modal prompt for one line of text: OK (or Enter) hands the text to OnOk,
// Cancel (or Esc) nothing. The box takes at most maxLength characters (the width of the
// column the text is looked for in): a longer text is refused with a message.
void ShowTextPrompt(const std::string& titleA, const std::string& titleE, std::function<void(const std::string&)> onOk,
                    int maxLength = kPromptMaxLength);

}  // namespace tallyra
