#pragma once
// A record names rows of other tables: an outlay its custodian and bank, an asset its
// location, class, maker and dealer, an employee the department he manages. A form keeps
// such a choice while another user may delete the row it names on that row's own screen,
// so the save reads every named row again inside its unit, under the lock the row's
// deletion takes too (a record browser's deletion locks its own table). Either the
// deletion waits for the save and then finds its row in use, or the save finds the row
// gone and is refused, nothing written:
//
//     const TNamedRow custodian{.Column = "Cust_id", .Table = "Employees", .KeyColumn = "Emp_id",
//                               .What = {"الموظف", "employee"}};
//     db::TransactionGuard unit(db);
//     if (!NamedRowExists(db, custodian, value)) ShowErrorAbort(NamedRowGoneText(custodian, value).Text(arabic));
//     ... the row written ...
//
// A value of 0 or none names nothing and is not read (unless the row is Required).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

struct TNamedRow {
    std::string Column;            // the record's column that names the row
    std::string Table, KeyColumn;  // the row it names
    TBiText What{};                // what the row is, in the refusal ("الموقع", "location")
    // A condition the row meets besides its key, with its own values ("List_Id = ?", {10}).
    std::string Scope{};
    db::Params ScopeValues{};
    // A value of 0 or none is refused too (a record that must name one).
    bool Required = false;
    // The form's own numbered text for the refusal, where it has one; 0: NamedRowGoneText.
    int Fx = 0;
    // The widest key the table holds: a value past it names nothing there, and is not asked
    // for (PostgreSQL refuses the comparison, which would spoil the unit).
    int64_t MaxKey = INT64_MAX;
};

// The master rows the documents and vouchers name, by the record's column (16-bit keys).
TNamedRow NamedVendor(std::string column);
TNamedRow NamedCustomer(std::string column);
TNamedRow NamedBank(std::string column);
TNamedRow NamedCollector(std::string column);

// Whether the value names no row (0 or none, when not Required) or one that is there; the
// named table's lock is taken first and held until the caller's unit ends. Throws DbError,
// and outside a unit too.
bool NamedRowExists(db::Connection& conn, const TNamedRow& named, const Variant& value);

// The same read holding the named row itself rather than its table's lock, for a unit that
// many sessions run at once and that names one row each (a web checkout its customer): on
// the server the row is read with a share lock, which a record browser's deletion waits
// for before it tests whether the row is in use (LockRowForDeletion), so those units wait
// for the deletion of their own row alone and not for each other. The file database's
// write lock keeps the deletion out of the unit by itself. Given as a query, for the unit
// to send in one round trip with its other reads: its text and values; or, where the value
// names no row to read, the answer itself.
struct TNamedRowRead {
    std::optional<bool> answer;
    std::string sql;
    db::Params params;
};
TNamedRowRead NamedRowReadByRow(db::EngineType engine, const TNamedRow& named, const Variant& value);
// A deletion's hold on the row it deletes, taken before it tests whether the row is in
// use: it waits for the units that read the row with NamedRowReadByRow, and they for it.
void LockRowForDeletion(db::Connection& conn, std::string_view table, std::string_view keyColumn, const Variant& key);

// "The chosen location (no. 5) no longer exists. Choose another." in both languages.
TBiText NamedRowGoneText(const TNamedRow& named, const Variant& value);

}  // namespace tallyra
