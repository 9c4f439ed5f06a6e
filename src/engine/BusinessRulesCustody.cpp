// The business rules of the custody documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddCustodyRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
