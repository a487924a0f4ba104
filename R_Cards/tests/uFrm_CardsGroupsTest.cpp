// The card group page of the card window on a demo database: the page puts
// the window into group mode and back, the sub-groups follow their group and
// the cards their sub-group, the page's filters, and the cards of a
// group-mode run: the marked cards of every marked sub-group, each under its
// own sub-group, alike in "card_sel", the objects table, the card items, the
// register's card list and the marked-records test.

#include "CardsWindowFixture.h"

#include "uComFunctionsMarks.h"
#include "uItemID.h"

#include "OvxComponents/ReportSettings.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/ProcRegistry.h"
#include "rtl/Exception.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/testing/WindowChecks.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <set>
#include <tuple>

namespace {

// A card of the run as the run reports it: number, sub-group id and name.
using TRunCard = std::tuple<qint64, qint64, QString>;

class CardGroupPageTest : public CardsWindowFixture {
protected:
    // Marks (or unmarks) the row of the data set whose field holds the value.
    static void Mark(TDataSet *dataSet, const char *field, const QVariant &value, bool marked)
    {
        ASSERT_TRUE(dataSet->Locate(QLatin1String(field), value)) << field << "=" << value.toString().toStdString();
        SetCheckFldValue(dataSet->FieldByName(QStringLiteral("RCHECK")), marked);
    }
    // The cards of a sub-group, in card order.
    QList<qint64> Members(qint64 subGroup)
    {
        QList<qint64> cards;
        for (const QVariantList &row : m_session
                 ->Select(QStringLiteral("SELECT NAME FROM V_QEL_CARD_SUBGROUP_ITEMS WHERE ID_SUBGROUP = ? ORDER BY NAME"),
                          {subGroup})
                 .Rows)
            cards << row.at(0).toLongLong();
        return cards;
    }
    QString SubGroupName(qint64 subGroup)
    {
        return Scalar(QStringLiteral("SELECT NAME FROM CARD_SUBGROUP WHERE ID_SUBGROUP = ?"), {subGroup}).toString();
    }
    std::set<TRunCard> CardSel()
    {
        std::set<TRunCard> cards;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT ID, SUB_ID, NAME FROM QEL.X$ARRAY WHERE DATA_TYPE = 'card_sel'"), {}).Rows)
            cards.insert({row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toString()});
        return cards;
    }
    static std::set<TRunCard> Objects(TFrm_Cards *w)
    {
        std::set<TRunCard> cards;
        for (w->vtTempDS->First(); !w->vtTempDS->Eof(); w->vtTempDS->Next())
            cards.insert({qint64(w->vtTempDS->FieldByName(QStringLiteral("NAME"))->AsFloat()),
                          qint64(w->vtTempDS->FieldByName(QStringLiteral("ID_GROUP"))->AsFloat()),
                          w->vtTempDS->FieldByName(QStringLiteral("Group_Name"))->AsString()});
        return cards;
    }
    static std::set<TRunCard> Items(TFrm_Cards *w)
    {
        std::set<TRunCard> cards;
        for (int i = 0; i < w->FCardItems->Count(); ++i) {
            const QVariantList ids = w->FCardItems->GetItem(i)->ID().toList();
            cards.insert({qint64(ids.at(0).toDouble()), qint64(ids.at(5).toDouble()), ids.at(6).toString()});
        }
        return cards;
    }
};

TEST_F(CardGroupPageTest, TheGroupPageSwitchesGroupModeAndItsListsFollowTheirMasters)
{
    auto *w = Make();
    EXPECT_FALSE(w->GetIS_Group());
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    EXPECT_TRUE(Param(w, "ISGroup").toBool());
    EXPECT_TRUE(w->GetIS_Group());
    EXPECT_EQ(w->CurrentDataSet(), w->Q_SubGroupItems);
    EXPECT_EQ(w->MainQuery(), w->Q_SubGroupItems);
    EXPECT_EQ(w->Q_CrdGroup->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD_SUPERGROUP")).toInt());
    // Every super-group shows its sub-groups, every sub-group its current cards.
    for (w->Q_CrdGroup->First(); !w->Q_CrdGroup->Eof(); w->Q_CrdGroup->Next()) {
        const QVariant group = w->Q_CrdGroup->FieldByName(QStringLiteral("ID_SUPERGROUP"))->AsVariant();
        EXPECT_EQ(w->Q_CrdSubGroup->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD_SUBGROUP WHERE ID_SUPERGROUP = ?"), {group}).toInt());
        for (w->Q_CrdSubGroup->First(); !w->Q_CrdSubGroup->Eof(); w->Q_CrdSubGroup->Next()) {
            const qint64 subGroup = qint64(w->Q_CrdSubGroup->FieldByName(QStringLiteral("ID_SUBGROUP"))->AsFloat());
            QList<qint64> shown;
            for (w->Q_SubGroupItems->First(); !w->Q_SubGroupItems->Eof(); w->Q_SubGroupItems->Next())
                shown << qint64(w->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsFloat());
            EXPECT_EQ(shown, Members(subGroup)) << subGroup;
        }
    }
    // Leaving group mode leaves the page, and the card page is no group mode.
    w->SetIS_Group(false);
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CRD);
    EXPECT_FALSE(Param(w, "ISGroup").toBool());
    EXPECT_EQ(w->CurrentDataSet(), w->OraQuery1);
    EXPECT_EQ(w->MainQuery(), w->OraQuery1);
    w->SetIS_Group(true);
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_GRCRD);
    w->PageControlCards->SelectPage(w->TS_CLNT);
    EXPECT_FALSE(w->GetIS_Group());
    // A parameter out of step with the page is a programming error.
    w->Params()->ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(true);
    try {
        w->GetIS_Group();
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TFrm_Cards.GetIS_Group: vIS_Group1<>vIS_Group2"))) << e.what();
    }
    w->Params()->ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(false);
    w->Free();
}

TEST_F(CardGroupPageTest, TheGroupPageFiltersItsCardsAndSubGroups)
{
    struct TCase {
        int Mark, State, Who;
        const char *Cards;
        const char *SubGroups;
    };
    const TCase cases[] = {{2, 2, 2, "", ""},
                           {0, 2, 2, "RCHECK = '+'", "RCHECK = '+'"},
                           {1, 0, 2, "RCHECK = '-' AND ID_CARD_STATE = 1", "RCHECK = '-'"},
                           {2, 1, 0, "ID_CARD_STATE <> 1 AND WHO = 1", ""},
                           {2, 2, 1, "WHO = 0", ""}};
    auto *w = Make();
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mark << c.State << c.Who);
        w->SelectionBox->SetItemIndex(c.Mark);
        w->SelectionBox_Crd->SetItemIndex(c.State);
        w->SelectionBox_Clnt->SetItemIndex(c.Who);
        w->SelectionBoxClick(w->SelectionBox_Clnt);
        EXPECT_EQ(w->Q_SubGroupItems->Filter(), QString::fromUtf8(c.Cards));
        EXPECT_EQ(w->Q_SubGroupItems->Filtered(), *c.Cards != 0);
        EXPECT_EQ(w->Q_CrdSubGroup->Filter(), QString::fromUtf8(c.SubGroups));
        // The card page's list keeps its own filter.
        EXPECT_TRUE(w->OraQuery1->Filter().isEmpty());
    }
    EXPECT_FALSE(w->SelectionBox_ClntInWork->Visible());
    w->Free();
}

