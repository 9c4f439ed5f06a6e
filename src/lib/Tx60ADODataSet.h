#pragma once
// The dataset of the data forms: the rows of a SQL text held in memory, a current
// record, browse/edit/insert states with their events, and changes written back to the
// update table by key:
//
//     Tx60ADODataSet db(&conn);
//     db.CommandText = "Select * From Stores Where Store_id > ?";
//     db.Parameters = {0};
//     db.Open();
//     for (db.First(); !db.Eof(); db.Next()) total += db.FieldByName("Qty").AsCurrency();
//     db.Append();
//     db.FieldByName("Store_name").SetValue("Main");
//     db.Post();                     // INSERT of the assigned columns, keys read back
//
// Post writes an insert with only the assigned columns (so the database's defaults
// apply) and reads the row's columns back (generated keys, defaults); an edit writes the
// changed columns, located by the key columns' original values and, for the changed
// columns, their original values too, so another session's change to the same value is
// reported instead of overwritten. Each write runs in a unit of work of its own (or a
// savepoint of the caller's unit). The update table is UpdateTable, or the table the
// first field reads; the keys are KeyFields (";"-separated), or the table's primary key.
//
// The guards (_AllowAdd, _Security, _PostedField, _CheckMode, _ConfirmDel ...) refuse
// with the silent abort or a bilingual error box, as the data forms expect.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx11AdoConnection;
class Tx60ADODataSet;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TFieldKind { fkData, fkCalculated, fkInternalCalc };
enum class Tx60CheckModeType { cm_None, cm_Delete, cm_Edit, cm_All };

// What a form's permission object answers before a change. It may go before the
// datasets that consult it: it tells each of them, and they forget it.
class Tx60DataSetRights {
public:
    Tx60DataSetRights() = default;
    Tx60DataSetRights(const Tx60DataSetRights&) {}
    Tx60DataSetRights& operator=(const Tx60DataSetRights&) { return *this; }
    virtual ~Tx60DataSetRights();
    virtual bool CanAdd() const = 0;
    virtual bool CanEdit() const = 0;
    virtual bool CanDel() const = 0;

private:
    friend class Tx60ADODataSet;
    std::vector<Tx60ADODataSet*> consultedBy_;
};

class TField {
public:
    TField(Tx60ADODataSet& owner, int index, db::FieldDef def, TFieldKind kind);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return def_.name; }
    db::FieldType DataType() const { return def_.type; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ != TFieldKind::fkData; }
    int Index() const { return index_; }
    int Size() const { return def_.size; }
    const db::FieldDef& Def() const { return def_; }
    Tx60ADODataSet& DataSet() const { return owner_; }

    // Display properties for the grids and edits bound to the field.
    std::string DisplayLabel;
    bool Visible = true;
    bool ReadOnly = false;
    // Called after the field's value changed through SetValue.
    std::function<void(TField&)> OnChange;
    // Numbers in DisplayText ("#,##0.00"); the edit text stays plain so it reads back.
    std::string DisplayFormat;
    // A form's own text of the field: text arrives holding the field's usual text.
    std::function<void(const TField& sender, std::string& text, bool displayText)> OnGetText;
    // A form's own reading of typed text, in place of the field's.
    std::function<void(TField& sender, std::string_view text)> OnSetText;

    // The text a bound edit shows and the text a grid or label shows; the empty text for
    // Null.
    std::string Text() const { return TextOf(false); }
    std::string DisplayText() const { return TextOf(true); }
    // Stores text the user typed, as the field's class reads it (OnSetText first).
    void SetText(std::string_view text);
    // Whether the field shows its values as texts of its own (a date field, OnGetText),
    // rather than as the plain value a widget formats itself.
    virtual bool HasOwnText() const { return bool(OnGetText); }

    // The current record's value; Null when there is no current record.
    const Variant& Value() const;
    // The value when the record was read (before this edit); the value itself outside an
    // edit. Null for a record being inserted.
    const Variant& OldValue() const;
    bool IsNull() const { return Value().IsNothing(); }
    int32_t AsInteger() const { return Value().AsInt(); }
    int64_t AsLargeInt() const { return Value().AsInt64(); }
    double AsFloat() const { return Value().AsFloat(); }
    Currency AsCurrency() const { return Value().AsCurrency(); }
    bool AsBoolean() const { return Value().AsBool(); }
    virtual std::string AsString() const { return Value().AsString(); }

    // Sets the current record's value, converted to the field's type. The dataset must be
    // in edit or insert state (calculated fields: while calculating, or any time for
    // internal ones). A text that is no number for a numeric field, or longer than the
    // column allows, is refused with TBiTextError; a field not settable now throws DbError.
    void SetValue(const Variant& value);
    void Clear() { SetValue(Variant::Null()); }
    void SetAsInteger(int32_t v) { SetValue(Variant(v)); }
    void SetAsFloat(double v) { SetValue(Variant(v)); }
    void SetAsCurrency(Currency v) { SetValue(Variant(v)); }
    void SetAsBoolean(bool v) { SetValue(Variant(v)); }
    virtual void SetAsString(std::string_view v) { SetValue(Variant(v)); }

