// The data collector's file: its records read (ParseCollectorRecord, testable alone) and
// imported into the current stocktaking sheet in one unit of work.
#include "inventory/StocktakingImport.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "inventory/Stock_Taking.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Item_Stock.h"
#include "platform/db/TableWriter.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// Decides for CollectorFileText whether the bytes can be kept as they are. It walks one sequence
// at a time: the lead byte gives the number of continuation bytes and the first bits of the code
// point. Empty and pure ASCII text passes.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: D8 B3 starts as 0x18, becomes 0x600 after the
            // shift and 0x633 with the last bits.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of continuation bytes. C0 AF would give 0x2F, below
        // the 0x80 a two-byte form must reach, so it is refused.
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string FromWindows1256(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP1256");
    if (cd == iconv_t(-1)) throw std::system_error(errno, std::generic_category(), "iconv CP1256");
    // A character of this code page takes at most three bytes in UTF-8, so the buffer cannot run
    // short: 10 bytes get 34. The extra 4 keep it non-empty for empty input.
    std::string out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves both pointers as it converts and stops at the offending byte, so after an
        // error the loop goes on from there without repeating anything.
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1)) break;
        // A byte the code page leaves undefined reads as the replacement character.
        if (errno != EILSEQ && errno != EINVAL) break;
        ++in;
        --inLeft;
        if (outLeft < 3) break;
        *to++ = char(0xEF), *to++ = char(0xBF), *to++ = char(0xBD);
        outLeft -= 3;
    }
    iconv_close(cd);
    // outLeft is the unused tail of the buffer; cutting it off leaves just the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

// Drops blanks and control characters anywhere in the code, not only at its ends: "12 34" becomes
// "1234". The unsigned comparison keeps bytes from 0x80 up, which a signed char would make
// negative and lose.
std::string WithoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ') out += c;
    return out;
}

// Splits at commas into at most four trimmed fields and ignores what follows the fourth. Even an
// empty line gives one field, so callers may read the first without a check. "A1, 2,,20251231,x"
// gives "A1", "2", "" and "20251231".
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(TrimCopy(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start)));
        if (comma == std::string_view::npos || fields.size() == 4) break;
        start = comma + 1;
    }
    return fields;
}

}  // namespace

// ---- the records ----

void TCollectorRecord::ApplyBatchFields(int32_t& batch, int32_t& expiry) const {
    // Field3 is either an expiry month or a batch number. 202512 becomes 20251201, a valid day, so
    // it is an expiry; 202513 would need month 13, so it is a batch. The limit of 1000000 keeps
    // the multiplication within 32 bits, and a value too large for a batch changes nothing.
    if (Field3) {
        const int64_t month = *Field3;
        if (month >= 0 && month < 1000000 && IsValidIntDate(int32_t(month * 100 + 1)))
            expiry = int32_t(month);
        else if (month >= INT32_MIN && month <= INT32_MAX)
            batch = int32_t(month);
    }
    // Must follow Field3, because its meaning depends on the expiry known so far. A value up to
    // 100000 clears the expiry; a larger one fills an empty expiry, or is the batch if there
    // already is one. So 20251231 alone is an expiry, but after a Field3 of 202512 it is the
    // batch.
    if (Field4) {
        if (*Field4 <= 100000)
            expiry = 0;
        else if (expiry == 0)
            expiry = int32_t(*Field4);
        else
            batch = int32_t(*Field4);
    }
}

// Has three outcomes: nothing for a line without a code, which the caller skips; a record without
// Qty, which the import later rejects; or a thrown error carrying the line number, which stops the
// whole file.
std::optional<TCollectorRecord> ParseCollectorRecord(std::string_view line, int lineNumber) {
    const std::vector<std::string> fields = Fields(line);
    TCollectorRecord record;
    record.Line = lineNumber;
    record.Text = std::string(line);
    record.Code = WithoutBlanks(fields[0]);
    if (record.Code.empty()) return std::nullopt;
    using TKind = TCollectorRecordError::TKind;
    // A record without a quantity is rejected before its batch fields are read.
    if (fields.size() < 2 || fields[1].empty()) return record;
    record.Qty = Currency::Parse(fields[1]);
    if (!record.Qty) throw TCollectorRecordError{lineNumber, TKind::QuantityNotANumber};
    // Zero is accepted: it is a count that found nothing.
    if (*record.Qty < Currency()) throw TCollectorRecordError{lineNumber, TKind::NegativeQuantity};
    // The third field raises no error of its own, while a fourth that does not read as a 32-bit
    // whole number stops the file.
    if (fields.size() > 2 && !fields[2].empty()) record.Field3 = ReadInteger(fields[2]);
    if (fields.size() > 3 && !fields[3].empty()) {
        const std::optional<int32_t> whole = ReadInteger32(fields[3]);
        if (!whole) throw TCollectorRecordError{lineNumber, TKind::Field4NotWhole};
        record.Field4 = *whole;
    }
    return record;
}

