/*
 * Prints one month of a party ledger, for vendors or customers as the kind record says. The month,
 * year, party and status entries are checked, then turned into a condition on the ledger table.
 * BeforeQuery writes the month's missing rows through the cash ledger, so it has to run before
 * ReportQuery reads them, and a refused entry must stop the run ahead of it.
 */
#include "reports/PartyLedger.h"

#include "common/Messages.h"
#include "platform/db/Transaction.h"
#include "shell/MainModule.h"

namespace tallyra {

// The form keeps a reference to kind, so the record must outlive it. Party is built before kind_
// is set, hence the initialisers read the parameter.
TPartyLedgerForm::TPartyLedgerForm(TUniMainModule& module, std::string name, std::string screenKey,
                                   std::string captionA, std::string captionE, const TPartyLedgerKind& kind,
                                   std::initializer_list<MsgHolderItemRec> fx)
    : TCriteriaReportForm(module, std::move(name), std::move(screenKey), std::move(captionA), std::move(captionE)),
      Party(*this, "1", kind.NumbersCaptionA, kind.NumbersCaptionE, kind.Party, TPartyEntry::List),
      Fx("Fx", fx),
      kind_(kind) {
    Setup.Holder(Fx);
}

void TPartyLedgerForm::CheckCriteria() {
    if (Month.Month() == 0) Refuse(Fx.GetItem(4), &Month.Month_id);
    Month.CheckYear(*this, Fx.GetItem(5));
    Party.Check(Fx.GetItem(6));
    // Index 0 is a valid choice; only a combo with nothing selected gives a negative index.
    if (Status.Index() < 0) Refuse(Fx.GetItem(7), &Status.Combo);
}

SqlCondition TPartyLedgerForm::BuildCondition() {
    const std::string& ledger = kind_.Ledger;
    const int month = kind_.MonthByCode ? Month.MonthCode() : Month.Month();
    // Year and month are integers written straight into the text, so the parameter list starts
    // empty.
    SqlCondition where{"(" + ledger + ".Year_id=" + std::to_string(Month.Year()) + ") And (" + ledger +
                           ".Month_id=" + std::to_string(month) + ")",
                       {}};
    AppendCriteria(Party.Criteria(ledger + "." + kind_.Party.IdColumn), where, true);
    AppendCriteria(Status.Criteria(kind_.Party.Table + ".Is_active"), where, true);
    return where;
}

void TPartyLedgerForm::BeforeQuery() {
    const auto year = int16_t(Month.Year());
    const auto month = int16_t(Month.Month());
    TCashLedger& ledger = *UniMainModule().CashLedger;
    try {
        // One commit for all the accounts; each account's row is a savepoint of it.
        db::TransactionGuard unit(UniMainModule().Conn.Db());
        if (kind_.Customers)
            ledger.UpdateCustLedgerRep(year, month);
        else
            ledger.UpdateVendorLedgerRep(year, month);
        // Reached only if the update did not throw; a DbError from the commit itself is caught
        // below too.
        unit.Commit();
    } catch (const db::DbError& e) {
        // The guard has already gone out of scope here, so the refusal is raised outside the
        // transaction.
        Refuse(FailureShown("UpdateLedgerRep", e));
    }
}

TPrintDataSet TPartyLedgerForm::ReportQuery(const SqlCondition& where) {
    const std::string& ledger = kind_.Ledger;
    const TPartyKind& party = kind_.Party;
    // The left join keeps a ledger row whose party has no master row, unless a status condition
    // tests the master. Both tables have the id column, so each use is qualified.
    return WhereQuery("Select " + ledger + ".*, " + kind_.PartyColumns + " From " + ledger + " Left Join " +
                          party.Table + " On " + party.Table + "." + party.IdColumn + " = " + ledger + "." +
                          party.IdColumn,
                      where, " Order By " + ledger + "." + party.IdColumn);
}

void TPartyLedgerForm::AddVariables(TPrintVariables& variables) {
    variables.emplace_back("DateName", report::Value::Text(Month.MonthAndYear(RTL())));
}

}  // namespace tallyra
