// The document form's units of work: the header save, the line save and delete, the
// further rows' save and delete, the document's delete and the drop of an empty header on
// close. Each is one db::TransactionGuard that first claims the header row and reads it
// again; a refusal anywhere rolls the unit back and puts the screen's records back as
// they were, in edit with the user's values.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/AppSettings.h"
#include "common/DocumentForm.h"
#include "common/FieldConversions.h"
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/RowClaim.h"
#include "common/SessionServices.h"
#include "common/StoreRights.h"
#include "common/StoredDates.h"
#include "common/StoredVersions.h"
#include "common/UserRights.h"
#include "platform/db/Conflict.h"
#include "platform/db/HeldRefusal.h"
#include "platform/db/QueryBatch.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"

namespace tallyra {

namespace {

std::string Qualified(std::string_view alias, std::string_view column) {
    return alias.empty() ? std::string(column) : std::string(alias) + "." + std::string(column);
}

bool InKey(const std::vector<std::string>& key, std::string_view column) {
    return std::any_of(key.begin(), key.end(), [&](const std::string& k) { return SameText(k, column); });
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ";") + n;
    return out;
}

// Runs body with the flag set, and puts the flag back however body ends.
template <class Body>
void WithFlag(bool& flag, bool value, Body&& body) {
    const bool before = std::exchange(flag, value);
    try {
        body();
    } catch (...) {
        flag = before;
        throw;
    }
    flag = before;
}

std::string WithNumber(std::string text, std::string_view number) {
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, number);
    return text;
}

}  // namespace

template <class Body, class Undo>
void TDocumentForm::RunUnit(Body&& body, Undo&& undo, db::QueryBatch* lastReads) {
    if (unitOpen_) throw std::logic_error(Name() + ": a document's unit of work was opened inside another");
    db::Connection& db = Conn().Db();
    try {
        db::TransactionGuard unit(db);
        unitOpen_ = true;
        storeAllowedInUnit_ = 0;
        claimedItem_.reset();
        highestRowInUnit_.reset();
        linesInUnit_.reset();
        linesBeforeLine_.reset();
        TakeUnitLocks();
        body();
        if (lastReads)
            unit.Commit(*lastReads);
        else
            unit.Commit();
        unitOpen_ = false;
    } catch (const db::DbError& e) {
        unitOpen_ = totals_ = false;
        undo();
        DbFailure(e);
    } catch (...) {
        unitOpen_ = totals_ = false;
        undo();
        throw;
    }
}

void TDocumentForm::DbFailure(const db::DbError& error) {
    // A change held back to the commit that changed no row (a short store): the unit has
    // rolled back, and its caller tells the refusal it would have told at once.
    db::ExplainHeldRefusal(error);
    if (db::IsConcurrencyConflict(error)) ErrorAbort(db::ConcurrencyConflictText(RTL()));
    // A key taken meanwhile, or a row changed since it was read: another user's change.
    if (db::IsUniqueViolation(error) || std::string_view(error.what()).starts_with("Row cannot be located"))
        ErrorAbort(ConflictText());
    ErrorAbort(FailureShown(Name(), error));
}

// ---- claims and the stored rows ----

// The header's row, claimed for the unit (common/RowClaim.h: a row lock on PostgreSQL that
// writes nothing; SQLite's write unit holds the database) and read as stored. A live
// document only, unless it is to be dropped anyway, and meeting alsoWhere when given.
std::string TDocumentForm::HeaderClaimSql(bool liveOnly, std::string_view alsoWhere) const {
    std::string condition = KeyCondition("");
    if (liveOnly && !member_.DeletedColumn.empty()) condition += " And " + member_.DeletedColumn + " = 0";
    if (!alsoWhere.empty()) condition += " And " + std::string(alsoWhere);
    return RowClaimSql(Conn().Db().Engine(), "*", member_.HeaderTable, condition);
}

void TDocumentForm::ClaimHeader(bool liveOnly, bool forEdit) {
    const std::string sql = HeaderClaimSql(liveOnly);
    const db::Params key = HeaderKeyValues(true);
    if (member_.HeaderSelect.empty()) {
        std::vector<std::string> clashes;
        if (db1.RereadRecord(sql, key, forEdit ? &clashes : nullptr)) {
            if (!clashes.empty()) ErrorAbort(ConflictText());
            return;
        }
        // No row claimed, or no header on screen to read it into: asked the plain way.
    }
    if (!Conn().Db().Query(sql, key).Empty()) return RereadHeader(forEdit);
    if (!liveOnly) Abort();
    const bool exists =
        !Conn().Db().Query("Select 1 From " + member_.HeaderTable + " Where " + KeyCondition(""), key).Empty();
    ErrorAbort(exists ? DeletedText() : Px.GetItem(9));
}

