// The card group page of the card window: card super-groups, their
// sub-groups and the cards of a sub-group, with marks on the sub-groups and
// on their cards. With this page active the window runs in group mode: a run
// reports the marked cards of every marked sub-group, each card under its own
// sub-group.

#include "uFrm_Cards.h"

#include "uComFunctionsMarks.h"
#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

#include <QPointer>

#include <set>

namespace {

struct TFieldDef {
    const char *Name;
    TFieldType Type;
    int Size;
    const char *Label; // none: a hidden field
};

// Adds each definition to the query as a data field, in list order, so the list order is also the
// column order of any grid on the query; a field with a label gets it as its display label, and a
// field without one stays readable by name but is not shown.
void AddFields(TOraQuery *query, std::initializer_list<TFieldDef> defs)
{
    for (const TFieldDef &def : defs) {
        TField *field = query->AddField(QLatin1String(def.Name), def.Type, def.Size, fkData);
        if (def.Label)
            field->SetDisplayLabel(QString::fromUtf8(def.Label));
        else
            field->SetVisible(false);
    }
}

// The sub-groups of the current super-group, with the row mark.
const QStringList kSubGroupQuery = {
    QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, "),
    QStringLiteral("       SGR.ID_SUBGROUP, SGR.NAME, SGR.ID_SUPERGROUP, SGR.DESCRIPTION, SGR.ROWID_QUERY"),
    QStringLiteral("FROM &shema.V_QEL_CARD_SUBGROUP SGR , &SHEMA.X$ORDER_LINES_REPORT X"),
    QStringLiteral("WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND"),
    QStringLiteral("      &NAME_QUERY   = X.NAME_QUERY(+) AND"),
    QStringLiteral("      SGR.ROWID_QUERY = X.ROWID_QUERY(+) AND"),
    QStringLiteral("      SGR.ID_SUPERGROUP = :ID_SUPERGROUP"),
    QStringLiteral("&ORDER &FIELD")};

// The cards of the current sub-group, with the row mark of the card.
const QStringList kSubGroupItemsQuery = {
    QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, "),
    QStringLiteral("       ITM.ID_SUBGROUP, ITM.NAME AS GRNUM, CRD.NAME, CRD.CLIENT_ID, CRD.WHO, CRD.QEL_TYPE,"),
    QStringLiteral("       CRD.QEL_TYPE_NAME, CRD.QEL_TYPE_DESCRIPTION, CRD.ID_CARD_STATE, CRD.CARD_STATE,"),
    QStringLiteral("       CRD.MAX_BONUS, CRD.CURRENT_BONUS, CRD.OLD_BONUS, CRD.DISCONT_PERCENT, CRD.EXPIRY_DATE,"),
    QStringLiteral("       CRD.CARRIER, CRD.DESCRIPTION, CRD.ROWID_QUERY"),
    QStringLiteral("FROM &shema.V_QEL_CARD_SUBGROUP_ITEMS ITM , &shema.v_qel_card CRD , &SHEMA.X$ORDER_LINES_REPORT X"),
    QStringLiteral("WHERE ITM.NAME = CRD.NAME AND"),
    QStringLiteral("      ITM.ID_SUBGROUP = :ID_SUBGROUP AND"),
    QStringLiteral("      &GUID_SERVICE = X.GUID_SERVICE(+) AND"),
    QStringLiteral("      &NAME_QUERY   = X.NAME_QUERY(+) AND"),
    QStringLiteral("      CRD.ROWID_QUERY = X.ROWID_QUERY(+) "),
    QStringLiteral("&ORDER &FIELD")};

// The RCHECK value the DECODE in both queries gives when the row has a match in
// X$ORDER_LINES_REPORT; an unmatched row reads '-'.
const QString kMarked = QStringLiteral("+");

// The height of the splitters between the lists of the group page.
constexpr int kSplitterThickness = 3;

// Reads the current row only, and needs a data set with an RCHECK field: the sub-group and card
// queries have one, the super-group query does not.
bool IsMarked(TDataSet *dataSet)
{
    return dataSet->FieldByName(QStringLiteral("RCHECK"))->AsString() == kMarked;
}

// Keeps the group page still while a walk moves its queries: the current
// sub-group and card are remembered, the sub-group grid leaves its source and
// the card controls are off; all comes back when the walk ends, also on
// failure.
class TGroupWalkScope {
public:
    // The current sub-group id and card name are taken here, before any walk moves the rows, so
    // the destructor can find them again.
    explicit TGroupWalkScope(TFrm_Cards *window)
        : m_window(window),
          m_subGroup(window->Q_CrdSubGroup->FieldByName(QStringLiteral("ID_SUBGROUP"))->AsVariant()),
          m_card(window->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsVariant())
    {
        // With no source the sub-group grid does not follow each Next of the walk; it is given
        // back in the destructor.
        window->DBGrid_SubGroup->SetDataSource(nullptr);
        // Must be balanced by the EnableControls in the destructor: each DisableControls needs its
        // own EnableControls before bound controls follow the data set again.
        window->Q_SubGroupItems->DisableControls();
    }
    ~TGroupWalkScope()
    {
        // A QPointer reads null once the window is destroyed, and then nothing is restored.
        if (!m_window)
            return;
        try {
            // A null value means there was no current row to return to, so no Locate is tried.
            if (!m_subGroup.isNull())
                m_window->Q_CrdSubGroup->Locate(QStringLiteral("ID_SUBGROUP"), m_subGroup);
            if (!m_card.isNull())
                m_window->Q_SubGroupItems->Locate(QStringLiteral("NAME"), m_card);
        } catch (const std::exception &) {
            // The rows may have gone meanwhile: the grids stay where they are.
        }
        // The grid gets its source back only after both Locates, so it shows the restored
        // sub-group rather than the last row of the walk.
        m_window->DBGrid_SubGroup->SetDataSource(m_window->DS_CrdSubGroup);
        m_window->Q_SubGroupItems->EnableControls();
    }
    // A copy would restore the rows and call EnableControls a second time, leaving the controls
    // count unbalanced.
    TGroupWalkScope(const TGroupWalkScope &) = delete;
    TGroupWalkScope &operator=(const TGroupWalkScope &) = delete;

private:
    QPointer<TFrm_Cards> m_window;
    QVariant m_subGroup;
    QVariant m_card;
};

} // namespace

