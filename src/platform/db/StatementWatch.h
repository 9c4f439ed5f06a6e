#pragma once
// A watch on the writing statements this thread gives its connections, for the kill checks:
// a program stopped at a chosen statement of a save shows that a unit killed halfway leaves
// nothing behind. Nothing is watched unless a check sets a watch; it ends with its scope,
// and it belongs to the thread that set it, so no other session's statements reach it.
//
//     int seen = 0;
//     db::StatementWatch watch([&](db::Connection& c, std::string_view sql) {
//         if (c.InTransaction() && ++seen == 7) ::raise(SIGKILL);
//     });
//     ... the save ...
#include <functional>
#include <string_view>

namespace tallyra::db {

class Connection;

class StatementWatch {
public:
    explicit StatementWatch(std::function<void(Connection&, std::string_view sql)> watcher);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // The engines tell it of each writing statement, before it runs or is held back.
    static void Writing(Connection& connection, std::string_view sql);

private:
    std::function<void(Connection&, std::string_view)> previous_;
};

}  // namespace tallyra::db