// A line save's first reads in one batch, sent with the unit's BEGIN and locks: the header
// claimed and read again, found only in one of the user's stores (on the server, taking the
// item's lock with it); the line's item claimed with its unit and prices; the line as stored
// (an edit); the document's highest line number (a new line), read after the header's claim
// so that no other save numbers meanwhile, in the item claim's own statement when there is
// one. A claim that finds no header is asked again the plain way, which tells why.
void TDocumentForm::ClaimForLine(bool inserting) {
    const bool numbered = inserting && !member_.RowColumn.empty() && F2(member_.RowColumn).AsLargeInt() == 0;
    const std::string item = member_.ItemColumn.empty() ? std::string() : TrimCopy(F2(member_.ItemColumn).AsString());
    const std::optional<TClaimedLine> line = LineForClaim();
    // The last line by its number (where the lines' key is indexed, one entry of it).
    const std::string highestSql = "Select " + member_.RowColumn + " From " + member_.LineTable + " Where " +
                                   KeyCondition(member_.LineTable) + " Order By " + member_.RowColumn + " Desc Limit 1";
    // A new line's number rides on its item's claim, which comes after the header's.
    TItemClaimQuery itemClaim;
    if (!item.empty())
        itemClaim = numbered ? ItemClaimQuery(Conn().Db().Engine(), item, TItemClaim::Use, line, "(" + highestSql + ")",
                                              HeaderKeyValues(true))
                             : ItemClaimQuery(Conn().Db().Engine(), item, TItemClaim::Use, line);
    db::QueryBatch reads(Conn().Db());
    const size_t none = size_t(-1);
    size_t header = none, stored = none, claim = none, highest = none, lines = none;
    bool itemLockedWithHeader = false;
    // A header read its own way is claimed first, apart; the rest follow it.
    if (!member_.HeaderSelect.empty()) {
        ClaimHeader();
        CheckStoreAllowed();
    } else {
        db::Params values = HeaderKeyValues(true);
        SqlCondition allowed;
        if (!member_.StoreColumn.empty()) {
            allowed = AllowedStoresCriteria(member_.StoreColumn);
            values.insert(values.end(), allowed.params.begin(), allowed.params.end());
        }
        // On the server the item's lock rides on the header's claim, the statement before
        // the item's read.
        std::string condition = allowed.text;
        if (!itemClaim.lockCondition.empty()) {
            condition += (condition.empty() ? "" : " And ") + itemClaim.lockCondition;
            values.insert(values.end(), itemClaim.lockParams.begin(), itemClaim.lockParams.end());
            itemLockedWithHeader = true;
        }
        header = reads.Add(HeaderClaimSql(true, condition), std::move(values));
    }
    if (!inserting) {
        db::Params values = HeaderKeyValues(true);
        for (const std::string& column : RowKeyColumns(nullptr)) values.push_back(F2(column).OldValue());
        stored = reads.Add(RowSql(nullptr), std::move(values));
    }
    int highestInClaim = -1;
    if (!item.empty()) {
        highestInClaim = itemClaim.alsoReadAt;
        claim = itemLockedWithHeader ? reads.Add(itemClaim.sql, itemClaim.params) : itemClaim.AddTo(reads);
    } else if (numbered) {
        highest = reads.Add(highestSql, HeaderKeyValues(true));
    }
    // The lines so far, under the header's claim, which keeps the document's other line
    // saves waiting until this unit ends.
    std::string linesSql;
    if (inserting && header != none && ReadsLinesBeforeNewLine()) {
        linesSql = LineSql(nullptr, {}, LinesOrder());
        lines = reads.Add(linesSql, HeaderKeyValues());
    }
    reads.Run();

    if (header != none) {
        if (db1.RereadRecord(reads.Rows(header))) {
            storeAllowedInUnit_ = member_.StoreColumn.empty() ? 0 : F1(member_.StoreColumn).AsLargeInt();
        } else {
            // No header claimed: asked again the plain way, which refuses with the reason.
            // Claimed after all, what was read beside the first claim is read again under it,
            // the item too, whose lock rode on that claim.
            ClaimHeader();
            CheckStoreAllowed();
            stored = highest = claim = lines = none;
            highestInClaim = -1;
        }
    }
    if (lines != none) linesBeforeLine_.emplace(linesSql, reads.TakeRows(lines));
    CheckRowsMayChange();
    if (!inserting) {
        std::vector<std::string> clashes;
        if (stored == none) RereadRow(db2, nullptr);
        else if (!db2.RereadRecord(reads.Rows(stored), &clashes) || !clashes.empty()) ErrorAbort(ConflictText());
    }
    if (!member_.ItemColumn.empty()) {
        claimedItem_ = claim != none  ? ClaimedItemOf(reads.Rows(claim), item, line)
                       : item.empty() ? std::nullopt
                                      : ClaimItemRead(Conn().Db(), item, TItemClaim::Use, line);
        if (!claimedItem_) ErrorAbort(ItemMissingText());
    }
    if (highest != none || highestInClaim >= 0) {
        const Variant last = highest != none ? reads.Scalar(highest) : reads.Rows(claim).Value(0, highestInClaim);
        highestRowInUnit_ = last.IsNothing() ? 0 : last.AsInt64();
    }
}