// Two sub-groups marked, with marked cards in both: "card_sel", the objects
// table, the card items and the register's card list hold the same cards,
// each with its own sub-group's number and name; the window stays where it
// was. A marked card of an unmarked sub-group is no card of the run, and
// marked sub-groups without a marked card make no run.
TEST_F(CardGroupPageTest, TheRunOfSeveralMarkedSubGroupsReportsEachCardUnderItsOwnSubGroup)
{
    TProcDecl spy = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARDS_LIST"));
    const TProcDecl saved = spy;
    std::set<qint64> registerCards;
    const TProcBody body = spy.Body;
    spy.Body = [&registerCards, body](TOraCall &call) {
        registerCards.clear();
        for (const QVariantList &row : call.Query(QStringLiteral("SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'CARD'")).Rows)
            registerCards.insert(row.value(0).toLongLong());
        body(call);
    };
    TOraProcRegistry::Instance().Register(spy);

    // Two sub-groups of one super-group, each with cards.
    const TOraRowSet pair = m_session->Select(
        QStringLiteral("SELECT S.ID_SUPERGROUP, MIN(S.ID_SUBGROUP), MAX(S.ID_SUBGROUP) FROM CARD_SUBGROUP S "
                       "WHERE EXISTS (SELECT 1 FROM V_QEL_CARD_SUBGROUP_ITEMS I WHERE I.ID_SUBGROUP = S.ID_SUBGROUP) "
                       "GROUP BY S.ID_SUPERGROUP HAVING COUNT(*) >= 2 ORDER BY 1 LIMIT 1"),
        {});
    ASSERT_EQ(pair.Rows.size(), 1);
    const QVariant superGroup = pair.Rows.at(0).at(0);
    const qint64 first = pair.Rows.at(0).at(1).toLongLong(), second = pair.Rows.at(0).at(2).toLongLong();
    const QList<qint64> firstCards = Members(first), secondCards = Members(second);
    ASSERT_GE(firstCards.size(), 2);
    ASSERT_GE(secondCards.size(), 1);

    auto *w = Make();
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    ASSERT_TRUE(w->Q_CrdGroup->Locate(QStringLiteral("ID_SUPERGROUP"), superGroup));
    Mark(w->Q_CrdSubGroup, "ID_SUBGROUP", double(first), true);
    Mark(w->Q_SubGroupItems, "NAME", double(firstCards.at(0)), true);
    Mark(w->Q_SubGroupItems, "NAME", double(firstCards.at(1)), true);
    Mark(w->Q_CrdSubGroup, "ID_SUBGROUP", double(second), true);
    Mark(w->Q_SubGroupItems, "NAME", double(secondCards.at(0)), true);
    const qint64 current = qint64(w->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsFloat());

    const std::set<TRunCard> expected = {{firstCards.at(0), first, SubGroupName(first)},
                                         {firstCards.at(1), first, SubGroupName(first)},
                                         {secondCards.at(0), second, SubGroupName(second)}};
    EXPECT_TRUE(w->HasMarkedRecords());
    EXPECT_EQ(w->GetObjectsDataSet(w->MainQuery(), 1), w->vtTempDS);
    EXPECT_EQ(CardSel(), expected);
    EXPECT_EQ(Objects(w), expected);
    ExpectObjectsAsCardByCard(w, [w](const TCardVisit &visit) {
        w->ForEachGroupCard([&visit](const TFrm_Cards::TGroupCard &card) {
            visit(card.Cards, card.GroupId, card.GroupName);
            return true;
        });
    });
    w->PrepareReportObjects();
    EXPECT_EQ(Items(w), expected);
    // The walk leaves the page where it was.
    EXPECT_EQ(qint64(w->Q_CrdSubGroup->FieldByName(QStringLiteral("ID_SUBGROUP"))->AsFloat()), second);
    EXPECT_EQ(qint64(w->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsFloat()), current);
    EXPECT_EQ(w->DBGrid_SubGroup->DataSource(), w->DS_CrdSubGroup);
    // The register gets the same cards.
    w->GetObjectsDataSet(w->MainQuery(), 1);
    EXPECT_TRUE(RunEntry(w, 7));
    std::set<qint64> expectedCards;
    for (const TRunCard &card : expected)
        expectedCards.insert(std::get<0>(card));
    EXPECT_EQ(registerCards, expectedCards);
    // The same through the run loop, from the reports page.
    registerCards.clear();
    QTemporaryDir out;
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(out.path());
    w->MainPageControl->SetActivePageIndex(1);
    w->RepItemBox->SetChecked(7, true);
    w->RunReports();
    EXPECT_EQ(registerCards, expectedCards);
    w->RepItemBox->SetChecked(7, false);

    // The second sub-group unmarked: its marked card is out of the run.
    Mark(w->Q_CrdSubGroup, "ID_SUBGROUP", double(second), false);
    w->GetObjectsDataSet(w->MainQuery(), 1);
    EXPECT_EQ(CardSel(), (std::set<TRunCard>{{firstCards.at(0), first, SubGroupName(first)},
                                             {firstCards.at(1), first, SubGroupName(first)}}));
    // A marked sub-group without a marked card: nothing to report.
    Mark(w->Q_CrdSubGroup, "ID_SUBGROUP", double(first), true);
    Mark(w->Q_SubGroupItems, "NAME", double(firstCards.at(0)), false);
    Mark(w->Q_SubGroupItems, "NAME", double(firstCards.at(1)), false);
    EXPECT_FALSE(w->HasMarkedRecords());
    w->GetObjectsDataSet(w->MainQuery(), 1);
    EXPECT_TRUE(CardSel().empty());
    TOraProcRegistry::Instance().Register(saved);
    w->Free();
}

