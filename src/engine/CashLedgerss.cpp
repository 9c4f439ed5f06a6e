#include "engine/CashLedgerss.h"

#include "lib/Tx11AdoConnection.h"

namespace tallyra {

SqlCondition BuildPOSCriteria(int32_t posId) {
    if (posId <= 0) return {};
    return {"(POS_ID = ?)", {Variant(posId)}};
}

void TCashLedger::CreateUser(Tx11AdoConnection& Conn1) { DBCashConn = &Conn1; }

db::Connection& TCashLedger::Db() { return DBCashConn->Db(); }

}  // namespace tallyra