protected:
    // The field class's text of the current value, and its reading of a typed text.
    virtual std::string GetText(bool displayText) const;
    virtual void SetTextValue(std::string_view text) { SetAsString(text); }
    // A declared field checks the column the query gives it; throws db::DbError.
    virtual void CheckColumn(const db::FieldDef&) const {}

private:
    friend class Tx60ADODataSet;
    std::string TextOf(bool displayText) const;

    Tx60ADODataSet& owner_;
    int index_;
    db::FieldDef def_;
    TFieldKind kind_;
    bool declared_ = false;  // made by the form before Open, kept whatever the query returns
};

// Told about what a bound control must redraw.
enum class TDataEvent { Opened, Closed, Scrolled, StateChanged, FieldChanged, RowsChanged };
class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void DataSetEvent(Tx60ADODataSet& dataSet, TDataEvent event, TField* field) = 0;
    // The dataset is going away: an observer that outlives it must not call it again.
    virtual void DataSetDestroyed(Tx60ADODataSet& dataSet) {}
};

// Post or Delete found the row changed or deleted by another session since it was read:
// nothing was written.
class TRowChangedError : public db::DbError {
public:
    using db::DbError::DbError;
};

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // texts match when they start with the value
};

class Tx60ADODataSet {
public:
    using Event = std::function<void(Tx60ADODataSet&)>;
    using TBookmark = uint64_t;  // 0: none

    explicit Tx60ADODataSet(Tx11AdoConnection* connection = nullptr);
    virtual ~Tx60ADODataSet();
    Tx60ADODataSet(const Tx60ADODataSet&) = delete;
    Tx60ADODataSet& operator=(const Tx60ADODataSet&) = delete;

    std::string Name;
    std::string OwnerName;  // the form's name, in the guards' configuration messages
    Tx11AdoConnection* Connection() const { return connection_; }
    void SetConnection(Tx11AdoConnection* connection);

    // The SQL text and the values of its "?" placeholders.
    std::string CommandText;
    db::Params Parameters;
    // Read-only datasets refuse Edit, Insert and Delete.
    bool ReadOnly = false;
    // Where Post writes: the table and its key columns (";"-separated); blank to derive.
    std::string UpdateTable;
    std::string KeyFields;
    // The owning form's direction, for the guards' bilingual texts.
    bool RightToLeft = false;
    // Inside a unit of work, Post's write travels with the unit's next statement instead of
    // waiting for its own answer (db::Connection::ExecuteLater): for a row its owner has
    // locked and read again in the unit, so that an update cannot miss it, and reads again
    // after the unit, so that an insert needs none of the stored values back. A failed
    // write then fails that statement, and the unit with it.
    bool WriteLater = false;

    // Guards, all allowing by default.
    const char* About() const { return "v7.2013-10-25"; }
    Tx60DataSetRights* _Security() const { return security_; }
    void Set_Security(Tx60DataSetRights* rights);
    // The permission object is going away: the dataset stops consulting it.
    void Notification(Tx60DataSetRights& removed);
    bool _ConfirmDel = false;
    std::string _ConfirmFieldA, _ConfirmFieldE;
    Tx60CheckModeType _CheckMode = Tx60CheckModeType::cm_None;
    std::string _CheckSQL, _CheckFields, _CheckTable;
    std::string _PostedField, _PostedMsg_a, _PostedMsg_e;
    std::string _SQLSelect, _SQLWhere, _SQLOrder;
    bool _AllowAdd = true, _AllowEdit = true, _AllowDel = true;

    // Events.
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event OnNewRecord, OnCalcFields;

