// The business rules of the sales documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddSalesRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
