#pragma once
// What the shared services need of the calling session beyond its user: its connection
// and its current store. The session module provides it; the shared routines find it
// through the session whose event runs on the calling thread.
#include <cstdint>

namespace tallyra {

class Tx11AdoConnection;

class TSessionServices {
public:
    virtual Tx11AdoConnection& SessionConnection() = 0;
    // The store the session works in; 0 while none is chosen.
    virtual int32_t SessionStoreId() const = 0;

protected:
    ~TSessionServices() = default;
};

// The calling session's services; null outside a session's event.
TSessionServices* CurrentSessionServices();

}  // namespace tallyra
