#pragma once
// Connections shared by many sessions, one session at a time: a session that has no
// connection of its own borrows one for the length of one event and gives it back, so a
// crowd of visitors holds no more connections than there are events running at once.
//
//     std::unique_ptr<Connection> c = ConnectionPool::Process().Acquire(params);
//     c->Query(...);                                  // this thread's alone meanwhile
//     ConnectionPool::Process().Release(params, std::move(c));
//
// Connections are kept per database (the connect parameters as a whole). At most
// MaxOpen connections of one database are lent or idle at once; an Acquire beyond that
// waits for one to come back, and after the wait limit throws DbError. A connection
// handed back inside a unit of work, or whose owner gave it up (Detach), is not reused.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::db {

class ConnectionPool {
public:
    struct Limits {
        size_t maxOpen = 16;                    // per database
        std::chrono::milliseconds wait{15000};  // for a connection when all are lent
    };
    struct Stats {
        size_t open = 0;  // lent and idle, all databases
        size_t lent = 0;
        size_t peakOpen = 0;  // since the pool was made or Reset
        size_t opened = 0;    // connections opened in all
    };

    ConnectionPool();
    explicit ConnectionPool(Limits limits);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The program's pool.
    static ConnectionPool& Process();

    void SetLimits(Limits limits);
    Limits GetLimits() const;

    // An idle connection of the database, else a new one while fewer than MaxOpen are
    // open, else the first to come back. Throws DbError when the database cannot be opened
    // or none came back within the wait.
    std::unique_ptr<Connection> Acquire(const ConnectParams& params);
    // Gives a borrowed connection back; one still inside a unit of work is closed.
    void Release(const ConnectParams& params, std::unique_ptr<Connection> connection);
    // The borrower keeps the connection for good: it no longer counts as the pool's.
    void Detach(const ConnectParams& params);

    Stats GetStats() const;
    // Closes the idle connections (the lent ones are closed when they come back).
    void CloseIdle();

private:
    struct Database {
        std::vector<std::unique_ptr<Connection>> idle;
        size_t lent = 0;
    };
    static std::string KeyOf(const ConnectParams& params);
    void Forget(const std::string& key);

    mutable std::mutex mutex_;
    std::condition_variable returned_;
    Limits limits_;
    std::map<std::string, Database> databases_;
    Stats stats_;
};

}  // namespace tallyra::db
