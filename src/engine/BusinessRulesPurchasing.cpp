// The business rules of the purchasing documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddPurchasingRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
