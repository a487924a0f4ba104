// The point-of-service, terminal and group pickers on the demo database,
// through their exports: the items' layout, PosSubParam also on Cancel, the
// own-emitent restriction, and GetPOSGroup's marking of the caller's rows.

#include "uPickerExports.h"
#include "uSelectGrpTO.h"
#include "uSelectTO.h"
#include "uSelectTRM.h"

#include "PickerTestSupport.h"

#include "uBaseForm.h"
#include "uComFunctionsMarks.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <dlfcn.h>

namespace {

// Fixture for the point-of-service, terminal and group pickers. It can mark chosen rows from
// inside the modal hook.
class PosPickersTest : public PickerTest {
protected:
    // Marks the rows of a picker's current query whose key is in `ids`.
    static void MarkRows(TSelectBaseFrm &picker, const QList<int> &ids, const QString &key = QStringLiteral("ID"))
    {
        // If a key is not found, the fatal assertion returns from this helper only. The remaining
        // keys are skipped and the test goes on, with a failure already recorded.
        for (int id : ids) {
            ASSERT_TRUE(picker.Query()->Locate(key, id)) << id;
            // Marks the row Locate just made current.
            picker.SetRCheck(picker.Query());
        }
    }
};

TEST_F(PosPickersTest, PointsOfServiceGiveSevenElementItemsAndPosSubParamSixAlsoOnCancel)
{
    // All point IDs ordered by emitent, filial and ID. The test uses the first two and the last.
    const QList<int> pos = Ints(QStringLiteral("SELECT ID FROM V_QEL_POS ORDER BY EMITENT_ID, FILIAL_ID, ID"));
    for (bool confirm : {true, false}) {
        TDBItemList list;
        // The last point's ID, emitent and filial become the ID of an item the caller already
        // holds.
        const QVariantList last = m_session->Select(QStringLiteral("SELECT ID, EMITENT_ID, FILIAL_ID FROM V_QEL_POS WHERE ID = ?"),
                                                    {pos.last()}).Rows.value(0);
        list.Add(std::make_unique<TDBItem>(QVariant(last), QStringLiteral("kept")));
        TModalHookScope hook([&](TCustomForm &form) {
            // Marks the first two points whether the reply is OK or Cancel, so only the reply
            // differs between the two runs.
            MarkRows(static_cast<TSelectTO &>(form), {pos[0], pos[1]});
            return confirm ? mrOk : mrCancel;
        });
        EXPECT_EQ(GetTOList(m_session.get(), kSchema, &list), confirm);
        // Checked before the Cancel branch, so PosSubParam is 6 on both paths.
        EXPECT_EQ(list.PosSubParam(), 6);
        if (!confirm) {
            // A cancelled run leaves the caller's item as the only one in the list.
            EXPECT_EQ(ItemIds(list), QList<int>{pos.last()});
            continue;
        }
        // The caller's item was pre-marked on its emitent, filial and number.
        EXPECT_EQ(ItemIds(list), (QList<int>{pos[0], pos[1], pos.last()}));
        // Point items carry seven ID elements. Element 0 is the point's ID, as ItemIds reads it.
        const QVariantList ids = list.GetItem(0)->ID().toList();
        ASSERT_EQ(ids.size(), 7);
        const QVariantList row = m_session->Select(QStringLiteral("SELECT EMITENT_ID, FILIAL_ID, NAME, FIELD_FOR_FIND, "
                                                                  "POS_DEPARTMENT FROM V_QEL_POS WHERE ID = ?"),
                                                   {pos[0]})
                                     .Rows.value(0);
        // Elements 1 and 2 are the emitent and the filial. Element 3 is a double whose value is
        // not checked. Element 4 is the name and element 6 is POS_DEPARTMENT.
        EXPECT_EQ(ids[1].toInt(), row[0].toInt());
        EXPECT_EQ(ids[2].toInt(), row[1].toInt());
        EXPECT_EQ(ids[3].typeId(), QMetaType::Double);
        EXPECT_EQ(ids[4].toString(), row[2].toString());
        EXPECT_EQ(ids[6].toDouble(), row[4].toDouble());
        EXPECT_EQ(list.GetItem(0)->FieldForFind(), row[3].toString());
        // The emitent is zero-padded to four digits. Emitent 7, filial 2, point 15 named "A" gives
        // "[0007, 2, 15]  A", with two spaces before the name.
        EXPECT_EQ(list.GetItem(0)->GetCaption(),
                  QStringLiteral("[%1, %2, %3]  %4").arg(row[0].toInt(), 4, 10, QLatin1Char('0')).arg(row[1].toInt()).arg(pos[0]).arg(row[2].toString()));
        // Only three points are marked, so the list does not report that all are selected.
        EXPECT_FALSE(list.AllSelected());
    }
}

TEST_F(PosPickersTest, OwnEmitentRestrictionListsOnlyItsPointsAndNamesItInTheCaption)
{
    // The demo database's own emitent is read from SRV_PARAM.
    const int own = Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'MY_EMITENT'")).toInt();
    const QList<int> ownPos = Ints(QStringLiteral("SELECT ID FROM V_QEL_POS WHERE EMITENT_ID = %1 ORDER BY FILIAL_ID, ID").arg(own));
    // The data must hold points of the own emitent and of others, or the restriction could not be
    // seen.
    ASSERT_FALSE(ownPos.isEmpty());
    ASSERT_LT(ownPos.size(), Ints(QStringLiteral("SELECT ID FROM V_QEL_POS")).size());
    QString caption;
    int rows = 0;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectTO &>(form);
        caption = picker.Caption();
        rows = picker.Query()->RecordCount();
        // Marks every row of the restricted list before OK.
        picker.SetAllRecordsChecked(picker.Query(), false);
        return mrOk;
    });
    TDBItemList list;
    EXPECT_TRUE(GetTOListOfMyEmitent(m_session.get(), kSchema, &list));
    EXPECT_EQ(rows, ownPos.size());
    // The caption names the own emitent as its last word.
    EXPECT_TRUE(caption.endsWith(QLatin1Char(' ') + QString::number(own))) << caption.toStdString();
    EXPECT_EQ(ItemIds(list, 0).size(), ownPos.size());
    // Unlike the belonging filter below, marking every row of this restricted list does give
    // AllSelected.
    EXPECT_TRUE(list.AllSelected());
}

