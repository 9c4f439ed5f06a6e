/*
 * Keeps a query's rows in memory as one block of values, lets one record at a time be edited or
 * inserted through a buffer, and writes the result to one table with generated SQL. OpenFrom fills
 * rows_ and cells_; Edit and Insert prepare buffer_, field assignments are converted and stored
 * there, and Post writes the database before it touches the rows in memory. state_ decides which
 * values a field reads and whether it may be written. writable_ and keyIndexes_ hold nothing
 * usable until ResolveUpdateTarget has run after an open. Observers hear of changes through
 * Notify, which holds them back while controls are disabled.
 */
#include "lib/Tx60ADODataSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "lib/IntegerText.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx11DateField.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/DataSource.h"

namespace tallyra {

namespace {

// One shared Null, so that functions returning a reference to a value have something that outlives
// the call when there is no row, field or old value.
const Variant kNull = Variant::Null();

// Doubles each quote inside the name: a"b becomes "a""b". A quoted name is matched with its case
// on Postgres, which is why ResolveUpdateTarget lowers a table name it has only from UpdateTable.
std::string QuoteIdent(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Blank parts are dropped, so "Id; ;Line_no;" gives Id and Line_no, and a text of separators alone
// gives an empty list that the caller must be ready for.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    for (const std::string& part : SplitText(names, ';')) {
        std::string name = TrimCopy(part);
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

// Counts the bytes that do not continue a UTF-8 sequence (those are 10xxxxxx), so an Arabic letter
// of two bytes counts once.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The user's text did not fit the field: a refusal of the input, told in the session's language.
[[noreturn]] void BadValue(const TField& field, std::string_view text, std::string_view englishKind,
                           std::string_view arabicKind) {
    throw TBiTextError({"القيمة '" + std::string(text) + "' ليست " + std::string(arabicKind) + " للحقل '" +
                            field.DisplayLabel + "'.",
                        "'" + std::string(text) + "' is not a valid " + std::string(englishKind) + " for field '" +
                            field.DisplayLabel + "'."});
}

// The whole text must be a plain decimal number. from_chars takes no leading plus, so it is cut
// off first; "12x" and "1e5" fail because reading stops before the end, and "inf" fails the finite
// test. out may already be written when the result is false, so use it only after true.
bool ParseNumber(std::string_view t, double& out) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::fixed);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

// The words are compared without regard to case; what is none of them may still be a number, so
// "2" is true and "0.0" is false.
bool ParseFlag(std::string_view t, bool& out) {
    static const char* yes[] = {"true", "t", "yes", "y", "1", "-1"};
    static const char* no[] = {"false", "f", "no", "n", "0"};
    // The comma expression assigns the flag and then returns the second true, which says the text
    // was understood. The loop for "no" therefore also returns true while out is false.
    for (const char* y : yes)
        if (SameText(t, y)) return out = true, true;
    for (const char* n : no)
        if (SameText(t, n)) return out = false, true;
    double d;
    if (ParseNumber(t, d)) return out = d != 0.0, true;
    return false;
}

// A value the user or the code gives a field, in the field's own type.
Variant ConvertForField(const TField& field, const Variant& value) {
    if (value.IsNothing()) return Variant::Null();
    const db::FieldType type = field.DataType();
    const std::optional<std::string_view> text =
        value.IsText() ? std::optional<std::string_view>(value.AsText()) : std::nullopt;
    // Parsing works on the trimmed copy, while the refusal of an unreadable text quotes it as it
    // was typed. Text and Blob fields read the value itself further down, so their leading and
    // trailing spaces are kept.
    std::string trimmed = text ? TrimCopy(*text) : std::string();
    // A number typed in Arabic-Indic digits, or pasted as grids show it ("1,234.50"), reads
    // as the number.
    if (text && (type == db::FieldType::Integer || type == db::FieldType::Int64 || type == db::FieldType::Float ||
                 type == db::FieldType::Money))
        trimmed = TypedNumberText(trimmed);
    // A box holding nothing but spaces makes a number or a flag Null. For Text and Blob fields a
    // blank text is a value of its own and goes on.
    if (text && trimmed.empty() && type != db::FieldType::Text && type != db::FieldType::Blob) return Variant::Null();
    switch (type) {
        case db::FieldType::Integer:
        case db::FieldType::Int64: {
            int64_t v = 0;
            if (text) {
                std::optional<int64_t> whole = ReadInteger(trimmed);
                if (!whole) BadValue(field, *text, "integer value", "عدداً صحيحاً صالحاً");
                v = *whole;
            } else if (value.kind() == Variant::Kind::Float) {
                double d = value.AsFloat();
                // int64_t ends near 9.22e18, and converting a double beyond its range is undefined
                // behaviour, so the limit lies a little below. NaN and infinity are refused by the
                // same test.
                if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                    BadValue(field, value.AsString(), "integer value", "عدداً صحيحاً صالحاً");
                // Rounds to the nearest whole number, halves to the even one in the default
                // rounding mode: 2.5 gives 2 and 3.5 gives 4.
                v = int64_t(std::nearbyint(d));
            } else {
                v = value.AsInt64();
            }
            // The narrowing to 32 bits comes only after the range test. 3000000000 is refused for
            // an Integer field and accepted for an Int64 one.
            if (type == db::FieldType::Integer) {
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                    BadValue(field, std::to_string(v), "integer value", "عدداً صحيحاً صالحاً");
                return Variant(int32_t(v));
            }
            return Variant(v);
        }
        case db::FieldType::Float: {
            if (!text) return Variant(value.AsFloat());
            double d = 0;
            if (!ParseNumber(trimmed, d)) BadValue(field, *text, "number", "رقماً صالحاً");
            return Variant(d);
        }
        case db::FieldType::Money: {
            try {
                switch (value.kind()) {
                    case Variant::Kind::Money:
                        return value;
                    case Variant::Kind::Int:
                    case Variant::Kind::Int64:
                    case Variant::Kind::Bool:
                        return Variant(Currency::FromInt64(value.AsInt64()));
                    case Variant::Kind::Float: {
                        double d = value.AsFloat();
                        // This break leaves the inner switch only, so a NaN or an infinity goes on
                        // to the refusal after the try block.
                        if (!std::isfinite(d)) break;
                        return Variant(Currency::FromDouble(d));
                    }
                    default:
                        if (auto c = Currency::Parse(trimmed)) return Variant(*c);
                }
            } catch (const std::exception&) {
            }
            // One refusal serves three cases: a number that is not finite, a text Currency cannot
            // parse, and anything the conversions throw. BadValue does not return, so control does
            // not run on into the Flag case.
            BadValue(field, value.AsString(), "number", "رقماً صالحاً");
        }
        case db::FieldType::Flag: {
            if (!text) return Variant(value.AsBool());
            bool b = false;
            if (!ParseFlag(trimmed, b)) BadValue(field, *text, "Boolean value", "قيمة منطقية صالحة");
            return Variant(b);
        }
        case db::FieldType::Text: {
            std::string s = value.AsString();
            // A size of 0 sets no limit. The length is counted in characters, not bytes: ten
            // Arabic letters fit a field of size 10 though they take 20 bytes.
            if (field.Size() > 0 && CodePoints(s) > size_t(field.Size())) {
                std::string n = std::to_string(field.Size());
                throw TBiTextError({"النص أطول مما يسمح به الحقل '" + field.DisplayLabel + "' (" + n + " حرفاً).",
                                    "The text is longer than field '" + field.DisplayLabel + "' allows (" + n +
                                        " characters)."});
            }
            return Variant(std::move(s));
        }
        case db::FieldType::Blob: {
            // A value that is no blob is stored as the bytes of its text.
            if (const Blob* b = value.AsBlob()) return Variant(*b);
            std::string s = value.AsString();
            return Variant(Blob(s.begin(), s.end()));
        }
    }
    return value;
}

// A value read back from the database (RETURNING has no declared types on SQLite), in
// the field's type; never fails.
Variant CoerceRead(db::FieldType type, const Variant& v) {
    if (v.IsNothing()) return Variant::Null();
    switch (type) {
        case db::FieldType::Integer:
            return Variant(v.AsInt());
        case db::FieldType::Int64:
            return Variant(v.AsInt64());
        case db::FieldType::Float:
            return Variant(v.AsFloat());
        case db::FieldType::Money:
            return Variant(v.AsCurrency());
        case db::FieldType::Flag:
            return Variant(v.AsBool());
        case db::FieldType::Text:
            return v.kind() == Variant::Kind::Text ? v : Variant(v.AsString());
        case db::FieldType::Blob:
            return v;
    }
    return v;
}

// have is the stored value and want the one looked for; the order matters for partialKey. Two
// Nulls are equal and a Null never equals a value, so Locate can search for Null. RereadRecord
// uses the same test to find values changed in the database.
bool SameFieldValue(const Variant& have, db::FieldType type, const Variant& want, const TLocateOptions& options) {
    if (have.IsNothing() || want.IsNothing()) return have.IsNothing() && want.IsNothing();
    switch (type) {
        case db::FieldType::Integer:
        case db::FieldType::Int64:
            // The second test keeps a fractional value from matching the whole number it converts
            // to: a search for 5.5 finds neither 5 nor 6.
            return have.AsInt64() == want.AsInt64() && want.AsFloat() == double(want.AsInt64());
        case db::FieldType::Float:
            return have.AsFloat() == want.AsFloat();
        case db::FieldType::Money:
            return have.AsCurrency() == want.AsCurrency();
        case db::FieldType::Flag:
            return have.AsBool() == want.AsBool();
        default:
            break;
    }
    std::string a = have.AsString(), b = want.AsString();
    if (options.caseInsensitive) {
        a = LowerAscii(a);
        b = LowerAscii(b);
    }
    // With partialKey the wanted text need only begin the stored one: "Ah" finds "Ahmad", and an
    // empty text finds every value that is not Null. Numbers and flags have returned above, so
    // neither option affects them.
    return options.partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
}

}  // namespace

// ---- TField ----

TField::TField(Tx60ADODataSet& owner, int index, db::FieldDef def, TFieldKind kind)
    : DisplayLabel(def.name), owner_(owner), index_(index), def_(std::move(def)), kind_(kind) {}

// While editing this is the value from when Edit began, or the one RereadRecord has put in its
// place since. A new record has no old values, so Null is given; in the other states old and
// present value are the same.
const Variant& TField::OldValue() const {
    switch (owner_.state_) {
        case TDataSetState::dsEdit:
            return owner_.oldValues_[size_t(index_)];
        case TDataSetState::dsInsert:
            return kNull;
        default:
            return Value();
    }
}

// What may be written depends on the field's kind and the state: a data field in edit or insert, a
// calculated field only while OnCalcFields runs, an internal one in either. A handler of
// OnCalcFields that sets a data field is therefore refused even if the record is being edited.
void TField::SetValue(const Variant& value) {
    const TDataSetState state = owner_.state_;
    const bool calculating = state == TDataSetState::dsCalcFields;
    if (kind_ == TFieldKind::fkCalculated && !calculating)
        throw db::DbError("Field '" + def_.name + "' cannot be modified");
    if (kind_ == TFieldKind::fkData && state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        throw db::DbError("Dataset not in edit or insert mode");
    if (kind_ == TFieldKind::fkInternalCalc && !calculating && state != TDataSetState::dsEdit &&
        state != TDataSetState::dsInsert)
        throw db::DbError("Dataset not in edit or insert mode");
    if (ReadOnly && !calculating) throw db::DbError("Field '" + def_.name + "' cannot be modified");
    // The conversion is finished before AssignValue starts, so a refused value throws with the
    // earlier value still in place and the record not marked as modified.
    owner_.AssignValue(index_, ConvertForField(*this, value));
    // A value set by OnCalcFields is a result and no change of the record. Going on would fire
    // OnChange and tell the observers for every row that CalculateAll walks.
    if (calculating) return;
    if (OnChange) OnChange(*this);
    owner_.Notify(TDataEvent::FieldChanged, this);
}

std::string TField::GetText(bool displayText) const {
    // The database keeps every date as the integer yyyymmdd in a column named "..._date":
    // a plain field a form declared on one shows it as the date field would.
    if (ShowsDates(*this)) return DateFieldText(*this);
    const Variant& value = Value();
    if (value.IsNothing()) return {};
    // DisplayFormat applies only to the display text of a numeric value; when displayText is false
    // the value comes without it.
    if (displayText && !DisplayFormat.empty() && value.IsNumeric())
        return ui::FormatFloat(DisplayFormat, value.AsFloat());
    return AsString();
}

// OnGetText runs last and receives the finished text, the date or number format already applied;
// what it leaves in text is what the caller gets.
std::string TField::TextOf(bool displayText) const {
    std::string text = GetText(displayText);
    if (OnGetText) OnGetText(*this, text, displayText);
    return text;
}

// Just one path runs. A handler in OnSetText replaces the reading of the text altogether and must
// store the value itself. The date test stands here so that a plain field declared on a date
// column reads dates too.
void TField::SetText(std::string_view text) {
    if (OnSetText)
        OnSetText(*this, text);
    else if (ShowsDates(*this))
        SetTypedDateFieldText(*this, text);
    else
        SetTextValue(text);
}

// ---- Tx60ADODataSet: life and fields ----

Tx60ADODataSet::Tx60ADODataSet(Tx11AdoConnection* connection) { SetConnection(connection); }

// Walks a copy, because each Notification calls Set_Security(nullptr), which erases the dataset
// from consultedBy_ during the loop. Without this the datasets would keep a pointer to a destroyed
// object.
Tx60DataSetRights::~Tx60DataSetRights() {
    for (Tx60ADODataSet* dataSet : std::vector<Tx60ADODataSet*>(consultedBy_)) dataSet->Notification(*this);
}

// The dataset does not own the rights object. Each side knows the other, so whichever is destroyed
// first unhooks itself; the dataset must leave the old object's list before it joins the new
// one's.
void Tx60ADODataSet::Set_Security(Tx60DataSetRights* rights) {
    if (security_ == rights) return;
    if (security_) std::erase(security_->consultedBy_, this);
    security_ = rights;
    if (security_) security_->consultedBy_.push_back(this);
}

void Tx60ADODataSet::Notification(Tx60DataSetRights& removed) {
    if (security_ == &removed) Set_Security(nullptr);
}

Tx60ADODataSet::~Tx60ADODataSet() {
    // Leaves the rights object's list while this object is still whole. The next step turns alive_
    // false for a delete confirmation that may be answered after the dataset is gone: its callback
    // tests the flag before it touches a member.
    Set_Security(nullptr);
    *alive_ = false;
    // A copy is walked, since an observer told of the end may remove itself from observers_.
    for (TDataSetObserver* observer : std::vector<TDataSetObserver*>(observers_)) observer->DataSetDestroyed(*this);
    if (connection_) connection_->DetachDataSet(this);
}

void Tx60ADODataSet::SetConnection(Tx11AdoConnection* connection) {
    if (connection_ == connection) return;
    if (connection_) connection_->DetachDataSet(this);
    connection_ = connection;
    if (connection_) connection_->AttachDataSet(this);
    // An open dataset that loses its connection becomes inactive at once, without the events and
    // the notice of Close. Moving from one connection to another keeps the rows already read.
    if (!connection_ && Active()) {
        state_ = TDataSetState::dsInactive;
        rows_.clear();
        cells_.clear();
        current_ = -1;
    }
}

namespace {
// A name already in lower case against one in any case, as SameText compares them.
int CompareLowered(std::string_view lowered, std::string_view name) {
    // Only name is folded here, so the first argument must be lower case already. The result
    // orders as well as compares: where one name begins the other, the shorter comes first, as
    // "trans" before "trans_id".
    const size_t common = std::min(lowered.size(), name.size());
    for (size_t i = 0; i < common; ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] + 32) : name[i];
        // Bytes are compared as unsigned, so that UTF-8 bytes above 127 sort after the ASCII
        // letters whatever the sign of char.
        if (lowered[i] != c) return static_cast<unsigned char>(lowered[i]) < static_cast<unsigned char>(c) ? -1 : 1;
    }
    return lowered.size() == name.size() ? 0 : lowered.size() < name.size() ? -1 : 1;
}
}  // namespace