// A run of the current record on the group page reports the current card of
// the current sub-group, under that sub-group; the run's caption and address
// come from that card too.
TEST_F(CardGroupPageTest, TheCurrentCardOfTheGroupPageIsReportedUnderItsSubGroup)
{
    auto *w = Make();
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    w->Q_CrdSubGroup->Last();
    ASSERT_FALSE(w->Q_SubGroupItems->IsEmpty());
    w->Q_SubGroupItems->Last();
    const qint64 card = qint64(w->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsFloat());
    const qint64 subGroup = qint64(w->Q_CrdSubGroup->FieldByName(QStringLiteral("ID_SUBGROUP"))->AsFloat());
    w->GetObjectsDataSet(w->MainQuery(), 0);
    const std::set<TRunCard> expected = {{card, subGroup, SubGroupName(subGroup)}};
    EXPECT_EQ(CardSel(), expected);
    EXPECT_EQ(Objects(w), expected);
    ExpectObjectsAsCardByCard(w, [w, subGroup, name = SubGroupName(subGroup)](const TCardVisit &visit) {
        visit(w->Q_SubGroupItems, double(subGroup), name);
    });
    w->PrepareReportObjects();
    EXPECT_EQ(w->MainQuery()->FieldByName(QStringLiteral("NAME"))->AsFloat(), double(card));
    ASSERT_NE(w->FCardItems->CurrentItem(), nullptr);
    const QVariantList ids = w->FCardItems->CurrentItem()->ID().toList();
    EXPECT_EQ((TRunCard{qint64(ids.at(0).toDouble()), qint64(ids.at(5).toDouble()), ids.at(6).toString()}),
              *expected.begin());
    w->Free();
}