TEST_F(PosPickersTest, BelongingFilterNarrowsTheRowsAndIsNeverAllSelected)
{
    // Points flagged MYEMITENT = 1 are what the first choice of the belonging group should leave.
    const int own = Scalar(QStringLiteral("SELECT COUNT(*) FROM V_QEL_POS WHERE MYEMITENT = 1")).toInt();
    int shown = 0;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectTO &>(form);
        // Selecting item 0 narrows the query at once, before the rows are counted.
        picker.rgPOSBelonging->SetItemIndex(0);
        shown = picker.Query()->RecordCount();
        picker.SetAllRecordsChecked(picker.Query(), false);
        return mrOk;
    });
    TDBItemList list;
    EXPECT_TRUE(GetTOList(m_session.get(), kSchema, &list));
    EXPECT_EQ(shown, own);
    EXPECT_EQ(list.Count(), own);
    EXPECT_FALSE(list.AllSelected()) << "a filtered query never counts as all selected";
}

TEST_F(PosPickersTest, TerminalItemsCarryTheEmitentSecondAndPosSubParamOne)
{
    // The first terminal in emitent, point and ID order is the row a single-select OK is expected
    // to return.
    const QVariantList row =
        m_session->Select(QStringLiteral("SELECT ID, EMITENT_ID, ID_POS, FULLNAME FROM V_QEL_SRVTERMINAL ORDER BY EMITENT_ID, ID_POS, ID"), {})
            .Rows.value(0);
    TModalHookScope hook([](TCustomForm &) { return mrOk; });
    TDBItemList list;
    EXPECT_TRUE(GetSRVTerminal(m_session.get(), kSchema, &list));
    ASSERT_EQ(list.Count(), 1);
    // Terminal lists set PosSubParam to 1, not to 6 as the point lists do.
    EXPECT_EQ(list.PosSubParam(), 1);
    const QVariantList ids = list.GetItem(0)->ID().toList();
    ASSERT_EQ(ids.size(), 7);
    // Element 1 holds the emitent and element 3 the terminal's point of service, as a double.
    EXPECT_EQ(ids[0].toInt(), row[0].toInt());
    EXPECT_EQ(ids[1].toInt(), row[1].toInt());
    EXPECT_EQ(ids[3].toDouble(), row[2].toDouble());
    // A terminal item's caption is its FULLNAME as it stands.
    EXPECT_EQ(list.GetItem(0)->GetCaption(), row[3].toString());
}