bool TDocumentForm::ReadsLinesBeforeNewLine() {
    return member_.NewLineWritesItsRowAlone && !member_.RowColumn.empty() && member_.LineOrder.empty() &&
           LinesOrder().empty();
}

// The new line has the highest number, so it comes last; each of its values is the one the
// form posted, which is what the row holds.
std::pair<std::string, db::RecordSet> TDocumentForm::WithPostedLine(std::pair<std::string, db::RecordSet> before) {
    std::vector<db::FieldDef> fields = before.second.Fields();
    std::vector<Variant> values = before.second.TakeValues();
    values.reserve(values.size() + fields.size());
    for (const db::FieldDef& field : fields) {
        TField* posted = db2.FindField(field.name);
        values.push_back(posted ? posted->Value() : Variant(NullValue{}));
    }
    return {std::move(before.first), db::RecordSet(std::move(fields), std::move(values))};
}

const db::RecordSet& TDocumentForm::LinesInUnit() {
    if (!unitOpen_) throw std::logic_error(Name() + ": the lines of a unit are read inside it");
    if (!linesInUnit_) {
        db::Params values = HeaderKeyValues();
        std::string sql = LineSql(nullptr, {}, LinesOrder());
        db::RecordSet rows = Conn().Db().Query(sql, values);
        linesInUnit_.emplace(std::move(sql), std::move(rows));
    }
    return linesInUnit_->second;
}

std::optional<TClaimedLine> TDocumentForm::LineForClaim() {
    TField* unit = member_.UnitColumn.empty() ? nullptr : db2.FindField(member_.UnitColumn);
    if (!unit) return std::nullopt;
    TField* batch = member_.BatchColumn.empty() ? nullptr : db2.FindField(member_.BatchColumn);
    TField* expiry = member_.ExpiryColumn.empty() ? nullptr : db2.FindField(member_.ExpiryColumn);
    return TClaimedLine{FieldAsInt(*unit), batch ? FieldAsInt(*batch) : 0, expiry ? FieldAsInt(*expiry) : 0};
}

// A line's or further row's unit: the header claimed and read again, its guards passed.
void TDocumentForm::ClaimHeaderForRows() {
    ClaimHeader();
    CheckStoreAllowed();
    CheckRowsMayChange();
}

// A document is written only into a store its user works in, whatever its store box holds.
// A unit asks once per store: its header's later save (the line's totals) keeps the store
// the unit found allowed at its start.
void TDocumentForm::CheckStoreAllowed() {
    if (member_.StoreColumn.empty()) return;
    const int64_t store[] = {F1(member_.StoreColumn).AsLargeInt()};
    if (StoreAllowedInUnit(store[0])) return;
    if (const auto refused = FirstStoreNotAllowed(store)) ErrorAbort(StoreNotAllowedText(*refused));
    if (unitOpen_) storeAllowedInUnit_ = store[0];
}

void TDocumentForm::CheckRowsMayChange() {
    CheckCanEdit();
    if (LinesLocked()) ErrorAbort(DeletedText());
}

void TDocumentForm::RereadHeader(bool forEdit) {
    std::vector<std::string> clashes;
    if (!db1.RereadRecord(HeaderSql(), HeaderKeyValues(true), forEdit ? &clashes : nullptr)) ErrorAbort(Px.GetItem(9));
    if (!clashes.empty()) ErrorAbort(ConflictText());
}

std::string TDocumentForm::RowSql(const TDocChildList* extra) const {
    const std::string table = extra ? extra->Table : member_.LineTable;
    const std::string alias = extra ? extra->Alias : member_.LineAlias;
    std::string select = extra ? extra->Select : member_.LineSelect;
    if (select.empty()) select = "Select * From " + table;
    std::string where = KeyCondition(alias);
    for (const std::string& column : RowKeyColumns(extra)) where += " And " + Qualified(alias, column) + " = ?";
    return select + " Where " + where;
}

// The columns that tell a line or further row from the others of its document.
std::vector<std::string> TDocumentForm::RowKeyColumns(const TDocChildList* extra) const {
    if (!extra) return member_.LineKey.empty() ? std::vector<std::string>{member_.RowColumn} : member_.LineKey;
    std::vector<std::string> own;
    for (const std::string& column : extra->Key)
        if (!InKey(member_.HeaderKey, column)) own.push_back(column);
    return own;
}

