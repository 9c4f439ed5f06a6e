#pragma once
// The bilingual refusal is known to the platform too (the session's event guard shows it in
// the session's language), so it lives there; this name stays for the system's code.
#include "platform/rtl/BiTextError.h"