// --- GetPOSGroup ---------------------------------------------------------------------------

class PosGroupTest : public PosPickersTest {
protected:
    // Finds the lowest-ID point that belongs to more than one group, and its groups.
    void SetUp() override
    {
        PosPickersTest::SetUp();
        // A point of service in two groups, and those two groups.
        m_shared = Scalar(QStringLiteral("SELECT ID_POS FROM POS_GROUP_ITEM GROUP BY ID_POS HAVING COUNT(*) > 1 "
                                         "ORDER BY ID_POS LIMIT 1")).toInt();
        // The assertion stops any test whose data does not put that point in exactly two groups.
        m_groups = Ints(QStringLiteral("SELECT ID_GROUP FROM POS_GROUP_ITEM WHERE ID_POS = %1 ORDER BY ID_GROUP").arg(m_shared));
        ASSERT_EQ(m_groups.size(), 2);
    }
    // The caller: every point of service but `missing`, keyed by ID_FILIALA.
    void FillCaller(int missing, const QList<int> &marked)
    {
        // Field defs are added on every call, so a second fill needs Close and FieldDefs().Clear()
        // first, as the add/replace test does.
        for (const char *name : {"ID_EMITENT", "ID_FILIALA", "ID_POS"})
            m_caller.FieldDefs().Add(QLatin1String(name), ftInteger);
        m_caller.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_caller.CreateDataSet();
        for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT EMITENT_ID, FILIAL_ID, ID FROM V_QEL_POS ORDER BY ID"), {}).Rows) {
            // The skipped point is absent from the caller, so GetPOSGroup cannot mark it. Passing
            // -1 keeps every point.
            if (row[2].toInt() == missing)
                continue;
            // Marked points start with "+", and all others with "-".
            m_caller.AppendRecord({row[0], row[1], row[2],
                                   marked.contains(row[2].toInt()) ? QStringLiteral("+") : QStringLiteral("-")});
        }
        // The cursor starts on the first record. A later test checks it is there again after
        // GetPOSGroup.
        m_caller.First();
    }
    // The distinct points of the given groups, ascending, which matches the ID order of the
    // caller's rows.
    QList<int> Members(const QList<int> &groups) const
    {
        QStringList ids;
        for (int g : groups)
            ids << QString::number(g);
        return Ints(QStringLiteral("SELECT DISTINCT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP IN (%1) ORDER BY ID_POS")
                        .arg(ids.join(QLatin1Char(','))));
    }
    // Runs GetPOSGroup marking `groups` and pressing `button`; the not-found list
    // shown afterwards goes to m_notFound.
    bool Run(const QList<int> &groups, const char *button)
    {
        // The hook runs once for each window shown: the group picker and, when points are missing,
        // the not-found list.
        TModalHookScope hook([&](TCustomForm &form) -> TModalResult {
            // The not-found window keeps its lines in the memo named memoList.
            if (form.Name() == QLatin1String("DastrelFileListForm")) {
                m_notFound = FindChildAs<TMemo>(&form, QStringLiteral("memoList"))->LinesList();
                return mrOk;
            }
            auto &picker = static_cast<TSelectGrpTO1 &>(form);
            m_caption = picker.Caption();
            MarkRows(picker, groups);
            // A button that is accepted closes the dialog itself, so the reply below is used only
            // when the dialog is still open.
            ClickButton(&form, QLatin1String(button));
            return mrCancel; // when the button was refused

        });
        // Returns the export's own result. The caller's marks are read from m_caller afterwards.
        return GetPOSGroup(m_session.get(), kSchema, &m_caller);
    }

    // The point that belongs to both of m_groups, set in SetUp.
    int m_shared = 0;
    QList<int> m_groups;
    // The caller's rows, rebuilt by FillCaller.
    TClientDataSet m_caller;
    QStringList m_notFound;
    QString m_caption;
};

