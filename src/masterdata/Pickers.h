#pragma once
// The master-data pickers and screens other subsystems open. Include this one header: each
// entry routine gets or makes the session's picker, shows it modally and hands the picker
// and the modal result (ui::mrOk, ui::mrCancel) to the callback, which reads the chosen
// row from the picker's result fields. Conditions are SQL with "?" and their values.
//
//     ShowSelectVendor([this](TUniFormSelectVendor& p, ui::TModalResult r) {
//         if (r == ui::mrOk) SetVendor(p.Vendor_id);
//     }, true);
#include "masterdata/Group_Tree.h"
#include "masterdata/Purchase_Select_Item.h"
#include "masterdata/Sales_Select_Item.h"
#include "masterdata/Sales_Select_POS_Item.h"
#include "masterdata/Select_Cust.h"
#include "masterdata/Select_Country.h"
#include "masterdata/Select_Cust_Invoice.h"
#include "masterdata/Select_Group.h"
#include "masterdata/Select_Item.h"
#include "masterdata/Select_Item_Stock.h"
#include "masterdata/Select_Item_Unit.h"
#include "masterdata/Select_Store.h"
#include "masterdata/Select_Units.h"
#include "masterdata/Select_Vendor.h"
