// tallyra-shop-seed --root PROGRAM_FOLDER [--photos N] [--gif-bomb] [--payments] [--cash] [--custody]
//     [--till] [--purchasing]
// Writes a seeded file database for the browser tests into the program's files folder and
// configures it ("Database.ini" and "Connection"/"DataSource" of the program ini): staff
// user "ali" with the password "Secret1" and two allowed stores, customer "mona" with
// "Secret1", a few web items with stock in the main store (one also sold by the box, one
// with an apostrophe in its name, one with the receiving voucher and ledger month behind
// its stock), one bank, one driver, one sales representative, one area, one vendor, mona's
// account (three sales invoices and an adjustment, February and March 2024), and one asset
// with a three-year depreciation schedule.
// --photos N adds N web items, each with a photo of its own of about 9.6 MB (a camera's
// full-size picture), for the memory tests of the shop page; --gif-bomb adds an item whose
// photo is a 1.4 MB GIF with a 1x1 canvas and one frame of 46,000 by 46,000 pixels.
// --payments adds what the payment vouchers' tests settle: sales invoice 31 of store 1 to
// customer "منى" worth 500, vendor 7 "مورد الشرق" with purchase invoice 41 worth 300, both
// unpaid, and 10,000 deposited in the cash box in January 2024.
// --cash adds what the cash reports' tests print: two money vouchers of March 2024 (mona's
// cash receipt and a deposit without a pay mode), and ali's terminal "Till 1" with today's
// deposit and card money.
// --custody adds two employees and the card and expense types of the custody vouchers.
// --purchasing gives candy and sugar the unit costs a purchase order is converted at (5 and 2.5).
// --till adds terminal 1 for ali (not with --cash) with the items priced and candy scanned by its barcode.
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>

#include "common/ConnectionSettings.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/image/Image.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IniFile.h"
#include "schema/SchemaCreation.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"

using namespace tallyra;

namespace {

void Seed(db::Connection& db) {
    const std::string hash = HashPassword("Secret1");
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (3, 1, 'ali', ?)", {hash});
    db.Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, Favourite_Store_id, "
        "EnableLogin) Values (15, '15', 'منى', 'Mona', ?, ?, 1, 1)",
        {EncodeLetterPairs("mona"), hash});
    db.Execute(
        "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'المخزن الرئيسي', 'Main store'), "
        "(2, 'مخزن جدة', 'Jeddah store'), (3, 'مخزن مكة', 'Makkah store')");
    db.Execute("Insert Into Stores_user (User_id, Store_id) Values (3, 1), (3, 3)");
    db.Execute(
        "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE, Phone_1) "
        "Values (1, 'RB', 'بنك الرياض', 'Riyad Bank', '011-4455')");
    db.Execute("Insert Into Drivers (Driver_id, Driver_name) Values (1, 'سعيد الغامدي')");
    db.Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'الرياض', 0)");
    db.Execute("Insert Into Commissary (Comm_id, Comm_name, Amount, Deal_type) Values (1, 'خالد العمر', 12500, 0)");
    db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (3, 'أغذية', 'Food', 0)");
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
    // Sugar's barcode, scanned into the stock vouchers.
    db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A3', '6281000000013')");
    struct Item {
        const char *id, *nameA, *nameE, *price;
    } items[] = {{"A1", "ملح", "Salt", "2"}, {"A2", "حلوى", "Men's candy", "10"}, {"A3", "سكر", "Sugar", "4"}};
    for (const Item& i : items) {
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice) "
            "Values (?, ?, ?, 3, 1, 1, ?)",
            {i.id, i.nameA, i.nameE, *Currency::Parse(i.price)});
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {i.id});
    }
    // Salt is also sold by the box of 12; the main store holds the shop's stock, in batches.
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (2, 'علبة', 'Box')");
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 2, 12, 0, 0)");
    db.Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values "
        "(1, 'A1', 1, 20301231, 20, 0, 0), (1, 'A1', 2, 20311231, 16, 0, 0), (1, 'A2', 0, 0, 10, 0, 0), "
        "(1, 'A3', 0, 0, 25, 0, 0)");
    db.Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (1, 'V1', 'شركة النخيل', "
        "'Palm Co.')");
    // Mona's account in store 1: an invoice in February, two in March, and in March an
    // adjustment in her favour (a leveling voucher: the receipts' numbers stay free).
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Pay_Method_no, "
        "User_id) Values (1, 7, 1, 20240305, 15, 125.5, 0, 1, 3), (1, 7, 2, 20240210, 15, 500, 0, 0, 3), "
        "(1, 7, 3, 20240305, 15, 1250.75, 0, 0, 3)");
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, User_id) "
        "Values (2, 1, 20240306, 15, 0, 2000, 0, 3)");
    // The receiving voucher behind the salt's two batches on 3 March 2024, and its ledger
    // month, for the stock reports.
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, User_id) Values (1, 1, 1, 20240303, 3)");
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (1, 1, 1, 1, 'A1', 1, 20301231, 20240303, 1, 1, 20, 20, 0), "
        "(1, 1, 1, 2, 'A1', 2, 20311231, 20240303, 1, 1, 16, 16, 0)");
    db.Execute(
        "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) Values "
        "(1, 'A1', 2024, 3, 0, 36, 0, 36)");
    db.Execute(
        "Insert Into Assets (Asset_id, Asset_name, Qty, Value_start, Life_count, Life_unit, Dep_method, Dep_date) "
        "Values (1, 'حاسب محمول', 1, 3000, 3, 3, 1, 20220101)");
    db.Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المبنى الرئيسي', 'Main building', 0)");
    db.Execute(
        "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val) Values "
        "(1, 1, 20230101, 1000, 1000, 2000), (1, 2, 20240101, 1000, 2000, 1000), (1, 3, 20250101, 1000, 3000, 0)");
}