TEST_F(PosGroupTest, AddKeepsTheCallersMarksAndReplaceClearsThem)
{
    // The first point outside group m_groups[0]. value(0) gives 0 when there is none, which the
    // next assertion rejects.
    const int other = Ints(QStringLiteral("SELECT ID FROM POS WHERE ID NOT IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = %1) ORDER BY ID")
                               .arg(m_groups[0])).value(0);
    ASSERT_GT(other, 0);
    for (const char *button : {"BitBtnOkAdd", "BitBtnOkChange"}) {
        // The caller is rebuilt for each button, so each run starts from the same marks.
        m_caller.Close();
        m_caller.FieldDefs().Clear();
        // No point is missing and only `other` starts marked.
        FillCaller(-1, {other});
        EXPECT_TRUE(Run({m_groups[0]}, button));
        // Both buttons mark the group's members. Add keeps the earlier mark on `other`, while
        // Replace clears it. Sorting matches the caller's ID order.
        QList<int> expected = Members({m_groups[0]});
        if (QLatin1String(button) == QLatin1String("BitBtnOkAdd"))
            expected << other;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(MarkedIds(&m_caller, QStringLiteral("ID_POS")), expected) << button;
        EXPECT_TRUE(m_notFound.isEmpty());
    }
    // The caption from the last run.
    EXPECT_EQ(m_caption, ResStr(rstrSelectAllToByGroup));
}

TEST_F(PosGroupTest, SharedMembersAreMarkedOnceAndMissingOnesListedOnce)
{
    // The shared point is left out of the caller and nothing starts marked.
    FillCaller(m_shared, {});
    EXPECT_TRUE(Run(m_groups, "BitBtnOkAdd"));
    QList<int> expected = Members(m_groups);
    // The shared point cannot be marked. Every other member of both groups appears once.
    expected.removeAll(m_shared);
    EXPECT_EQ(MarkedIds(&m_caller, QStringLiteral("ID_POS")), expected);
    // The shared point belongs to both groups yet is listed once.
    ASSERT_EQ(m_notFound.size(), 1) << m_notFound.join(QLatin1Char('|')).toStdString();
    // The not-found line is the point's FULLNAME.
    EXPECT_EQ(m_notFound[0], Scalar(QStringLiteral("SELECT FULLNAME FROM V_QEL_POS WHERE ID = ?"), {m_shared}).toString());
    // The cursor is back on the row it was on.
    EXPECT_EQ(m_caller.RecNo(), 1);
}