// The line or further row as stored: guards and reversals read it, and a value this user
// changed that another changed meanwhile is refused.
void TDocumentForm::RereadRow(Tx60ADODataSet& ds, const TDocChildList* extra) {
    db::Params values = HeaderKeyValues(true);
    for (const std::string& column : RowKeyColumns(extra)) values.push_back(ds.FieldByName(column).OldValue());
    std::vector<std::string> clashes;
    if (!ds.RereadRecord(RowSql(extra), values, &clashes) || !clashes.empty()) ErrorAbort(ConflictText());
}

bool TDocumentForm::HeaderHasRows() {
    const db::Params key = HeaderKeyValues(true);
    auto any = [&](const std::string& table) {
        return !table.empty() &&
               !Conn().Db().Query("Select 1 From " + table + " Where " + KeyCondition("") + " Limit 1", key).Empty();
    };
    return any(member_.LineTable) || (member_.Extra && any(member_.Extra->Table));
}

int32_t TDocumentForm::MaxOf(const std::string& table, const std::string& column) {
    for (const auto& [name, max] : maxOf_)
        if (SameText(name, table + "." + column)) return max;
    const int32_t max = IntegerColumnMax(Conn().Db(), table, column);
    maxOf_.emplace_back(table + "." + column, max);
    return max;
}

int32_t IntegerColumnMax(db::Connection& db, const std::string& table, const std::string& column) {
    for (const db::ColumnInfo& c : db.Columns(table)) {
        if (!SameText(c.name, column)) continue;
        const std::string declared = UpperAscii(c.declaredType);
        if (declared.find("SMALLINT") != std::string::npos || declared == "INT2") return 32767;
    }
    return 2147483647;
}

// ---- the header ----

void TDocumentForm::SaveHeader() {
    if (!Editing(db1)) return;
    const bool inserting = db1.State() == TDataSetState::dsInsert;
    const auto before = db1.TakeEditSnapshot();
    dropHeaderEdit_ = false;
    RunUnit(
        [&] {
            // A new document is saved only while its user may still add one.
            if (inserting) CheckCanAdd();
            else {
                ClaimHeader(true, true);
                CheckCanEdit();
            }
            db1.Post();
            HeaderPosted();
        },
        [&] {
            db1.RestoreEdit(before);
            // A change the document may no longer take: the stored header again.
            if (std::exchange(dropHeaderEdit_, false)) db1.Cancel();
        });
    const TKey key = KeyOfHeader(false);
    if (member_.KeyedList) {
        keys_ = key.values;
        index_ = 0;
    } else if (inserting) {
        keys_.insert(keys_.end(), key.values.begin(), key.values.end());
        index_ = ListedCount() - 1;
    } else if (index_ >= 0) {
        std::copy(key.values.begin(), key.values.end(),
                  keys_.begin() + std::ptrdiff_t(size_t(index_) * key.values.size()));
    }
    StartNumber = CurrentNumber();
    ReadHeader(key);
    NewLineFollowsHeader();
    // Lines being edited or added wait for the header; they are read again by their own save.
    if (!Editing(db2)) ReadLines();
    if (!Editing(db3)) ReadExtra();
    ShowCurrent();
}

// The header save's steps, in the order the documents have them, inside the unit.
void TDocumentForm::HeaderBeforePost() {
    if (!unitOpen_) throw std::logic_error(Name() + ": a header is saved through SaveHeader");
    const bool inserting = db1.State() == TDataSetState::dsInsert;
    // A date typed in the Hijri calendar is checked and stored as the day it names.
    if (!member_.DateColumn.empty()) StoreAsGregorian(F1(member_.DateColumn));
    for (const std::string& column : member_.MoreDateColumns)
        if (TField* date = db1.FindField(column)) StoreAsGregorian(*date);
    // A store of the firm that is not the user's is refused before the document's own
    // checks; a number naming no store gets the document's own text first. Either way the
    // store is checked once more after them, as they may set it.
    if (!member_.StoreColumn.empty() && !StoreAllowedInUnit(F1(member_.StoreColumn).AsLargeInt()) &&
        Conn().DCount("Stores", "Store_id = ?", {F1(member_.StoreColumn).Value()}) > 0)
        CheckStoreAllowed();
    ValidateHeader();
    CheckStoreAllowed();
    CheckNamedRows(db1, member_.HeaderNames);
    if (F1(member_.NumberColumn).AsLargeInt() == 0) TakeNumber();
    // Only the first save: an invoice saved again (one converted without a book number
    // too) keeps the book number it has.
    if (inserting && !member_.BookColumn.empty() && F1(member_.BookColumn).AsFloat() < 1)
        F1(member_.BookColumn).SetValue(F1(member_.NumberColumn).Value());
    CheckBookNumber(inserting);
    if (!inserting && !totals_ && HeaderHasRows()) ApplyHeaderChangesToLines();
    if (!member_.UserColumn.empty()) F1(member_.UserColumn).SetValue(UserId());
    UpdateInvoiceLedger();
    UpdatePayVoucher();
}

