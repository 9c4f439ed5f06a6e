#pragma once
// The vendor adjustment (voucher type 7): a vendor's account corrected against a purchase
// invoice by a debit or a credit with a remark, moving no cash.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TVendorAdjust final : public TVoucherForm {
public:
    explicit TVendorAdjust(TUniMainModule& module);
};

}  // namespace tallyra
