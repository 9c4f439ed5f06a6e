#pragma once
// A bounded cache of prepared statements keyed by their SQL text, the least recently used
// one evicted first. Each backend keeps one per connection; Entry is the backend's handle.
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>

#include "platform/rtl/TextMap.h"

namespace tallyra::db {

template <class Entry>
class StatementCache {
public:
    using Evict = std::function<void(Entry&)>;
    StatementCache(size_t capacity, Evict evict) : capacity_(capacity), evict_(std::move(evict)) {}
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The cached entry for the text, made the most recent; nullptr when not cached.
    Entry* Find(std::string_view sql) {
        auto it = map_.find(sql);
        if (it == map_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second.position);
        return &it->second.entry;
    }

    Entry& Insert(std::string_view sql, Entry entry) {
        if (map_.size() >= capacity_ && !order_.empty()) Remove(order_.back());
        order_.emplace_front(sql);
        auto [it, inserted] = map_.emplace(order_.front(), Node{std::move(entry), order_.begin()});
        return it->second.entry;
    }

    void Remove(const std::string& sql) {
        auto it = map_.find(std::string_view(sql));
        if (it == map_.end()) return;
        auto position = it->second.position;
        evict_(it->second.entry);
        map_.erase(it);
        order_.erase(position);
    }

    void Clear() {
        for (auto& [sql, node] : map_) evict_(node.entry);
        map_.clear();
        order_.clear();
    }

    size_t Size() const { return map_.size(); }

private:
    struct Node {
        Entry entry;
        std::list<std::string>::iterator position;
    };
    size_t capacity_;
    Evict evict_;
    std::list<std::string> order_;  // most recent first
    TTextMap<Node> map_;
};

}  // namespace tallyra::db