void TDocumentForm::CheckNamedRows(Tx60ADODataSet& ds, const std::vector<TNamedRow>& names) {
    for (const TNamedRow& named : names) {
        const TField* field = ds.FindField(named.Column);
        if (!field) continue;
        if (NamedRowExists(Conn().Db(), named, field->Value())) continue;
        if (named.Fx) Refuse(named.Fx);
        ErrorAbort(NamedRowGoneText(named, field->Value()).Text(RTL()));
    }
}

// The final book number (a defaulted one too) is one no other document of the type holds:
// checked under a lock every save of a book number takes, so that two saves of one number
// pass one at a time.
void TDocumentForm::CheckBookNumber(bool inserting) {
    if (member_.BookColumn.empty() || member_.BookRepeatedFx == 0) return;
    TField& book = F1(member_.BookColumn);
    if (book.IsNull() || (!inserting && book.Value() == book.OldValue())) return;
    Conn().Db().LockForUnit(LowerAscii(member_.HeaderTable + "." + member_.BookColumn));
    std::string where = member_.NumberColumn + " <> ? And " + member_.BookColumn + " = ?";
    db::Params values{F1(member_.NumberColumn).Value(), book.AsFloat()};
    if (!member_.TypeColumn.empty()) {
        where = member_.TypeColumn + " = ? And " + where;
        values.insert(values.begin(), F1(member_.TypeColumn).AsInteger());
    }
    if (Conn().DCount(member_.HeaderTable, where, values) > 0) Refuse(member_.BookRepeatedFx);
}

// Under the numbering lock of the unit: the next number of the type (or the table). The
// lock is the type's own, so documents of other types are numbered meanwhile; it is held
// from here to the commit, so the header save takes it after its checks, and only the
// header's own row and the postings that name its number follow it.
int64_t TDocumentForm::NextNumber() {
    std::string criteria;
    db::Params values;
    if (member_.Numbering == TDocNumbering::PerType && !member_.TypeColumn.empty()) {
        criteria = member_.TypeColumn + " = ?";
        values.push_back(F1(member_.TypeColumn).AsInteger());
    }
    const Variant next = Conn().GetNextID(member_.HeaderTable, member_.NumberColumn, criteria, values);
    return next.IsNothing() ? 1 : std::max<int64_t>(int64_t(next.AsFloat()), 1);
}

void TDocumentForm::TakeNumber() {
    int64_t number = NextNumber();
    const int32_t max = MaxOf(member_.HeaderTable, member_.NumberColumn);
    if (number > max) ErrorAbort(WithNumber(Px.GetItem(5), std::to_string(max)));
    number = RaiseNumber(int32_t(number));
    if (number > max) ErrorAbort(WithNumber(Px.GetItem(5), std::to_string(max)));
    F1(member_.NumberColumn).SetValue(int32_t(number));
}

void TDocumentForm::PostHeaderTotals(const std::vector<std::pair<std::string, Variant>>& totals) {
    if (!unitOpen_) throw std::logic_error(Name() + ": totals are written inside a line's unit");
    // The header was claimed (locked and read again) by the unit, and is read again after it.
    WithFlag(totals_, true, [&] {
        WithFlag(db1.WriteLater, true, [&] {
            db1.Edit();
            for (const auto& [column, value] : totals) F1(column).SetValue(value);
            db1.Post();
        });
    });
}

Currency TDocumentForm::NetKeptOrFigured(std::initializer_list<std::string_view> figures,
                                         const std::function<Currency()>& figured, bool sourceKept,
                                         std::string_view netColumn) {
    const TField& net = F1(netColumn);
    bool kept = sourceKept && db1.State() == TDataSetState::dsEdit && !net.OldValue().IsNothing();
    for (auto at = figures.begin(); kept && at != figures.end(); ++at)
        kept = FieldAsCurr(F1(*at)) == FieldAsCurr(F1(*at), true);
    return kept ? FieldAsCurr(net, true) : figured();
}

// ---- lines ----

std::vector<Variant> TDocumentForm::LineKeyValues() {
    std::vector<Variant> key;
    for (const std::string& column : RowKeyColumns(nullptr)) key.push_back(F2(column).Value());
    return key;
}