// A photo of about 9.6 MB: noise compresses badly, as a camera's detail does.
std::vector<std::uint8_t> LargePhoto() {
    image::Bitmap noise(3200, 2400);
    std::mt19937 random(7);
    for (size_t i = 0; i < noise.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) noise.rgba[i + size_t(c)] = std::uint8_t(random());
    return image::Encode(noise, image::Format::Jpeg, {.jpegQuality = 96});
}

// The LZW data of `pixels` pixels of colour 0 as a GIF encoder writes them (minimum code
// size 2): runs of one colour compress to codes of ever longer runs, so two billion pixels
// take about 1.5 MB.
std::vector<std::uint8_t> LzwOfOneColour(int64_t pixels) {
    std::vector<std::uint8_t> bytes;
    uint32_t pending = 0;
    int pendingBits = 0, bits = 3, maxCode = 8, next = 6;
    auto put = [&](int code) {
        pending |= uint32_t(code) << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            bytes.push_back(std::uint8_t(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
        if (next >= maxCode && code <= 4095) maxCode = 1 << ++bits;
    };
    auto clear = [&] {
        put(4);
        next = 6, bits = 3, maxCode = 8;
    };
    // The code of a run of `length` pixels: the colour itself, else the table entry made
    // for it (runs of 2, 3, ... take codes 6, 7, ... after each clear).
    auto code = [](int64_t length) { return length == 1 ? 0 : int(length + 4); };
    clear();
    int64_t run = 1, longest = 1, left = pixels - 1;
    while (left > 0) {
        const int64_t take = std::min(longest - run, left);
        run += take, left -= take;
        if (left == 0) break;
        put(code(run));
        --left;
        if (next >= 4095) {
            clear();
            longest = 1;
        } else {
            ++next;
            longest = run + 1;
        }
        run = 1;
    }
    put(code(run));
    put(5);
    if (pendingBits > 0) bytes.push_back(std::uint8_t(pending & 0xFF));
    return bytes;
}

std::vector<std::uint8_t> GifBomb() {
    const int side = 46000;
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, std::uint8_t(side & 0xFF), std::uint8_t(side >> 8),
                           std::uint8_t(side & 0xFF), std::uint8_t(side >> 8), 0, 2});
    const std::vector<std::uint8_t> data = LzwOfOneColour(int64_t(side) * side);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif.push_back(std::uint8_t(n));
        gif.insert(gif.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Web items with a photo each, and the item with the hostile GIF.
void SeedPhotos(db::Connection& db, const std::filesystem::path& photos, int count, bool gifBomb) {
    std::filesystem::create_directories(photos);
    const std::vector<std::uint8_t> photo = count > 0 ? LargePhoto() : std::vector<std::uint8_t>();
    auto add = [&](const std::string& id, const std::string& file) {
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice) "
            "Values (?, ?, ?, 3, 1, 1, 5)",
            {id, "صورة " + id, "Photo " + id});
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {id});
        db.Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, 1, ?, 1)", {id, file});
    };
    if (gifBomb) {
        WriteFile(photos / "bomb.gif", GifBomb());
        add("G1", "bomb.gif");
    }
    for (int i = 0; i < count; ++i) {
        const std::string id = "P" + std::to_string(100 + i);
        WriteFile(photos / (id + ".jpg"), photo);
        add(id, id + ".jpg");
    }
}

void SeedCash(db::Connection& db) {
    // The cash book's March: mona's cash receipt and a deposit saved without a pay mode.
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits, Pay_mode, Remarks, User_id) "
        "Values (0, 1, 20240305, 15, 125.5, 0, 'سداد فاتورة', 3), (3, 1, 20240306, Null, 250.75, Null, 'إيداع', 3)");
    // ali's terminal, Till 1, holds 52.50: a cash deposit and card money still in the box.
    db.Execute("Insert Into POS (POS_id, POS_name) Values (1, 'Till 1')");
    db.Execute(
        "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (248, 'POSNo', '1', "
        "0, 3)");
    const int32_t today = DateToInt(Today());
    db.Execute(
        "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Credits, Pay_mode, Out_Of_Box, User_id, "
        "Store_id) Values (1, 3, 1, ?, 42.5, 0, 0, 3, 1), (1, 0, 2, ?, 10, 2, 0, 3, 1)",
        {today, today});
}

