#pragma once
// What the shared services need of the calling session beyond its user: its connection,
// its current store, its settings and the one stock-engine operation the shared document
// form calls. The session module provides it; the shared routines find it through the
// session whose event runs on the calling thread.
#include <cstdint>
#include <string>

namespace tallyra {

class Tx11AdoConnection;
struct TAppSetupDataRec;

class TSessionServices {
public:
    virtual Tx11AdoConnection& SessionConnection() = 0;
    // The store the session works in; 0 while none is chosen.
    virtual int32_t SessionStoreId() const = 0;
    // The session's settings record; sessions without one read the defaults.
    virtual const TAppSetupDataRec& SessionSettings() const;
    // The firm's shared settings as saved now (its tax, its rounding, the receipt's lines):
    // another user may have saved them since this session read its own copy. Sessions
    // without a database read their own record.
    virtual const TAppSetupDataRec& FirmSettings() { return SessionSettings(); }
    // Reverses a stock document through the session's stock engine (every line's stock
    // and item ledger, the party's ledger) and flags it deleted, inside the caller's unit
    // of work. False, with the engine's text in the session's language, on a refusal.
    virtual bool DeleteStockDocument(int32_t storeId, int32_t transType, int32_t transId, std::string& refusal);

protected:
    ~TSessionServices() = default;
};

// The calling session's services; null outside a session's event.
TSessionServices* CurrentSessionServices();

}  // namespace tallyra
