// Stock documents as exchange texts: an issue voucher read back as a receiving voucher
// (number, store, base quantities, stock and month, IdList), what is not exported, the
// transfer pair on a connection with a quoted item code, the refusals that leave the
// database as it was, and two imports at once taking consecutive numbers.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "inventory/Export_Import_Vouchers.h"
#include "inventory/StockVoucherTestSupport.h"

using namespace tallyra;

namespace {

// Checks the voucher round trip within one database: header and line rows are written by plain
// SQL, exported by TExpVoucher as XML and fed back through TImportVoucher, after which the new
// rows, the stock and the ledger are read again. Source and result therefore lie side by side, and
// for an issue voucher only Trans_type tells them apart (2 goes out, 1 comes in). The source rows
// must exist before the export, and a text must have been imported once before its repeat can be
// refused. The race suite at the end uses the same helpers with a second user's session.
class ExchangeDocumentsTest : public tallyra::testing::StockVoucherTest {
protected:
    // A document header and its lines written as the screens leave them (nothing posted).
    void Document(int type, int store, int number, int date, const char* remarks, int posted = 0, int deleted = 0,
                  int toStore = 0) {
        // The arguments start with the type but the bound values with the store: the list follows
        // the column names, not the signature. Posted and Deleted default to 0, and a voucher is
        // exported only while both are 0.
        Conn().Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Remarks, Posted, Deleted, TStore_id) "
            "Values (?, ?, ?, ?, ?, ?, ?, ?)",
            {store, type, number, date, remarks, posted, deleted, toStore});
    }
    // Each line gets the fixed date 20190703, cost 1.5 and price 2.25, whatever the date of its
    // header. qty counts units of unitQty base units each, so 2 with unitQty 12 becomes 24 once
    // imported; the text carries the two numbers unmultiplied.
    void DocLine(int type, int store, int number, int row, const char* item, int unit, Currency unitQty, Currency qty) {
        Conn().Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Cost, Price) Values (?, ?, ?, ?, ?, 20190703, ?, ?, ?, 1.5, 2.25)",
            {store, type, number, row, item, unit, unitQty, qty});
    }
    // Number 0 asks for every exportable voucher of the store in one text. ErrorMsg is checked
    // here, so an empty result means there was nothing to export, not that the export failed.
    std::string Export(int type, int store, int number, int toStore = 0) {
        std::string xml;
        Ui().Run([&] {
            TExpVoucher exp;
            xml = exp.Trans_Export_Rec_gen(int16_t(type), store, int16_t(toStore), number);
            EXPECT_EQ(exp.ErrorMsg, "");
        });
        return xml;
    }
    // Runs in the fixture's own session unless another is given, which is how the race tests
    // import as the second user. The outcome is returned and not asserted, since several tests
    // expect a refusal.
    bool Import(const std::string& xml, std::string& ids, std::string* error = nullptr,
                tallyra::testing::TScreenSession* session = nullptr) {
        bool ok = false;
        tallyra::testing::TScreenSession& s = session ? *session : Session();
        s.Ui().Run([&] {
            TImportVoucher imp;
            ok = imp.Trans_Import_Rec(1, xml, ids, true);
            // Copied on success as well, so a test can print the message whichever way the import
            // went.
            if (error) *error = imp.ErrorMsg;
        });
        return ok;
    }
};

}  // namespace