namespace {
// A name's hash as its lower-case text's, so that names equal without regard to case meet.
size_t CaseBlindHash(std::string_view name) {
    // Must fold letters exactly as CompareLowered and LowerAscii do; a name folded otherwise here
    // would be looked for in the wrong place and reported as not found.
    uint64_t h = 1469598103934665603ull;
    for (const char ch : name) {
        const char c = ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
        h = (h ^ uint64_t(static_cast<unsigned char>(c))) * 1099511628211ull;
    }
    // The callers keep only the low bits of the result, so the high ones are mixed into them.
    return size_t(h ^ (h >> 29));
}
}  // namespace

// Entry i of fieldsByName_ is field i, which IndexNamesTheFields relies on. nameSlots_ is a hash
// table of entry numbers beside it, with -1 for an empty slot and the next slot tried on a
// collision.
void Tx60ADODataSet::IndexFieldNames() {
    fieldsByName_.clear();
    fieldsByName_.reserve(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) fieldsByName_.emplace_back(LowerAscii(fields_[i]->FieldName()), int(i));
    // The number of slots stays a power of two, so that a mask can pick one, and at least twice
    // the number of names, so that every probe meets an empty slot and ends. Four names get 8
    // slots, five get 16.
    size_t slots = 8;
    while (slots < fieldsByName_.size() * 2) slots *= 2;
    nameSlots_.assign(slots, -1);
    for (size_t entry = 0; entry < fieldsByName_.size(); ++entry) {
        // Of equal names the first field's is the one found.
        for (size_t slot = CaseBlindHash(fieldsByName_[entry].first) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            if (nameSlots_[slot] < 0) {
                nameSlots_[slot] = int(entry);
                break;
            }
            if (fieldsByName_[size_t(nameSlots_[slot])].first == fieldsByName_[entry].first) break;
        }
    }
    fieldsByNameStale_ = false;
    // The hints hold entry numbers of the former index; kept, they could answer with another field
    // or reach past the end.
    for (TNameHint& hint : nameHints_) hint.entry = -1;
}

