#pragma once
// The customer outlay (voucher type 1): money paid out to a customer against a sales
// invoice (a refund), in cash or by cheque, printed as an outlay voucher.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TCustOutlay final : public TVoucherForm {
public:
    explicit TCustOutlay(TUniMainModule& module);
};

}  // namespace tallyra