// The first half follows one voucher through text, rows, stock and ledger; the second sends a
// whole store. The numbers form one chain: 40 is put in place, so the imports become 41, then 42
// and 43.
TEST_P(ExchangeDocumentsTest, AnIssueVoucherBecomesAReceivingVoucherInBaseUnits) {
    Document(2, 3, 17, 20190703, "two\nlines & \"more\"");
    DocLine(2, 3, 17, 1, "A1", 2, 12, 2);  // two cartons of 12
    // FromRaw counts ten-thousandths: 15000 is 1.5, which the text must show as "1.5".
    DocLine(2, 3, 17, 2, "A2", 1, 1, Currency::FromRaw(15000));
    const std::string xml = Export(2, 3, 17);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node t = doc.child("ItemTransfer").child("Transfer");
    EXPECT_STREQ(t.attribute("FromStock").value(), "3");
    EXPECT_STREQ(t.attribute("ToStock").value(), "0");
    EXPECT_STREQ(t.attribute("Trans_type").value(), "2");
    EXPECT_STREQ(t.attribute("trans_date").value(), "20190703");
    EXPECT_STREQ(t.attribute("Trans_Id").value(), "17");
    // The line break survives only if the writer escapes it, because an XML parser turns a raw
    // line break inside an attribute into a space.
    EXPECT_STREQ(t.attribute("Remarks").value(), "two\nlines & \"more\"");
    const pugi::xml_node r = t.child("R");
    EXPECT_STREQ(r.attribute("Item_id").value(), "A1");
    EXPECT_STREQ(r.attribute("Unit_qty").value(), "12");
    EXPECT_STREQ(r.attribute("Cost").value(), "1.5");
    EXPECT_STREQ(r.next_sibling("R").attribute("Qty").value(), "1.5");
    // An empty node handle converts to false, so this shows there is no third line.
    EXPECT_FALSE(r.next_sibling("R").next_sibling("R"));

    // Number 40 sits in store 1 while the text is for store 3, so the expected 41 shows that the
    // numbers of a type run on across stores.
    Document(1, 1, 40, 20190101, "");
    std::string ids;
    ASSERT_TRUE(Import(xml, ids));
    // The list names the document's number in the text, 17, not the new number 41.
    EXPECT_EQ(ids, "17");
    // The store comes from FromStock and the date from the document. The remarks stay behind
    // although the text carries them.
    const db::RecordSet head = Conn().Db().Query(
        "Select Store_id, User_id, Trans_date, Remarks From Trans_a Where Trans_type = 1 And Trans_ID = 41");
    ASSERT_EQ(head.RowCount(), 1u);
    EXPECT_EQ(head.Value(0, 0).AsInt(), 3);
    EXPECT_EQ(head.Value(0, 1).AsInt(), 1);
    EXPECT_EQ(head.Value(0, 2).AsInt(), 20190703);
    EXPECT_TRUE(head.Value(0, 3).IsNothing());
    EXPECT_EQ(Count("Trans_b", "Trans_type = 1 And Trans_id = 41 And Store_id = 3"), 2);
    // Received quantities are in base units: 2 cartons of 12 give 24, while the 1.5 in a unit of 1
    // stays 1.5.
    EXPECT_EQ(Conn()
                  .Db()
                  .Scalar("Select Qty_in From Trans_b Where Trans_type = 1 And Trans_id = 41 And Row_id = 1")
                  .AsCurrency(),
              Currency(24));
    EXPECT_EQ(StockRow(3, "A1").in, Currency(24));
    EXPECT_EQ(StockRow(3, "A2").in, Currency::FromRaw(15000));
    // The ledger month follows the document's date, 20190703, not the day of the import.
    EXPECT_EQ(LedgerMonth(3, "A1", 2019, 7).in, Currency(24));

    // Every unposted voucher of a store, in number order, onto a list that has a number.
    Document(2, 2, 6, 20190705, "");
    DocLine(2, 2, 6, 1, "A4", 1, 1, 1);
    // Number 5 is inserted after 6, so the expected "5, 6" comes from sorting by number and not
    // from the order of insertion.
    Document(2, 2, 5, 20190704, "");
    DocLine(2, 2, 5, 1, "A4", 1, 1, 2);
    ids = "";
    Conn().Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (2, 2)");  // documents come into his stores
    ASSERT_TRUE(Import(Export(2, 2, 0), ids));
    EXPECT_EQ(ids, "5, 6");
    // Voucher 5 became 42 and voucher 6 became 43, so 43 carries the date of voucher 6.
    EXPECT_EQ(Conn().Db().Scalar("Select Trans_date From Trans_a Where Trans_type = 1 And Trans_ID = 43").AsInt(),
              20190705);
    // 2 from voucher 5 and 1 from voucher 6.
    EXPECT_EQ(StockRow(2, "A4").in, Currency(3));
    ExpectAudits();
}

TEST_P(ExchangeDocumentsTest, PostedDeletedAndMissingVouchersExportNothing) {
    // The last arguments set Posted for 7 and Deleted for 8, so each flag alone must be enough to
    // hold a voucher back.
    Document(2, 1, 7, 20240301, "", 1);
    DocLine(2, 1, 7, 1, "A1", 1, 1, 1);
    Document(2, 1, 8, 20240301, "", 0, 1);
    DocLine(2, 1, 8, 1, "A1", 1, 1, 1);
    // 9 was never written, and 0 asks for the whole store, which holds only the two withheld
    // vouchers. None of these counts as an error.
    for (int number : {7, 8, 9, 0}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Export(2, 1, number), "");
    }
}