TField* Tx60ADODataSet::FindField(std::string_view name) {
    // Changes to the fields only mark the index stale; it is rebuilt at the first question after
    // them.
    if (fieldsByNameStale_) IndexFieldNames();
    // Screens ask for the same few names, mostly as the same literals, many times an event:
    // the entry a name's text was last found at is tried first. The address is only a guess
    // (a buffer holds one name after another); the text found there last time must match
    // byte for byte. Literals lie a few bytes apart: every bit of the address picks the slot.
    const uint64_t spread = uint64_t(reinterpret_cast<uintptr_t>(name.data())) * 0x9E3779B97F4A7C15ull;
    TNameHint& hint = nameHints_[size_t(spread >> 32) % nameHints_.size()];
    if (hint.text == name.data() && hint.entry >= 0 && hint.asked == name)
        return fields_[size_t(fieldsByName_[size_t(hint.entry)].second)].get();
    const size_t mask = nameSlots_.size() - 1;
    for (size_t slot = CaseBlindHash(name) & mask;; slot = (slot + 1) & mask) {
        const int entry = nameSlots_[slot];
        // An empty slot ends the search: had the name been indexed, the probe that placed it would
        // have stopped here at the latest.
        if (entry < 0) return nullptr;
        if (CompareLowered(fieldsByName_[size_t(entry)].first, name) != 0) continue;
        // Only a name that was found is remembered. The text is copied as it was asked, case
        // included, because the buffer at that address may hold another name by the next call.
        hint.text = name.data();
        hint.asked.assign(name);
        hint.entry = entry;
        return fields_[size_t(fieldsByName_[size_t(entry)].second)].get();
    }
}

// Tells whether the index built before a reopening still fits the new list of fields, place by
// place and without regard to case. The slots need no test, since they follow from the names and
// their order.
bool Tx60ADODataSet::IndexNamesTheFields() const {
    if (fieldsByName_.size() != fields_.size()) return false;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fieldsByName_[i].second != int(i) || CompareLowered(fieldsByName_[i].first, fields_[i]->FieldName()) != 0)
            return false;
    return true;
}

TField& Tx60ADODataSet::FieldByName(std::string_view name) {
    if (TField* f = FindField(name)) return *f;
    throw db::DbError("Field '" + std::string(name) + "' not found");
}

// For now the field stands at the end of the list; OpenFrom puts it behind the query's columns and
// numbers it anew. It is never written to the database, as writable_ admits data fields only.
// Names are compared without regard to case, so "total" is refused beside "Total".
TField& Tx60ADODataSet::AddField(std::string_view name, db::FieldType type, TFieldKind kind) {
    if (Active()) throw db::DbError("Cannot perform this operation on an open dataset");
    if (kind == TFieldKind::fkData) throw db::DbError("Only calculated and internal fields can be added");
    if (FindField(name)) throw db::DbError("Field '" + std::string(name) + "' already exists");
    db::FieldDef def;
    def.name = std::string(name);
    def.type = type;
    fields_.push_back(std::make_unique<TField>(*this, int(fields_.size()), std::move(def), kind));
    fieldsByNameStale_ = true;
    return *fields_.back();
}

// Takes over the field. The declared mark makes OpenFrom insist that the query returns such a
// column, and keeps this very object whatever the column's type, as long as CheckColumn accepts
// it.
void Tx60ADODataSet::AddDeclaredField(std::unique_ptr<TField> field) {
    if (Active()) throw db::DbError("Cannot perform this operation on an open dataset");
    if (FindField(field->FieldName())) throw db::DbError("Field '" + field->FieldName() + "' already exists");
    field->declared_ = true;
    field->index_ = int(fields_.size());
    fields_.push_back(std::move(field));
    fieldsByNameStale_ = true;
}

std::string Tx60ADODataSet::RowText(int row, int field, bool displayText) {
    if (row < 0 || size_t(row) >= rows_.size() || field < 0 || size_t(field) >= fields_.size()) return {};
    const TField& f = *fields_[size_t(field)];
    // During an insert current_ still names a stored row while the fields read the new record's
    // buffer, so that state does not count as live and the row is read by peeking. In dsEdit the
    // live text shows what has been typed so far.
    const bool live = row == current_ && (state_ == TDataSetState::dsBrowse || state_ == TDataSetState::dsEdit);
    if (live) return displayText ? f.DisplayText() : f.Text();
    const Variant* saved = peekRow_;
    // peekRow_ makes the fields read another row's cells while their texts are built, handlers
    // included, without moving the cursor. The earlier pointer is put back even when a handler
    // throws, which also lets a handler ask for a further row.
    peekRow_ = Cells(rows_[size_t(row)]);
    try {
        std::string text = displayText ? f.DisplayText() : f.Text();
        peekRow_ = saved;
        return text;
    } catch (...) {
        peekRow_ = saved;
        throw;
    }
}

// 0 stands for no row, as it does in GetBookmark and RestoreEdit.
Tx60ADODataSet::TBookmark Tx60ADODataSet::RowBookmark(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].bookmark : 0;
}

// Reads the stored cells even for the record being edited, so a value typed and not yet posted is
// not seen here, while RowText does show it.
const Variant& Tx60ADODataSet::RowValue(int row, int field) const {
    if (row < 0 || size_t(row) >= rows_.size() || field < 0 || size_t(field) >= fields_.size()) return kNull;
    return Cells(rows_[size_t(row)])[size_t(field)];
}

Tx60ADODataSet::Row* Tx60ADODataSet::CurrentRow() {
    return current_ >= 0 && size_t(current_) < rows_.size() ? &rows_[size_t(current_)] : nullptr;
}

const Tx60ADODataSet::Row* Tx60ADODataSet::CurrentRow() const {
    return current_ >= 0 && size_t(current_) < rows_.size() ? &rows_[size_t(current_)] : nullptr;
}

// Finds the values that belong to the state: buffer_ while editing or inserting, calcRow_ while
// OnCalcFields runs, otherwise the current row's cells. Where there is no such row the answer is
// the shared Null.
const Variant& Tx60ADODataSet::OtherValue(int field) const {
    if (size_t(field) >= fields_.size()) return kNull;
    const Variant* row = nullptr;
    switch (state_) {
        case TDataSetState::dsInactive:
            return kNull;
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
            row = buffer_.size() == fields_.size() ? buffer_.data() : nullptr;
            break;
        case TDataSetState::dsCalcFields:
            row = calcRow_;
            break;
        default:
            if (const Row* current = CurrentRow()) row = Cells(*current);
    }
    // A peeked row goes before the current one, except during a calculation, where the handler
    // must see the row being calculated.
    if (peekRow_ && state_ != TDataSetState::dsCalcFields) row = peekRow_;
    return row ? row[size_t(field)] : kNull;
}

void Tx60ADODataSet::AssignValue(int field, Variant value) {
    // A calculated result goes straight into the row in hand. It marks nothing as assigned or
    // modified, so calculating alone never makes a record count as changed.
    if (state_ == TDataSetState::dsCalcFields) {
        calcRow_[size_t(field)] = std::move(value);
        return;
    }
    buffer_[size_t(field)] = std::move(value);
    // The mark counts even when the value is Null: WriteInsert then writes the Null, whereas a
    // column never assigned is left out and gets the database's default.
    assigned_[size_t(field)] = true;
    modified_ = true;
    // Only a data field sets the calculation going; an internal field can be set without running
    // OnCalcFields.
    if (fields_[size_t(field)]->FieldKind() == TFieldKind::fkData) CalculateFields(buffer_.data());
}

