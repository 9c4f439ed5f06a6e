#include "webshop/CatalogueCounts.h"

#include <exception>

namespace tallyra {

namespace {

// The keys are the catalogue and its groups (a search word is not counted) of the databases
// the process serves; past this many, every count is let go and counted again when asked.
constexpr size_t kKeptKeys = 4096;

}  // namespace

TCatalogueCounts& TCatalogueCounts::Process() {
    static TCatalogueCounts counts;
    return counts;
}

int64_t TCatalogueCounts::Count(const std::string& key, int64_t version, const std::function<int64_t()>& counter) {
    std::promise<int64_t> counted;
    {
        std::unique_lock<std::mutex> hold(lock_);
        auto found = entries_.find(key);
        if (found != entries_.end() && found->second.version == version) {
            std::shared_future<int64_t> count = found->second.count;
            hold.unlock();
            return count.get();
        }
        // A session that read an older version than the one kept counts for itself: its
        // figure must not replace the newer one.
        if (found != entries_.end() && found->second.version > version) {
            hold.unlock();
            return counter();
        }
        if (found == entries_.end() && entries_.size() >= kKeptKeys) entries_.clear();
        entries_[key] = TEntry{version, counted.get_future().share()};
    }
    try {
        const int64_t count = counter();
        counted.set_value(count);
        return count;
    } catch (...) {
        counted.set_exception(std::current_exception());
        std::lock_guard<std::mutex> hold(lock_);
        auto found = entries_.find(key);
        if (found != entries_.end() && found->second.version == version) entries_.erase(found);
        throw;
    }
}

}  // namespace tallyra
