/*
 * Reads all areas with one query and reorders the rows in memory, so that a flat list prints as a
 * tree. Rep400Print describes the print and names WithTreeOrder as the step that reshapes its
 * dataset; that step hands the rows to AreaTreeRows, logs the areas it reports as looping and
 * passes the reordered rows on. AreaTreeRows counts on the order of the query, which decides the
 * order of siblings, tops and loops alike. PrintRep400 runs the print, while PrintRep400_ only
 * answers whether the user has the right.
 */
#include "reports/Rep400_AreaTree.h"

#include <limits>
#include <unordered_map>
#include <utility>

#include "common/AppLog.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The two print names differ only in the trailing underscore: the command tests the right, the
// report entry prints. Both drop the bool they get back.
const TRegistrar registration([] {
    RegisterScreen("Rep400_AreaTree", "Zones & Cities", "المدن والمناطق");
    RegisterProc("PrintRep400_", [] { PrintRep400_(); });
    RegisterReportEntry("PrintRep400", "Rep400_AreaTree", [] { PrintRep400(); });
});

// An empty parent sorts with the top areas on both engines.
constexpr const char* kAreasSql =
    "Select Area_id, Parent_id, Area_name From Areas Order By Coalesce(Parent_id, 0), Area_id";

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Logging is done here, so AreaTreeRows only computes and can be called without side effects. With
// 40 and 41 under each other and 50 under itself, the line names "41, 40, 50".
db::RecordSet WithTreeOrder(db::RecordSet areas) {
    TAreaTreeOrder tree = AreaTreeRows(areas);
    if (!tree.Loop.empty()) {
        std::string ids;
        for (int64_t id : tree.Loop) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        WriteAppLog("Areas tree: the parents of areas " + ids +
                    " run in a loop; each prints once after the tree at level 0");
    }
    // A member of a local is not moved by a plain return, so without std::move the rows would be
    // copied.
    return std::move(tree.Rows);
}

}  // namespace

