#pragma once
// The fixture of the barcode label screens' tests: the stock vouchers' master rows, the
// layouts the program ships, and the PDFs an action showed, read back. Each body runs on
// both engines.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "inventory/StockVoucherTestSupport.h"
#include "platform/report/LayoutFile.h"
#include "reports/PrintTestSupport.h"

namespace tallyra::testing {

class BarcodeLabelTest : public StockVoucherTest {
protected:
    void SetUp() override {
        StockVoucherTest::SetUp();
        if (IsSkipped()) return;
        InstallShippedLayouts(Session());
    }

    // The session's own copy of a layout ("460e.fr3"), where the options screen saves it.
    std::filesystem::path SessionLayout(const std::string& file) {
        return Session().ProgramFolder() / "files" / "Reports" / file;
    }
    report::Layout SavedLayout(const std::string& file) { return report::LoadLayoutFile(SessionLayout(file)); }

    // Every PDF of the session's cache folder, oldest first.
    std::vector<std::filesystem::path> Pdfs() {
        std::vector<std::filesystem::path> files;
        const std::filesystem::path cache = Module().CacheFolder();
        if (std::filesystem::exists(cache))
            for (const auto& e : std::filesystem::recursive_directory_iterator(cache))
                if (e.path().extension() == ".pdf") files.push_back(e.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        return files;
    }
    // The PDFs shown while action ran, as their texts (one per file, pages by form feeds),
    // and the last message shown ("" for none).
    struct TShown {
        std::vector<std::string> pdfs;
        std::string message;
    };
    TShown ShownBy(const std::function<void()>& action) {
        const std::vector<std::filesystem::path> before = Pdfs();
        const std::set<std::filesystem::path> old(before.begin(), before.end());
        action();
        TShown shown;
        shown.message = TakeMessage();
        for (const auto& file : Pdfs())
            if (!old.count(file)) shown.pdfs.push_back(PdfText(file));
        return shown;
    }
    // The Settings row of the installation.
    std::string Setting(int id) {
        return Conn()
            .Db()
            .Scalar("Select Setting_value From Settings Where Setting_id = ? And User_ID = -1", {id})
            .AsString();
    }
};

}  // namespace tallyra::testing
