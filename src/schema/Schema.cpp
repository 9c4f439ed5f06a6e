/*
 * Joins the table and seed lists of the separate areas into two lists that are built on first use
 * and then kept for the life of the program. Tables are put in order by their ordinals and checked
 * for gaps, while seeds keep the order in which the areas are named. The lookups by table name and
 * the counts all read these two lists, so the pointers they hand out stay valid and need no
 * release by the caller.
 */
#include "schema/Schema.h"

#include <algorithm>
#include <stdexcept>

#include "platform/rtl/Text.h"
#include "schema/TableAreas.h"

namespace tallyra::schema {
namespace {

// Two entries with the same ordinal are caught as well as a gap: with 40 given twice, the second
// lands at index 40, where 41 is expected. The table named in the exception is the first one out
// of step, which need not be the one with the wrong number.
std::vector<TableDef> AssembleTables() {
    std::vector<TableDef> all;
    // The order of the areas has no effect here, since the sort below settles the order of the
    // tables. An area that is not in this list adds nothing, and its ordinals then show up as a
    // gap unless they were the last ones.
    for (auto area : {SecurityTables, LookupTables, MasterDataTables, StockTables, OfferOrderTables,
                      LedgerVoucherTables, CustodyTables, AssetTables, LogTables, ThrottleTables}) {
        // The vector returned by area() lives until the loop ends, so its entries can be moved out
        // instead of copied.
        for (TableDef& t : area()) all.push_back(std::move(t));
    }
    std::sort(all.begin(), all.end(), [](const TableDef& a, const TableDef& b) { return a.ordinal < b.ordinal; });
    for (size_t i = 0; i < all.size(); ++i) {
        // The ordinals are the script positions 1..N without gaps; a slip in an area file
        // would silently reorder the script.
        if (all[i].ordinal != int(i) + 1) throw std::logic_error("table ordinal out of sequence: " + all[i].name);
    }
    return all;
}

// Seeds have no ordinal and are not sorted: the order of the areas, and of the blocks within each,
// is the insert order. Moving an area in this list changes the order in which a new database
// receives its rows.
std::vector<SeedRows> AssembleSeeds() {
    std::vector<SeedRows> all;
    for (auto area : {SecuritySeeds, LookupSeeds, CountrySeeds, CustodySeeds, AssetSeeds, LateLookupSeeds}) {
        for (SeedRows& s : area()) all.push_back(std::move(s));
    }
    return all;
}

}  // namespace

const std::vector<TableDef>& Tables() {
    // Built at the first call, and by one thread only if several arrive together. If
    // AssembleTables throws, nothing is kept and the next call tries again and throws again.
    static const std::vector<TableDef> tables = AssembleTables();
    return tables;
}

// The result points into the static list, so it stays valid for the rest of the program. The
// search goes through the tables one by one.
const TableDef* FindTable(std::string_view name) {
    const auto& tables = Tables();
    auto it = std::find_if(tables.begin(), tables.end(), [&](const TableDef& t) { return SameText(t.name, name); });
    return it == tables.end() ? nullptr : &*it;
}

// An unknown table and an unknown column both give 0, just as a column without a width does, so a
// caller cannot tell a misspelt name from a number column. Item_id of Offers_b, a VARCHAR(15),
// gives 15.
int TextWidth(std::string_view table, std::string_view column) {
    const TableDef* t = FindTable(table);
    const Column* c = t ? t->FindColumn(column) : nullptr;
    return c ? c->type.length : 0;
}

// A table with scope BothEngines passes for either engine; one with any other scope passes for
// Postgres alone.
bool CreatedOn(const TableDef& table, db::EngineType engine) {
    return table.scope == EngineScope::BothEngines || engine == db::EngineType::Postgres;
}

const std::vector<SeedRows>& Seeds() {
    static const std::vector<SeedRows> seeds = AssembleSeeds();
    return seeds;
}

size_t SeedRowCount() {
    size_t n = 0;
    // Adds up the rows inside the blocks, not the blocks, and does so anew at each call.
    for (const SeedRows& s : Seeds()) n += s.rows.size();
    return n;
}

// A table may be seeded by several blocks, from one area or more, so the result is a list; it is
// empty for a table without seeds. The pointers lead into the static list and are not the caller's
// to delete.
std::vector<const SeedRows*> SeedsOf(std::string_view table) {
    std::vector<const SeedRows*> found;
    for (const SeedRows& s : Seeds()) {
        if (SameText(s.table, table)) found.push_back(&s);
    }
    return found;
}

}  // namespace tallyra::schema