// The byte order mark goes first, or it would become part of the first code. UTF-8 is tried before
// Windows-1256 because Arabic text in the code page rarely forms valid UTF-8, whereas the code
// page would accept almost any bytes.
std::string CollectorFileText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return IsUtf8(bytes) ? std::string(bytes) : FromWindows1256(bytes);
}

// CR, LF and CR LF each end one line. Empty lines are kept, so that a position in the result still
// gives the line number in the file: "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> CollectorFileLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last line end is a line of its own; a file ending in a line end gets no extra
    // empty one.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Puts one quoted code into codes for each line, blank ones included, so its size matches the
// returned count. What codes held before is dropped.
int CountImportLines(const std::filesystem::path& file, std::vector<std::string>& codes) {
    const Blob bytes = FileToMemoryStream(file);
    const std::vector<std::string> lines = CollectorFileLines(
        CollectorFileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    codes.clear();
    for (const std::string& line : lines) codes.push_back("'" + Fields(line)[0] + "'");
    return int(lines.size());
}

void WriteImportLog(const std::filesystem::path& log, const std::string& text) {
    // Opened for appending, so later imports of the same sheet add to its log.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << text << "\r\n";
    // Buffered text may only fail to reach the disk at the close, so the stream is tested after
    // it. A stream need not set errno, hence the fallback to EIO.
    out.close();
    if (!out) throw std::system_error(errno ? errno : EIO, std::generic_category(), log.string());
}

// ---- the import ----

namespace {

// The sheet's lines and the records read into them, kept in memory until every record is
// read, then written at once: new lines inserted, changed ones updated, and every item and
// batch touched given its balance and difference.
class TCollectorImport {
public:
    TCollectorImport(TStockTaking& sheet, db::Connection& db, TTStock& stock, bool byBatch, int16_t store,
                     int32_t number)
        : sheet_(sheet), db_(db), stock_(stock), byBatch_(byBatch), store_(store), number_(number) {}

    // The sheet's lines must be loaded before the first record, since a record may add to one of
    // them or to a line made by an earlier record.
    void Run(const std::vector<TCollectorRecord>& records) {
        LoadLines();
        for (const TCollectorRecord& record : records) Read(record);
        Write();
    }

    // Processed counts the rejected records too. Rejected can exceed the entries in Log, because a
    // record without a quantity is counted but not logged.
    int Processed = 0, Rejected = 0;
    std::vector<std::string> Log;

private:
    struct TItem {
        std::string code;  // as stored; empty: no such item
        bool usesDates = false, kit = false;
        int16_t unit = 0;  // the unit it is counted in, and its factor
        Currency factor;
    };
    // A line can be both added and changed when a later record adds to one this import made; it is
    // still inserted once, with its final quantity. Cost and price are filled for added lines
    // only.
    struct TLine {
        int16_t unit = 0;
        Currency unitQty, qty, cost, price;
        bool added = false, changed = false;
    };
    using TKey = std::tuple<std::string, int32_t, int32_t>;  // item, batch, expiry

    void LoadLines() {
        const db::RecordSet rs = db_.Query(
            "Select Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty From Stock_b Where Store_id = ? And "
            "Trans_id = ? Order By Item_id, Batch_id, Exp_date, Unit_id",
            {int(store_), number_});
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            TLine line;
            line.unit = int16_t(rs.Value(r, 3).AsInt());
            line.unitQty = rs.Value(r, 4).AsCurrency();
            line.qty = rs.Value(r, 5).AsCurrency();
            // One item, batch and expiry can have several lines, one for each unit it was counted
            // in, so every key holds a list.
            lines_[{rs.Value(r, 0).AsString(), rs.Value(r, 1).AsInt(), rs.Value(r, 2).AsInt()}].push_back(line);
        }
    }

    void Reject(const std::string& code, const TCollectorRecord& record) {
        ++Rejected;
        // Logs the code as far as it was resolved, followed by the line as the file had it.
        Log.push_back("Barcode:" + code + ",StrLine:" + record.Text);
    }

    // The items a barcode names (none, one, or several sharing it).
    const std::vector<std::string>& BarcodeItems(const std::string& code) {
        // A barcode without items is remembered as an empty list, so repeated scans cost one query
        // either way. Two rows are enough to tell a single item from a shared barcode.
        auto [at, fresh] = barcodes_.try_emplace(code);
        if (fresh) {
            const db::RecordSet rs = db_.Query(
                "Select Item_ID From Items_Barcode Where Lower(BarCode) = Lower(?) Order By Item_ID Limit 2", {code});
            for (size_t r = 0; r < rs.RowCount(); ++r) at->second.push_back(rs.Value(r, 0).AsString());
        }
        return at->second;
    }

    TItem& Item(const std::string& code) {
        // An unknown item is kept with an empty code and not queried again. The returned reference
        // stays valid while the map grows, and Read uses it to record that an item now keeps
        // batches.
        auto [at, fresh] = items_.try_emplace(UpperAscii(code));
        if (!fresh) return at->second;
        TItem& item = at->second;
        const db::RecordSet rs =
            db_.Query("Select Item_id, Use_date, Is_asm From Items Where Item_id = ?", {at->first});
        if (rs.Empty()) return item;
        item.code = rs.Value(0, 0).AsString();
        item.usesDates = rs.Value(0, 1).AsBool();
        item.kit = rs.Value(0, 2).AsBool();
        sheet_.GetStocktakingUnit(item.code, item.unit, item.factor);
        return item;
    }

    // Resolves the code in steps: the barcode table first, then a batch barcode in the result,
    // then the record's own batch fields, which can override what the barcode held. The quantity
    // then goes to an existing line or a new one.
    void Read(const TCollectorRecord& record) {
        ++Processed;
        std::string code = record.Code;
        int32_t batch = 0, expiry = 0;
        const std::vector<std::string>& named = BarcodeItems(code);
        // A barcode several items share names none of them: no picker opens inside an import.
        if (named.size() > 1) return Reject(code, record);
        if (named.size() == 1) code = named.front();
        if (const std::optional<TBatchBarcode> scanned = ParseBatchBarcode(code)) {
            code = scanned->itemCode;
            batch = scanned->batchId;
            expiry = scanned->expiryDate;
        }
        // Tested after the shared barcode check, so a record failing both is logged there and does
        // not get this far.
        if (!record.Qty) {
            ++Rejected;
            return;
        }
        record.ApplyBatchFields(batch, expiry);
        TItem& item = Item(code);
        // An item that cannot be counted in its unit is no better than an unknown code; nor
        // is a kit, whose parts are counted on the shelf.
        if (item.code.empty() || item.factor <= Currency() || item.kit) return Reject(code, record);
        if (!item.usesDates) {
            if (batch > 0 || expiry > 0) {
                // A batch for an item without batches: from now on the item keeps them.
                db_.Execute("Update Items Set Use_date = 1 Where Item_id = ?", {item.code});
                // The cached item is changed with the table, so later records treat it as one with
                // batches and the update is not repeated.
                item.usesDates = true;
            } else {
                // Negative values end here as well, so an item without batches always uses the key
                // with zeros.
                batch = expiry = 0;
            }
        }
        Currency balance, price;
        if (item.usesDates) balance = ResolveItemBatch(store_, item.code, batch, price, expiry);
        std::vector<TLine>* found = Find({item.code, batch, expiry});
        if (!found) {
            // With no line and no stock for the batch, incomplete values are cleared before the
            // second search: an expiry of 202512 becomes 0, while 20251231 stays. The new line is
            // stored under the cleared key.
            if (item.usesDates && balance <= Currency()) {
                if (expiry <= 10000000) expiry = 0;
                if (batch < 1) batch = 0;
            }
            found = Find({item.code, batch, expiry});
        }
        // A label whose expiry is no day counts no batch the store could hold.
        if (!IsValidExpiryDate(expiry)) return Reject(code, record);
        // A record counts in the item's counting unit: it adds to the line of that unit only,
        // a line of another unit keeping its own count.
        if (found) {
            // Units are compared because quantities of different units cannot be added: 2 boxes
            // and 3 pieces are not 5 of either.
            const auto same =
                std::find_if(found->begin(), found->end(), [&](const TLine& l) { return l.unit == item.unit; });
            if (same != found->end()) {
                same->qty += *record.Qty;
                same->changed = true;
                return;
            }
        }
        TLine line;
        line.unit = item.unit;
        line.unitQty = item.factor;
        line.qty = *record.Qty;
        line.added = true;
        // Prices are looked up for new lines only; the updates in Write leave the cost and price
        // of stored rows alone.
        LookupBatchPrices(stock_, item.code, item.unit, batch, expiry, line.cost, line.price);
        lines_[{item.code, batch, expiry}].push_back(line);
    }

    // Searches without creating an entry, so a failed search leaves no empty list in the map.
    std::vector<TLine>* Find(const TKey& key) {
        const auto at = lines_.find(key);
        return at == lines_.end() || at->second.empty() ? nullptr : &at->second;
    }

    // What the sheet counts together: the item with its batch and expiry, or without batches
    // the whole item.
    TKey GroupOf(const TKey& key) const { return byBatch_ ? key : TKey{std::get<0>(key), 0, 0}; }

    // Works in a fixed order: find the touched groups, total them, fetch their balances, update
    // changed quantities, insert new lines, then refresh the figures of groups that had rows
    // before. The totals must be complete before any difference is written.
    void Write() {
        // The groups touched, with everything the sheet counts in them.
        std::map<TKey, Currency> counted;
        std::set<TKey> touched, stored;
        for (const auto& [key, lines] : lines_)
            for (const TLine& line : lines)
                if (line.added || line.changed) touched.insert(GroupOf(key));
        // Lines the file did not touch count too if their group was touched: without batches, 5
        // stored in one batch and 3 read into another total 8 for the item.
        for (const auto& [key, lines] : lines_) {
            if (!touched.count(GroupOf(key))) continue;
            for (const TLine& line : lines) {
                // The factor turns each line into base units, so 2 boxes of 6 and 3 pieces make
                // 15. Against a balance of 20 the difference is 5; a positive figure means less
                // was counted than the books hold.
                counted[GroupOf(key)] += line.unitQty * line.qty;
                if (!line.added) stored.insert(GroupOf(key));
            }
        }
        std::map<TKey, Currency> balance;
        for (const TKey& group : touched)
            balance[group] =
                stock_.Get_Item_Data(store_, number_, std::get<0>(group), std::get<1>(group), std::get<2>(group));
        // Unit_id belongs to the condition because the same item and batch can have a row for each
        // unit.
        for (const auto& [key, lines] : lines_)
            for (const TLine& line : lines)
                if (line.changed && !line.added)
                    db_.Execute(
                        "Update Stock_b Set Qty = ? Where Store_id = ? And Trans_id = ? And Item_id = ? And Unit_id = "
                        "? And Batch_id = ? And Exp_date = ?",
                        {line.qty, int(store_), number_, std::get<0>(key), int(line.unit), std::get<1>(key),
                         std::get<2>(key)});
        {
            db::TableWriter added(db_, "Stock_b",
                                  {"Store_id", "Trans_id", "Item_id", "Batch_id", "Exp_date", "Unit_id", "Unit_qty",
                                   "Qty", "Qty_Stock", "Difference", "cost", "Price"});
            for (const auto& [key, lines] : lines_)
                for (const TLine& line : lines) {
                    if (!line.added) continue;
                    const TKey group = GroupOf(key);
                    // An added line makes its group touched, so its balance and total are already
                    // in both maps.
                    added.Add({int(store_), number_, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                               int(line.unit), line.unitQty, line.qty, balance[group], balance[group] - counted[group],
                               line.cost, line.price});
                }
            added.Finish();
        }
        // Lines counted before the file share their group's new figures.
        for (const TKey& group : stored) {
            std::string sql =
                "Update Stock_b Set Qty_Stock = ?, Difference = ? Where Store_id = ? And Trans_id = ? And Item_id = ?";
            db::Params values{balance[group], balance[group] - counted[group], int(store_), number_,
                              std::get<0>(group)};
            // Text and values grow in the same order to keep the placeholders matched. Without
            // batches the shorter condition reaches all of the item's rows on the sheet, whatever
            // their batch or unit.
            if (byBatch_) {
                sql += " And Batch_id = ? And Exp_date = ?";
                values.push_back(std::get<1>(group));
                values.push_back(std::get<2>(group));
            }
            db_.Execute(sql, values);
        }
    }

    TStockTaking& sheet_;
    db::Connection& db_;
    TTStock& stock_;
    const bool byBatch_;
    const int16_t store_;
    const int32_t number_;
    // Holds stored and new lines alike until Write; nothing reaches Stock_b before that.
    std::map<TKey, std::vector<TLine>> lines_;
    std::map<std::string, std::vector<std::string>> barcodes_;
    std::map<std::string, TItem> items_;
};

}  // namespace

