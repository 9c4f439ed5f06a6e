// The report library on a 100-page Arabic report: 4,000 rows in 160 groups with subtotals,
// page N of M (two passes). Cases: preparation alone, preparation and PDF, the raw
// pango-cairo drawing of the same texts without the library, and preparation and
// spreadsheet. The target: the whole PDF under two seconds.
//
//     build/bench/report/bench_report
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <filesystem>

#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/report/Writers.h"

using namespace tallyra;
using namespace tallyra::report;

namespace {

// Dividing this by the 25 rows given to each store in Rows() yields the group count: 4000 / 25 =
// 160. Changing it changes the number of groups, not their size.
constexpr int kRows = 4000;

// Bounds read as left, top, width, height in units of 1/96 inch: 210 mm less two 10 mm margins is
// 190 mm, about 718 units. The five columns fill that width exactly (78 + 120 + 120 + 100 + 300)
// and run from right to left, the item starting at 418. A column resized in one band needs the
// same change in the header, data and total bands to stay aligned.
const char* kLayout = R"(<report version="1" language="ar" title="Stock">
  <page width="210" height="297" margins="10 10 10 10">
    <band kind="reportTitle" name="Title" height="30">
      <text name="Firm" bounds="0 0 718 26" align="center" size="14" bold="1">[FirmName]</text>
    </band>
    <band kind="pageHeader" name="Header" height="24">
      <text name="PageNo" bounds="0 0 718 22" align="right">صفحة [PAGE] من [TOTALPAGES]</text>
    </band>
    <band kind="columnHeader" name="Columns" height="24">
      <text name="hItem" bounds="418 0 300 22" align="right" bold="1" borders="b">الصنف</text>
      <text name="hQty" bounds="318 0 100 22" align="right" bold="1" borders="b">الكمية</text>
      <text name="hPrice" bounds="198 0 120 22" align="right" bold="1" borders="b">السعر</text>
      <text name="hAmount" bounds="78 0 120 22" align="right" bold="1" borders="b">المبلغ</text>
      <text name="hDate" bounds="0 0 78 22" align="right" bold="1" borders="b">التاريخ</text>
    </band>
    <band kind="groupHeader" name="Group" height="22" condition="db1.Store" repeat="1">
      <text name="gStore" bounds="0 0 718 20" align="right" bold="1">المخزن: [db1.Store]</text>
    </band>
    <band kind="masterData" name="Rows" height="22" source="db1">
      <text name="Item" bounds="418 0 300 22" align="right">[db1.Item]</text>
      <text name="Qty" bounds="318 0 100 22" align="right">[db1.Qty]</text>
      <text name="Price" bounds="198 0 120 22" align="right" format="#,##0.00">[db1.Price]</text>
      <text name="Amount" bounds="78 0 120 22" align="right" format="#,##0.00">[db1.Qty * db1.Price]</text>
      <text name="Date" bounds="0 0 78 22" align="right" format="date">[db1.Day]</text>
    </band>
    <band kind="groupFooter" name="GroupEnd" height="24">
      <text name="gTotal" bounds="78 0 120 22" align="right" format="#,##0.00" borders="t" bold="1">[SUM(db1.Qty * db1.Price)]</text>
      <text name="gLabel" bounds="418 0 300 22" align="right" bold="1">مجموع المخزن [db1.Store]</text>
    </band>
    <band kind="reportSummary" name="Summary" height="24">
      <text name="Total" bounds="78 0 120 22" align="right" format="#,##0.00" bold="1">[SUM(db1.Qty * db1.Price, Rows)]</text>
    </band>
    <band kind="pageFooter" name="Footer" height="22">
      <text name="Foot" bounds="0 2 718 18" align="center" size="8">[PAGE] / [TOTALPAGES]</text>
    </band>
  </page></report>)";

db::RecordSet Rows() {
    std::vector<db::FieldDef> fields;
    // Only the first entry spells out std::pair: it fixes the element type of the list, which the
    // bare braces after it cannot do. The order here is the column order that the values below
    // must follow.
    for (auto [name, type] : {std::pair{"Store", db::FieldType::Text},
                              {"Item", db::FieldType::Text},
                              {"Qty", db::FieldType::Integer},
                              {"Price", db::FieldType::Money},
                              {"Day", db::FieldType::Integer}}) {
        db::FieldDef f;
        f.name = name;
        f.type = type;
        fields.push_back(f);
    }
    // One flat list, row after row, five values each in field order, so 20,000 in all. A value
    // added or dropped in the loop would shift every later column.
    std::vector<Variant> values;
    for (int i = 0; i < kRows; ++i) {
        // Integer division keeps a store's rows together: i = 0 to 24 give store 1, i = 25 starts
        // store 2. The group band breaks on this field, so rows of one store must stay adjacent.
        values.emplace_back("مستودع رقم " + std::to_string(i / 25 + 1));
        values.emplace_back("صنف تجريبي لقياس الأداء رقم " + std::to_string(i + 1));
        // Runs from -3 to 13, so the amounts and subtotals also meet negative and zero quantities:
        // i = 0 gives -3, i = 3 gives 0.
        values.emplace_back(i % 17 - 3);
        values.emplace_back(Currency::FromRaw(125075 * (i % 11 + 1)));
        // The date is a plain yyyymmdd integer; the remainder stays below 28, so the days run from
        // 20240101 to 20240128.
        values.emplace_back(20240101 + i % 28);
    }
    return db::RecordSet(std::move(fields), std::move(values));
}

