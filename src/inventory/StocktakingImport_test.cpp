// The data collector's file: its records as the rules read them (no database), its text
// in either encoding, and its import into a sheet: counts added to a line, codes rejected
// and logged, batches from months and fields, and a bad record that writes nothing.
#include "inventory/StocktakingImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "inventory/StockTakingTestSupport.h"

using namespace tallyra;

namespace {

struct RecordCase {
    const char* line;
    const char* code;       // nullptr: the line is skipped
    const char* qty;        // nullptr: no quantity
    int32_t batch, expiry;  // after fields 3 and 4, from a scanned batch 5, expiry 0 (or as noted)
};

TEST(CollectorRecords, FieldsReadAsTheRulesSay) {
    const RecordCase cases[] = {
        {"A1,5", "A1", "5", 5, 0},
        {" A 1 , 2.5 ,", "A1", "2.5", 5, 0},
        {",5", nullptr, nullptr, 0, 0},
        {"A1,", "A1", nullptr, 5, 0},
        {"A1,,x,y", "A1", nullptr, 5, 0},       // without a quantity the rest is not read
        {"A1,5,202512", "A1", "5", 5, 202512},  // December 2025
        {"A1,5,12", "A1", "5", 12, 0},
        {"A1,5,202513", "A1", "5", 202513, 0},  // no month 13: a batch
        {"A1,5,x", "A1", "5", 5, 0},
        {"A1,5,7,20251231", "A1", "5", 7, 20251231},
        {"A1,5,202512,100000", "A1", "5", 5, 0},            // clears the month
        {"A1,5,202512,123456", "A1", "5", 123456, 202512},  // an expiry is set: a batch
        {"A1,5,,20251231,ignored", "A1", "5", 5, 20251231},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<TCollectorRecord> r = ParseCollectorRecord(c.line, 3);
        ASSERT_EQ(r.has_value(), c.code != nullptr);
        if (!r) continue;
        EXPECT_EQ(r->Code, c.code);
        EXPECT_EQ(r->Line, 3);
        EXPECT_EQ(r->Text, c.line);
        ASSERT_EQ(r->Qty.has_value(), c.qty != nullptr);
        if (!r->Qty) continue;
        EXPECT_EQ(*r->Qty, *Currency::Parse(c.qty));
        int32_t batch = 5, expiry = 0;
        r->ApplyBatchFields(batch, expiry);
        EXPECT_EQ(batch, c.batch);
        EXPECT_EQ(expiry, c.expiry);
    }
    using TKind = TCollectorRecordError::TKind;
    for (auto [line, kind] :
         {std::pair{"A1,x", TKind::QuantityNotANumber}, std::pair{"A1,1e3", TKind::QuantityNotANumber},
          std::pair{"A1,-2", TKind::NegativeQuantity}, std::pair{"A1,5,1,2.5", TKind::Field4NotWhole},
          std::pair{"A1,5,1,99999999999", TKind::Field4NotWhole}}) {
        SCOPED_TRACE(line);
        try {
            ParseCollectorRecord(line, 7);
            ADD_FAILURE() << "read";
        } catch (const TCollectorRecordError& e) {
            EXPECT_EQ(e.Line, 7);
            EXPECT_EQ(e.Kind, kind);
        }
    }
}

TEST(CollectorRecords, TextInEitherEncodingAndItsLines) {
    EXPECT_EQ(CollectorFileText("\xC7\xE1\xE3\xCA\xCC\xD1,1"), "المتجر,1");  // Windows-1256
    EXPECT_EQ(CollectorFileText("\xEF\xBB\xBF"
                                "المتجر,1"),
              "المتجر,1");
    EXPECT_EQ(CollectorFileText("A1,5"), "A1,5");
    EXPECT_EQ(CollectorFileLines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(CollectorFileLines("a\rb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(CollectorFileLines("").empty());
}

class StocktakingImportTest : public tallyra::testing::StockTakingTest {
protected:
    // The file uploaded through the screen's "Read file"; the message shown, "" for none.
    std::string Upload(TStockTaking& f, const std::string& bytes) {
        Ui().Upload(f.UniFileUpload1, "count.txt", bytes);
        return TakeMessage();
    }
    std::string LogOf(TStockTaking& f) {
        std::filesystem::path file;
        Ui().Run([&] { file = f.ImportLogFile(); });
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

// 5, then 3 more in a second file: one line of 8 boxes; every record kind counted.
TEST_P(StocktakingImportTest, RecordsAddToTheirLinesAndRejectedCodesAreLogged) {
    db::Connection& db = Conn().Db();
    db.Execute("Update Items Set Stocktaking_Unit = 3 Where Item_id = 'A1'");  // a box of 6
    Receive(1, "A1", 60);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    EXPECT_EQ(Upload(f, "A1,5\r\nZZ9,1\r\nA2,\r\n,4\r\nA'1,2\r\n"), "");
    EXPECT_EQ(Figures(sheet, "A1", 3), Fig(60, 30, 5));
    EXPECT_EQ(f.Label1.Caption(), " 4 ");   // records read; the line without a code is not one
    EXPECT_EQ(f.Label3.Caption(), " 3  ");  // ZZ9, the empty quantity, A'1
    EXPECT_EQ(LogOf(f), "Barcode:ZZ9,StrLine:ZZ9,1\r\nBarcode:A'1,StrLine:A'1,2\r\n");
    // The item's barcode, and the same line again.
    EXPECT_EQ(Upload(f, "6281000000011,3"), "");
    EXPECT_EQ(Figures(sheet, "A1", 3), Fig(60, 12, 8));
    EXPECT_EQ(Count("Stock_b"), 1);
    ExpectAudits();
}

// A record counts in the item's counting unit: it adds to the line of that unit, or makes one,
// and a line of another unit keeps its own count. A1 holds 60: a box of 6 typed, then 5
// pieces read; then, with boxes as the counting unit, 2 pieces typed and 2 boxes read.
TEST_P(StocktakingImportTest, ARecordAddsToTheLineOfItsCountingUnit) {
    Receive(1, "A1", 60);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A1", "3", "1");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Upload(f, "A1,5\r\n"), "");
    EXPECT_EQ(Figures(sheet, "A1", 3), Fig(60, 49, 1));
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(60, 49, 5));
    ExpectAudits();

    Conn().Db().Execute("Update Items Set Stocktaking_Unit = 3 Where Item_id = 'A1'");
    auto& boxes = NewSheet();
    const int32_t second = boxes.CurrentNumber();
    AddLine(Ui(), boxes, "A1", "1", "2");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Upload(boxes, "A1,2\r\n"), "");
    EXPECT_EQ(Figures(second, "A1", 1), Fig(60, 46, 2));
    EXPECT_EQ(Figures(second, "A1", 3), Fig(60, 46, 2));
    ExpectAudits();
}

// A6 keeps batches: a month finds the row of that month; a small number is a batch; a
// fourth field is the date. A2 given a batch keeps batches from then on.
TEST_P(StocktakingImportTest, BatchesFromMonthsNumbersAndTheFourthField) {
    Receive(1, "A6", 4, 7, 20251215);
    auto& f = NewSheet();
    EXPECT_EQ(Upload(f, "A6,2,202512\nA6,1,12\nA6,1,8,20260131\nA2,1,9\n"), "");
    const db::RecordSet rs = Conn().Db().Query(
        "Select Item_id, Batch_id, Exp_date, Qty, Qty_Stock, Difference From Stock_b Order By Item_id, Batch_id");
    std::string lines;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        for (int c = 0; c < 6; ++c) lines += rs.Value(r, c).AsString() + (c == 5 ? "\n" : " ");
    EXPECT_EQ(lines,
              "A2 9 0 1 0 -1\n"
              "A6 7 20251215 2 4 2\n"
              "A6 8 20260131 1 0 -1\n"
              "A6 12 0 1 0 -1\n");
    EXPECT_EQ(Conn().Db().Scalar("Select Use_date From Items Where Item_id = 'A2'").AsInt(), 1);
    ExpectAudits();
}

// A record that cannot be read names its line, and nothing of the file is written.
TEST_P(StocktakingImportTest, ABadRecordNamesItsLineAndWritesNothing) {
    auto& f = NewSheet();
    struct Case {
        std::string bytes, refusal;
    };
    for (const Case& c : {Case{"A1,5\nA2,x\n", "Line 2: The quantity is not a number."},
                          Case{"A1,5,1,2.5", "Line 1: The fourth field is not a whole number."},
                          Case{"A1,5\nA2,-1", "Line 2: Invalid quantity value."}, Case{"", "The file is empty."},
                          Case{"\r\n\r\n", "The file is empty."},
                          Case{std::string(10485761, 'x'), "The file is larger than 10240 KB."}}) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(Upload(f, c.bytes), c.refusal);
        EXPECT_EQ(Count("Stock_b"), 0);
    }
    EXPECT_EQ(Count("Items", "Use_date <> 0"), 1);  // A6 alone
}

// A fractional balance read from the collector exactly as it stands is no difference.
TEST_P(StocktakingImportTest, AFractionalCountOfTheBalanceIsNoDifference) {
    Receive(1, "A1", *Currency::Parse("2.5"));
    Receive(1, "A2", *Currency::Parse("0.4"));
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    EXPECT_EQ(Upload(f, "A1,2.5\r\nA2,0.4\r\n"), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), (TFigures{*Currency::Parse("2.5"), Currency(), *Currency::Parse("2.5")}));
    EXPECT_EQ(Figures(sheet, "A2", 1), (TFigures{*Currency::Parse("0.4"), Currency(), *Currency::Parse("0.4")}));
    ExpectAudits();
}

// An Arabic barcode written by a collector in Windows-1256.
TEST_P(StocktakingImportTest, AFileInWindows1256IsReadAsArabic) {
    Conn().Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A2', 'المتجر')");
    auto& f = NewSheet();
    EXPECT_EQ(Upload(f, "\xC7\xE1\xE3\xCA\xCC\xD1,4\r\n"), "");
    EXPECT_EQ(Figures(f.CurrentNumber(), "A2", 1), Fig(0, -4, 4));
}

TALLYRA_DB_ENGINES(StocktakingImportTest);
