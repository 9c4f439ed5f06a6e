#pragma once
// The business-rule audit: what the documents themselves must obey, whatever the ledgers
// say. The stock and money audits prove that ledgers follow documents; this one proves
// that the documents are right (a return never credits more than its invoice charged, no
// cancelled booking holds stock, no box month closes negative, ...). Every rule is checked
// on the save path that could break it; the same rule is asserted here, so tests and the
// simulator see it broken however it was broken.
//
// Each area keeps its rules in a file of its own (BusinessRules<Area>.cpp), each rule a
// name and a check that reports one line per breach:
//
//     const auto breaches = AuditBusinessRules(conn);
//     EXPECT_TRUE(breaches.empty()) << DescribeBreaches(breaches);
//
// A breach reads "rule-name: what is wrong, with the document's keys". A table the
// database lacks holds nothing to check.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

struct TBusinessRuleBreach {
    std::string rule;    // the rule's name, "sales-return-within-invoice"
    std::string detail;  // "invoice 7 of store 1 charged 10, its returns credit 30"
};

struct TBusinessRule {
    const char* name;
    const char* area;  // "sales", "pos", "purchasing", "stock", "money", "custody"
    std::function<void(db::Connection&, std::vector<TBusinessRuleBreach>&)> check;
};

// Every rule of every area, in a fixed order.
const std::vector<TBusinessRule>& BusinessRules();
// Runs every rule (or only those whose name is listed) and returns their breaches.
std::vector<TBusinessRuleBreach> AuditBusinessRules(db::Connection& conn);
std::vector<TBusinessRuleBreach> AuditBusinessRules(db::Connection& conn, const std::vector<std::string>& only);
// One line per breach: "rule: detail".
std::string DescribeBreaches(const std::vector<TBusinessRuleBreach>& breaches);

// The rules of each area, defined beside their area's checks.
void AddSalesRules(std::vector<TBusinessRule>& rules);
void AddPosRules(std::vector<TBusinessRule>& rules);
void AddPurchasingRules(std::vector<TBusinessRule>& rules);
void AddStockRules(std::vector<TBusinessRule>& rules);
void AddStoreRules(std::vector<TBusinessRule>& rules);
void AddMoneyRules(std::vector<TBusinessRule>& rules);
void AddCustodyRules(std::vector<TBusinessRule>& rules);

namespace rules {
// Whether the database holds every table named (a pass of AuditBusinessRules reads its
// table list once, as it starts).
bool HasTables(db::Connection& conn, const std::vector<std::string>& tables);
// Runs a query whose every row is a breach of the rule, when all the tables it names exist;
// the detail reads each column as "name value" (the name in lower case), joined by commas
// ("trans_id 7, store_id 1, charged 10, credited 30"). Within AuditBusinessRules the
// queries wait and go to the engine together once every rule has run, each query's breaches
// then put where they would have gone.
void BreachesOf(db::Connection& conn, const std::string& rule, const std::vector<std::string>& tables,
                const std::string& sql, std::vector<TBusinessRuleBreach>& out);
// An amount in ten-thousandths, a whole number on both engines. Rules that hold a sum of
// amounts to a total add them so: added as binary fractions on the file database, parts of
// the largest amounts land a little beyond their whole.
std::string TenThousandths(const std::string& amount);
// Paid and free units go back apart, over every live return of an invoice line: neither the
// paid units (Qty) nor the free ones (Bonus_Qty) that the live return lines of returnType
// took back pass what the line of invoiceType had. Sales and purchases keep the same rule.
void ReturnedUnitsWithinLines(db::Connection& conn, const std::string& rule, int invoiceType, int returnType,
                              std::vector<TBusinessRuleBreach>& out);
}  // namespace rules

}  // namespace tallyra
