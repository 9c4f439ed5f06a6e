/*
 * Lends database connections to one borrower at a time and takes them back for reuse, grouped by a
 * key built from the connect parameters. Acquire moves a connection from a group's idle list to
 * its lent count, or opens a new one; Release moves it back or closes it. One mutex guards the
 * groups, limits and statistics, while opening and closing connections run outside it.
 */
#include "platform/db/ConnectionPool.h"

#include <algorithm>

namespace tallyra::db {

ConnectionPool::ConnectionPool() : ConnectionPool(Limits{}) {}

ConnectionPool::ConnectionPool(Limits limits) : limits_(limits) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool& ConnectionPool::Process() {
    static ConnectionPool pool;
    return pool;
}

// A limit of 0 becomes 1, since no Acquire could open anything under 0. All waiters are woken
// because a higher limit may let several go on; each keeps the deadline it started with.
void ConnectionPool::SetLimits(Limits limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
    limits_.maxOpen = std::max<size_t>(limits_.maxOpen, 1);
    returned_.notify_all();
}

ConnectionPool::Limits ConnectionPool::GetLimits() const {
    std::lock_guard lock(mutex_);
    return limits_;
}

// The parameters as a whole, password included: two logins to one database are two pools.
std::string ConnectionPool::KeyOf(const ConnectParams& params) {
    std::vector<std::pair<std::string, std::string>> keywords = params.keywords;
    // Sorted so that the same keywords in another order give the same key.
    std::sort(keywords.begin(), keywords.end());
    std::string key = std::to_string(int(params.engine)) + '\0' + params.path + '\0' +
                      std::to_string(params.busyTimeoutMs) + (params.queueWriters ? "q" : "-");
    for (const auto& [name, value] : keywords) key += '\0' + name + '=' + value;
    return key;
}

std::unique_ptr<Connection> ConnectionPool::Acquire(const ConnectParams& params) {
    const std::string key = KeyOf(params);
    std::unique_lock lock(mutex_);
    // Fixed once before the loop, so that being woken in vain doesn't lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + limits_.wait;
    for (;;) {
        Database& db = databases_[key];
        if (!db.idle.empty()) {
            std::unique_ptr<Connection> c = std::move(db.idle.back());
            db.idle.pop_back();
            ++db.lent;
            ++stats_.lent;
            return c;
        }
        // The idle list is empty here, so the lent count alone is what this database has open.
        if (db.lent < limits_.maxOpen) break;
        // A timeout alone doesn't fail: if a connection or a place came free at the same moment,
        // the loop goes round and takes it.
        if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && databases_[key].idle.empty() &&
            databases_[key].lent >= limits_.maxOpen)
            throw DbError("The database is busy; please try again.");
    }
    // A new connection: its place is taken now, the opening (a network round trip for a
    // server) runs without the lock.
    ++databases_[key].lent;
    ++stats_.lent;
    ++stats_.open;
    stats_.peakOpen = std::max(stats_.peakOpen, stats_.open);
    lock.unlock();
    try {
        std::unique_ptr<Connection> c = Connection::Open(params);
        lock.lock();
        // Counts successful openings only, whereas open already included this one while it was
        // connecting.
        ++stats_.opened;
        return c;
    } catch (...) {
        lock.lock();
        Forget(key);
        throw;
    }
}

// The lent count still includes the returning connection. With the limit lowered to 4 while 6 are
// lent and none idle, the first two returned are closed (6 > 4, 5 > 4) and the third is kept.
void ConnectionPool::Release(const ConnectParams& params, std::unique_ptr<Connection> connection) {
    if (!connection) return;
    const std::string key = KeyOf(params);
    std::unique_ptr<Connection> closing;
    {
        std::lock_guard lock(mutex_);
        auto it = databases_.find(key);
        if (it == databases_.end() || it->second.lent == 0) {
            closing = std::move(connection);  // not one of ours: closed
        } else if (connection->InTransaction() || it->second.idle.size() + it->second.lent > limits_.maxOpen) {
            // A unit left open would reach the next borrower; a limit lowered meanwhile
            // closes the surplus.
            closing = std::move(connection);
            Forget(key);
        } else {
            --it->second.lent;
            --stats_.lent;
            it->second.idle.push_back(std::move(connection));
        }
        returned_.notify_one();
    }
    // Closed outside the lock: a server connection says goodbye over the network.
}

// Takes the place of a Release for that connection; calling both could take another borrower's
// place off the count.
void ConnectionPool::Detach(const ConnectParams& params) {
    std::lock_guard lock(mutex_);
    auto it = databases_.find(KeyOf(params));
    if (it == databases_.end() || it->second.lent == 0) return;
    Forget(it->first);
    returned_.notify_one();
}

// The caller holds the mutex. The counts are unsigned, so each stops at zero rather than wrapping.
void ConnectionPool::Forget(const std::string& key) {
    Database& db = databases_[key];
    if (db.lent > 0) --db.lent;
    if (stats_.lent > 0) --stats_.lent;
    if (stats_.open > 0) --stats_.open;
}

ConnectionPool::Stats ConnectionPool::GetStats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void ConnectionPool::CloseIdle() {
    std::vector<std::unique_ptr<Connection>> closing;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, db] : databases_) {
            stats_.open -= std::min(stats_.open, db.idle.size());
            for (auto& c : db.idle) closing.push_back(std::move(c));
            db.idle.clear();
        }
        // The peak starts again from the connections still lent: with 5 open and 3 of them idle,
        // both become 2.
        stats_.peakOpen = stats_.open;
    }
}

}  // namespace tallyra::db
