#pragma once
// A hand-held data collector's file, read into a stocktaking sheet. Plain text, one record
// a line, fields separated by commas and trimmed (fields after the fourth are ignored):
//
//   1  article code: an item code, a barcode, or a scanned "item$batch$yymmdd"; blanks
//      inside are removed; a line whose code is empty is skipped without being counted
//   2  counted quantity, a decimal number; empty: the record is rejected (counted only)
//   3  optional: an expiry month when the field followed by "01" is a date (202512 is
//      December 2025), else a batch number; a text that is no whole number is ignored
//   4  optional whole number: 100000 or less clears the expiry; above, it is the expiry
//      when none is set yet, else the batch
//
//     6281000000011,5
//     A100,3,202512
//     A100,2,7,20251231
//
// Fields 3 and 4 override what a scanned code gave. A file that is not UTF-8 is read as
// Windows-1256, the collectors' Arabic code page.
//
// The import is one unit of work (Stock_Taking's UniFileUpload1Completed): a record that
// cannot be read (a quantity that is no number, a negative one, a field 4 that is no whole
// number) names its line and nothing is written; codes that name no item, or a barcode
// that several items share, are rejected, counted and written to the sheet's log.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

namespace tallyra {

struct TCollectorRecord {
    int Line = 0;                 // in the file, from 1
    std::string Text;             // the line as read
    std::string Code;             // field 1
    std::optional<Currency> Qty;  // field 2; none when it is empty
    // Fields 3 and 4 as read (none when absent or, for field 3, not a whole number).
    std::optional<int64_t> Field3, Field4;

    // Batch and expiry after fields 3 and 4, starting from what the code gave.
    void ApplyBatchFields(int32_t& batch, int32_t& expiry) const;
};

// Why a record cannot be read.
struct TCollectorRecordError {
    enum class TKind { QuantityNotANumber, NegativeQuantity, Field4NotWhole };
    int Line = 0;
    TKind Kind = TKind::QuantityNotANumber;
};

// The record of one line; std::nullopt for a line whose code is empty. Throws
// TCollectorRecordError.
std::optional<TCollectorRecord> ParseCollectorRecord(std::string_view line, int lineNumber);

// The file's bytes as UTF-8 text: UTF-8 as it is (a byte-order mark dropped), anything else
// read as Windows-1256.
std::string CollectorFileText(std::string_view bytes);
// The lines of the text, empty ones too; a line break at the end ends the last line.
std::vector<std::string> CollectorFileLines(std::string_view text);

// The number of lines of the file (as CollectorFileLines counts them), and the first
// fields of its lines, each quoted, in codes.
int CountImportLines(const std::filesystem::path& file, std::vector<std::string>& codes);

// Appends one line to the rejected-codes log, made when missing. Throws
// std::system_error when it cannot be written.
void WriteImportLog(const std::filesystem::path& log, const std::string& text);

}  // namespace tallyra