void TDocumentForm::NumberLine() {
    if (member_.RowColumn.empty() || F2(member_.RowColumn).AsLargeInt() != 0) return;
    // The header's claim keeps the document's other line saves waiting: the highest number
    // read here (or with the claim) is still the highest when the line is written.
    int64_t next = 0;
    if (unitOpen_ && highestRowInUnit_) {
        next = *std::exchange(highestRowInUnit_, std::nullopt) + 1;
    } else {
        const Variant highest = Conn().Db().Scalar(
            "Select Max(" + member_.RowColumn + ") From " + member_.LineTable + " Where " + KeyCondition(""),
            HeaderKeyValues(true));
        next = (highest.IsNothing() ? 0 : highest.AsInt64()) + 1;
    }
    const int32_t max = MaxOf(member_.LineTable, member_.RowColumn);
    if (next > max) ErrorAbort(WithNumber(Px.GetItem(6), std::to_string(max)));
    F2(member_.RowColumn).SetValue(int32_t(next));
}

void TDocumentForm::SaveLine() {
    if (!Editing(db2)) return;
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    const auto line = db2.TakeEditSnapshot();
    const auto header = db1.TakeEditSnapshot();
    // The document as the screen shows it next is read with the unit's commit.
    db::QueryBatch shown(Conn().Db());
    constexpr size_t kNotRead = size_t(-1);
    size_t shownHeader = kNotRead, shownLines = kNotRead, shownVersions = kNotRead;
    TSessionUser* session = CurrentSessionUser();
    WithFlag(lineUnit_, true, [&] {
    RunUnit(
        [&] {
            ClaimForLine(inserting);
            // The line's row travels with the unit's next statement. The lines are read
            // again after it, unless the claims read them for a line written alone.
            WithFlag(db2.WriteLater, true, [&] { db2.Post(); });
            linesInUnit_.reset();
            if (linesBeforeLine_) linesInUnit_ = WithPostedLine(*std::exchange(linesBeforeLine_, std::nullopt));
            LineWritten();
            RecalcTotals();
            // The header as the unit left it, unless something besides the form wrote it.
            if (!member_.LineUnitWritesHeaderAlone || Editing(db1))
                shownHeader = AddHeaderRead(shown, KeyOfHeader(false));
            // The lines the totals were added up from are the ones to show, when they are.
            if (!linesInUnit_ || linesInUnit_->first != LinesQuery().first) shownLines = AddLinesRead(shown);
            // The next line's right is tested against the account as stored: its counters
            // travel with the commit rather than in a round trip of their own after it.
            if (lineFollows_ && session && session->StoredStateDue()) shownVersions = AddStoredVersionsRead(shown);
        },
        [&] {
            db2.RestoreEdit(line);
            db1.RestoreEdit(header);
        },
        &shown);
    });
    if (shownVersions != kNotRead) session->FollowStoredVersions(StoredVersionsFrom(shown.Rows(shownVersions)));
    const std::vector<Variant> row = LineKeyValues();
    db::RecordSet lineRows = shownLines == kNotRead ? std::move(linesInUnit_->second) : shown.TakeRows(shownLines);
    linesInUnit_.reset();
    if (shownHeader != kNotRead) {
        db::RecordSet headerRows = shown.TakeRows(shownHeader);
        ReadHeader(KeyOfHeader(false), &headerRows);
    }
    ReadLines(&lineRows);
    // Back on the saved line without its balance: ShowCurrent reads it once, unless a new
    // line follows, whose label takes its place at once.
    WithFlag(showingDocument_, true, [&] { db2.Locate(Joined(RowKeyColumns(nullptr)), row); });
    WithFlag(showingDocument_, lineFollows_, [&] { ShowCurrent(); });
    AfterLineSaved();
}

void TDocumentForm::SaveLineAndAdd() {
    WithFlag(lineFollows_, true, [&] { SaveLine(); });
    AddLine();
    // No new line after all: the saved one shows its balance.
    if (!Editing(db2)) GetCurrentQty();
}

void TDocumentForm::DeleteLineAsked() {
    if (!db2.Active()) return;
    if (db2.State() == TDataSetState::dsInsert) {
        CancelLine();
        return;
    }
    if (Editing(db2)) db2.Cancel();
    if (Editing(db1)) SaveHeader();
    if (!HasLines()) return;
    CheckDeletePermission(member_.ScreenKey);
    CheckRowsMayChange();
    const std::vector<Variant> row = LineKeyValues();
    if (!member_.LineDeleteFx) {
        DeleteLineNow(row);
        return;
    }
    const std::string name =
        member_.LineNameField.empty() ? F2(member_.ItemColumn).AsString() : F2(member_.LineNameField).AsString();
    ui::MessageDlg(WithNumber(Fx.GetItem(member_.LineDeleteFx), name), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, row](ui::TModalResult r) {
                       if (r == ui::mrYes) DeleteLineNow(row);
                   });
}