// The report holds a pointer to db1, so db1 is declared first and outlives rep on destruction. A
// copy of this struct would still point at the original's db1. Each case builds it before its
// loop, which keeps row creation and layout parsing out of the timings.
struct Print {
    RecordSetSource db1{Rows()};
    Report rep;
    Print() {
        rep.SetLayout(std::make_shared<const Layout>(ParseLayout(kLayout)));
        rep.SetVariable("FirmName", Value::Text("مؤسسة تالِيرا التجارية"));
        // The name must match the source attribute and the db1 prefix in the layout's expressions.
        rep.SetDataSource("db1", &db1);
    }
};

std::filesystem::path OutFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

void Prepare(benchmark::State& state) {
    Print p;
    for (auto _ : state) {
        if (!p.rep.PrepareReport()) state.SkipWithError(p.rep.LastError().c_str());
        benchmark::DoNotOptimize(p.rep.Prepared().pages.size());
    }
    state.counters["pages"] = double(p.rep.Prepared().pages.size());
}

void PrepareAndPdf(benchmark::State& state) {
    Print p;
    for (auto _ : state) {
        // Preparation is repeated inside the loop, so the time covers both steps; subtracting the
        // Prepare case leaves roughly the cost of writing the PDF.
        p.rep.PrepareReport();
        WritePdf(p.rep.Prepared(), OutFile("bench_report.pdf"));
    }
    state.counters["pages"] = double(p.rep.Prepared().pages.size());
    state.counters["bytes"] = double(std::filesystem::file_size(OutFile("bench_report.pdf")));
}

// The same texts at the same places with pango and cairo alone: the floor under the PDF.
void RawPangoCairo(benchmark::State& state) {
    Print p;
    // Prepared once outside the loop: only the drawing is timed, and the model stays unchanged
    // throughout.
    p.rep.PrepareReport();
    const PreparedReport& model = p.rep.Prepared();
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(OutFile("bench_raw.pdf").c_str(), 595, 842);
        cairo_t* cr = cairo_create(surface);
        // The surface is measured in points (A4 is about 595 by 842) and the boxes in 1/96 inch,
        // hence 72 / 96 = 0.75. Scaling comes before the layout is created, because pango takes
        // the transformation from the context at that moment.
        cairo_scale(cr, 0.75, 0.75);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        // At 96 dpi a 10 point font is 13.33 units high, which the 0.75 scale brings back to 10
        // points on paper.
        pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
        // One font serves all the texts, so the bold and the sizes 14 and 8 of the report layout
        // are not reproduced here.
        PangoFontDescription* font = pango_font_description_from_string("Noto Sans Arabic, Noto Sans 10");
        pango_layout_set_font_description(layout, font);
        for (const PageOut& page : model.pages) {
            for (const Box& b : page.boxes) {
                if (b.text.empty()) continue;
                // Pango counts in 1/1024 of a unit, so a 718 wide box becomes 735,232. The width
                // also makes longer texts wrap.
                pango_layout_set_width(layout, int(b.bounds.width * PANGO_SCALE));
                pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
                pango_layout_set_text(layout, b.text.c_str(), int(b.text.size()));
                cairo_move_to(cr, b.bounds.left, b.bounds.top);
                pango_cairo_show_layout(cr, layout);
            }
            // Emits the finished page; without it the boxes of all pages would be drawn over each
            // other.
            cairo_show_page(cr);
        }
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        // Dropping the last reference finishes the PDF, so completing the file is part of the
        // measured time. The drawing context holds its own reference to the surface and is
        // released first.
        cairo_surface_destroy(surface);
    }
}

void PrepareAndXlsx(benchmark::State& state) {
    Print p;
    for (auto _ : state) {
        p.rep.PrepareReport();
        WriteXlsx(p.rep.Prepared(), OutFile("bench_report.xlsx"));
    }
    // Read after the loop, so it is the size of the file left by the last iteration.
    state.counters["bytes"] = double(std::filesystem::file_size(OutFile("bench_report.xlsx")));
}

}  // namespace

BENCHMARK(Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareAndPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(RawPangoCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(PrepareAndXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