// Confirming without a marked group is refused (the dialog stays open); the
// export then returns false and changes nothing.
TEST_F(PosGroupTest, NoGroupMarkedReturnsFalseAndChangesNothing)
{
    FillCaller(-1, {});
    EXPECT_FALSE(Run({}, "BitBtnOkAdd"));
    // The refusal shows exactly one message, the not-selected notice.
    EXPECT_EQ(m_sink.Texts(), QStringList{ResStr(rstr_msg_NotSelectedRecords)});
    EXPECT_TRUE(MarkedIds(&m_caller, QStringLiteral("ID_POS")).isEmpty());
    // A plain cancel also returns false.
    TModalHookScope hook([](TCustomForm &) { return mrCancel; });
    EXPECT_FALSE(GetPOSGroup(m_session.get(), kSchema, &m_caller));
}

// A caller window whose marks the server mirrors (X$ORDER_LINES_REPORT), as
// the point-of-service plug-in's list: its query reads the marks back.
class TMirroredCaller : public TBaseForm {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;
    TOraQuery *PosQuery = nullptr;

protected:
    void CreateComponents() override
    {
        TBaseForm::CreateComponents();
        // The component's name is "PosQuery", which is the same text the NAME_QUERY macro compares
        // against X.NAME_QUERY.
        PosQuery = Named(new TOraQuery(this), "PosQuery");
        // RCHECK is "+" for a point with a matching row in X$ORDER_LINES_REPORT for this service
        // GUID, query name and ROWID_QUERY, and "-" otherwise.
        PosQuery->SetSQL({QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, PS.ID, PS.NAME,"),
                          QStringLiteral("       PS.EMITENT_ID, PS.FILIAL_ID, PS.ROWID_QUERY"),
                          QStringLiteral("  FROM &Shema.v_qel_pos PS LEFT JOIN &Shema.X$ORDER_LINES_REPORT X"),
                          QStringLiteral("    ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY"),
                          QStringLiteral("   AND PS.ROWID_QUERY = X.ROWID_QUERY"), QStringLiteral("&ORDER &FIELD")});
        // Macro values are pasted into the SQL as text, so string values carry their own quotes.
        PosQuery->MacroByName(QStringLiteral("GUID_SERVICE")).SetValue(QStringLiteral("'PICKER-TEST'"));
        PosQuery->MacroByName(QStringLiteral("NAME_QUERY")).SetValue(QStringLiteral("'PosQuery'"));
        // Ordering by PS.ID makes MarkedIds return ascending IDs, which is the order Members
        // gives.
        PosQuery->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        PosQuery->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("PS.ID"));
    }
};

// "Заменить" on a server-mirrored caller: the earlier marks go on the server as
// well, and the new ones reach it, so reading the list again shows the members.
TEST_F(PosGroupTest, ReplaceOnAServerMirroredCallerKeepsOnlyTheMembers)
{
    auto *caller = Create<TMirroredCaller>(nullptr, QStringLiteral("1"), m_session.get(), kSchema);
    TOraQuery *query = caller->PosQuery;
    query->Open();
    // The export must treat this query as a stored-select query for its marks to reach the server.
    ASSERT_TRUE(IsStoredSelectQuery(query));
    const QList<int> members = Members({m_groups[0]});
    const int other = Ints(QStringLiteral("SELECT ID FROM POS WHERE ID NOT IN (SELECT ID_POS FROM POS_GROUP_ITEM "
                                          "WHERE ID_GROUP = %1) ORDER BY ID").arg(m_groups[0])).value(0);
    ASSERT_TRUE(query->Locate(QStringLiteral("ID"), other));
    // The earlier mark on a non-member, which Replace must clear.
    SetCheckFldValue(query->FieldByName(QStringLiteral("RCHECK")), true);
    TModalHookScope hook([&](TCustomForm &form) {
        MarkRows(static_cast<TSelectGrpTO1 &>(form), {m_groups[0]});
        ClickButton(&form, QStringLiteral("BitBtnOkChange"));
        return mrCancel;
    });
    EXPECT_TRUE(GetPOSGroup(m_session.get(), kSchema, query));
    // After the export, the open query shows only the group's members as marked.
    EXPECT_EQ(MarkedIds(query), members);
    query->Close();
    // Reopening reads the marks back from X$ORDER_LINES_REPORT.
    query->Open();
    EXPECT_EQ(MarkedIds(query), members) << "the server's marks agree";
    caller->Free();
}