// The answer comes in an event of its own: its unit checks everything again.
void TDocumentForm::DeleteLineNow(const std::vector<Variant>& row) {
    if (!db2.Active() || Editing(db2) || !db2.Locate(Joined(RowKeyColumns(nullptr)), row)) return;
    const auto line = db2.TakeEditSnapshot();
    const auto header = db1.TakeEditSnapshot();
    WithFlag(lineUnit_, true, [&] {
        RunUnit(
            [&] {
                // The question may have stayed open while the right was taken.
                CheckDeletePermission(member_.ScreenKey);
                ClaimHeaderForRows();
                RereadRow(db2, nullptr);
                ReverseLine();
                db2.Delete();
                linesInUnit_.reset();
                LineWritten();
                RecalcTotals();
            },
            [&] {
                db2.RestoreEdit(line);
                db1.RestoreEdit(header);
            });
    });
    ReadHeader(KeyOfHeader(false));
    ReadLines();
    ShowCurrent();
}

void TDocumentForm::RunRowsUnit(const std::function<void()>& body) {
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    const auto header = db1.TakeEditSnapshot();
    RunUnit(
        [&] {
            ClaimHeaderForRows();
            body();
        },
        [&] { db1.RestoreEdit(header); });
    ReadHeader(KeyOfHeader(false));
    ReadLines();
    ReadExtra();
    ShowCurrent();
}

// ---- the further rows ----

void TDocumentForm::SaveExtra() {
    if (!member_.Extra || !Editing(db3)) return;
    const bool inserting = db3.State() == TDataSetState::dsInsert;
    const auto rowBefore = db3.TakeEditSnapshot();
    const auto header = db1.TakeEditSnapshot();
    RunUnit(
        [&] {
            ClaimHeaderForRows();
            if (!inserting) RereadRow(db3, &*member_.Extra);
            db3.Post();
        },
        [&] {
            db3.RestoreEdit(rowBefore);
            db1.RestoreEdit(header);
        });
    std::vector<Variant> key;
    for (const std::string& column : member_.Extra->Key) key.push_back(F3(column).Value());
    ReadExtra();
    db3.Locate(db3.KeyFields, key);
    UpdateButtons();
}

void TDocumentForm::DeleteExtraAsked() {
    if (!member_.Extra || !db3.Active()) return;
    if (db3.State() == TDataSetState::dsInsert) {
        CancelExtra();
        return;
    }
    if (Editing(db3)) db3.Cancel();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader() || db3.IsEmpty()) return;
    CheckDeletePermission(member_.ScreenKey);
    CheckRowsMayChange();
    std::vector<Variant> key;
    for (const std::string& column : member_.Extra->Key) key.push_back(F3(column).Value());
    const auto rowBefore = db3.TakeEditSnapshot();
    RunUnit(
        [&] {
            ClaimHeaderForRows();
            RereadRow(db3, &*member_.Extra);
            db3.Delete();
        },
        [&] { db3.RestoreEdit(rowBefore); });
    ReadExtra();
    UpdateButtons();
}

// ---- the document ----

void TDocumentForm::DeleteDocumentAsked() {
    if (!db1.Active()) return;
    if (db1.State() == TDataSetState::dsInsert) {
        CancelHeader();
        return;
    }
    FinishEdits();
    if (Editing(db1)) db1.Cancel();
    if (!HasHeader()) return;
    CheckDeletePermission(member_.ScreenKey);
    CheckCanEdit();
    CheckCanDelete();
    const TKey key = KeyOfHeader(false);
    const bool rows = HasLines() || (db3.Active() && !db3.IsEmpty());
    if (!member_.DeleteAsks || (member_.AsksOnlyWithLines && !rows)) {
        DeleteDocumentNow(key);
        return;
    }
    const std::string text = WithNumber(member_.ConfirmDeleteFx ? Fx.GetItem(member_.ConfirmDeleteFx) : Px.GetItem(8),
                                        std::to_string(CurrentNumber()));
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this, key](ui::TModalResult r) {
        if (r == ui::mrYes) DeleteDocumentNow(key);
    });
}