// --- form resource ---------------------------------------------------------------------------------

void TFrm_Cards::CreateGroupQueries()
{
    Q_CrdGroup = new TOraQuery(this);
    Q_CrdGroup->SetName(QStringLiteral("Q_CrdGroup"));
    // The &ORDER and &FIELD macros are set just below to "order by" and "ID_SUPERGROUP", so the
    // query ends "order by ID_SUPERGROUP".
    Q_CrdGroup->SetSQL({QStringLiteral("SELECT SGR.*"), QStringLiteral("FROM &shema.V_QEL_CARD_SUPERGROUP SGR "),
                        QStringLiteral("&ORDER &FIELD")});
    Q_CrdGroup->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    Q_CrdGroup->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID_SUPERGROUP"));
    AddFields(Q_CrdGroup, {{"ID_SUPERGROUP", ftFloat, 0, "№ Группы"},
                           {"NAME", ftString, 40, "Название"},
                           {"DESCRIPTION", ftString, 100, nullptr},
                           {"ROWID_QUERY", ftString, 40, nullptr}});
    DS_CrdGroup = new TDataSource(this);
    DS_CrdGroup->SetName(QStringLiteral("DS_CrdGroup"));
    DS_CrdGroup->SetDataSet(Q_CrdGroup);

    Q_CrdSubGroup = new TOraQuery(this);
    Q_CrdSubGroup->SetName(QStringLiteral("Q_CrdSubGroup"));
    Q_CrdSubGroup->SetSQL(kSubGroupQuery);
    // Called with no value: these two lines only make the GUID_SERVICE and NAME_QUERY macros exist
    // on the query.
    Q_CrdSubGroup->MacroByName(QStringLiteral("GUID_SERVICE"));
    Q_CrdSubGroup->MacroByName(QStringLiteral("NAME_QUERY"));
    Q_CrdSubGroup->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    Q_CrdSubGroup->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID_SUBGROUP"));
    AddFields(Q_CrdSubGroup, {{"RCHECK", ftFixedChar, 1, "В отчет"},
                              {"ID_SUBGROUP", ftFloat, 0, "№ Подгруппы"},
                              {"NAME", ftString, 40, "Название подгруппы"},
                              {"ID_SUPERGROUP", ftFloat, 0, nullptr},
                              {"DESCRIPTION", ftString, 100, nullptr},
                              {"ROWID_QUERY", ftString, 40, nullptr}});
    // The master link fills :ID_SUPERGROUP from the current super-group row, so each move in the
    // super-group list reopens this query.
    Q_CrdSubGroup->SetMasterSource(DS_CrdGroup);
    DS_CrdSubGroup = new TDataSource(this);
    DS_CrdSubGroup->SetName(QStringLiteral("DS_CrdSubGroup"));
    DS_CrdSubGroup->SetDataSet(Q_CrdSubGroup);

    Q_SubGroupItems = new TOraQuery(this);
    Q_SubGroupItems->SetName(QStringLiteral("Q_SubGroupItems"));
    Q_SubGroupItems->SetSQL(kSubGroupItemsQuery);
    Q_SubGroupItems->MacroByName(QStringLiteral("GUID_SERVICE"));
    Q_SubGroupItems->MacroByName(QStringLiteral("NAME_QUERY"));
    Q_SubGroupItems->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    // Qualified as CRD.NAME because ITM also has a NAME column; the plain name would be ambiguous
    // in the ORDER BY.
    Q_SubGroupItems->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("CRD.NAME"));
    // GRNUM is ITM.NAME under another name and is hidden; the shown card number is CRD.NAME.
    AddFields(Q_SubGroupItems, {{"RCHECK", ftFixedChar, 1, "В отчет"},
                                {"ID_SUBGROUP", ftFloat, 0, nullptr},
                                {"GRNUM", ftLargeint, 0, nullptr},
                                {"NAME", ftLargeint, 0, "Гр. номер"},
                                {"CLIENT_ID", ftFloat, 0, "№ Клиента"},
                                {"WHO", ftFloat, 0, nullptr},
                                {"QEL_TYPE", ftFloat, 0, nullptr},
                                {"QEL_TYPE_NAME", ftString, 5, nullptr},
                                {"QEL_TYPE_DESCRIPTION", ftString, 40, nullptr},
                                {"ID_CARD_STATE", ftFloat, 0, nullptr},
                                {"CARD_STATE", ftString, 16, "Состояние"},
                                {"MAX_BONUS", ftFloat, 0, nullptr},
                                {"CURRENT_BONUS", ftFloat, 0, nullptr},
                                {"OLD_BONUS", ftFloat, 0, nullptr},
                                {"DISCONT_PERCENT", ftFloat, 0, nullptr},
                                {"EXPIRY_DATE", ftString, 19, nullptr},
                                {"CARRIER", ftString, 40, "Держатель"},
                                {"DESCRIPTION", ftString, 100, nullptr},
                                {"ROWID_QUERY", ftString, 40, nullptr}});
    // Completes the chain super-group, sub-group, cards: :ID_SUBGROUP comes from the current
    // sub-group row, so each sub-group move reopens the cards.
    Q_SubGroupItems->SetMasterSource(DS_CrdSubGroup);
    // Each move among the cards refreshes the top panel; ReleaseGroupPage takes this handler off
    // again.
    Q_SubGroupItems->AfterScroll = TEvent<TDataSet *>(this, [this](TDataSet *) { UpdateTopPanel(); });
    DS_SubGroupItems = new TDataSource(this);
    DS_SubGroupItems->SetName(QStringLiteral("DS_SubGroupItems"));
    DS_SubGroupItems->SetDataSet(Q_SubGroupItems);
}

