/*
 * Lines up writers by ticket: Enter draws a number and sleeps until serving_ reaches it, and Leave
 * moves serving_ on. All counters and maps are guarded by mutex_. Each successful Enter needs
 * exactly one Leave, and a failed one needs none.
 */
#include "platform/db/sqlite/WriterQueue.h"

#include <filesystem>
#include <map>

namespace tallyra::db {

std::shared_ptr<WriterQueue> WriterQueue::ForFile(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.starts_with("file:")) return nullptr;
    std::string key = path;
    try {
        // Different spellings of one path must give one key, or their writers would not share a
        // line.
        key = std::filesystem::weakly_canonical(path).string();
    } catch (const std::filesystem::filesystem_error&) {
    }
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<WriterQueue>> registry;
    std::lock_guard lock(registryMutex);
    // The registry holds weak pointers, so a queue lives only as long as someone uses it.
    std::shared_ptr<WriterQueue> queue = registry[key].lock();
    if (!queue) {
        queue = std::make_shared<WriterQueue>();
        registry[key] = queue;
    }
    return queue;
}

bool WriterQueue::Enter(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = next_++;
    if (serving_ == ticket) return true;
    std::condition_variable turn;
    waiting_[ticket] = &turn;
    const bool served = turn.wait_for(lock, patience, [&] { return serving_ == ticket; });
    waiting_.erase(ticket);
    if (served) return true;
    // Recorded under the same lock as the failed wait, so Advance skips this ticket instead of
    // stalling on it.
    gaveUp_.insert(ticket);
    return false;
}

void WriterQueue::Leave() {
    std::lock_guard lock(mutex_);
    Advance();
}

uint64_t WriterQueue::Arrived() {
    std::lock_guard lock(mutex_);
    return next_;
}

void WriterQueue::Advance() {
    ++serving_;
    while (gaveUp_.erase(serving_) > 0) ++serving_;
    if (const auto next = waiting_.find(serving_); next != waiting_.end()) next->second->notify_one();
}

}  // namespace tallyra::db
