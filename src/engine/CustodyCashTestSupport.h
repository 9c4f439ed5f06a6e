#pragma once
// Test fixture of the custody cash engine: the money-ledger fixture's tables (the custody
// ledgers, cVouchers and Employees among them), a TCustodyCash on its connection, and a
// voucher saved as the custody voucher screens save one: number, locks, row and postings
// in one unit.
#include <string>

#include "engine/CashLedgerTestSupport.h"
#include "engine/CustodyCash.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

namespace tallyra::testing {

struct TCustodyVoucher {
    int kind = 0;
    int id = 0;  // 0: numbered by the save
    int date = 20240315;
    int cust = 0;
    Currency debits{}, credits{};
    int pay = 0;
    int user = 1;
    int deleted = 0;
};

inline void InsertCustodyVoucher(db::Connection& conn, const TCustodyVoucher& v) {
    conn.Execute(
        "INSERT INTO CVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Debits, Credits, "
        "Pay_method, User_id, Deleted) VALUES (?, ?, ?, 1200, ?, ?, ?, ?, ?, ?)",
        {v.kind, v.id, v.date, v.cust, v.debits, v.credits, v.pay, v.user, v.deleted});
}

// A voucher's save: its number, the locks in their order, its row and its postings (the
// custodian's for kinds 0 to 2, the box's for cash of kinds 0, 1, 3 and 4), in one unit.
// boxFirst chooses the order of the two postings; lock false leaves out LockForVoucher,
// as a caller that forgot it would. The number saved, or 0 with lastError (the engine's)
// saying why.
inline int SaveCustodyVoucher(Tx11AdoConnection& conn, TCustodyCash& custody, std::string& lastError, TCustodyVoucher v,
                              bool boxFirst = true, bool lock = true) {
    try {
        db::TransactionGuard unit(conn.Db());
        if (v.id == 0) v.id = conn.GetNextID("cVouchers", "Voucher_id", "Voucher_type = ?", {v.kind}).AsInt();
        const bool toBox = v.pay == 0 && v.kind != 2 && v.kind <= 4;
        const bool toCustodian = v.kind <= 2;
        if (lock && !custody.LockForVoucher(toBox, toCustodian ? Currency(v.cust) : Currency())) return 0;
        InsertCustodyVoucher(conn.Db(), v);
        auto box = [&] { return !toBox || custody.UpdateCashLedger(v.user, v.date, v.credits, v.debits); };
        auto custodian = [&] {
            return !toCustodian || custody.UpdateCustLedger(v.user, v.date, Currency(v.cust), v.debits, v.credits);
        };
        if (!(boxFirst ? box() && custodian() : custodian() && box())) return 0;
        unit.Commit();
        return v.id;
    } catch (const db::DbError& e) {  // the unit could not begin or commit
        lastError = db::IsConcurrencyConflict(e) ? db::ConcurrencyConflictText(false) : e.what();
        return 0;
    }
}

class CustodyCashTest : public CashLedgerTest {
protected:
    void AddEmployee(int id) {
        Sql("INSERT INTO Employees (Emp_id, Emp_Code, Name_a, Name_e) VALUES (?, ?, ?, ?)",
            {id, "E" + std::to_string(id), "موظف", "Employee " + std::to_string(id)});
    }
    void AddVoucher(const TCustodyVoucher& v) { InsertCustodyVoucher(Db(), v); }
    int Save(const TCustodyVoucher& v) { return SaveCustodyVoucher(conn, custody, lastError, v); }
    // The audit of every posting test: the custody months against their vouchers.
    void ExpectSoundCustody(std::optional<std::vector<TLedgerJournalEntry>> journal = std::nullopt) {
        ExpectSoundLedgers(Db(), {.journal = std::move(journal), .custodyFromVouchers = true});
    }

    std::string lastError;
    TCustodyCash custody{conn, lastError};
};

}  // namespace tallyra::testing
