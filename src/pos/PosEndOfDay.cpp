/*
 * Records an end of day as the difference between what each card or cheque voucher should be
 * counted at now and what earlier ends of day already counted. One query fetches both figures, the
 * non-zero differences become lines, and their sum goes into the header row. It opens no
 * transaction itself, so the caller's must hold header and lines together.
 */
#include "pos/PosEndOfDay.h"

#include <vector>

#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

// A voucher counted at 100 and since raised to 130 gets a line of 30; if its mark is then removed,
// the next run writes -130.
int32_t RecordEndOfDay(Tx11AdoConnection& conn, int16_t posId, int32_t drawId, const SqlCondition& vouchers,
                       int32_t userId) {
    db::Connection& db = conn.Db();
    // The terminal comes first because its placeholder precedes those of the caller's condition in
    // the query.
    db::Params params{int(posId)};
    params.insert(params.end(), vouchers.params.begin(), vouchers.params.end());
    // What each voucher should have been counted by now, beside what it was.
    const db::RecordSet rs = db.Query(
        "Select v.Trans_type, v.Trans_id, Case When v.Out_Of_Box <> 0 And v.Deleted = 0 Then Coalesce(v.Credits, 0) - "
        "Coalesce(v.Debits, 0) Else 0 End As due, (Select Sum(l.Amount) From POS_CheckOut_Lines l Where l.POS_id = "
        "v.POS_id And l.Voucher_type = v.Trans_type And l.Voucher_id = v.Trans_id) As counted From POS_Vouchers v "
        "Where v.POS_id = ? And v.Pay_mode In (1, 2)" +
            (vouchers.IsBlank() ? std::string() : " And (" + vouchers.text + ")") +
            " Order By v.Trans_type, v.Trans_id",
        params);
    struct TLine {
        Variant type, number;
        Currency amount;
    };
    std::vector<TLine> lines;
    Currency handed;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        // The sum is null for a voucher no end of day has counted, which means zero here.
        const Variant counted = rs.Value(r, 3);
        const Currency amount = rs.Value(r, 2).AsCurrency() - (counted.IsNothing() ? Currency() : counted.AsCurrency());
        if (amount == Currency()) continue;
        lines.push_back({rs.Value(r, 0), rs.Value(r, 1), amount});
        handed += amount;
    }
    // Tests the lines rather than the total, since +50 and -50 sum to zero yet must both be
    // recorded. A draw alone still gets a header row.
    if (lines.empty() && drawId <= 0) return 0;
    const Variant next = conn.GetNextID("POS_CheckOut", "CheckOut_id", "POS_id = ?", {int(posId)});
    const int32_t number = next.IsNothing() ? 1 : int32_t(next.AsFloat());
    // The clock is read once so that date and time cannot fall on either side of midnight.
    const TDateTime now = Now();
    db.Execute(
        "Insert Into POS_CheckOut (POS_id, CheckOut_id, Trans_date, Trans_Time, User_id, Draw_id, Amount) Values (?, "
        "?, "
        "?, ?, ?, ?, ?)",
        {int(posId), number, DateToInt(now), TimeToInt(now), userId, drawId > 0 ? drawId : 0, handed});
    for (const TLine& line : lines)
        db.Execute(
            "Insert Into POS_CheckOut_Lines (POS_id, CheckOut_id, Voucher_type, Voucher_id, Amount) Values (?, ?, ?, "
            "?, "
            "?)",
            {int(posId), number, line.type, line.number, line.amount});
    return number;
}

}  // namespace tallyra