void Tx60ADODataSet::Notify(TDataEvent event, TField* field) {
    if (observers_.empty()) return;  // a dataset no control shows: walking it costs nothing more
    // Events are not queued while controls are disabled. One mark is kept, and EnableControls
    // sends a single RowsChanged for however many there were.
    if (disableCount_ > 0) {
        pendingNotify_ = true;
        return;
    }
    // An observer told may add or remove observers: those told are the ones there were. A
    // field's every change tells them, so the usual few are copied without the heap.
    std::array<TDataSetObserver*, 4> few;
    if (observers_.size() <= few.size()) {
        const size_t count = observers_.size();
        std::copy(observers_.begin(), observers_.end(), few.begin());
        for (size_t i = 0; i < count; ++i) few[i]->DataSetEvent(*this, event, field);
        return;
    }
    for (TDataSetObserver* o : std::vector<TDataSetObserver*>(observers_)) o->DataSetEvent(*this, event, field);
}

void Tx60ADODataSet::AddObserver(TDataSetObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void Tx60ADODataSet::RemoveObserver(TDataSetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Tx60ADODataSet::DisableControls() { ++disableCount_; }

// Calls nest with DisableControls: only the one that brings the count back to 0 tells the
// observers, and an extra call is ignored, since the count does not go below 0.
void Tx60ADODataSet::EnableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingNotify_) {
        pendingNotify_ = false;
        Notify(TDataEvent::RowsChanged);
    }
}

// row must point at one value for each field, either buffer_ or a stored row's cells. The state
// changes to dsCalcFields for the length of the handler, which is what lets it write the
// calculated fields.
void Tx60ADODataSet::CalculateFields(Variant* row) {
    if (!OnCalcFields || calculatedFields_.empty()) return;
    // Cleared first, so that a field the handler does not set this time is Null and does not keep
    // its last result.
    for (int field : calculatedFields_) row[size_t(field)] = Variant::Null();
    const TDataSetState saved = state_;
    Variant* savedRow = calcRow_;
    state_ = TDataSetState::dsCalcFields;
    calcRow_ = row;
    try {
        OnCalcFields(*this);
    } catch (...) {
        // The state must come back also when the handler throws; otherwise the dataset would go on
        // refusing writes to its data fields.
        state_ = saved;
        calcRow_ = savedRow;
        throw;
    }
    state_ = saved;
    calcRow_ = savedRow;
}

void Tx60ADODataSet::CalculateAll() {
    if (!OnCalcFields) return;
    for (const Row& row : rows_) CalculateFields(Cells(row));
}

// ---- opening ----

void Tx60ADODataSet::Open() {
    if (Active()) return;
    // Fired before the SQL and its parameters are read, so the handler may still set them.
    Fire(BeforeOpen);
    if (inMemory_) {
        OpenFrom(db::RecordSet(memoryFields_));
        return;
    }
    if (!connection_) throw db::DbError("Missing Connection or ConnectionString");
    OpenFrom(connection_->Db().Query(SqlText(), Parameters));
}

// Opens on rows the caller has already read. The path is the same as in Open from here on, events
// included, but no query is run.
void Tx60ADODataSet::OpenRead(db::RecordSet rows) {
    if (Active()) return;
    Fire(BeforeOpen);
    OpenFrom(std::move(rows));
}

// From now on the dataset lives in memory: Open builds its record set from memoryFields_ alone,
// and WriteInsert, WriteUpdate and WriteDelete return at once.
void Tx60ADODataSet::CreateDataSet(std::vector<db::FieldDef> fields) {
    Close();
    inMemory_ = true;
    memoryFields_ = std::move(fields);
    Open();
}

void Tx60ADODataSet::OpenFrom(db::RecordSet rs) {
    // All declared fields are checked before anything is moved, so a missing column or a wrong
    // type throws with fields_ as it was and the dataset still closed.
    for (auto& f : fields_) {
        if (!f->declared_) continue;
        int column = -1;
        for (int i = 0; i < rs.FieldCount() && column < 0; ++i)
            if (SameText(rs.Field(i).name, f->FieldName())) column = i;
        if (column < 0) throw db::DbError(Name + ": Field '" + f->FieldName() + "' not found");
        f->CheckColumn(rs.Field(column));
    }

    // Fields keep their objects across opens when the columns are the same, so a form
    // may hold on to a field.
    std::vector<std::unique_ptr<TField>> old = std::move(fields_);
    fields_.clear();
    // Remembers whether the index was fresh before marking it stale; only a fresh index may be
    // kept once the new fields are known.
    const bool indexWasFresh = !std::exchange(fieldsByNameStale_, true);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const db::FieldDef& def = rs.Field(i);
        // A declared field is matched by name alone, as its type was checked above; another one
        // must have the same type too, or it is replaced. An entry already taken has become null
        // and is passed over, so two columns of one name get two objects.
        auto reuse = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<TField>& f) {
            return f && f->FieldKind() == TFieldKind::fkData && SameText(f->FieldName(), def.name) &&
                   (f->declared_ || f->DataType() == def.type);
        });
        if (reuse != old.end()) {
            (*reuse)->def_ = def;
            (*reuse)->index_ = i;
            fields_.push_back(std::move(*reuse));
        } else if (IsDateColumn(def)) {
            fields_.push_back(std::make_unique<Tx11DateField>(*this, i, def, TFieldKind::fkData));
        } else {
            fields_.push_back(std::make_unique<TField>(*this, i, def, TFieldKind::fkData));
        }
    }
    // What is left are fields the query did not return. Data fields among them are destroyed with
    // old, so a reference a caller held to one ends here; calculated and internal fields move
    // behind the query's columns.
    for (auto& f : old) {
        if (!f || f->FieldKind() == TFieldKind::fkData) continue;
        const bool returned = std::any_of(fields_.begin(), fields_.end(), [&](const std::unique_ptr<TField>& kept) {
            return SameText(kept->FieldName(), f->FieldName());
        });
        if (returned) continue;  // the query now returns a column of that name
        f->index_ = int(fields_.size());
        fields_.push_back(std::move(f));
    }
    // A document's lines are read again after every save with the same columns: their index
    // by name then stays as it is.
    fieldsByNameStale_ = !(indexWasFresh && IndexNamesTheFields());
    calculatedFields_.clear();
    for (const auto& f : fields_)
        if (f->FieldKind() == TFieldKind::fkCalculated) calculatedFields_.push_back(f->Index());

    // The record set's values become the rows as they are, one block for all of them; the
    // calculated and internal fields, when there are any, get their room after each row's
    // data.
    const size_t width = fields_.size();
    const size_t dataWidth = size_t(rs.FieldCount());
    const size_t count = rs.RowCount();
    if (width == dataWidth) {
        db::RecordSet::KeepSpareValues(std::exchange(cells_, rs.TakeValues()));
    } else {
        std::vector<Variant> values = rs.TakeValues();
        cells_.clear();
        cells_.reserve(count * width);
        // With three columns and one calculated field, width is 4: row 2 starts at cell 8, its
        // data fills cells 8 to 10, and cell 11 is Null until it is calculated.
        for (size_t r = 0; r < count; ++r) {
            auto first = values.begin() + std::ptrdiff_t(r * dataWidth);
            cells_.insert(cells_.end(), std::make_move_iterator(first),
                          std::make_move_iterator(first + std::ptrdiff_t(dataWidth)));
            cells_.resize(cells_.size() + (width - dataWidth), Variant::Null());
        }
    }
    rows_.resize(count);
    // Bookmarks are numbered on from one open to the next, so a bookmark kept over a Requery finds
    // no row instead of a wrong one.
    for (size_t r = 0; r < count; ++r) rows_[r] = Row{r * width, ++nextBookmark_};
    // The new columns may come from other tables, so the next write works out its target and keys
    // again.
    targetResolved_ = false;
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // Calculated after the state is dsBrowse and before anyone is told, so observers and AfterOpen
    // find an open dataset with its calculated values in place. AfterScroll follows only when
    // there is a row to stand on.
    CalculateAll();
    Notify(TDataEvent::Opened);
    Fire(AfterOpen);
    if (!rows_.empty()) Fire(AfterScroll);
}

