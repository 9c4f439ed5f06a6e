// The business rules of the stock documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddStockRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