void TFrm_Cards::CreateGroupPage()
{
    // The queries and their sources must exist before the grids below are bound to them.
    CreateGroupQueries();
    TS_GRCRD = new TTabSheet(this);
    TS_GRCRD->setObjectName(QStringLiteral("TS_GRCRD"));
    TS_GRCRD->SetCaption(QStringLiteral("Группы карт"));
    TS_GRCRD->SetPageControl(PageControlCards);

    const auto grid = [this](TWinControl *parent, const char *name, TDataSource *source, const char *hint,
                             TAlign align) {
        auto *result = new TDBGrid(this, parent);
        result->setObjectName(QLatin1String(name));
        result->SetAlign(align);
        result->SetDataSource(source);
        if (hint)
            result->SetHint(QString::fromUtf8(hint));
        return result;
    };
    // A thin bar across the page that resizes the list above it.
    const auto splitter = [this](const char *name) {
        auto *result = new TSplitter(this, TS_GRCRD);
        result->setObjectName(QLatin1String(name));
        result->SetAlign(alTop);
        result->SetHeight(kSplitterThickness);
        return result;
    };

    // Controls aligned to the top stack in the order they are made, so each splitter is made right
    // after the list it resizes, and the card panel, aligned to the client, takes the height that
    // is left.
    DBGrid_CrdGroup = grid(TS_GRCRD, "DBGrid_CrdGroup", DS_CrdGroup, nullptr, alTop);
    DBGrid_CrdGroup->SetHeight(140);
    SplitterCrdGroup = splitter("SplitterCrdGroup");

    // The sub-group list and its cards; their tool bars are added with the
    // window's actions.
    PanelSubGroup = new TPanel(this, TS_GRCRD);
    PanelSubGroup->setObjectName(QStringLiteral("PanelSubGroup"));
    PanelSubGroup->SetAlign(alTop);
    PanelSubGroup->SetHeight(180);
    PanelSubGroup->SetCaption(QString());
    DBGrid_SubGroup = grid(PanelSubGroup, "DBGrid_SubGroup", DS_CrdSubGroup, "Подгруппы карт", alClient);
    SplitterSubGroup = splitter("SplitterSubGroup");

    PanelSubGroupItems = new TPanel(this, TS_GRCRD);
    PanelSubGroupItems->setObjectName(QStringLiteral("PanelSubGroupItems"));
    PanelSubGroupItems->SetAlign(alClient);
    PanelSubGroupItems->SetCaption(QString());
    DBGrid_SubGroupItems =
        grid(PanelSubGroupItems, "DBGrid_SubGroupItems", DS_SubGroupItems, "Карты в подгруппе", alClient);
}

