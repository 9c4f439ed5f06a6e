#include "platform/db/sqlite/WriterQueue.h"

#include <filesystem>
#include <map>

namespace tallyra::db {

std::shared_ptr<WriterQueue> WriterQueue::ForFile(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.starts_with("file:")) return nullptr;
    std::string key = path;
    try {
        key = std::filesystem::weakly_canonical(path).string();
    } catch (const std::filesystem::filesystem_error&) {
    }
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<WriterQueue>> registry;
    std::lock_guard lock(registryMutex);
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
    if (turn_.wait_for(lock, patience, [&] { return serving_ == ticket; })) return true;
    gaveUp_.insert(ticket);
    return false;
}

void WriterQueue::Leave() {
    std::lock_guard lock(mutex_);
    Advance();
    turn_.notify_all();
}

uint64_t WriterQueue::Arrived() {
    std::lock_guard lock(mutex_);
    return next_;
}

void WriterQueue::Advance() {
    ++serving_;
    while (gaveUp_.erase(serving_) > 0) ++serving_;
}

}  // namespace tallyra::db