void TDocumentForm::DeleteDocumentNow(const TKey& key) {
    if (!HasHeader() || KeyOfHeader(false) != key) {
        // The list moved since the question.
        if (member_.KeyedList) {
            const auto listed = ListedKey(TListMove::Number, key.values[NumberIndex()]);
            if (!listed || *listed != key) return;
            ShowListed(key);
        } else {
            const int at = FindKey(key);
            if (at < 0) return;
            ShowDocument(at);
        }
    }
    if (Editing(db1) || Editing(db2) || Editing(db3)) return;
    const auto header = db1.TakeEditSnapshot();
    bool removed = false;
    // A deletion writes into the document's store: one the user works in, as for a save.
    RunUnit(
        [&] {
            // The question may have stayed open while the right was taken.
            CheckDeletePermission(member_.ScreenKey);
            if (member_.HeaderOnly) {
                // The member's delete marks the document itself, once: of two deletions the
                // second is refused by it. The row is locked and read again first.
                ClaimHeader(false);
                CheckStoreAllowed();
                DeleteDocument();
                return;
            }
            ClaimHeader();
            CheckStoreAllowed();
            CheckCanEdit();
            CheckCanDelete();
            if (HeaderHasRows()) {
                DeleteDocument();
            } else {
                BeforeDropEmpty();
                RemoveEmptyHeader();
                removed = true;
            }
        },
        [&] { db1.RestoreEdit(header); });
    // A table without a Deleted column keeps no trace of a deleted document.
    if (member_.DeletedColumn.empty()) removed = true;
    if (!removed && Settings().Show_Del_Document) {
        ReadHeader(key);
        ReadLines();
        ReadExtra();
        ShowCurrent();
        return;
    }
    if (member_.KeyedList) {
        // The next document, or the one before when it was the last.
        const int32_t number = key.values[NumberIndex()];
        auto next = ListedKey(TListMove::After, number);
        if (!next) next = ListedKey(TListMove::Before, number);
        keys_.clear();
        index_ = -1;
        if (next) return ShowListed(*next);
    } else {
        keys_.erase(keys_.begin() + std::ptrdiff_t(size_t(index_) * key.values.size()),
                    keys_.begin() + std::ptrdiff_t(size_t(index_ + 1) * key.values.size()));
    }
    if (ListedCount() == 0) {
        index_ = -1;
        // A header removed outright, or the last header-only document, left the list empty:
        // the form closes, as after a cancel. One deleted with its lines leaves the form
        // open on no document.
        if (removed || member_.HeaderOnly) {
            CloseForm();
            return;
        }
        ReadHeader(TKey{std::vector<int32_t>(key.values.size(), 0)});
        ReadLines();
        ReadExtra();
        ShowCurrent();
        return;
    }
    const int next = std::min(index_, ListedCount() - 1);
    index_ = -1;
    ShowDocument(next);
}

void TDocumentForm::DeleteDocument() {
    const db::Params key = HeaderKeyValues(true);
    if (member_.Deletion == TDocDeletion::StockEngine) {
        auto value = [this](const std::string& column) { return column.empty() ? 0 : F1(column).AsInteger(); };
        std::string refusal;
        if (!CurrentSessionServices()->DeleteStockDocument(value(member_.StoreColumn), value(member_.TypeColumn),
                                                           value(member_.NumberColumn), refusal))
            ErrorAbort(refusal);
        return;
    }
    Conn().Db().Execute(
        "Update " + member_.HeaderTable + " Set " + member_.DeletedColumn + " = 1 Where " + KeyCondition(""), key);
    if (!member_.LineTable.empty() && !member_.LineDeletedColumn.empty())
        Conn().Db().Execute(
            "Update " + member_.LineTable + " Set " + member_.LineDeletedColumn + " = 1 Where " + KeyCondition(""),
            key);
}

// One statement, so that a line saved meanwhile keeps its header.
void TDocumentForm::RemoveEmptyHeader() {
    const db::Params key = HeaderKeyValues(true);
    db::Params values = key;
    std::string sql = "Delete From " + member_.HeaderTable + " Where " + KeyCondition("");
    for (const std::string* table : {&member_.LineTable, member_.Extra ? &member_.Extra->Table : nullptr}) {
        if (!table || table->empty()) continue;
        sql += " And Not Exists (Select 1 From " + *table + " Where " + KeyCondition("") + ")";
        values.insert(values.end(), key.begin(), key.end());
    }
    Conn().Db().Execute(sql, values);
}

// Closing: a saved header that never got a line goes, after the member's own step, in one
// unit; an unsaved one is only cancelled. Nothing here keeps the form from closing.
void TDocumentForm::DropEmptyHeader() {
    if (!member_.DropEmptyOnClose || !db1.Active() || unitOpen_) return;
    try {
        if (Editing(db2)) db2.Cancel();
        if (Editing(db3)) db3.Cancel();
        if (Editing(db1)) db1.Cancel();
        if (!HasHeader()) return;
        if (HasLines() || (db3.Active() && !db3.IsEmpty())) {
            LeavingDocument();
            return;
        }
        RunUnit(
            [&] {
                ClaimHeader(false);
                // A voucher besides the document's own that settles it (a payment, an outlay,
                // an adjustment against an invoice) names it: the header stays, or that voucher
                // would name nothing and what it did to the header's amount would go with it.
                if (HeaderHasRows() || !HasOnlyOwnVoucher()) return;
                BeforeDropEmpty();
                RemoveEmptyHeader();
            },
            [] {});
    } catch (const SilentAbort&) {
        // The reason was shown; the header stays.
    } catch (const std::exception& e) {
        ShowFailure(nullptr, Name(), e);
    }
}

}  // namespace tallyra
