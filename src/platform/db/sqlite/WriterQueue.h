#pragma once
// The writers of one SQLite file in this process, queued in arrival order before they
// begin their write unit. SQLite lets one writer in at a time and makes the others poll
// with a growing sleep, so under many sessions a late writer often overtakes one that has
// waited long, and a few wait seconds; queued here, each waits only for those ahead.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace tallyra::db {

class WriterQueue {
public:
    // The queue of a database file (shared by every connection of the process to it);
    // nullptr for an in-memory database.
    static std::shared_ptr<WriterQueue> ForFile(const std::string& path);

    // Waits for this writer's turn; false when patience ran out first (the writer then
    // leaves the queue and has no turn).
    bool Enter(std::chrono::milliseconds patience);
    // Ends the turn of the writer that entered last; the next one in line goes.
    void Leave();
    // How many writers have come to the line so far (those served and given up included).
    uint64_t Arrived();

private:
    void Advance();

    std::mutex mutex_;
    // Each waiting writer sleeps on its own signal, so a turn wakes only the writer whose
    // turn it is rather than every writer in line.
    std::map<uint64_t, std::condition_variable*> waiting_;
    uint64_t next_ = 0;     // the ticket of the next writer to arrive
    uint64_t serving_ = 0;  // the ticket whose turn it is
    std::set<uint64_t> gaveUp_;
};

}  // namespace tallyra::db
