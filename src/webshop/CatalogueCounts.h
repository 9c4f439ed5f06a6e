#pragma once
// The numbers of items the shop's pager shows, kept once for every session of the process.
// A count belongs to one database and one condition with its values (the key), and to the
// catalogue's version it was counted at (Catalogue_Version, raised by triggers on Items in
// the unit of every change to what the shop offers, whichever process makes it). A session
// reads the version with its page and asks for the count at that version: the first to ask
// counts, sessions asking meanwhile wait for its figure, and later ones take it as it is,
// until a session brings a newer version and counts again.
//
//     const int64_t total = TCatalogueCounts::Process().Count(key, version, [&] { return CountNow(); });
//
// The version is read before the count, so a count is never older than its version: a
// change committed in between is counted and looked for again by the version after it.
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>

namespace tallyra {

class TCatalogueCounts {
public:
    static TCatalogueCounts& Process();

    // The count of the key at the version. A count the counter fails to give raises its
    // error in every caller waiting for it and is not kept.
    int64_t Count(const std::string& key, int64_t version, const std::function<int64_t()>& counter);

private:
    struct TEntry {
        int64_t version = 0;
        std::shared_future<int64_t> count;
    };
    std::mutex lock_;
    std::map<std::string, TEntry> entries_;
};

}  // namespace tallyra
