#pragma once
// Debt ages: for every customer but the cash customer, the unpaid part of their sales
// invoices in six age buckets counted back from the day of the print (0-30, 31-60, 61-90,
// 91-120, 121-150 and over 150 days). It asks for nothing and prints at once; its right is
// the customers' vouchers report's.
#include <cstdint>
#include <string>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The report's query and print, as of one day.
class TRep445 {
public:
    // Today: the day the ages are counted back from, read once for the whole print.
    explicit TRep445(int32_t today);

    // One statement: every customer but the cash customer with the six sums over the
    // undeleted sales invoices of the user's stores, read as "Db".
    TPrintDataSet Query() const;
    TDocumentPrint Print() const;

private:
    int32_t today_;
};

// The catalogue's entry: the right of the customers' vouchers told when refused, then the
// PDF at once.
bool PrintRep445();

}  // namespace tallyra
