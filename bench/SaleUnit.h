#pragma once
// The stock engine's sale unit: what saving a small sale does, as bench_engine measures it
// and the document benchmarks set beside their screens: three takes from stock (in code
// order, so sessions never wait in a cycle), three item-ledger postings of 2026/12 and one
// customer-ledger posting of 10, committed as one unit. Items are "I0000" to "I0999".
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "engine/CashLedgerss.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace tallyra::bench {

constexpr int kItems = 1000;
constexpr int kSaleDate = 20261212;

inline std::string ItemCode(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "I%04d", i);
    return code;
}

// One session: its connection, its stock engine and its customer.
struct Seller {
    Tx11AdoConnection conn;
    std::unique_ptr<TTStock> stock;
    int customer = 1;
    int conflicts = 0;

    Seller(const db::ConnectParams& params, int cust) : customer(cust) {
        conn.SetConnectParams(params);
        conn.Open();
        stock = TTStock::CreateUser(conn);
    }
    bool Sale(std::array<int, 3> items) {
        std::sort(items.begin(), items.end());
        db::TransactionGuard unit(conn.Db());
        for (int i : items)
            if (!stock->DoOuTfrxomStock("1", ItemCode(i), 0, 0, 1, 1, 1)) return Refused();
        for (int i : items) stock->DoUpdateItemLedger("1", ItemCode(i), 2026, 12, 0, 1);
        if (!stock->CashAdm->UpdateCustLedger(Currency(customer), Currency(customer), kSaleDate, kSaleDate, 10, 0,
                                              false))
            return Refused();
        unit.Commit();
        return true;
    }
    bool Refused() {
        ++conflicts;
        return false;
    }
};

// Three distinct items of the 1,000 but the hot one, or with the hot item "I0000" first.
inline std::array<int, 3> DrawItems(std::mt19937& rng, bool hot) {
    std::uniform_int_distribution<int> pick(1, kItems - 1);
    std::array<int, 3> items{};
    for (int k = 0; k < 3; ++k) {
        int i;
        do i = pick(rng);
        while (std::find(items.begin(), items.begin() + k, i) != items.begin() + k);
        items[size_t(k)] = i;
    }
    if (hot) items[0] = 0;
    return items;
}

}  // namespace tallyra::bench
