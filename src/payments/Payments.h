#pragma once
// What the payments offer the other subsystems: the customer receipt and the vendor outlay
// opened on a voucher or for an invoice, the purchase-invoice picker and search, the lines
// of a document, the bank picker and the outlay print. Include this one header. Every
// screen and picker is the session's own instance; none of these blocks: a picker hands
// its form and the modal result (ui::mrOk, ui::mrCancel) to the caller's callback, which
// reads the choice from the form.
//
//     // The sales invoice's own receipt, and a receipt for what an unpaid invoice still owes.
//     OpenCustPayVoucher(invoice.Voucher_Id);
//     OpenCustPayForInvoice(custId, invoiceId, 7, netCost - amount);
//
//     // The purchase invoice's own payment, and an outlay for an unpaid or released one.
//     OpenVendorOutlayVoucher(voucherId);
//     OpenVendorOutlayForInvoice(vendorId, invoiceId, 5, storeId, netCost - amount);
//     PrintRep414(voucherId, 6);
//
//     // The purchase return's source: a live purchase invoice of the vendor (or any).
//     PickVendorInvoice([this](TUniFormVendorInvoice& p, ui::TModalResult r) {
//         if (r == ui::mrOk && p.Trans_id != 0) SetSource(p.Trans_id);
//     }, "Vendor_id = ?", {vendorId});
//
//     // The labels' invoice search; a document's lines; a bank.
//     ShowPickerWith<TSelectVendorInvoice>(SelectVendorInvoice(), [](auto& f, ui::TModalResult r) { ... });
//     ShowInvoiceLines(5, invoiceId, storeId);
//     PickBank(false, [](TUniFormSelectBank& p, ui::TModalResult r) { if (r == ui::mrOk) ... p.Bank_id ... });
//
// The openers test the screen's Open right themselves (the refusal is told and the
// action ends); a screen already open keeps a voucher being changed and asks the user to
// save or cancel it first. Conditions are SQL with "?" and their values.
//
// A document that writes its own voucher (the sales invoice's receipt, the purchase
// invoice's payment) posts it in its own unit of work with the ledger engine, as the voucher
// screens do (VoucherPostings.h), and takes the locks in their order: the cash box first
// (TCashLedger::LockCashBox), then the invoice's row, then the voucher's; the ledger
// engine's postings lock the party's account last. Two units that lock in another order
// can deadlock on PostgreSQL.
#include "payments/Cust_Pay.h"
#include "payments/Edit_Invoice_Detail.h"
#include "payments/Rep414_OutlayReceipt.h"
#include "payments/Search_Vendor_Invoice.h"
#include "payments/Select_Bank.h"
#include "payments/Select_Vendor_Invoice.h"
#include "payments/Vendor_Outlay.h"
#include "payments/VoucherPostings.h"