    // Opening and closing; Open throws db::DbError (the message and the SQL).
    void Open();
    // Opens on the rows of its CommandText read already (in a batch with other queries),
    // as Open would.
    void OpenRead(db::RecordSet rows);
    // Opens the dataset empty on these fields with no table behind it (a list the form
    // keeps for itself): Post and Delete change only the rows in memory, Open after Close
    // starts empty again. Fields added before (AddField) are kept.
    void CreateDataSet(std::vector<db::FieldDef> fields);
    bool InMemory() const { return inMemory_; }
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    // Runs the SQL again and moves to the first record.
    void Requery();
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }

    // Navigation. Moving while editing posts the change first.
    void First();
    void Prior();
    void Next();
    void Last();
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return rows_.empty() && state_ != TDataSetState::dsInsert; }
    int RecordCount() const { return int(rows_.size()); }
    // 1-based position of the current record; 0 without one.
    int RecNo() const;
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    bool GotoBookmark(TBookmark bookmark);
    // Moves to the first record whose fields (";"-separated) hold the values; false
    // (and no move) when there is none.
    bool Locate(std::string_view keyFields, const std::vector<Variant>& values, TLocateOptions options = {});
    bool Locate(std::string_view keyField, const Variant& value, TLocateOptions options = {}) {
        return Locate(keyField, std::vector<Variant>{value}, options);
    }

    // Fields.
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int index) { return *fields_[size_t(index)]; }
    TField* FindField(std::string_view name);
    // Throws db::DbError "Field '<name>' not found".
    TField& FieldByName(std::string_view name);
    // Adds a field before Open: a calculated field (filled by OnCalcFields) or an
    // internal one the form keeps values in; neither is written to the database.
    TField& AddField(std::string_view name, db::FieldType type, TFieldKind kind);
    Variant FieldValue(std::string_view name) { return FieldByName(name).Value(); }
    void SetFieldValue(std::string_view name, const Variant& value) { FieldByName(name).SetValue(value); }
    // Declares a data field before Open, as a field class of its own (a date column)
    // or to set its display properties once: the dataset uses this object for the
    // column of that name at every Open, and Open fails when the query has no such
    // column or one the class cannot hold.
    //     Tx11DateField& db1Trans_date = db1.DeclareField<Tx11DateField>("Trans_date");
    template <class F>
    F& DeclareField(std::string_view name) {
        db::FieldDef def;
        def.name = std::string(name);
        auto field = std::make_unique<F>(*this, FieldCount(), std::move(def), TFieldKind::fkData);
        F& declared = *field;
        AddDeclaredField(std::move(field));
        return declared;
    }
    // A value of any row without moving (for grids); row is 0-based.
    const Variant& RowValue(int row, int field) const;
    // A field's text of any row without moving and without scroll events: OnGetText and
    // the field's class see that row as the current record. The record being edited is
    // read with its edited values.
    std::string RowText(int row, int field, bool displayText = true);
    TBookmark RowBookmark(int row) const;

    // Changes.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending change, or cancels an insert nobody changed.
    void CheckBrowseMode();

    // A unit of work that posts the record and then fails takes the row back in the
    // database: a snapshot taken before the post, restored after the rollback, puts the
    // record back as it was (in edit or insert with the user's values, or the browsed row
    // with its stored values; a deleted row back in its place). No events fire.
    //     auto before = db2.TakeEditSnapshot();
    //     try { db::TransactionGuard unit(db); db2.Post(); ...; unit.Commit(); }
    //     catch (...) { db2.RestoreEdit(before); throw; }
    struct TEditSnapshot {
        TDataSetState state = TDataSetState::dsInactive;
        TBookmark bookmark = 0;
        int row = -1, insertAt = -1, beforeInsert = -1;
        std::vector<Variant> values, oldValues;
        std::vector<bool> assigned;
        bool modified = false;
    };
    TEditSnapshot TakeEditSnapshot() const;
    void RestoreEdit(const TEditSnapshot& snapshot);
    // Reads the current record again through a query that returns its row (columns found
    // by name): browsing, the record shows what is stored; in an edit the stored values
    // become the ones the edit started from, and the fields the user did not assign show
    // them. No scroll event. False, with nothing changed, when the query finds no row.
    // The fields assigned in this edit whose stored value is no longer the one the edit
    // started from are named in clashes (another user changed them meanwhile).
    bool RereadRecord(std::string_view sql, const db::Params& params, std::vector<std::string>* clashes = nullptr);
    // The same, from the rows such a query returned (read in a batch with other queries).
    bool RereadRecord(const db::RecordSet& rows, std::vector<std::string>* clashes = nullptr);

    // Controls bound to the dataset.
    void AddObserver(TDataSetObserver* observer);
    void RemoveObserver(TDataSetObserver* observer);
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // CommandText from _SQLSelect, _SQLWhere and _SQLOrder (unchanged when _SQLSelect is
    // blank).
    virtual void BuildSQL();
    // The float total of a field over every row; 0 when there is no such field.
    double CalcFieldSum(std::string_view fieldName);

protected:
    // The guards; they end in the silent abort when they refuse.
    virtual void DoBeforeInsert();
    virtual void DoBeforeEdit();
    virtual void DoBeforeDelete();
    // The SQL the dataset opens.
    virtual std::string SqlText() const { return CommandText; }