// Both sides of a transfer have type 4, and source and copy share the table, so only the number
// tells them apart.
TEST_P(ExchangeDocumentsTest, TransfersTravelOnAConnectionWithAQuotedItemCode) {
    // Two apostrophes in an SQL literal stand for one, so the code is Q'1. Pasted unescaped into a
    // statement, it would end the literal early, on export and on import alike.
    Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('Q''1', 'ق', 'O''Brien', 1)");
    Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('Q''1', 1, 1)");
    Document(4, 1, 3, 20240301, "", 0, 0, 2);
    DocLine(4, 1, 3, 1, "Q'1", 1, 1, 4);
    Document(4, 1, 4, 20240301, "", 0, 0, 3);  // to another store: not asked for
    DocLine(4, 1, 4, 1, "A1", 1, 1, 4);
    // The list starts with 9 to show that the import appends to it: the result is "9, 3".
    std::string xml, ids = "9";
    Ui().Run([&] {
        TExpVoucher exp;
        xml = exp.ItemTransfer_Export_Rec_gen(2, 1, 0);
    });
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    // A missing attribute converts to false: this text does not name its type, so the import is
    // given it as an argument. The missing sibling shows that voucher 4, bound for store 3, stayed
    // out.
    EXPECT_FALSE(doc.child("ItemTransfer").child("Transfer").attribute("Trans_type"));
    EXPECT_FALSE(doc.child("ItemTransfer").child("Transfer").next_sibling());

    TImportVoucher imp;
    // Works on the connection directly, outside Ui().Run, unlike the Import helper.
    ASSERT_TRUE(imp.ItemTransfer_Import_Rec(Conn(), xml, ids, "4")) << imp.ErrorMsg;
    EXPECT_EQ(ids, "9, 3");
    // Numbers 3 and 4 of type 4 are taken by the source vouchers, so the copy becomes 5.
    EXPECT_EQ(Count("Trans_a", "Trans_type = 4 And Trans_ID = 5 And Store_id = 1 And TStore_id = 2"), 1);
    // The line is recorded with nothing received on it.
    EXPECT_EQ(Count("Trans_b", "Trans_type = 4 And Trans_id = 5 And Item_id = 'Q''1' And Qty_in = 0"), 1);
    // A type that is no number is refused with a message of its own; it neither throws nor falls
    // back to some default type.
    EXPECT_FALSE(imp.ItemTransfer_Import_Rec(Conn(), xml, ids, "four"));
    EXPECT_EQ(imp.ErrorMsg, "The argument Trans_type is not a whole number (\"four\").");
    ExpectAudits();
}