// An edit in progress is neither posted nor cancelled here; its buffer simply stops being read.
// The field objects stay, so references to them hold while the dataset is closed.
void Tx60ADODataSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    state_ = TDataSetState::dsInactive;
    rows_.clear();
    // The values go to the thread's next query, which writes over them.
    db::RecordSet::KeepSpareValues(std::exchange(cells_, {}));
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    Notify(TDataEvent::Closed);
    Fire(AfterClose);
}

void Tx60ADODataSet::Requery() {
    CheckActive();
    // Must come before Close, which would drop a pending edit: changes are posted here while their
    // row still exists. After Open the cursor stands on the first row.
    CheckBrowseMode();
    Close();
    Open();
}

void Tx60ADODataSet::CheckActive() const {
    if (!Active()) throw db::DbError("Cannot perform this operation on a closed dataset");
}

void Tx60ADODataSet::CheckCanModify() const {
    if (ReadOnly) throw db::DbError("Cannot modify a read-only dataset");
}

// ---- navigation ----

template <class Move>
void Tx60ADODataSet::Scroll(Move&& move) {
    CheckActive();
    // A pending record is settled first. That may add a row and move current_, so a new position
    // that depends on the present one has to be worked out inside move, as MoveBy does.
    CheckBrowseMode();
    Fire(BeforeScroll);
    move();
    Notify(TDataEvent::Scrolled);
    Fire(AfterScroll);
}

void Tx60ADODataSet::First() {
    Scroll([this] {
        current_ = rows_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.empty();
    });
}

void Tx60ADODataSet::Last() {
    Scroll([this] {
        // With no rows this gives -1, the mark for no current row.
        current_ = int(rows_.size()) - 1;
        eof_ = true;
        bof_ = rows_.empty();
    });
}

int Tx60ADODataSet::MoveBy(int distance) {
    int moved = 0;
    Scroll([&] {
        if (rows_.empty()) {
            bof_ = eof_ = true;
            return;
        }
        const int last = int(rows_.size()) - 1;
        // Stops at the ends. With five rows and current_ at 3, MoveBy(4) gives target 4, returns 1
        // and sets eof_, because 3 + 4 lies beyond the last index 4.
        int target = std::clamp(current_ + distance, 0, last);
        moved = target - current_;
        if (distance > 0) {
            // Landing on the last row does not set eof_; only a step beyond it does. A loop of
            // Next until Eof therefore still handles the last row.
            eof_ = current_ + distance > last;
            if (moved != 0) bof_ = false;
        } else if (distance < 0) {
            bof_ = current_ + distance < 0;
            if (moved != 0) eof_ = false;
        }
        current_ = target;
    });
    return moved;
}

void Tx60ADODataSet::Next() {
    // The walk of a report or an export: browsing, with no event to fire and no control to
    // tell, moving on is only the step.
    if (state_ == TDataSetState::dsBrowse && !BeforeScroll && !AfterScroll && observers_.empty() &&
        size_t(current_) + 1 < rows_.size()) {
        // The test above fails on the last row, so that MoveBy sets eof_, and on an empty dataset:
        // -1 cast to size_t and raised by one wraps to 0, which is not below a size of 0.
        ++current_;
        bof_ = eof_ = false;
        return;
    }
    MoveBy(1);
}

void Tx60ADODataSet::Prior() { MoveBy(-1); }

// Counted from 1, with 0 for no current row. During an insert it is the place the new row will
// take.
int Tx60ADODataSet::RecNo() const {
    if (state_ == TDataSetState::dsInsert) return insertAt_ + 1;
    return current_ + 1;
}

void Tx60ADODataSet::SetRecNo(int recNo) {
    CheckActive();
    if (rows_.empty()) return;
    MoveBy(std::clamp(recNo, 1, int(rows_.size())) - 1 - current_);
}

Tx60ADODataSet::TBookmark Tx60ADODataSet::GetBookmark() const {
    const Row* row = CurrentRow();
    return row ? row->bookmark : 0;
}

bool Tx60ADODataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    // Posting an insert first: it moves the rows the search below points into.
    CheckBrowseMode();
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.bookmark == bookmark; });
    // A row no longer there gives false without a scroll or its events, but a pending edit has
    // been posted or cancelled by then.
    if (it == rows_.end()) return false;
    Scroll([&] {
        current_ = int(it - rows_.begin());
        bof_ = eof_ = false;
    });
    return true;
}

bool Tx60ADODataSet::Locate(std::string_view keyFields, const std::vector<Variant>& values, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (const std::string& name : SplitNames(keyFields)) keys.push_back(&FieldByName(name));
    // Values and names are paired by position, so their numbers must agree; blank names do not
    // count, as SplitNames has dropped them.
    if (keys.size() != values.size()) throw db::DbError("Locate: the number of values differs from the fields");
    // The search starts at the first row every time, wherever the cursor stands, and stops at the
    // first match. Without a match the cursor is left alone and no scroll events fire.
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k)
            match = SameFieldValue(Cells(rows_[r])[size_t(keys[k]->Index())], keys[k]->DataType(), values[k], options);
        if (!match) continue;
        Scroll([&] {
            current_ = int(r);
            bof_ = eof_ = false;
        });
        return true;
    }
    return false;
}

// ---- changes ----

void Tx60ADODataSet::CheckBrowseMode() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // A record nobody changed is cancelled, so an Append that is then left writes no empty row.
    // Defaults set in OnNewRecord do not count as changes, because BeginInsert clears modified_
    // after it.
    if (modified_)
        Post();
    else
        Cancel();
}

void Tx60ADODataSet::Edit() {
    CheckActive();
    // A second Edit keeps the buffer and the old values of the first; filling them again would
    // lose what has been typed.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // With no row to edit a new record is begun, and then the guards for adding apply, not those
    // for editing.
    if (rows_.empty()) {
        Append();
        return;
    }
    CheckCanModify();
    DoBeforeEdit();
    const Variant* row = Cells(rows_[size_t(current_)]);
    // The row's cells stay as they are until Post, so Cancel need only drop the buffer. oldValues_
    // keeps a second copy, from which WriteUpdate finds what changed and builds its WHERE.
    buffer_.assign(row, row + fields_.size());
    bufferBookmark_ = rows_[size_t(current_)].bookmark;
    oldValues_ = buffer_;
    assigned_.assign(fields_.size(), false);
    modified_ = false;
    state_ = TDataSetState::dsEdit;
    Notify(TDataEvent::StateChanged);
    Fire(AfterEdit);
}

void Tx60ADODataSet::Insert() { BeginInsert(false); }

void Tx60ADODataSet::Append() { BeginInsert(true); }

void Tx60ADODataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    Fire(BeforeScroll);
    buffer_.assign(fields_.size(), Variant::Null());
    // Given at the start of the insert and not at Post, so that a snapshot taken meanwhile can
    // find the row again once it has been posted.
    bufferBookmark_ = ++nextBookmark_;
    oldValues_.assign(fields_.size(), Variant::Null());
    assigned_.assign(fields_.size(), false);
    beforeInsert_ = current_;
    // Insert puts the record before the current row, Append at the end, and on an empty dataset
    // both come to 0. With five rows and current_ at 2, Insert gives 2 and Append gives 5.
    insertAt_ = append || current_ < 0 ? int(rows_.size()) : current_;
    // Set before OnNewRecord fires, since the handler's defaults go through SetValue, which
    // refuses data fields outside edit and insert.
    state_ = TDataSetState::dsInsert;
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // current_ has not been moved and no row was added, so setting the state back is enough to
        // return to the row the user was on.
        state_ = TDataSetState::dsBrowse;
        throw;
    }
    CalculateFields(buffer_.data());
    modified_ = false;
    bof_ = eof_ = false;
    Notify(TDataEvent::StateChanged);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

namespace {

// A date the written table cannot be without, emptied: the user is asked for the date
// rather than shown the database's refusal. Only a date made empty since Edit or Insert can
// be one (a stored row holds its date, a column nobody gave a value is not written), so the
// column's declaration is read for those alone.
void RefuseMissingDates(Tx60ADODataSet& ds, const std::vector<bool>& writable, const std::vector<bool>& assigned) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        const size_t at = size_t(f.Index());
        // EmptyDateOf may read the catalogue, so it stands last, after the tests that cost
        // nothing.
        if (!writable[at] || !assigned[at] || !f.IsNull() || !ShowsDates(f) || EmptyDateOf(f) != TEmptyDate::Refused)
            continue;
        const TBiText& text = DateNeededText();
        // Leaves Post by an exception at the first missing date: nothing has been written, and the
        // record is still being edited.
        ShowErrorBoxBiDiThenAbort(text.arabic, text.english, ds.RightToLeft);
    }
}

}  // namespace