private:
    friend class TField;
    // A row's values are fields_.size() values of cells_ from at on.
    struct Row {
        size_t at = 0;
        TBookmark bookmark = 0;
    };
    Variant* Cells(const Row& row) { return cells_.data() + row.at; }
    const Variant* Cells(const Row& row) const { return cells_.data() + row.at; }

    void AddDeclaredField(std::unique_ptr<TField> field);
    void OpenFrom(db::RecordSet rs);
    void Notify(TDataEvent event, TField* field = nullptr);
    void Fire(const Event& event) {
        if (event) event(*this);
    }
    void CheckActive() const;
    void CheckCanModify() const;
    void SetCurrent(int row);
    template <class Move>
    void Scroll(Move&& move);
    void BeginInsert(bool append);
    void CalculateFields(Variant* row);
    void CalculateAll();
    bool RelatedDataCheck();
    void PostedGuard();
    void ResolveUpdateTarget();
    void WriteInsert();
    void WriteUpdate();
    void WriteDelete(const Row& row);
    std::vector<int> KeyIndexes();
    Row* CurrentRow();
    const Row* CurrentRow() const;
    // A field's value on the current record. Browsing is read inline: reports walk
    // thousands of records through the fields.
    const Variant& CurrentValue(int field) const {
        if (state_ == TDataSetState::dsBrowse && !peekRow_ && size_t(current_) < rows_.size() &&
            size_t(field) < fields_.size())
            return cells_[rows_[size_t(current_)].at + size_t(field)];
        return OtherValue(field);
    }
    const Variant& OtherValue(int field) const;
    void AssignValue(int field, Variant value);

    Tx11AdoConnection* connection_ = nullptr;
    bool inMemory_ = false;
    std::vector<db::FieldDef> memoryFields_;
    Tx60DataSetRights* security_ = nullptr;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    // The fields' names in lower case with their indexes, in the fields' order, and a table
    // of them by a case-blind hash of the name (open addressing; -1 an empty slot): built by
    // the first look-up after the fields change, as screens look their fields up by name on
    // every event.
    std::vector<std::pair<std::string, int>> fieldsByName_;
    std::vector<int> nameSlots_;
    bool fieldsByNameStale_ = true;
    void IndexFieldNames();
    // Where in fieldsByName_ a name was last found, by the address of the name's text, with
    // the text as it was asked: the same text at the same address is the same field without
    // a case-blind comparison. Cleared whenever fieldsByName_ is rebuilt.
    struct TNameHint {
        const char* text = nullptr;
        std::string asked;
        int entry = -1;
    };
    // A screen asks for a few dozen names through its events; room for each keeps them from
    // pushing one another out.
    std::array<TNameHint, 64> nameHints_{};
    // Whether fieldsByName_ holds each field's name at its index, as a rebuild would.
    bool IndexNamesTheFields() const;
    std::vector<std::unique_ptr<TField>> addedFields_;  // declared before Open, kept across opens
    // The calculated fields' indexes, as each Open leaves the fields: a record is calculated
    // again after every change of one of its values.
    std::vector<int> calculatedFields_;
    std::vector<Row> rows_;
    // The values of every row in one block, read in one piece at Open. A posted new row's
    // values are added at the end; a deleted row's stay unused until the next Open.
    std::vector<Variant> cells_;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    TBookmark nextBookmark_ = 0;
    // The record being edited or inserted, with the values it was read with.
    std::vector<Variant> buffer_;
    TBookmark bufferBookmark_ = 0;
    std::vector<Variant> oldValues_;
    std::vector<bool> assigned_;  // fields given a value since Edit or Insert
    int insertAt_ = -1;
    int beforeInsert_ = -1;
    bool modified_ = false;
    Variant* calcRow_ = nullptr;
    const Variant* peekRow_ = nullptr;  // the row RowText reads as the current record
    // Where Post writes, resolved at the first write after each Open.
    bool targetResolved_ = false;
    std::string targetTable_;
    std::vector<int> keyIndexes_;
    std::vector<bool> writable_;  // field reads a column of the update table
    // Bound controls.
    std::vector<TDataSetObserver*> observers_;
    int disableCount_ = 0;
    bool pendingNotify_ = false;
    // A deletion the user confirmed, identified by its record; the answer may come after
    // the dataset is gone, which alive_ tells.
    TBookmark confirmedDelete_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

inline const Variant& TField::Value() const { return owner_.CurrentValue(index_); }

// The query class: the same dataset with its SQL kept as lines.
class Tx60AdoQuery : public Tx60ADODataSet {
public:
    explicit Tx60AdoQuery(Tx11AdoConnection* connection = nullptr) : Tx60ADODataSet(connection) {}

    // The SQL lines; the text is every line followed by a line break.
    std::vector<std::string> SQL;
    std::string SQLText() const;
    void SetSQLText(std::string_view text);
    // Runs the SQL as a statement without rows; the number of rows it changed.
    int64_t ExecSQL();
    // Sets the SQL to _SQLSelect and adds " Where " + _SQLWhere and " Order By " +
    // _SQLOrder as lines of their own.
    void BuildSQL() override;

protected:
    std::string SqlText() const override { return SQLText(); }
};

}  // namespace tallyra