std::filesystem::path TStockTaking::ImportLogFile() {
    // Each sheet has its own log: store 1 and sheet 25 give "1_25.Tx11t".
    return Folders().programFolder / (std::to_string(SheetStore()) + "_" + std::to_string(SheetNumber()) + ".Tx11t");
}

void TStockTaking::UniFileUpload1Completed(const ui::TUploadedFile& file) {
    Blob bytes;
    try {
        bytes = FileToMemoryStream(file.Path);
    } catch (const std::exception& e) {
        ShowFailureAbort(this, Name(), e);
    }
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // stop the import. It runs before the import, whose refusals would otherwise leave the upload
    // behind.
    std::error_code gone;
    std::filesystem::remove(file.Path, gone);  // read once; the sheet keeps what it counted
    ImportCollectorFile(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Pending edits and the header are saved first, because the lines need the sheet's store and
// number. The whole file is parsed before anything is written, so one bad quantity on the last
// line leaves the sheet's lines as they were.
void TStockTaking::ImportCollectorFile(const std::string& bytes) {
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    CheckAddPermission(Member().ScreenKey);
    CheckCanEdit();
    const std::vector<std::string> lines = CollectorFileLines(CollectorFileText(bytes));
    std::vector<TCollectorRecord> records;
    try {
        // Lines without a code are skipped but still counted, so the number in an error message is
        // the line's place in the file, starting at 1.
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::optional<TCollectorRecord> record = ParseCollectorRecord(lines[i], int(i) + 1))
                records.push_back(std::move(*record));
    } catch (const TCollectorRecordError& e) {
        using TKind = TCollectorRecordError::TKind;
        const int fx = e.Kind == TKind::QuantityNotANumber ? 128 : e.Kind == TKind::NegativeQuantity ? 39 : 129;
        // Text 127 carries the line number in place of "@", and the text for the kind of error
        // follows it.
        ErrorAbort(ReplaceWithFlags(Fx.GetItem(127), "@", std::to_string(e.Line)) + Fx.GetItem(fx));
    }
    // Refuses an empty file or one of blank lines only. A file holding just ",5" has no record
    // either but is not blank, so it goes on and reports one line and none processed.
    if (records.empty() &&
        std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimCopy(l).empty(); }))
        Refuse(126);
    int processed = 0, rejected = 0;
    RunRowsUnit([&] {
        // Created inside the unit of work, so the sheet's lines are read in the same unit that
        // writes them back.
        TCollectorImport import(*this, Conn().Db(), Stock(), Settings().UseExpireDate, int16_t(SheetStore()),
                                SheetNumber());
        import.Run(records);
        // The log says what this import rejected; a log that cannot be written ends it.
        const std::filesystem::path log = ImportLogFile();
        try {
            for (const std::string& line : import.Log) WriteImportLog(log, line);
        } catch (const std::exception& e) {
            ErrorAbort(FailureShown(Name(), e));
        }
        processed = import.Processed;
        rejected = import.Rejected;
    });
    // The first figure counts all lines of the file, so it exceeds the processed records when some
    // lines have no code.
    ShowProgress(int(lines.size()), processed, rejected);
}

}  // namespace tallyra
