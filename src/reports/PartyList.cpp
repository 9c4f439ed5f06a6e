/*
 * Lists the master rows of one party table, vendors or customers as the kind record says. Each
 * ticked criterion is checked first, then becomes one term of the condition, and ReportQuery adds
 * the sort order. The query reads a single table, so column names stand unqualified.
 */
#include "reports/PartyList.h"

#include "common/Messages.h"

namespace tallyra {

// The order of the Sorting choices matters: number is index 0 and name is index 1, which
// ReportQuery tests. The kind record is held by reference and must outlive the form.
TPartyListForm::TPartyListForm(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                               std::string captionE, const TPartyListKind& kind,
                               std::initializer_list<MsgHolderItemRec> fx)
    : TCriteriaReportForm(module, std::move(name), std::move(screenKey), std::move(captionA), std::move(captionE)),
      Party(*this, "1", kind.NumbersCaptionA, kind.NumbersCaptionE, kind.Party, TPartyEntry::List),
      PartyName(*this, "2", kind.NameCaptionA, kind.NameCaptionE, 50, TTextCriterion::TMatch::Pattern),
      Sorting(*this, "F9", "الترتيب", "Sorting", {{kind.ByNumberA, kind.ByNumberE}, {kind.ByNameA, kind.ByNameE}}),
      Fx("Fx", fx),
      kind_(kind) {
    Setup.Holder(Fx);
}

// The checks run in screen order and the first refusal is the one shown. Only the party message
// number differs between the two lists; 68 to 73 must mean the same in both forms' messages.
void TPartyListForm::CheckCriteria() {
    Party.Check(Fx.GetItem(kind_.PartyMessage));
    PartyName.Check(Fx.GetItem(68));
    Contact.Check(Fx.GetItem(69));
    Phone1.Check(Fx.GetItem(70));
    Phone2.Check(Fx.GetItem(71));
    Fax.Check(Fx.GetItem(72));
    Mobile.Check(Fx.GetItem(73));
}

SqlCondition TPartyListForm::BuildCondition() {
    const TPartyKind& party = kind_.Party;
    SqlCondition where;
    AppendCriteria(Party.Criteria(party.IdColumn), where, true);
    // A name matches in either language, as the pickers find parties.
    SqlCondition names = PartyName.Criteria(party.NameColumnA);
    // False joins the two names as alternatives: "ab*" finds Abacus Trading by its English name
    // though its Arabic name does not match. They are joined apart from where, then added to it as
    // one required term.
    AppendCriteria(PartyName.Criteria(party.NameColumnE), names, false);
    AppendCriteria(names, where, true);
    AppendCriteria(Contact.Criteria("Contact"), where, true);
    AppendCriteria(Phone1.Criteria("Phone_1"), where, true);
    AppendCriteria(Phone2.Criteria("Phone_2"), where, true);
    AppendCriteria(Fax.Criteria("Fax"), where, true);
    AppendCriteria(Mobile.Criteria("Mobile"), where, true);
    AppendCriteria(Status.Criteria("Is_active"), where, true);
    return where;
}

TPrintDataSet TPartyListForm::ReportQuery(const SqlCondition& where) {
    const TPartyKind& party = kind_.Party;
    // By name: the name printed, that of the session's language; the number breaks ties.
    std::string order = " Order By " + party.IdColumn;
    // Any other index, even none selected, leaves the order by number.
    if (Sorting.Index() == 1)
        order = " Order By " + (IsArabicSession() ? party.NameColumnA : party.NameColumnE) + ", " + party.IdColumn;
    return WhereQuery("Select * From " + party.Table, where, order);
}

}  // namespace tallyra
