// The business rules every document shares: its store and its dates (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddStoreRules(std::vector<TBusinessRule>& rules) {
    (void)rules;
}

}  // namespace tallyra
