// The business rules of the pos documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddPosRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
