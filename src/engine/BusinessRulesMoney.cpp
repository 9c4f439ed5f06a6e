// The business rules of the money documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddMoneyRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