void Tx60ADODataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    Fire(BeforePost);
    if (!inMemory_) {
        // Fills writable_, which the date check on the next line reads.
        ResolveUpdateTarget();
        RefuseMissingDates(*this, writable_, assigned_);
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    // The database comes first. If the write throws, the state, the buffer and the rows are
    // untouched, so the user can correct the record and post it again.
    if (inserting)
        WriteInsert();
    else
        WriteUpdate();
    // Repeated after the write, because WriteInsert may have replaced buffer values with generated
    // keys and defaults that the calculated fields depend on.
    CalculateFields(buffer_.data());
    if (inserting) {
        // A new row's values go at the end of the block, wherever the row stands.
        const size_t at = cells_.size();
        cells_.insert(cells_.end(), std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
        // Each row keeps the offset of its values, so rows_ alone gives the order of the records,
        // and growing cells_ invalidates no row.
        rows_.insert(rows_.begin() + insertAt_, Row{at, bufferBookmark_});
        current_ = insertAt_;
    } else {
        std::move(buffer_.begin(), buffer_.end(), Cells(rows_[size_t(current_)]));
    }
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = eof_ = false;
    // An insert shifts the rows after it, so observers are told that the rows changed; an update
    // leaves every row in its place.
    Notify(inserting ? TDataEvent::RowsChanged : TDataEvent::StateChanged);
    Fire(AfterPost);
}

void Tx60ADODataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    Fire(BeforeCancel);
    if (state_ == TDataSetState::dsInsert)
        current_ = rows_.empty() ? -1 : std::clamp(beforeInsert_, 0, int(rows_.size()) - 1);
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = rows_.empty();
    eof_ = rows_.empty();
    Notify(TDataEvent::StateChanged);
    Fire(AfterCancel);
}

void Tx60ADODataSet::Delete() {
    CheckActive();
    // A new record exists nowhere but in the buffer, so deleting it is cancelling it, with neither
    // the delete guards nor a confirmation.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (rows_.empty()) throw db::DbError("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    if (state_ == TDataSetState::dsEdit) Cancel();
    // With _ConfirmDel set the first call ends in here, once the question has been put. A yes
    // calls Delete again, and only that call gets past this line.
    DoBeforeDelete();
    Fire(BeforeScroll);
    WriteDelete(rows_[size_t(current_)]);
    // Only the entry goes; its values stay unused in cells_, since closing the gap would shift the
    // offsets of the other rows.
    rows_.erase(rows_.begin() + current_);
    // The row that follows moves up into the place of the deleted one. After the last row the
    // cursor goes to the one before it, or to -1 when none is left.
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    bof_ = eof_ = rows_.empty();
    Notify(TDataEvent::RowsChanged);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---- units of work around the record ----

Tx60ADODataSet::TEditSnapshot Tx60ADODataSet::TakeEditSnapshot() const {
    // Copies what editing and posting change in memory, so that RestoreEdit can bring the record
    // back when the work around it is undone. While browsing the current row's own cells are kept,
    // calculated values included.
    TEditSnapshot s;
    s.state = state_;
    s.row = current_;
    s.modified = modified_;
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        s.bookmark = bufferBookmark_;
        s.values = buffer_;
        s.oldValues = oldValues_;
        s.assigned = assigned_;
        s.insertAt = insertAt_;
        s.beforeInsert = beforeInsert_;
    } else if (const Row* row = CurrentRow()) {
        s.bookmark = row->bookmark;
        s.values.assign(Cells(*row), Cells(*row) + fields_.size());
    }
    return s;
}

void Tx60ADODataSet::RestoreEdit(const TEditSnapshot& s) {
    if (!Active() || s.state == TDataSetState::dsInactive || s.bookmark == 0) return;
    if (s.values.size() != fields_.size()) return;  // reopened since: the rows are read anew
    auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.bookmark == s.bookmark; });
    switch (s.state) {
        case TDataSetState::dsInsert:
            // The posted row goes again: the database no longer holds it.
            if (found != rows_.end()) rows_.erase(found);
            buffer_ = s.values;
            oldValues_.assign(fields_.size(), Variant::Null());
            assigned_ = s.assigned;
            bufferBookmark_ = s.bookmark;
            beforeInsert_ = s.beforeInsert;
            // Clamped, since there may be fewer rows now than when the snapshot was taken.
            insertAt_ = std::clamp(s.insertAt, 0, int(rows_.size()));
            current_ = rows_.empty() ? -1 : std::clamp(s.row, 0, int(rows_.size()) - 1);
            state_ = TDataSetState::dsInsert;
            break;
        case TDataSetState::dsEdit:
        case TDataSetState::dsBrowse: {
            // For an edit the stored row gets the values from before it, and the buffer below gets
            // what had been typed. For a browsed row the values are the row's own.
            const std::vector<Variant>& stored = s.state == TDataSetState::dsEdit ? s.oldValues : s.values;
            if (found == rows_.end()) {
                // A deleted row comes back in its place.
                const size_t at = cells_.size();
                cells_.insert(cells_.end(), stored.begin(), stored.end());
                found = rows_.insert(rows_.begin() + std::clamp(s.row, 0, int(rows_.size())), Row{at, s.bookmark});
            } else {
                std::copy(stored.begin(), stored.end(), Cells(*found));
            }
            current_ = int(found - rows_.begin());
            if (s.state == TDataSetState::dsEdit) {
                buffer_ = s.values;
                oldValues_ = s.oldValues;
                assigned_ = s.assigned;
                bufferBookmark_ = s.bookmark;
                state_ = TDataSetState::dsEdit;
            } else {
                buffer_.clear();
                state_ = TDataSetState::dsBrowse;
            }
            break;
        }
        default:
            return;
    }
    // Brought back with the rest, because CheckBrowseMode decides by it whether the record is
    // later posted or cancelled.
    modified_ = s.modified;
    bof_ = eof_ = false;
    Notify(TDataEvent::RowsChanged);
}

bool Tx60ADODataSet::RereadRecord(std::string_view sql, const db::Params& params, std::vector<std::string>* clashes) {
    CheckActive();
    // The overload called below tests this again; asking here first saves a query whose result
    // could not be used.
    if (state_ == TDataSetState::dsInsert || !CurrentRow()) return false;
    return RereadRecord(connection_->Db().Query(sql, params), clashes);
}

bool Tx60ADODataSet::RereadRecord(const db::RecordSet& rs, std::vector<std::string>* clashes) {
    CheckActive();
    if (state_ == TDataSetState::dsInsert || !CurrentRow()) return false;
    // No row came back: false tells the caller, and the record in memory stays as it was.
    if (rs.Empty()) return false;
    const bool editing = state_ == TDataSetState::dsEdit;
    Variant* cells = Cells(*CurrentRow());
    for (auto& f : fields_) {
        if (f->FieldKind() != TFieldKind::fkData) continue;
        const int column = rs.FieldIndex(f->FieldName());
        // Columns the record set does not return keep their values, so a query may reread just
        // some of them.
        if (column < 0) continue;
        const size_t i = size_t(f->Index());
        Variant stored = CoerceRead(f->DataType(), rs.Value(0, column));
        if (!editing) {
            cells[i] = std::move(stored);
            continue;
        }
        // A field the user has set keeps the typed value, and is named in clashes if the
        // database's value is no longer the one last read. With 5 read, 7 typed and 6 now stored,
        // the buffer keeps 7 and the field is reported. A field not set takes the stored value.
        if (assigned_[i]) {
            if (clashes && !SameFieldValue(stored, f->DataType(), oldValues_[i], {}))
                clashes->push_back(f->FieldName());
        } else {
            buffer_[i] = stored;
        }
        // From here on the stored value is the old one, so WriteUpdate compares with 6 in that
        // example and finds the row; with 5 it would match none.
        oldValues_[i] = stored;
        cells[i] = std::move(stored);
    }
    if (editing)
        CalculateFields(buffer_.data());
    else
        CalculateFields(cells);
    Notify(TDataEvent::RowsChanged);
    return true;
}

// ---- writing back ----