// Works on row numbers, not ids: it finds each row's parent, packs the children, marks the loops,
// then walks the tree. Without rows every pass is skipped and the result is empty but still has
// the two added columns.
TAreaTreeOrder AreaTreeRows(const db::RecordSet& areas) {
    const size_t n = areas.RowCount();
    const int idField = areas.FieldIndex("Area_id"), parentField = areas.FieldIndex("Parent_id");
    auto id = [&](size_t row) { return areas.Value(row, idField).AsInt64(); };

    // Each row's parent row; kNone for the top of the tree (parent 0, empty or unknown).
    std::unordered_map<int64_t, size_t> rowOf;
    rowOf.reserve(n);
    // If a number came twice, emplace would keep the first row: children hang under that one, and
    // the second still prints under its own parent.
    for (size_t row = 0; row < n; ++row) rowOf.emplace(id(row), row);
    std::vector<size_t> parent(n, kNone);
    for (size_t row = 0; row < n; ++row) {
        const Variant& p = areas.Value(row, parentField);
        if (p.IsNothing() || p.AsInt64() == 0) continue;
        if (auto it = rowOf.find(p.AsInt64()); it != rowOf.end()) parent[row] = it->second;
    }
    // Children of each row in the order read: children[first[r] .. first[r + 1]).
    std::vector<size_t> first(n + 1, 0), children(n);
    // Counts are stored one place late so that the running sum turns them into starts. With 2, 0
    // and 1 children, first goes from 0, 2, 0, 1 to 0, 2, 2, 3: row 2's children are at place 2
    // only.
    for (size_t row = 0; row < n; ++row)
        if (parent[row] != kNone) ++first[parent[row] + 1];
    for (size_t row = 0; row < n; ++row) first[row + 1] += first[row];
    {
        // The fill positions advance in a copy, because first must keep the starts for the walks
        // below.
        std::vector<size_t> next(first.begin(), first.end() - 1);
        for (size_t row = 0; row < n; ++row)
            if (parent[row] != kNone) children[next[parent[row]]++] = row;
    }

    // Areas whose parents run in a loop: no walk from the top reaches them. Following the
    // parents of each unplaced area ends on a loop; the areas of each loop are marked.
    std::vector<bool> onLoop(n, false);
    {
        std::vector<bool> reachable(n, false);
        std::vector<size_t> stack;
        for (size_t row = 0; row < n; ++row)
            if (parent[row] == kNone) stack.push_back(row);
        while (!stack.empty()) {
            const size_t row = stack.back();
            stack.pop_back();
            reachable[row] = true;
            for (size_t c = first[row]; c < first[row + 1]; ++c) stack.push_back(children[c]);
        }
        enum : char { kUnseen, kOnPath, kDone };
        std::vector<char> state(n, kUnseen);
        std::vector<size_t> path;
        for (size_t row = 0; row < n; ++row) {
            if (reachable[row] || state[row] != kUnseen) continue;
            path.clear();
            size_t at = row;
            // An unreachable row has a parent, and that parent is unreachable too, so at never
            // becomes kNone here. The walk ends because it stops at the first row already seen.
            for (; state[at] == kUnseen; at = parent[at]) {
                state[at] = kOnPath;
                path.push_back(at);
            }
            // Stopping on this pass's own path means a new loop, entered at that row. Stopping on
            // a kDone row means an earlier pass covered what lies above: 42 under 41 ends at 41,
            // already done, and is not marked itself.
            if (state[at] == kOnPath) {
                size_t loop = at;
                do {
                    onLoop[loop] = true;
                    loop = parent[loop];
                } while (loop != at);
            }
            for (size_t p : path) state[p] = kDone;
        }
    }

    // A row's items are the children printed under it: every child but one on a loop.
    auto itemsOf = [&](size_t row) {
        // Following a child that is on a loop would never end. Of 41's children 40 and 42 only 42
        // stays, and 40, whose one child is 41, counts as having no items.
        std::vector<size_t> items;
        for (size_t c = first[row]; c < first[row + 1]; ++c)
            if (!onLoop[children[c]]) items.push_back(children[c]);
        return items;
    };

    std::vector<db::FieldDef> fields = areas.Fields();
    db::FieldDef level, hasItems;
    level.name = "CurLevel";
    level.type = db::FieldType::Integer;
    hasItems.name = "HasItems";
    hasItems.type = db::FieldType::Flag;
    fields.push_back(level);
    fields.push_back(hasItems);
    const int width = areas.FieldCount();
    // One flat list, row after row: the area's own columns, then the depth and the flag, in the
    // order the fields were added above.
    std::vector<Variant> values;
    values.reserve(n * size_t(width + 2));

    TAreaTreeOrder tree;
    // Depth first from each start, the children pushed last to first so they print in order.
    std::vector<std::pair<size_t, int>> stack;
    auto walk = [&](size_t start) {
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            // Copied, not referenced, since the pop below destroys the entry.
            const auto [row, depth] = stack.back();
            stack.pop_back();
            const std::vector<size_t> items = itemsOf(row);
            for (int f = 0; f < width; ++f) values.push_back(areas.Value(row, f));
            values.emplace_back(depth);
            values.emplace_back(!items.empty());
            for (auto it = items.rbegin(); it != items.rend(); ++it) stack.emplace_back(*it, depth + 1);
        }
    };
    for (size_t row = 0; row < n; ++row)
        if (parent[row] == kNone) walk(row);
    // Loop members start walks of their own in the order read, which is by parent: 41 (parent 40)
    // comes before 40 (parent 41).
    for (size_t row = 0; row < n; ++row)
        if (onLoop[row]) {
            tree.Loop.push_back(id(row));
            walk(row);
        }
    tree.Rows = db::RecordSet(std::move(fields), std::move(values));
    return tree;
}

TDocumentPrint Rep400Print() {
    return {.ScreenKey = "Rep400_AreaTree",
            .Right = TPrintRight::Silent,
            .DataSets = {{.Name = "db", .Sql = kAreasSql, .Shape = WithTreeOrder}},
            .Layout = "400",
            .PrinterIndex = UniMainModule().SetupData.ReceiptPrinter};
}

bool PrintRep400() { return RunDocumentPrint(Rep400Print()); }

bool PrintRep400_() { return HasPermission("Rep400_AreaTree", "Open"); }

}  // namespace tallyra
