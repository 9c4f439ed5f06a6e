/*
 * Keeps one callback per thread. A watch swaps its own in and restores the former one when
 * destroyed, so nested watches must end in reverse order.
 */
#include "platform/db/StatementWatch.h"

#include <utility>

namespace tallyra::db {

namespace {
thread_local std::function<void(Connection&, std::string_view)> t_watcher;
}  // namespace

StatementWatch::StatementWatch(std::function<void(Connection&, std::string_view)> watcher)
    : previous_(std::exchange(t_watcher, std::move(watcher))) {}

StatementWatch::~StatementWatch() { t_watcher = std::move(previous_); }

void StatementWatch::Writing(Connection& connection, std::string_view sql) {
    if (t_watcher) t_watcher(connection, sql);
}

}  // namespace tallyra::db
