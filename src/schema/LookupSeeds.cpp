// The rows of the lookup tables a new database receives (the countries are in CountrySeeds.cpp).
#include "schema/TableAreas.h"

namespace tallyra::schema {

// Returns the fixed rows of ten lookup tables as plain data: each entry names a table, its columns
// and rows whose values follow the order of those columns. Nothing is written to a database here;
// the caller gets the lists by value. LateLookupSeeds returns a second list in the same form,
// which adds one more row to LTType, so a complete LTType needs the rows of both functions. The
// tables and columns named here are declared in LookupTables, and the two must agree.
std::vector<SeedRows> LookupSeeds() {
    // The codes are written out, not counted, because stored rows refer to them: renumbering one
    // changes the meaning of data already saved. Zero is a real code in several tables, so it
    // can't stand for "none" there. The same number also differs between tables: 0 is Cash in
    // LPayMethod but Credit in Payment_methods. Names must fit their columns: "Purchase order "
    // with its final space is 15 characters, exactly the width of Name_E in LPurchaseTypes.
    // POS_LVType repeats codes 0 to 4 of LVType, so a renamed voucher type needs both entries
    // edited.
    return {
        {
            .table = "LTType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {1, "إضافة", "Addition"},
                    {2, "صرف", "Outlay"},
                    {3, "تسوية", "Adjustment"},
                    {4, "تحويل", "Transfer"},
                    {5, "شراء", "Purchase"},
                    {6, "مرتجع شراء", "Rejected"},
                    {7, "بيع", "Sales"},
                    {8, "مرتجع بيع", "Return"},
                    {9, "حجز", "Booking"},
                    {10, "مشتريات لا تؤثر فى المخزن", "Purchase Not Affect Stock"},
                    {11, "مبيعات لا تؤثر فى المخزن", "Sales Not Affect Stock"},
                },
        },
        {
            .table = "LVType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "سند قبض لعميل", "Customer Collecting slip"},
                    {1, "سند صرف لعميل", "Customer Outlay slip"},
                    {2, "تسوية لعميل", "Customer Leveling"},
                    {3, "إيداع", "Deposit"},
                    {4, "سحب", "Draw"},
                    {5, "سند قبض لمورد", "Vendor Collecting slip"},
                    {6, "سند صرف لمورد", "Vendor Outlay slip"},
                    {7, "تسوية لمورد", "Vendor leveling"},
                    {8, "سند مصروفات فاتورة بيع", "Sales Invoice outlay slip"},
                },
        },
        {
            .table = "POS_LVType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "سند قبض لعميل", "Customer Collecting slip"},
                    {1, "سند صرف لعميل", "Customer Outlay slip"},
                    {2, "تسوية لعميل", "Customer Leveling"},
                    {3, "إيداع", "Deposit"},
                    {4, "سحب", "Draw"},
                },
        },
        {
            .table = "LPayMethod",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "نقداً", "Cash"},
                    {1, "شيك", "Cheque"},
                    {2, "بطاقة إئتمان", "Credit card"},
                },
        },
        {
            .table = "Payment_methods",
            .columns = {"id", "name_a", "name_e"},
            .rows =
                {
                    {0, "آجل", "Credit"},
                    {1, "نقدي", "Cash"},
                },
        },
        {
            .table = "LDeliveryState",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {1, "االغى بواسطة العميل", "Canceled by customer"},
                    {2, "الغى بواسطة الموظف", "Canceled by Employee"},
                    {3, "انتظار الاجراء", "Waiting- Processing"},
                    {4, "ارسل الى العميل", "Send to Customer"},
                    {5, "تم الايصال الى العميل", "Delivered to customer"},
                    {6, "تم الاعادة من قبل العميل", "Customer send it back"},
                    {7, "تمت المعاملة", "Process done"},
                },
        },
        {
            .table = "LCCard",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {1, "فيزا", "VISA"},
                    {2, "ماستر", "MASTER"},
                },
        },
        {
            .table = "LDealType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "المبيعات", "Sales"},
                    {1, "الدخل الفعلي", "Revenue"},
                    {2, "الأرباح", "Profit"},
                },
        },
        {
            .table = "LMonth",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {1, "يناير", "January"},
                    {2, "فبراير", "February"},
                    {3, "مارس", "March"},
                    {4, "أبريل", "April"},
                    {5, "مايو", "May"},
                    {6, "يونيو", "June"},
                    {7, "يوليو", "July"},
                    {8, "أغسطس", "August"},
                    {9, "سبتمبر", "September"},
                    {10, "أكتوبر", "October"},
                    {11, "نوفمبر", "November"},
                    {12, "ديسمبر", "December"},
                },
        },
        {
            .table = "LPurchaseTypes",
            .columns = {"Item_Id", "Name_a", "Name_E"},
            .rows =
                {
                    {1, "طلب شراء ", "Purchase order "},
                    {2, ",نواقص", "lacking items"},
                },
        },
    };
}

// The last document type came later than the others and keeps its own insert at the end.
std::vector<SeedRows> LateLookupSeeds() {
    // LTType appears here a second time, with the same three columns, so this row adds to codes 1
    // to 11 of LookupSeeds and doesn't replace them. Item_id is the primary key of LTType, so the
    // code must be absent from the other list: moving 12 there while leaving it here would give a
    // duplicate key when both are inserted. For the same reason the next free document type is 13.
    return {
        {
            .table = "LTType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {12, "تحويلات معلقة", "Posponded Transformation"},
                },
        },
    };
}

}  // namespace tallyra::schema