// Takes off the scroll handler, which holds this window, and breaks both master links, so no card
// or sub-group query reopens from its master after this; a query never made is skipped.
void TFrm_Cards::ReleaseGroupPage()
{
    if (Q_SubGroupItems) {
        Q_SubGroupItems->AfterScroll = {};
        Q_SubGroupItems->SetMasterSource(nullptr);
    }
    if (Q_CrdSubGroup)
        Q_CrdSubGroup->SetMasterSource(nullptr);
}

// --- mode and filters ------------------------------------------------------------------------------

void TFrm_Cards::GroupPageShown()
{
    // When the page is already active this only writes the ISGroup parameter.
    SetIS_Group(true);
    // Opened master first, so each detail query has a current master row for its parameter.
    for (TOraQuery *query : {Q_CrdGroup, Q_CrdSubGroup, Q_SubGroupItems})
        if (!query->Active())
            query->Open();
    SetCurrentDataSet(Q_SubGroupItems);
    SelectionBox_ClntInWork->SetVisible(false);
}

bool TFrm_Cards::GetIS_Group()
{
    // The active page and the ISGroup parameter must agree; a mismatch fails the assertion, and
    // the page's answer is the one returned.
    const bool byPage = PageControlCards->ActivePage() == TS_GRCRD;
    const bool byParam = Params()->ParamByName(QStringLiteral("ISGroup"))->GetAsBoolean();
    QEL_ASSERT(byPage == byParam, QStringLiteral("TFrm_Cards.GetIS_Group: vIS_Group1<>vIS_Group2 incorrect into(from) "
                                                 "card group(check sources)!!!\ncheck PageControlCardsChange"));
    return byPage;
}

void TFrm_Cards::SetIS_Group(bool group)
{
    TTabSheet *active = PageControlCards->ActivePage();
    // The change handler is called here directly after each switch; when the page already matches,
    // nothing is switched or called.
    if (group && active != TS_GRCRD) {
        PageControlCards->SetActivePage(TS_GRCRD);
        PageControlCardsChange(PageControlCards);
    } else if (!group && active == TS_GRCRD) {
        PageControlCards->SetActivePage(TS_CRD);
        PageControlCardsChange(PageControlCards);
    }
    // Written after any switch and in every case, so a page change made here runs while the
    // parameter still holds the old mode.
    Params()->ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(group);
}

