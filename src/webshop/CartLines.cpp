#include "webshop/CartLines.h"

#include "common/FieldConversions.h"
#include "common/ShopView.h"
#include "engine/Items.h"
#include "engine/SaleTerms.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {
namespace {

// A visitor who adds to the cart is asked to log in as a customer first.
const bool customerLoginRegistered = [] {
    RegisterCustomerLogin([] {
        if (TShopHost* host = SessionShopHost()) host->MakeCustLogin();
    });
    return true;
}();

std::string Text(Tx60ADODataSet& row, std::string_view field) { return TrimCopy(row.FieldByName(field).AsString()); }

// The line's tax as the item's terms say: the shop's tax on its price, none without VAT.
void TaxLine(TCart& line, const TAppSetupDataRec& settings, const TSaleTerms& terms) {
    line.TaxAmount = terms.TaxOn(settings, line.Price);
    line.TaxPercent = terms.TaxPercent(settings);
}

}  // namespace

void FillCartLineFromItem(TCart& line, Tx60ADODataSet& items) {
    if (!items.Locate("Item_ID", Variant(line.Item_id))) return;
    TUniMainModule& m = UniMainModule();
    // The shared settings as saved now, not the session's copy of them: another session may
    // have changed the tax or the shop's store since this one began.
    const TAppSetupDataRec settings = ShopSettings(m);
    line.Cust_ID = m.UserInfo.User_ID;
    line.cmpType.clear();
    line.UnitcmpName.clear(), line.QtycmpName.clear(), line.pricecmplbl.clear();
    line.Store_id = ShopStore(m, settings);
    line.Trans_type = 9;
    line.Trans_id = 0, line.Row_id = 0;
    line.Batch_id = 0;
    line.Trans_date = DateToInt(Now());
    line.Exp_date = 0;
    line.Unit_id = line.MainUnit_id = FieldAsInt(items.FieldByName("Unit_id"));
    line.Unit_qty = Currency();
    if (line.Unit_id > 0) {
        const Variant factor =
            m.Conn.DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {line.Item_id, line.Unit_id});
        if (!factor.IsNothing() && factor.AsCurrency() > Currency()) line.Unit_qty = factor.AsCurrency();
    }
    line.Qty = Currency(1);
    line.Bonus_Qty = line.Qty_in = Currency();
    line.Qty_out = Currency(1);
    line.Cost = Currency();
    line.WebSitePrice = FieldAsCurr(items.FieldByName("WebSitePrice"));
    line.Price = GetUnitSalesPrice(m.Conn, line.Item_id, int16_t(line.Unit_id), line.Unit_qty, 0, line.WebSitePrice);
    line.Disc_a = line.Disc_b = line.Disc_a_2 = line.Disc_b_2 = line.Profit = Currency();
    line.Sales_Offer_Tr_Id = line.Sales_Offer_Store_Id = 0;
    line.Pur_Off_Store_id = line.Pur_Off_Trans_id = line.Pur_Off_Trans_Type = 0;
    line.Deleted = false;
    line.Serial_id = line.Return_id = 0;
    TaxCartLine(line, settings);
    line.Name_a = Text(items, "Name_a"), line.Name_e = Text(items, "Name_e");
    line.Group_id = FieldAsInt(items.FieldByName("Group_id"));
    line.WebSiteShotDesc = Text(items, "WebSiteShotDesc");
    line.WebSiteDescription = Text(items, "WebSiteDescription");
    line.Group_Name_a = Text(items, "Group_name"), line.Group_name_E = Text(items, "Group_name_E");
    line.Unit_Name_A = Text(items, "UnitNameA"), line.Unit_Name_E = Text(items, "UnitNameE");
    line.Vendor_name = Text(items, "Vendor_name"), line.Vendor_nameE = Text(items, "Vendor_nameE");
    line.CountryName_a = Text(items, "CountryName_a"), line.CountryName_e = Text(items, "CountryName_e");
    // What an order of today could book of it, over all batches; a session without its
    // engine sees none.
    line.CurrentQty = m.Stock ? m.Stock->WebBookableQuantity(line.Store_id, line.Item_id) : Currency();
    if (line.CurrentQty == Currency()) line.Qty = Currency();
}

bool RepriceCartLine(TCart& line, const TAppSetupDataRec& settings) {
    TUniMainModule& m = UniMainModule();
    line.WebSitePrice = VarAsCurr(m.Conn.DLookup("Items", "WebSitePrice", "Item_id = ?", {Variant(line.Item_id)}));
    line.Price = GetUnitSalesPrice(m.Conn, line.Item_id, int16_t(line.Unit_id), line.Unit_qty, line.MainUnit_id,
                                   line.WebSitePrice);
    const std::optional<TSaleTerms> terms = ReadSaleTerms(m.Conn, line.Item_id);
    TaxLine(line, settings, terms.value_or(TSaleTerms{}));
    return terms && terms->Orderable(line.Price);
}

void TaxCartLine(TCart& line, const TAppSetupDataRec& settings) {
    TaxLine(line, settings, ReadSaleTerms(UniMainModule().Conn, line.Item_id).value_or(TSaleTerms{}));
}

}  // namespace tallyra