// The grid report of a group list lists the members of each row under it:
// the groups with their sub-groups, the sub-groups with their cards; the
// card list reports itself.
TEST_F(CardGroupPageTest, TheGridReportOfAGroupListListsItsMembers)
{
    auto *w = Make();
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    const auto report = [w](TDBGrid *grid) { return GridReportCells(w, grid); };
    w->Q_CrdGroup->First();
    w->Q_CrdSubGroup->First();
    const QString group = w->Q_CrdGroup->FieldByName(QStringLiteral("NAME"))->AsString();
    const QString subGroup = w->Q_CrdSubGroup->FieldByName(QStringLiteral("NAME"))->AsString();
    const QString card = w->Q_SubGroupItems->FieldByName(QStringLiteral("NAME"))->AsString();
    struct TCase {
        TDBGrid *Grid;
        QString Listed, Member;
        bool WithMembers;
    };
    const TCase cases[] = {{w->DBGrid_CrdGroup, group, subGroup, true},
                           {w->DBGrid_SubGroup, subGroup, card, true},
                           {w->DBGrid_SubGroupItems, card, subGroup, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Grid->objectName().toStdString());
        const QStringList cells = report(c.Grid);
        EXPECT_TRUE(cells.contains(c.Listed));
        EXPECT_EQ(cells.contains(c.Member), c.WithMembers);
    }
    w->Free();
}

// The rectangle of a control that its parents leave in view, in the
// window's coordinates.
QRect ShownRect(const TControl *control, const QWidget *window)
{
    const QWidget *widget = control->Widget();
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}

// Every list of the group page is in view whole, with its tool bar: a list
// shows its titles and at least two rows, a tool bar all its buttons.
void ExpectListsShown(TFrm_Cards *w)
{
    const QWidget *window = w->Widget();
    for (TDBGrid *grid : {w->DBGrid_CrdGroup, w->DBGrid_SubGroup, w->DBGrid_SubGroupItems}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        const QTableView *view = grid->View();
        EXPECT_EQ(ShownRect(grid, window).size(), view->size());
        EXPECT_GE(view->height(), view->horizontalHeader()->height() + 2 * view->verticalHeader()->defaultSectionSize());
    }
    for (TToolBar *bar : {w->ToolBarSubGroup, w->ToolBarSubGroupItems}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        const QRect shown = ShownRect(bar, window);
        EXPECT_EQ(shown.size(), bar->Widget()->size());
        for (const auto &control : bar->ControlList())
            EXPECT_TRUE(shown.contains(ShownRect(control, window))) << control->objectName().toStdString();
    }
}

// In the window's default size the three lists of the group page and their
// tool bars are in view, in both languages, also after either splitter has
// been moved; each splitter resizes the list above it.
TEST_F(CardGroupPageTest, NothingIsClippedOnTheGroupPage)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->PageControlCards->SelectPage(w->TS_GRCRD);
        ExpectNothingClipped(w);
        ExpectListsShown(w);
        struct TCase {
            TSplitter *Splitter;
            TControl *Above;
            int Delta;
        };
        const TCase cases[] = {{w->SplitterCrdGroup, w->DBGrid_CrdGroup, 40},
                               {w->SplitterSubGroup, w->PanelSubGroup, -60},
                               {w->SplitterSubGroup, w->PanelSubGroup, 30}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(testing::Message() << c.Splitter->objectName().toStdString() << " by " << c.Delta);
            const int above = c.Above->Height(), cards = w->PanelSubGroupItems->Height();
            c.Splitter->MoveBy(c.Delta);
            EXPECT_EQ(c.Above->Height(), above + c.Delta);
            EXPECT_EQ(w->PanelSubGroupItems->Height(), cards - c.Delta);
            ExpectNothingClipped(w);
            ExpectListsShown(w);
        }
        w->Free();
    });
}

} // namespace
