#include "platform/db/StatementWatch.h"

#include <utility>

namespace tallyra::db {

namespace {
thread_local std::function<void(Connection&)> t_watcher;
}  // namespace

StatementWatch::StatementWatch(std::function<void(Connection&)> watcher)
    : previous_(std::exchange(t_watcher, std::move(watcher))) {}

StatementWatch::~StatementWatch() { t_watcher = std::move(previous_); }

void StatementWatch::Writing(Connection& connection) {
    if (t_watcher) t_watcher(connection);
}

}  // namespace tallyra::db
