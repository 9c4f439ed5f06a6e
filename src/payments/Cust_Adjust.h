#pragma once
// The customer adjustment (voucher type 2): a customer's account corrected against a sales
// invoice by a debit or a credit with a remark, moving no cash.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TCustAdjust final : public TVoucherForm {
public:
    explicit TCustAdjust(TUniMainModule& module);
};

}  // namespace tallyra