// --- windows -------------------------------------------------------------------------------

TEST_F(PosPickersTest, NothingClippedInEitherLanguage)
{
    // Each picker is checked in every user language. The point and terminal pickers are checked in
    // both modes.
    ForEachUserLanguage([&] {
        for (bool multi : {true, false}) {
            auto *to = Create<TSelectTO>(nullptr, multi, kSchema, m_session.get());
            // The query is opened before translation, so the grids have data when they are laid
            // out.
            to->OraQuery1->Open();
            // Translated as its first showing would (the clipping check lays out the hidden window).
            to->TranslateForm();
            ExpectNothingClipped(to, multi ? QStringLiteral("multi") : QStringLiteral("single"));
            ExpectReadableGridTitles(to);
            ExpectMarkColumnsInView(to);
            to->Free();
            auto *trm = Create<TSelectTRM>(nullptr, multi, kSchema, m_session.get());
            trm->OraQuery1->Open();
            trm->TranslateForm();
            ExpectNothingClipped(trm, multi ? QStringLiteral("multi") : QStringLiteral("single"));
            ExpectReadableGridTitles(trm);
            ExpectMarkColumnsInView(trm);
            trm->Free();
        }
        auto *groups = Create<TSelectGrpTO1>(nullptr, true, kSchema, m_session.get());
        // Group mode is set before the query opens, and the members are loaded after it.
        groups->SetGroupMode(true);
        groups->OraQuery1->Open();
        groups->LoadMembers();
        groups->TranslateForm();
        ExpectNothingClipped(groups);
        ExpectReadableGridTitles(groups);
        ExpectMarkColumnsInView(groups);
        groups->Free();
        // The plain group picker is checked without setting group mode.
        auto *plain = Create<TSelectGrpTO>(nullptr, true, kSchema, m_session.get());
        plain->OraQuery1->Open();
        plain->LoadMembers();
        plain->TranslateForm();
        ExpectNothingClipped(plain);
        ExpectReadableGridTitles(plain);
        ExpectMarkColumnsInView(plain);
        plain->Free();
    });
}

// The exports resolve by name in the library as the host loads it.
TEST_F(PosPickersTest, ExportsResolveInTheLibrary)
{
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text.
    void *library = dlopen(QEL_TEST_HOST_DIR "/ComDBForm_QEL.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Each export must be found by its unmangled name.
    for (const char *name :
         {"GetTO", "GetTOList", "GetTOListOfMyEmitent", "GetSRVTerminal", "GetSRVTerminalList", "GetPOSGroup",
          "GetEmitent", "GetService", "GetSRVList", "GetDiscountScheme", "GetDiscountSchemesList",
          "GetNotUsedParamsListDTarif", "GetParamsListDTarif", "GetParamsListDScheme", "GetDTarif", "GetDTarifList",
          "GetLoyal", "GetLoyalList", "GetFirmFull", "GetFromDataSet", "GetCard", "GetCardList",
          "SelectingClientOfCards", "GetClients", "GetClientGroup", "GetCardGroup", "GetShemList", "GetQuestionsList"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    using TGetList = bool (*)(TOraSession *, const QString &, TDBItemList *);
    // The list exports share this signature, so GetTOList is called through the pointer from the
    // library.
    auto getTOList = reinterpret_cast<TGetList>(dlsym(library, "GetTOList"));
    TModalHookScope hook([](TCustomForm &) { return mrCancel; });
    TDBItemList list;
    // Cancel through the library gives false, and PosSubParam is still set to 6.
    EXPECT_FALSE(getTOList(m_session.get(), kSchema, &list));
    EXPECT_EQ(list.PosSubParam(), 6);
    dlclose(library);
}

} // namespace

#include "PosPickersTest.moc"
