/*
 * Builds the print of a single till voucher and runs it. The public functions give a screen key, a
 * layout and a voucher type to one shared builder, which asks for the voucher of that type, number
 * and terminal; RunDocumentPrint then prints it and its result goes back to the caller.
 */
#include "reports/Rep468_POS_CashDeposit.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep468_POS_CashDeposit", "POS Cash deposit", "إيداع بصندوق نقاط البيع");
    RegisterScreen("Rep469_POS_CashDraw", "POS Cash draw", "سحب من صندوق نقاط البيع");
});

// The values are bound in the order of the question marks: type, number, terminal. With the type
// in the condition, a draw's number passed to the deposit print finds no draw. The left joins keep
// a voucher whose user or terminal has no row.
TDocumentPrint PosVoucherPrint(const char* screenKey, const char* layout, int type, int32_t transId, int16_t posId) {
    return {.ScreenKey = screenKey,
            .Right = TPrintRight::Shown,
            .Keys = {transId},
            .DataSets = {{"db",
                          "Select POS_Vouchers.*, secUsers.User_name, POS.POS_name From POS_Vouchers "
                          "Left Join secUsers On secUsers.User_id = POS_Vouchers.User_id "
                          "Left Join POS On POS.POS_id = POS_Vouchers.POS_id "
                          "Where POS_Vouchers.Trans_type = ? And POS_Vouchers.Trans_id = ? And POS_Vouchers.POS_id = ?",
                          {type, transId, int(posId)}}},
            .Layout = layout};
}

}  // namespace

TDocumentPrint Rep468Print(int32_t transId, int16_t posId) {
    return PosVoucherPrint("Rep468_POS_CashDeposit", "468", 3, transId, posId);
}
bool PrintRep468(int32_t transId, int16_t posId) { return RunDocumentPrint(Rep468Print(transId, posId)); }

TDocumentPrint Rep469Print(int32_t transId, int16_t posId) {
    return PosVoucherPrint("Rep469_POS_CashDraw", "469", 4, transId, posId);
}
bool PrintRep469(int32_t transId, int16_t posId) { return RunDocumentPrint(Rep469Print(transId, posId)); }

}  // namespace tallyra