void SeedPayments(db::Connection& db) {
    db.Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) "
        "Values (7, 'V7', 'مورد الشرق', 'East Supplies', 1)");
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Net_cost, Amount) "
        "Values (1, 7, 31, 20240305, 15, -1, 500, 0), (1, 5, 41, 20240305, -1, 7, 300, 0)");
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode) "
        "Values (3, 1, 20240105, 10000, 0, 0)");
    db.Execute(
        "Insert Into Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
        "End_debits, End_credits) Values (2024, 1, 0, 0, 10000, 0, 10000, 0)");
}

// Today's unit costs of the purchase orders' conversion into invoices.
void SeedPurchasing(db::Connection& db) {
    db.Execute("Update Items_units Set Cost = 5 Where Item_id = 'A2' And Unit_id = 1");
    db.Execute("Update Items_units Set Cost = 2.5 Where Item_id = 'A3' And Unit_id = 1");
}

// Two employees and the custody vouchers' card and expense types.
void SeedCustody(db::Connection& db) {
    db.Execute(
        "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (1, '1', 'سالم أحمد', 'Salem Ahmad'), "
        "(2, '2', 'خالد العمر', 'Khalid Al Omar')");
    db.Execute(
        "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (10, 1, 'فيزا', 'VISA'), (11, 1, 'ضيافة', "
        "'Hospitality'), (11, 2, 'نقل', 'Transport')");
}

}  // namespace

// The till's browser test: terminal 1 ("الكاشير 1") set for ali, the three items sold at
// the till with their unit prices (salt 2, candy 10, sugar 4) and candy's barcode.
void SeedTill(db::Connection& db) {
    db.Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (1, 'الكاشير 1', 1)");
    db.Execute("Update Items Set Can_sell = 1 Where Item_id In ('A1', 'A2', 'A3')");
    db.Execute("Update Items_units Set Price = 2 Where Item_id = 'A1' And Unit_id = 1");
    db.Execute("Update Items_units Set Price = 10 Where Item_id = 'A2' And Unit_id = 1");
    db.Execute("Update Items_units Set Price = 4 Where Item_id = 'A3' And Unit_id = 1");
    db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A2', '6281000000020')");
    db.Execute(
        "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (248, 'POSNo', '1', 0, "
        "3)");
}

int main(int argc, char** argv) {
    int photos = 0;
    bool gifBomb = false, payments = false, cash = false, custody = false, till = false, purchasing = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--photos") == 0 && i + 1 < argc)
            photos = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--gif-bomb") == 0)
            gifBomb = true;
        else if (std::strcmp(argv[i], "--payments") == 0)
            payments = true;
        else if (std::strcmp(argv[i], "--cash") == 0)
            cash = true;
        else if (std::strcmp(argv[i], "--custody") == 0)
            custody = true;
        else if (std::strcmp(argv[i], "--purchasing") == 0)
            purchasing = true;
        else if (std::strcmp(argv[i], "--till") == 0)
            till = true;
        else
            argc = 0;
    }
    if (argc < 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-shop-seed --root PROGRAM_FOLDER [--photos N] [--gif-bomb] [--payments] "
                     "[--cash] [--custody] [--till] [--purchasing]\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[2];
        const TConfigFiles files{root / "files", root / "TallyraWeb.ini"};
        std::filesystem::create_directories(files.filesFolder);
        Tx11AdoConnection conn;
        conn.SetConnectParams(db::ConnectParams::Sqlite((files.filesFolder / "Tallyra.db").string()));
        conn.Open();
        TMMConnectionSettings settings(files);
        {
            db::TransactionGuard unit(conn.Db());
            schema::CreateSchema(conn.Db());
            settings.AdminGroupName = "Admins";
            settings.AdminUserName = "admin";
            settings.AdminUserPass = "Admin pass 1";
            AddAdminAccount(conn, settings, files.filesFolder);
            Seed(conn.Db());
            SeedPhotos(conn.Db(), files.filesFolder / "items", photos, gifBomb);
            if (payments) SeedPayments(conn.Db());
            if (cash) SeedCash(conn.Db());
            if (custody) SeedCustody(conn.Db());
            if (purchasing) SeedPurchasing(conn.Db());
            if (till) SeedTill(conn.Db());
            unit.Commit();
        }
        conn.Close();
        settings.AdminUserPass.clear();
        settings.DatabaseName = "Tallyra";
        settings.Description = "Tallyra";
        settings.EngineType = etAccess;
        settings.DataPath = files.filesFolder.string() + "/";
        if (!settings.SaveDBSettings()) throw std::runtime_error("cannot write Database.ini");
        IniFile(files.programIni).Write("Connection", "DataSource", "Tallyra");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tallyra-shop-seed: " << e.what() << "\n";
        return 1;
    }
}
