#pragma once
// The sales representatives' list: every representative with the target, the rate and
// how the rate applies, printed at once without criteria.
#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep405_CommList", shown when refused; the dataset "dbx": every Commissary column
// by number, with DealTypeA and DealTypeE (the deal type's names) and DealType (in the
// session's language); layout "405" on the DefaultPrinter setting.
TDocumentPrint Rep405Print();
bool PrintRep405();

}  // namespace tallyra
