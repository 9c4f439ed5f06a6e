// The custody customers: numbers and codes of new customers, the cash customer, customers
// in use, the searches by the start of a code or a name, and the ledger rows of a deleted
// customer.
#include "custody/staff/Cust_Edit_.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/Registries.h"
#include "custody/staff/Ask_For.h"
#include "custody/staff/StaffTestSupport.h"
#include "engine/MoneyLedgerAudit.h"
#include "masterdata/Cust_Edit.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class CustodyCustomersTest : public tallyra::testing::MasterListsTest {
protected:
    TCustEdit_& OpenForm() {
        Ui().Run([] { CallRegisteredProc("CustEdit_"); });
        return Module().Form<TCustEdit_>();
    }
    void NewCustomer(TCustEdit_& f, const std::string& name, const std::string& nameE) {
        if (f.DataSet().State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(f.xCust_name, name);
        Type(f.xCust_nameE, nameE);
        Ui().Click(f.btnSave);
    }
    // A search through its prompt; the customer shown afterwards.
    std::string Search(TCustEdit_& f, ui::TUniMenuItem& item, const std::string& typed) {
        Ui().Click(item);
        auto& prompt = Module().Form<TUniFormAskFor>();
        Ui().SetText(prompt.F1, typed);
        Ui().Click(prompt.btnOk);
        return f.DataSet().FieldByName("Cust_id").AsString();
    }
    ui::TUniMenuItem& MenuItem(TCustEdit_& f, const char* name) {
        for (ui::TUniControl* c : f.Menu.Controls())
            if (c->Name() == name) return static_cast<ui::TUniMenuItem&>(*c);
        throw std::runtime_error(name);
    }
};

}  // namespace

TEST_P(CustodyCustomersTest, NewCustomersTheCashCustomerAndCustomersInUse) {
    LoginStaff({{"Cust_Edit", true, true, false, true}});
    Ui().Run([] { CallRegisteredProc("CustEdit_"); });  // the Edit right opens the screen
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    TCustEdit_& f = OpenForm();
    Type(f.xCust_Code, "ZZ9");  // a typed code gives way to the number
    NewCustomer(f, "", "Omar");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Customers", "Cust_id = 1 And Cust_Code = '1' And Cust_name = 'Omar' And Is_active = 1"), 1);
    NewCustomer(f, "عمر", "");
    EXPECT_EQ(TakeMessage(), "");
    struct Case {
        const char* nameA;
        const char* nameE;
        const char* message;
    };
    for (const Case& c :
         {Case{" ", "", "Incorrect customer name."},
          Case{"OMAR", "", "Customer name already exists in another record."}, Case{"O'Hara 5%", "", ""}}) {
        SCOPED_TRACE(c.nameA);
        NewCustomer(f, c.nameA, c.nameE);
        EXPECT_EQ(TakeMessage(), c.message);
    }
    EXPECT_EQ(Count("Customers"), 3);
    // A cleared code is put back.
    Ui().Run([&] { f.LocateRecord(3); });
    Type(f.xCust_Code, "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "There Is no Customer Code .");
    EXPECT_EQ(f.xCust_Code.Text(), "3");
    Ui().Click(f.btnCancel);

    // The cash customer is kept as it is; a customer named by a sale is kept, whatever
    // the custody records of an employee with the same number say.
    Conn().Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (0, '0', 'نقدي', 'Cash')");
    Conn().Db().Execute("Insert Into Assets (Asset_id, Asset_name, Cust_id) Values (1, 'Car', 2)");
    Conn().Db().Execute("Insert Into CVouchers (Voucher_type, Voucher_id, Cust_id) Values (1, 1, 3)");
    Conn().Db().Execute("Insert Into Cust_ledger (Cust_id, Year_id, Month_id) Values (3, 2024, 1)");
    Ui().Click(f.btnRefresh);
    struct Refusal {
        int customer;
        const char* message;
    };
    for (const Refusal& r : {Refusal{0, "You can't delete or edit cash customer."},
                             Refusal{2, "Can't delete this record because it is already deployed."}}) {
        SCOPED_TRACE(r.customer);
        Ui().Run([&] { f.LocateRecord(r.customer); });
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), r.message);
    }
    Ui().Run([&] { f.LocateRecord(0); });
    Type(f.xCust_name, "تغيير");
    EXPECT_EQ(TakeMessage(), "You can't delete or edit cash customer.");
    Ui().Run([&] { f.LocateRecord(3); });
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete customer record number (3: O'Hara 5%)");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Customers", "Cust_id = 3") + Count("Cust_ledger"), 0);
    EXPECT_EQ(Count("Customers"), 3);
    EXPECT_TRUE(AuditMoneyLedgers(Conn().Db()).empty());
}

TEST_P(CustodyCustomersTest, SearchesByTheStartOfACodeOrAName) {
    Conn().Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (0, '0', 'نقدي', 'Cash'), "
        "(1, 'AB-1', 'أحمد', 'Alan'), (2, 'AB_2', 'سالم', 'Al%Noor'), (3, 'X%', 'إيمان', 'Iman')");
    LoginStaff();
    TCustEdit_& f = OpenForm();
    Ui().Click(f.btnCancel);
    ui::TUniMenuItem& code = MenuItem(f, "mID");
    ui::TUniMenuItem& name = MenuItem(f, "mName");
    struct Case {
        bool byName;
        const char* typed;
        const char* found;  // the customer shown, "" for the not-found message
    };
    for (const Case& c : {Case{false, "ab", "1"}, Case{false, "AB_", "2"}, Case{false, "X%", "3"}, Case{false, "%", ""},
                          Case{false, "A*2", "2"}, Case{true, "Al", "1"}, Case{true, "al%", "2"},
                          Case{true, "*noor", "2"}, Case{true, "zz", ""}}) {
        SCOPED_TRACE(c.typed);
        std::string before = f.DataSet().FieldByName("Cust_id").AsString();
        std::string shown = Search(f, c.byName ? name : code, c.typed);
        if (*c.found) {
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(shown, c.found);
        } else {
            // Nothing matched: the record stays, it does not land on the cash customer.
            EXPECT_EQ(TakeMessage(), "The specified record number not found.");
            EXPECT_EQ(shown, before);
        }
    }
    // In an Arabic session the Arabic name is searched, hamza forms folded.
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff();
    arabic.Ui().Run([] { CallRegisteredProc("CustEdit_"); });
    TCustEdit_& g = arabic.Module().Form<TCustEdit_>();
    arabic.Ui().Click(g.btnCancel);
    for (ui::TUniControl* c : g.Menu.Controls())
        if (c->Name() == "mName") arabic.Ui().Click(*c);
    auto& prompt = arabic.Module().Form<TUniFormAskFor>();
    EXPECT_EQ(prompt.Caption(), "تحديد");
    arabic.Ui().SetText(prompt.F1, "ايم");
    arabic.Ui().Click(prompt.btnOk);
    EXPECT_EQ(g.DataSet().FieldByName("Cust_id").AsString(), "3");
}

// The customers screen has the same name the custody editor gives way to.
TEST_P(CustodyCustomersTest, AnOpenCustomersScreenIsBroughtToTheFront) {
    LoginStaff();
    Ui().Run([] { CallRegisteredProc("CusTuniEdit"); });
    Ui().Run([] { CallRegisteredProc("CustEdit_"); });
    std::vector<std::string> shown;
    for (TUniForm* form : Module().ShownForms()) shown.push_back(form->Name());
    EXPECT_EQ(shown.back(), "CustEdit");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "CustEdit_"), 0);
}

TALLYRA_DB_ENGINES(CustodyCustomersTest);