// Where a case has a faulty second document, a valid one stands before it. The valid one must not
// stay behind, which is why the counts are compared with 0 and the messages name Transfer 2.
TEST_P(ExchangeDocumentsTest, ARefusedTextLeavesTheDatabaseAsItWas) {
    // Valid by itself, as the end of the test shows. Its quantity is written with a decimal comma.
    const std::string good = R"(<Transfer FromStock="1" ToStock="0" trans_date="20240305" Trans_Id="1">)"
                             R"(<R Row_id="1" Item_id="A1" Batch_ID="0" Exp_Date="0" Qty="2,5" Unit_id="1" )"
                             R"(Unit_qty="1" Cost="0" Price="0"/></Transfer>)";
    auto text = [&](const std::string& second) { return "<ItemTransfer>" + good + second + "</ItemTransfer>"; };
    // A second document: its header's attributes (those given replace the defaults) and its line's.
    auto another = [](const std::string& header, const std::string& line) {
        // Adds the default only where the given text does not set that attribute, because XML
        // allows an attribute once per element. A header of FromStock="99" keeps its 99 and gains
        // only the default trans_date.
        auto attr = [](const std::string& given, const char* name, const char* value) {
            return given.find(std::string(name) + "=") == std::string::npos
                       ? std::string(" ") + name + "=\"" + value + "\""
                       : std::string();
        };
        // Item_id, Qty and Unit_id have no defaults, so `line` must bring them; otherwise the case
        // would fail for another reason than the one it names.
        return "<Transfer " + header + attr(header, "FromStock", "1") + attr(header, "trans_date", "20240306") +
               " Trans_Id=\"2\"><R Row_id=\"1\" " + line + attr(line, "Batch_ID", "0") +
               " Exp_Date=\"0\" Unit_qty=\"1\" Cost=\"0\" Price=\"0\"/></Transfer>";
    };
    struct Case {
        std::string xml;
        bool ok;
        // May be just the beginning of the message: ErrorMsg is cut to this length before the
        // comparison.
        const char* error;
    };
    // The first entries fail as whole texts, the later ones at the header or the line of Transfer
    // 2. Some values are wrong only on a closer look: 20240231 has a valid month but no such day,
    // and batch 4294967303 is 2^32 + 7, which would pass as 7 if it were cut to 32 bits.
    const Case cases[] = {
        {"", false, "The file holds no voucher."},
        {"  \r\n", false, "The file holds no voucher."},
        {"<ItemTransfer><Transfer>", false, "The text is not well-formed XML"},
        {"<ItemsData>" + good + "</ItemsData>", false,
         "The text is of another kind: its root element is \"ItemsData\", not \"ItemTransfer\"."},
        {"<ItemTransfer/>", false, "The text holds no record."},
        {text(R"(<Transfer FromStock="1" trans_date="20240306" Trans_Id="2"><R Row_id="1" Item_id="A1" Batch_ID="0" )"
              R"(Exp_Date="0" Qty="two" Unit_id="1" Unit_qty="1" Cost="0" Price="0"/></Transfer>)"),
         false, "Element Transfer 2 / R 1: the attribute Qty is not a number (\"two\")."},
        {text(R"(<Transfer FromStock="1" trans_date="20240306" Trans_Id="2"><R Row_id="1" Item_id="ZZ" Batch_ID="0" )"
              R"(Exp_Date="0" Qty="1" Unit_id="1" Unit_qty="1" Cost="0" Price="0"/></Transfer>)"),
         false, "Element Transfer 2 / R 1: the item \"ZZ\" is no item of this installation."},
        {text(R"(<Transfer FromStock="x" trans_date="20240306" Trans_Id="2"/>)"), false,
         "Element Transfer 2: the attribute FromStock is not a whole number (\"x\")."},
        {text(R"(<Transfer FromStock="1" trans_date="20241306" Trans_Id="2"><R Row_id="1" Item_id="A1" Batch_ID="0" )"
              R"(Exp_Date="0" Qty="1" Unit_id="1" Unit_qty="1" Cost="0" Price="0"/></Transfer>)"),
         false, "Element Transfer 2: the date 20241306 is no date."},
        // What no voucher of the screen may hold.
        {text(another("FromStock=\"99\"", "Item_id=\"A1\" Qty=\"1\" Unit_id=\"1\"")), false,
         "Element Transfer 2: the store 99 is no store of this installation."},
        {text(another("FromStock=\"0\"", "Item_id=\"A1\" Qty=\"1\" Unit_id=\"1\"")), false,
         "Element Transfer 2: the store 0 is no store of this installation."},
        {text(another("trans_date=\"20240231\"", "Item_id=\"A1\" Qty=\"1\" Unit_id=\"1\"")), false,
         "Element Transfer 2: the date 20240231 is no date."},
        {text(another("", "Item_id=\"A1\" Qty=\"-3\" Unit_id=\"1\"")), false,
         "Element Transfer 2 / R 1: the quantity -3 is invalid."},
        {text(another("", "Item_id=\"A3\" Qty=\"1\" Unit_id=\"1\"")), false,
         "Element Transfer 2 / R 1: the item \"A3\" is a kit, which no voucher holds."},
        // The exporter keeps A1's carton at 10: this installation counts it by its own 12.
        {text(R"(<Transfer FromStock="1" trans_date="20240306" Trans_Id="2"><R Row_id="1" Item_id="A1" Batch_ID="0" )"
              R"(Exp_Date="0" Qty="2" Unit_id="2" Unit_qty="10" Cost="0" Price="0"/></Transfer>)"),
         false,
         "Element Transfer 2 / R 1: the unit 2 of the item \"A1\" holds 10 in the file and 12 in this installation."},
        {text(another("", "Item_id=\"A1\" Qty=\"1\" Unit_id=\"77\"")), false,
         "Element Transfer 2 / R 1: the unit 77 is not defined for the item \"A1\"."},
        {text(another("", "Item_id=\"A1\" Qty=\"1\" Unit_id=\"1\" Batch_ID=\"4294967303\"")), false,
         "Element Transfer 2 / R 1: the batch number or expiry date is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The 4 must come back unchanged: a refused import adds no number, not even that of the
        // valid first document.
        std::string ids = "4", error;
        EXPECT_EQ(Import(c.xml, ids, &error), c.ok);
        if (c.error) {
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        }
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
        EXPECT_EQ(ids, "4");
        // Headers, lines, stock and ledger are each counted, since a row left in one of them would
        // be half an import. The zeros also give the next case a fresh start.
        EXPECT_EQ(Count("Trans_a"), 0);
        EXPECT_EQ(Count("Trans_b"), 0);
        EXPECT_EQ(Count("Items_stock"), 0);
        EXPECT_EQ(Count("Items_ledger"), 0);
    }
    // The same first document alone imports, its quantity read with a "," mark.
    std::string ids;
    // It is still accepted after the refusals above, so none of them left it marked as imported.
    // "2,5" becomes 2.5, or 25000 ten-thousandths.
    ASSERT_TRUE(Import("<ItemTransfer>" + good + "</ItemTransfer>", ids));
    EXPECT_EQ(StockRow(1, "A1").in, Currency::FromRaw(25000));
    ExpectAudits();
}

// The same text read twice brings its vouchers once; a vanished (deleted) import may come
// again. A lacking-items request read twice is refused the same way.
TEST_P(ExchangeDocumentsTest, ATextImportedTwiceBringsItsVouchersOnce) {
    Document(2, 3, 17, 20190703, "");
    DocLine(2, 3, 17, 1, "A1", 2, 12, 2);
    Document(2, 3, 18, 20190703, "");
    DocLine(2, 3, 18, 1, "A2", 1, 1, 3);
    // Number 0 puts both vouchers into one text: 17 is Transfer 1 and 18 is Transfer 2, and they
    // are imported as numbers 1 and 2.
    const std::string xml = Export(2, 3, 0);
    std::string ids, error;
    ASSERT_TRUE(Import(xml, ids, &error)) << error;
    EXPECT_EQ(StockRow(3, "A1").in, Currency(24));
    // Emptied so that the check below shows that the refused repeat listed nothing.
    ids.clear();
    EXPECT_FALSE(Import(xml, ids, &error));
    EXPECT_EQ(error,
              "Element Transfer 1: document 17 of store 3 was imported before as number 1; nothing was written.");
    EXPECT_EQ(ids, "");
    EXPECT_EQ(Count("Trans_a", "Trans_type = 1"), 2);
    EXPECT_EQ(StockRow(3, "A1").in, Currency(24));
    EXPECT_EQ(StockRow(3, "A2").in, Currency(3));
    // A text of the second voucher alone is refused as well.
    EXPECT_FALSE(Import(Export(2, 3, 18), ids, &error));
    // "Transfer 1" is the place within this shorter text; "number 2" is what voucher 18 became the
    // first time. A document is thus recognised by its own number and store, not by the text it
    // came in.
    EXPECT_EQ(error,
              "Element Transfer 1: document 18 of store 3 was imported before as number 2; nothing was written.");
    ExpectAudits();

    // The source line of the request: store 1, type 5 and number 8 are the values the export below
    // asks for.
    Conn().Db().Execute(
        "Insert Into Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty) Values (1, "
        "8, 5, 1, 'A1', 2, 1, 1)");
    std::string request;
    Ui().Run([&] {
        TExpVoucher exp;
        request = exp.ItemLacking_Export_Rec_Gen(1, 5, 8, 20240305, 1, 0);
    });
    TImportVoucher imp;
    ASSERT_TRUE(imp.ItemLacking_Import_Rec(Conn(), request, 0)) << imp.ErrorMsg;
    EXPECT_FALSE(imp.ItemLacking_Import_Rec(Conn(), request, 0));
    EXPECT_EQ(imp.ErrorMsg, "The lacking-items request 8 of store 1 was imported before; nothing was written.");
    // One header and one line: the refused repeat added neither.
    EXPECT_EQ(Count("Rec_Lack_item_A"), 1);
    EXPECT_EQ(Count("Rec_Lack_item_B"), 1);
}

// A file from an installation that keeps an item by batches brings its batch and expiry;
// here, where the item is kept without them, it is taken as the screens keep it (no batch,
// no expiry), so its issue voucher finds it on the shelf. An item kept by batches here keeps
// the file's.
TEST_P(ExchangeDocumentsTest, AnItemKeptWithoutBatchesHereLeavesTheFilesBatchBehind) {
    Document(2, 3, 17, 20190703, "");
    DocLine(2, 3, 17, 1, "A1", 1, 1, 5);
    DocLine(2, 3, 17, 2, "A6", 1, 1, 4);
    // The condition names no type. That is enough here because the voucher to be exported is the
    // only one numbered 17; it must run before the export so that both lines travel with batch 7
    // and its expiry.
    Conn().Db().Execute("Update Trans_b Set Batch_id = 7, Exp_date = 20301231 Where Trans_id = 17");
    std::string ids, error;
    ASSERT_TRUE(Import(Export(2, 3, 17), ids, &error)) << error;
    EXPECT_EQ(Count("Trans_b", "Trans_type = 1 And Item_id = 'A1' And Batch_id = 0 And Exp_date = 0"), 1);
    EXPECT_EQ(StockRow(3, "A1").in, Currency(5));
    // Nothing may lie under the file's batch, where an issue of A1 without a batch would not look
    // for it.
    EXPECT_EQ(StockRow(3, "A1", 7, 20301231).in, Currency());
    // A6 is kept by batches here, so its 4 stay under batch 7 and its expiry.
    EXPECT_EQ(StockRow(3, "A6", 7, 20301231).in, Currency(4));
    ExpectAudits();
}

// A suite of its own that keeps the helpers above; Other() is the second user's session.
class ExchangeDocumentsRaceTest : public tallyra::testing::WithSecondUser<ExchangeDocumentsTest> {};

// Two vouchers imported at once take consecutive numbers; one text imported twice at once
// is written once.
TEST_P(ExchangeDocumentsRaceTest, TwoImportsAtOnceTakeConsecutiveNumbersAndATextIsWrittenOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // 17 and 18, then 19 and 20, then 21 and 22. Each round needs fresh numbers, since a
        // repeated one would be refused as imported before.
        const int first = 17 + 2 * round;
        for (int number : {first, first + 1}) {
            Document(2, 1, number, 20240305, "");
            DocLine(2, 1, number, 1, "A1", 2, 12, 1);
        }
        // Both texts are made before the race, so that only the imports compete.
        const std::string xml1 = Export(2, 1, first), xml2 = Export(2, 1, first + 1);
        std::string ids1, ids2, e1, e2;
        bool ok1 = false, ok2 = false;
        // Each side has its own result, list and error, and the second its own session, so the two
        // meet only in the database.
        Race([&] { ok1 = Import(xml1, ids1, &e1); }, [&] { ok2 = Import(xml2, ids2, &e2, &Other()); });
        EXPECT_TRUE(ok1) << e1;
        EXPECT_TRUE(ok2) << e2;
        // Read together with the highest number below: when both are equal, for example 4 after
        // the second round, no number was skipped or given twice.
        EXPECT_EQ(Count("Trans_a", "Trans_type = 1"), 2 * (round + 1));
        EXPECT_EQ(Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 1").AsInt(),
                  2 * (round + 1));
        ExpectAudits();
    }
    // Six vouchers of one carton of 12 make 72.
    EXPECT_EQ(StockRow(1, "A1").in, Currency(72));

    Document(2, 1, 40, 20240305, "");
    DocLine(2, 1, 40, 1, "A1", 2, 12, 1);
    const std::string xml = Export(2, 1, 40);
    std::string ids1, ids2, e1, e2;
    bool ok1 = false, ok2 = false;
    Race([&] { ok1 = Import(xml, ids1, &e1); }, [&] { ok2 = Import(xml, ids2, &e2, &Other()); });
    // Exactly one side succeeds, and it may be either.
    EXPECT_NE(ok1, ok2) << e1 << " / " << e2;
    // Six imports came before, so the winner has number 7, and the loser's message must name it.
    EXPECT_NE((ok1 ? e2 : e1).find("was imported before as number 7"), std::string::npos) << e1 << e2;
    // 72 and one carton more; 96 would mean the text was written twice.
    EXPECT_EQ(StockRow(1, "A1").in, Currency(84));
    ExpectAudits();
}

// Parameterised tests run only once their suite is instantiated, and a derived fixture counts as a
// suite of its own, hence a line for each.
TALLYRA_DB_ENGINES(ExchangeDocumentsTest);
TALLYRA_DB_ENGINES(ExchangeDocumentsRaceTest);
