/*
 * Sets up a card-group picker over two queries: OraQuery1 reads the sub-groups and Q_SuperGroup
 * reads the super-groups. Both are sorted by NAME through the ORDER and FIELD macros.
 * ShowSubGroups points the grid's data source and the base's current data set at one of the two
 * queries, and sets a matching hint and caption. In single-select mode the show handler turns off
 * the bulk marking actions.
 */
#include "uFrmSelectCardGroup.h"

#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/DBGrids.h"

namespace {

// Adds a macro line so the query ends in "ORDER BY NAME". Once the query opens, only the RCHECK
// and NAME columns are shown, and RCHECK is visible only while the picker is multi-select; that
// flag is read again at each open.
void PrepareGroupQuery(TOraQuery *query, const QStringList &lines, TSelectBaseFrm *picker)
{
    query->SetSQL(lines + QStringList{QStringLiteral("&ORDER &FIELD")});
    query->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    query->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("NAME"));
    query->AfterOpen = TEvent<TDataSet *>(picker, [picker](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")}, {QStringLiteral("NAME"), QStringLiteral("Название")}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(picker->MultiSelect());
    });
}

} // namespace

void TFrmSelectCardGroup::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор"));
    PrepareGroupQuery(OraQuery1,
                      {QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       SGRP.ID_SUPERGROUP,  "),
                       QStringLiteral("       SGRP.ID_SUBGROUP as ID,"), QStringLiteral("       SGRP.NAME,"),
                       QStringLiteral("       SGRP.DESCRIPTION"), QStringLiteral("      "),
                       QStringLiteral("FROM &shema.V_QEL_CARD_SUBGROUP SGRP")},
                      this);
    // OraQuery1 already exists in the base, but Q_SuperGroup is made here and needs the session
    // set by hand before it can open.
    Q_SuperGroup = Named(new TOraQuery(this), "Q_SuperGroup");
    Q_SuperGroup->SetSession(MainSession);
    PrepareGroupQuery(Q_SuperGroup,
                      {QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       GRP.ID_SUPERGROUP as ID,"),
                       QStringLiteral("       GRP.NAME,"), QStringLiteral("       GRP.DESCRIPTION"),
                       QStringLiteral("FROM &shema.V_QEL_CARD_SUPERGROUP GRP")},
                      this);
    // The memo and the grid are added after both queries exist, so either query can be switched in
    // later by ShowSubGroups.
    DBMemo1 = AddPickerMemo(this, "DBMemo1", QStringLiteral("DESCRIPTION"));
    DBGrid_Grp = AddPickerGrid(this, "DBGrid_Grp", QString());
}

void TFrmSelectCardGroup::ShowSubGroups(bool subGroups)
{
    TOraQuery *query = subGroups ? OraQuery1 : Q_SuperGroup;
    DataSource1->SetDataSet(query);
    DBGrid_Grp->SetHint(subGroups ? QString(ResStr(rstr_CardsSubGroups)) : QString(ResStr(rstrCardGroups)));
    SetCaption(subGroups ? ResStr(rstr_ChooseCardsSubGroups) : ResStr(rstrSelectGroupCard));
    SetCurrentDataSet(query);
}

void TFrmSelectCardGroup::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    // With multi-select the base show leaves the bulk actions as they are; otherwise all three are
    // disabled after it has run.
    if (FMultiSelect)
        return;
    for (TAction *action : {actSelectAll, actRemSelection, actInvertSelection})
        action->SetEnabled(false);
}
