#pragma once
// Shared by the report library's tests and benchmark: record sets from literal rows,
// layout test files, golden page models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/RecordSet.h"
#include "testing/ShippedResources.h"

namespace tallyra::report::testing {

inline db::RecordSet Rows(const std::vector<std::pair<std::string, db::FieldType>>& fields,
                          const std::vector<std::vector<Variant>>& rows) {
    std::vector<db::FieldDef> defs;
    for (const auto& [name, type] : fields) {
        db::FieldDef d;
        d.name = name;
        d.type = type;
        defs.push_back(d);
    }
    std::vector<Variant> values;
    for (const auto& row : rows) values.insert(values.end(), row.begin(), row.end());
    return db::RecordSet(std::move(defs), std::move(values));
}

inline std::filesystem::path TestData(const std::string& name) {
    return tallyra::testing::CheckoutFolder() / TALLYRA_REPORT_TESTDATA / name;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares text with the golden file; TALLYRA_UPDATE_GOLDEN=1 rewrites the file instead.
inline void ExpectGolden(const std::filesystem::path& golden, const std::string& text) {
    const char* update = std::getenv("TALLYRA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << text;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing; run with TALLYRA_UPDATE_GOLDEN=1";
    EXPECT_EQ(ReadFile(golden), text) << "the page model differs from " << golden;
}

// The left edge of the first box of that object in a page model (PageModelText), to
// compare where a column stands in the two languages.
inline double BoxLeft(const std::string& pageModel, const std::string& name) {
    const size_t at = pageModel.find(" text " + name + " ");
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return 0;
    std::istringstream in(pageModel.substr(pageModel.rfind('\n', at) + 1));
    int page = 0;
    double x = 0;
    in >> page >> x;
    return x;
}

}  // namespace tallyra::report::testing
