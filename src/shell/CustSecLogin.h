#pragma once
// The web-shop customer's login dialog, with "New Customer" for registering.
#include "shell/SecLogin.h"

namespace tallyra {

class TCustSecLogin : public TLoginForm {
public:
    explicit TCustSecLogin(TUniMainModule& module);
    ui::TUniButton btnNewCust{*this, "btnNewCust"};

protected:
    bool TryLogin(const std::string& name, const std::string& password) override;
};

// The session's customer login dialog.
TCustSecLogin& CustSecLogin();

}  // namespace tallyra
