/*
 * Keeps one context pointer per thread; each scope saves the pointer it replaces and puts it back
 * when destroyed, so nested scopes must end in reverse order.
 */
#include "common/ReportSession.h"

#include <stdexcept>

namespace tallyra {
namespace {
thread_local const TReportContext* t_context = nullptr;
}

TReportContextScope::TReportContextScope(const TReportContext& context) : previous_(t_context) { t_context = &context; }
TReportContextScope::~TReportContextScope() { t_context = previous_; }

const TReportContext& ReportContext() {
    if (!t_context) throw std::logic_error("The report routines run only inside a session's event");
    return *t_context;
}

}  // namespace tallyra