void TFrm_Cards::FilterGroupPage(const QString &mark, const QString &state, const QString &who)
{
    // The sub-group query has no state or holder columns, so it gets only the mark term, while the
    // cards get all three.
    ApplyFilterTerms(Q_SubGroupItems, {mark, state, who});
    ApplyFilterTerms(Q_CrdSubGroup, {mark});
}

// --- the cards of a group-mode run -----------------------------------------------------------------

TFrm_Cards::TGroupCard TFrm_Cards::CurrentSubGroup() const
{
    // With no sub-group row the group id is -1 and the name is empty; Cards is always the card
    // query, whose current row is the card.
    if (!Q_CrdSubGroup->Active() || Q_CrdSubGroup->IsEmpty())
        return {Q_SubGroupItems, -1, QString()};
    return {Q_SubGroupItems, Q_CrdSubGroup->FieldByName(QStringLiteral("ID_SUBGROUP"))->AsFloat(),
            Q_CrdSubGroup->FieldByName(QStringLiteral("NAME"))->AsString()};
}

void TFrm_Cards::ForEachGroupCard(const std::function<bool(const TGroupCard &)> &visit)
{
    // The walk needs all three queries open; they are opened master first, as in GroupPageShown.
    for (TOraQuery *query : {Q_CrdGroup, Q_CrdSubGroup, Q_SubGroupItems})
        if (!query->Active())
            query->Open();
    // The locals end in reverse order: markedGroups first, then still puts back the rows and
    // controls, also when visit throws.
    TGroupWalkScope still(this);
    TRcheckFiltrate markedGroups(Q_CrdSubGroup, Q_CrdSubGroup->FieldByName(QStringLiteral("RCHECK")));
    markedGroups.Apply();
    // A card met again under a later sub-group is reported once, under the first.
    std::set<qint64> seen;
    // Each Next on the sub-groups reopens the card query through its master link, so the inner
    // loop always walks the cards of the current sub-group.
    for (Q_CrdSubGroup->First(); !Q_CrdSubGroup->Eof(); Q_CrdSubGroup->Next()) {
        // The mark is still checked row by row, so the walk does not depend on the filter above
        // alone.
        if (!IsMarked(Q_CrdSubGroup))
            continue;
        const TGroupCard group = CurrentSubGroup();
        for (Q_SubGroupItems->First(); !Q_SubGroupItems->Eof(); Q_SubGroupItems->Next()) {
            if (!IsMarked(Q_SubGroupItems))
                continue;
            // The key is the card number. With the default order by ID_SUBGROUP, card 1001 marked
            // in sub-groups 5 and 7 is visited once, with sub-group 5.
            if (!seen.insert(Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsLargeInt()).second)
                continue;
            // A visitor returning false ends the whole walk, not only the current sub-group.
            if (!visit(group))
                return;
        }
    }
}

bool TFrm_Cards::HasMarkedRecords()
{
    // Outside group mode the base form's answer stands; in group mode the walk stops at the first
    // marked card of a marked sub-group.
    if (!GetIS_Group())
        return TDecoratedMainBaseForm_QEL::HasMarkedRecords();
    bool found = false;
    ForEachGroupCard([&found](const TGroupCard &) {
        found = true;
        return false;
    });
    return found;
}

std::unique_ptr<TDBItem> TFrm_Cards::BuildGroupCardItem(const TGroupCard &card) const
{
    // The positions of the group id and name in a card item's identifier.
    constexpr int kGroupId = 5, kGroupName = 6;
    // The card fields come from the current row of the card query, where ForEachGroupCard has left
    // it when it calls the visitor.
    std::unique_ptr<TDBItem> item = BuildCardItem(card.Cards->Fields());
    QVariantList ids = item->ID().toList();
    // For example, sub-group 12 named "Gold" gives ids[5] = 12 and ids[6] = "Gold"; every other
    // position keeps what BuildCardItem set.
    ids[kGroupId] = card.GroupId;
    ids[kGroupName] = card.GroupName;
    // The changed copy of the list is written back: editing ids alone would leave the item's
    // identifier unchanged.
    item->SetID(ids);
    return item;
}

void TFrm_Cards::BuildGroupCardItems()
{
    // One item is added per visited card, in walk order, and the visitor always returns true so
    // every marked card is reached; FCardItems is only appended to here, never cleared.
    ForEachGroupCard([this](const TGroupCard &card) {
        FCardItems->Add(BuildGroupCardItem(card));
        return true;
    });
}