void Tx60ADODataSet::ResolveUpdateTarget() {
    // Worked out once for each open, at the first write, since it may read the catalogue.
    // UpdateTable chooses among the tables of a join; when it is blank the first column that has a
    // base table decides.
    if (targetResolved_) return;
    if (!connection_) throw db::DbError("Missing Connection or ConnectionString");
    targetTable_.clear();
    const std::string wanted = TrimCopy(UpdateTable);
    for (auto& f : fields_) {
        const std::string& base = f->Def().baseTable;
        if (base.empty() || f->FieldKind() != TFieldKind::fkData) continue;
        if (wanted.empty() || SameText(base, wanted)) {
            targetTable_ = base;
            break;
        }
    }
    if (targetTable_.empty()) {
        if (wanted.empty()) throw db::DbError("Insufficient base table information for updating or refreshing.");
        // Unquoted names are folded to lower case by the server.
        targetTable_ = connection_->DatabaseType() == db::EngineType::Postgres ? LowerAscii(wanted) : wanted;
    }
    // Only plain columns of the target table may be written: expressions have no base column, and
    // joined columns name another table.
    writable_.assign(fields_.size(), false);
    for (auto& f : fields_)
        writable_[size_t(f->Index())] = f->FieldKind() == TFieldKind::fkData && !f->Def().baseColumn.empty() &&
                                        SameText(f->Def().baseTable, targetTable_);
    // Comes after writable_ and targetTable_, both of which KeyIndexes reads. The resolved mark is
    // set last, so a failure here is raised again at the next write and does not leave half a
    // result in use.
    keyIndexes_ = KeyIndexes();
    targetResolved_ = true;
}

std::vector<int> Tx60ADODataSet::KeyIndexes() {
    std::vector<int> keys;
    // Looks by the table's own column name, since the query may rename it: with "Select Id As
    // Doc_no" the key column Id is found in the field Doc_no.
    auto byColumn = [&](std::string_view column) -> int {
        for (auto& f : fields_)
            if (writable_[size_t(f->Index())] && SameText(f->Def().baseColumn, column)) return f->Index();
        return -1;
    };
    // Three sources in order: the names given in KeyFields, the table's primary key, and failing
    // both every comparable column.
    if (!IsBlank(KeyFields)) {
        for (const std::string& name : SplitNames(KeyFields)) {
            int index = byColumn(name);
            if (index < 0) {
                // A name in KeyFields may also be the field's name in the query, tried when no
                // base column has it.
                TField* f = FindField(name);
                if (!f || !writable_[size_t(f->Index())]) throw db::DbError("Key field '" + name + "' not found");
                index = f->Index();
            }
            keys.push_back(index);
        }
        return keys;
    }
    bool hasPrimaryKey = false;
    for (const db::ColumnInfo& c : connection_->Db().Columns(targetTable_)) {
        if (!c.primaryKey) continue;
        hasPrimaryKey = true;
        int index = byColumn(c.name);
        // Every column of a key must be in the query; with part of a compound key the WHERE could
        // match several rows.
        if (index < 0) throw db::DbError("Insufficient key column information for updating or refreshing.");
        keys.push_back(index);
    }
    if (hasPrimaryKey) return keys;
    // A table without a key: the row is the one whose every column still holds what was
    // read (exactly one such row, or the write is refused).
    for (auto& f : fields_)
        if (writable_[size_t(f->Index())] && f->DataType() != db::FieldType::Blob) keys.push_back(f->Index());
    return keys;
}

namespace {

// "col = ?" with the value bound, or "col IS NULL"; money on SQLite is compared to the
// fourth decimal, since it is stored as REAL.
void AddCriterion(std::string& where, db::Params& params, const TField& field, const Variant& value,
                  db::EngineType engine) {
    where += where.empty() ? " WHERE " : " AND ";
    const std::string column = QuoteIdent(field.Def().baseColumn);
    // In SQL a comparison with NULL is never true, so a Null needs IS NULL. It has no question
    // mark and must bind no parameter.
    if (value.IsNothing()) {
        where += column + " IS NULL";
        return;
    }
    if (engine == db::EngineType::Sqlite &&
        (field.DataType() == db::FieldType::Money || field.DataType() == db::FieldType::Float)) {
        where += "ABS(" + column + " - ?) < 0.00005";
    } else {
        where += column + " = ?";
    }
    // One parameter for each question mark, added in the order of the text; the callers append to
    // where and params only through here.
    params.push_back(value);
}

}  // namespace

void Tx60ADODataSet::WriteInsert() {
    if (inMemory_) return;
    ResolveUpdateTarget();
    db::Connection& db = connection_->Db();
    std::string columns, marks, returning;
    db::Params params;
    std::vector<int> returned;
    for (auto& f : fields_) {
        const int i = f->Index();
        if (!writable_[size_t(i)]) continue;
        // Every writable column is asked back, but only the assigned ones are written. If just
        // Notes was set, the statement is INSERT INTO "Trans" ("Notes") VALUES (?) RETURNING
        // "Trans_id", "Trans_date", "Notes".
        returning += (returning.empty() ? "" : ", ") + QuoteIdent(f->Def().baseColumn);
        returned.push_back(i);
        if (!assigned_[size_t(i)]) continue;
        columns += (columns.empty() ? "" : ", ") + QuoteIdent(f->Def().baseColumn);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(buffer_[size_t(i)]);
    }
    std::string sql = "INSERT INTO " + QuoteIdent(targetTable_) +
                      (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + marks + ")");
    // Its owner reads the row again after the unit: nothing comes back, nothing is waited for.
    if (WriteLater && db.InTransaction()) return db.ExecuteLater(sql, params);
    if (!returning.empty()) sql += " RETURNING " + returning;
    // The statement runs within its own unit; an exception from it leaves before Commit is
    // reached.
    db::TransactionGuard unit(db);
    db::RecordSet rs = db.Query(sql, params);
    unit.Commit();
    // The row as stored: generated keys and the database's defaults.
    if (!rs.Empty())
        for (size_t k = 0; k < returned.size(); ++k) {
            const TField& f = *fields_[size_t(returned[k])];
            // RETURNING lists the columns in the order of returned, so result column k belongs to
            // field returned[k].
            buffer_[size_t(returned[k])] = CoerceRead(f.DataType(), rs.Value(0, int(k)));
        }
}

void Tx60ADODataSet::WriteUpdate() {
    if (inMemory_) return;
    std::vector<int> changed;
    for (auto& f : fields_) {
        const size_t i = size_t(f->Index());
        // A field set to the value it already had is not a change, so typing the same text again
        // sends no UPDATE.
        if (f->FieldKind() == TFieldKind::fkData && assigned_[i] && !(buffer_[i] == oldValues_[i]))
            changed.push_back(f->Index());
    }
    if (changed.empty()) return;
    ResolveUpdateTarget();
    // Columns of other tables (joined names) and expressions stay in memory only.
    changed.erase(std::remove_if(changed.begin(), changed.end(), [&](int i) { return !writable_[size_t(i)]; }),
                  changed.end());
    if (changed.empty()) return;
    db::Connection& db = connection_->Db();
    std::string set, where;
    db::Params params, whereParams;
    for (int i : changed) {
        set += (set.empty() ? "" : ", ") + QuoteIdent(fields_[size_t(i)]->Def().baseColumn) + " = ?";
        params.push_back(buffer_[size_t(i)]);
    }
    // The row is sought by the old key values, which lets the key column itself be among the
    // changed ones.
    for (int k : keyIndexes_) AddCriterion(where, whereParams, *fields_[size_t(k)], oldValues_[size_t(k)], db.Engine());
    // The old values of the changed columns join the WHERE, so a change another user made to the
    // same column since it was read matches no row. A change to other columns does not stand in
    // the way. An edit of Notes gives WHERE "Trans_id" = ? AND "Notes" = ?.
    for (int i : changed) {
        if (std::find(keyIndexes_.begin(), keyIndexes_.end(), i) != keyIndexes_.end()) continue;
        if (fields_[size_t(i)]->DataType() == db::FieldType::Blob) continue;
        AddCriterion(where, whereParams, *fields_[size_t(i)], oldValues_[size_t(i)], db.Engine());
    }
    // The SET values come first in the text, so their parameters must come before those of the
    // WHERE.
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    // A row its owner holds locked in the unit and read again is there to update.
    if (WriteLater && db.InTransaction()) return db.ExecuteLater("UPDATE " + QuoteIdent(targetTable_) + " SET " + set + where, params);
    db::TransactionGuard unit(db);
    const int64_t rows = db.Execute("UPDATE " + QuoteIdent(targetTable_) + " SET " + set + where, params);
    // No match means the row was deleted or one of the compared values has changed. This has its
    // own exception type, so a caller can tell it from other database errors.
    if (rows == 0)
        throw TRowChangedError(
            "Row cannot be located for updating. Some values may have been changed since it was last read.");
    // Thrown before Commit, because the keys did not single out one row.
    if (rows > 1) throw db::DbError("Insufficient key column information for updating or refreshing.");
    unit.Commit();
}

