#pragma once
// The day book's print: every money voucher of one day with its type, number, party,
// debits and credits; a deleted voucher stays listed without its amounts, which the day's
// totals leave out.
#include <cstdint>
#include <string>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep_404"; the dataset "db": the vouchers of the day ordered by type, then
// number from the highest, with TransTypeA, TransTypeE, TransType (the type's name in the
// session's language), Source_type and Source_id (the bill), Cust_name, PartyName, and Db
// and Cr (Debits and Credits, empty on a deleted voucher); the variable "_Title" (the
// day's display text); layout "Rep_404".
// The day's vouchers as the print reads them, the day bound to its one "?"; the day book
// lists the same rows.
std::string DayVouchersSql();
// The day as the day book and its print title it, in the session's language and settings.
std::string DayDisplayText(int32_t day);

TDocumentPrint Rep_404Print(int32_t transDate);
bool PrintRep_404(int32_t transDate);

}  // namespace tallyra