void Tx60ADODataSet::WriteDelete(const Row& row) {
    if (inMemory_) return;
    ResolveUpdateTarget();
    db::Connection& db = connection_->Db();
    std::string where;
    db::Params params;
    // Only the key columns are compared here, so a change made elsewhere to another column does
    // not prevent the deletion.
    for (int k : keyIndexes_) AddCriterion(where, params, *fields_[size_t(k)], Cells(row)[size_t(k)], db.Engine());
    // Without a criterion the statement would delete every row of the table.
    if (where.empty()) throw db::DbError("Insufficient key column information for updating or refreshing.");
    db::TransactionGuard unit(db);
    const int64_t rows = db.Execute("DELETE FROM " + QuoteIdent(targetTable_) + where, params);
    if (rows == 0)
        throw TRowChangedError(
            "Row cannot be located for deletion. Some values may have been changed since it was last read.");
    if (rows > 1) throw db::DbError("Insufficient key column information for updating or refreshing.");
    unit.Commit();
}

// ---- the guards ----

void Tx60ADODataSet::DoBeforeInsert() {
    // Tested before BeforeInsert fires, so the handler does not run for an insert that is refused.
    if (!_AllowAdd || (security_ && !security_->CanAdd())) Abort();
    Fire(BeforeInsert);
}

void Tx60ADODataSet::PostedGuard() {
    // Without a field name there is no such guard. The field is read before Edit or Delete has
    // changed anything, so its stored value decides.
    if (IsBlank(_PostedField) || !FieldByName(_PostedField).AsBoolean()) return;
    // The standard wording is used only when both texts are blank; if either is given, the pair
    // given is shown.
    if (IsBlank(_PostedMsg_a) && IsBlank(_PostedMsg_e))
        ShowErrorBoxBiDiThenAbort("لايمكن إلغاء أو تعديل بيانات السجل الحالي لأنه مرحل.",
                                  "Can't edit or delete record because it is posted.", RightToLeft);
    ShowErrorBoxBiDiThenAbort(_PostedMsg_a, _PostedMsg_e, RightToLeft);
}

void Tx60ADODataSet::DoBeforeEdit() {
    if (!_AllowEdit || (security_ && !security_->CanEdit())) Abort();
    PostedGuard();
    if (_CheckMode == Tx60CheckModeType::cm_Edit || _CheckMode == Tx60CheckModeType::cm_All) {
        if (!RelatedDataCheck()) return;
    }
    Fire(BeforeEdit);
}

void Tx60ADODataSet::DoBeforeDelete() {
    if (!_AllowDel || (security_ && !security_->CanDel())) Abort();
    if ((_CheckMode == Tx60CheckModeType::cm_Delete || _CheckMode == Tx60CheckModeType::cm_All) && !RelatedDataCheck())
        return;
    PostedGuard();
    const TBookmark bookmark = GetBookmark();
    // confirmedDelete_ holds the bookmark of the record the user has said yes to, so the repeated
    // Delete passes for that record and for no other.
    if (_ConfirmDel && confirmedDelete_ != bookmark) {
        std::string text = RightToLeft ? "سيتم إلغاء بيانات السجل الحالي: " : "Current record will be deleted: ";
        const std::string& named = RightToLeft ? _ConfirmFieldA : _ConfirmFieldE;
        if (!IsBlank(named)) text += FieldByName(named).AsString();
        // The answer comes in a later request: delete then the record that was asked
        // about, if it is still there.
        std::weak_ptr<bool> alive = alive_;
        SureBox(text, false, [this, alive, bookmark](bool yes) {
            auto a = alive.lock();
            // The order of the tests matters: the flag must be read before Active, the first use
            // of the dataset, which may have been destroyed while the question was open.
            if (!yes || !a || !*a || !Active() || !GotoBookmark(bookmark)) return;
            confirmedDelete_ = bookmark;
            try {
                Delete();
            } catch (const SilentAbort&) {
            }
            // Cleared so that a later deletion asks again, also when a guard refused this one.
            confirmedDelete_ = 0;
        });
        // No answer has come yet, so the Delete in progress stops here with the row still in
        // place.
        Abort();
    }
    Fire(BeforeDelete);
}

bool Tx60ADODataSet::RelatedDataCheck() {
    if (_CheckMode == Tx60CheckModeType::cm_None) return true;
    const std::string prefix = OwnerName + "." + Name;
    if (IsBlank(_CheckSQL)) {
        ShowErrorBox(prefix + ".CheckSQL : not specified !.");
        return false;
    }
    if (IsBlank(_CheckFields)) {
        ShowErrorBox(prefix + ".CheckFields : not specified !.");
        return false;
    }
    const std::vector<std::string> names = SplitNames(_CheckFields);
    if (names.empty()) {
        ShowErrorBox(prefix + ".CheckFields : incorrect fields.");
        return false;
    }
    // Keeps what stands before the first dot: "Trans.Trans_id" gives "Trans". Without a dot find
    // returns npos and the whole name is kept.
    std::string table = _CheckTable.substr(0, _CheckTable.find('.'));
    std::string criteria;
    db::Params params;
    for (const std::string& name : names) {
        TField& f = FieldByName(name);
        if (f.DataType() == db::FieldType::Blob) {
            ShowErrorBox(_CheckTable + "." + name + " : unhandled field data type.");
            return false;
        }
        if (IsBlank(f.AsString())) return false;
        // The record's own values are bound, not written into the text.
        criteria += (criteria.empty() ? "" : " And ") + std::string("(") + name + " = ?)";
        // Added in the same turn as its question mark, so the parameters follow the order of the
        // names.
        params.push_back(f.Value());
    }
    // With _CheckFields "Id" the condition reads (Id = ?) And Exists (...). The table's row is
    // counted only when _CheckSQL returns something, so a count above 0 means related data.
    criteria += " And Exists (" + _CheckSQL + ")";
    if (connection_ && connection_->DCount(table, criteria, params) > 0)
        ShowErrorBoxBiDiThenAbort("لايمكن إلغاء أو تعديل بيانات السجل الحالي لوجود بيانات أخرى مرتبطة به.",
                                  "Can't edit or delete current record because there is related data exists.",
                                  RightToLeft);
    return true;
}

// ---- conveniences ----

void Tx60ADODataSet::BuildSQL() {
    // Without a select part CommandText keeps what it holds. The new text takes effect at the next
    // Open; rows already read stay.
    if (IsBlank(_SQLSelect)) return;
    CommandText = _SQLSelect;
    if (!IsBlank(_SQLWhere)) CommandText += " Where " + _SQLWhere;
    if (!IsBlank(_SQLOrder)) CommandText += " Order By " + _SQLOrder;
}

// An unknown name gives 0. The sum runs over the stored cells, so a value typed and not yet posted
// is not in it.
double Tx60ADODataSet::CalcFieldSum(std::string_view fieldName) {
    TField* f = FindField(fieldName);
    if (!f) return 0;
    double sum = 0;
    for (const Row& row : rows_) sum += Cells(row)[size_t(f->Index())].AsFloat();
    return sum;
}

// ---- Tx60AdoQuery ----

std::string Tx60AdoQuery::SQLText() const {
    std::string text;
    // Every line ends in CR LF, the last one too; SetSQLText takes such a text back to the same
    // lines.
    for (const std::string& line : SQL) text += line + "\r\n";
    return text;
}

void Tx60AdoQuery::SetSQLText(std::string_view text) {
    SQL.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        SQL.emplace_back(line);
        // Skips the line feed just found. At the end of the text this goes past its size and ends
        // the loop, so a final line break adds no empty line.
        start = end + 1;
    }
}

// Runs the text as a command on the connection and returns the count Execute gives; rows the
// dataset holds are not touched or read again.
int64_t Tx60AdoQuery::ExecSQL() {
    if (!Connection()) throw db::DbError("Missing Connection or ConnectionString");
    return Connection()->Db().Execute(SQLText(), Parameters);
}

void Tx60AdoQuery::BuildSQL() {
    if (IsBlank(_SQLSelect)) return;
    // Replaces all lines, so any added by hand are lost; a blank select part has returned above
    // and leaves them alone.
    SetSQLText(_SQLSelect);
    if (!IsBlank(_SQLWhere)) SQL.push_back(" Where " + _SQLWhere);
    if (!IsBlank(_SQLOrder)) SQL.push_back(" Order By " + _SQLOrder);
}

}  // namespace tallyra
