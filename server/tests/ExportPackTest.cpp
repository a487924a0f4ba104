// The export cursors of QEL_EXPORT_DATA_PACK over demo databases of several
// sizes, seeds and spans: GET_BONUS_TRN gives, row for row and in the same
// order, what the plain join of the servicing lines with their service, card and
// client gives under the same period and lists.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

const QString kGuidTrn = QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4");

// Every column the procedure can give, in a layout of this order.
const char *const kLayout[] = {"CARD_NUM", "CLIENT_ID", "CLIENT",    "CARRIER",  "DATEOF",    "POS",      "SERVICE",
                               "AMOUNT",   "PRICE",     "SUMPRICE", "DISCOUNT", "BONUS_ACC", "BNS_WROFF"};

// The lines of the period with the X$ARRAY lists (an empty list stands for
// all), as one plain join ordered by day and line.
const char *const kPlainJoin =
    "SELECT L.CARD AS CARD_NUM, K.CLIENT_ID AS CLIENT_ID, C.NAME AS CLIENT, K.CARRIER AS CARRIER,"
    "       L.DATEOF AS DATEOF, L.ID_POS AS POS, S.NAME AS SERVICE, L.AMOUNT AS AMOUNT, L.BASE_PRICE AS PRICE,"
    "       L.AFTER_SUMPRICE AS SUMPRICE, L.DISCOUNT AS DISCOUNT, L.BONUS_ACCRUED AS BONUS_ACC,"
    "       L.BONUS_WRITTEN_OFF AS BNS_WROFF"
    "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN CARD K ON K.NAME = L.CARD"
    "  JOIN CLIENT C ON C.ID = K.CLIENT_ID"
    " WHERE L.DATEOF BETWEEN ? AND ?"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = 'CLIENT')"
    "        OR K.CLIENT_ID IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'CLIENT'))"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = 'POS')"
    "        OR L.ID_POS IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'POS'))"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE')"
    "        OR L.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE'))"
    " ORDER BY L.DATEOF, L.ID";

// The lists of one case, each a SELECT of IDs (empty: no list).
struct TLists {
    const char *Name;
    const char *Clients;
    const char *Pos;
    const char *Services;
};

const TLists kLists[] = {
    {"NoLists", "", "", ""},
    {"EveryClient", "SELECT ID FROM CLIENT", "", ""},
    // Lists holding every client or service leave the statement; one short keeps it.
    {"EveryClientAndServiceAndMore", "SELECT ID FROM CLIENT UNION ALL SELECT -3", "",
     "SELECT ID FROM SERVICE UNION ALL SELECT -4"},
    {"EveryClientButTheBusiest",
     "SELECT ID FROM CLIENT WHERE ID <> (SELECT K.CLIENT_ID FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
     "GROUP BY K.CLIENT_ID ORDER BY COUNT(*) DESC LIMIT 1)",
     "", ""},
    {"EveryServiceButTheFirstSold", "", "",
     "SELECT ID FROM SERVICE WHERE ID <> (SELECT MIN(ID_SERVICE) FROM SERVICING_LINE)"},
    {"EveryThirdClient", "SELECT ID FROM CLIENT WHERE ID % 3 = 0", "", ""},
    {"TwoPointsOfService", "", "SELECT ID FROM POS ORDER BY ID LIMIT 2", ""},
    {"OneService", "", "", "SELECT MIN(ID_SERVICE) FROM SERVICING_LINE"},
    {"AllThreeLists", "SELECT ID FROM CLIENT WHERE ID % 2 = 1", "SELECT ID FROM POS WHERE ID % 2 = 0",
     "SELECT ID FROM SERVICE WHERE ID % 3 <> 0"},
    {"UnknownPointOfService", "", "SELECT -5", ""},
};

// A demo database and the part of its span exported.
struct TBase {
    const char *Name;
    const char *Scale;
    int FirstDay; // of the period, counted from the demo's first day
    int Days;     // of the period
    // Lines recorded out of turn: the first and the last line moved into the
    // period, a line amid the period's moved out of it.
    bool OutOfTurn = false;
};

const TBase kBases[] = {
    {"SmallWholeSpan", "cards=300,pos=5,days=4,seed=3", 0, 4},
    {"ManyPointsOfService", "cards=2000,pos=40,days=3,seed=11", 0, 3},
    {"LongSpanShortPeriod", "cards=200,pos=12,days=40,seed=7", 17, 3},
    {"PeriodPastTheData", "cards=100,pos=4,days=5,seed=1", 7, 3},
    {"LinesRecordedOutOfTurn", "cards=200,pos=12,days=40,seed=7", 17, 3, true},
};

void PrintTo(const TBase &base, std::ostream *out)
{
    *out << base.Name << " (" << base.Scale << ")";
}

class GetBonusTrnTest : public ::testing::TestWithParam<TBase> {
protected:
    static void SetUpTestSuite() { RegisterServerPackages(); }

    void SetUp() override
    {
        const TBase &base = GetParam();
        InitServerDatabase(m_dir.filePath(QStringLiteral("demo.db")), true,
                           ParseDemoScale(QString::fromLatin1(base.Scale)));
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(m_dir.filePath(QStringLiteral("demo.db")));
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
        const QDateTime first(TDemoScale().FirstDay.addDays(base.FirstDay), QTime(0, 0));
        m_start = first;
        m_end = first.addDays(base.Days).addSecs(-1);
        if (base.OutOfTurn)
            MoveLinesOutOfTurn();
        m_session->Execute(QStringLiteral("DELETE FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ?"), {kGuidTrn});
        int pos = 0;
        for (const char *name : kLayout)
            m_session->Execute(QStringLiteral("INSERT INTO EXPORT_DATA_FIELD (GUID_REPORT, FIELD_POS, FIELD_NAME, "
                                              "FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT) "
                                              "VALUES (?, ?, ?, 'C', '20', '', 1)"),
                               {kGuidTrn, ++pos, QString::fromLatin1(name)});
    }
    void TearDown() override { m_session->Rollback(); }

    static QString Text(const QDateTime &moment) { return moment.toString(Qt::ISODate).replace(u'T', u' '); }

    // The line numbered lowest and the one numbered highest get days in the
    // period, far from the numbers of its other lines; the middle line of the
    // period gets a day after it, its number still amid the period's.
    void MoveLinesOutOfTurn() const
    {
        const QString move = QStringLiteral("UPDATE SERVICING_LINE SET DATEOF = ? WHERE ID = (%1)");
        m_session->Execute(move.arg(QStringLiteral("SELECT MIN(ID) FROM SERVICING_LINE")), {Text(m_start.addSecs(3600))});
        m_session->Execute(move.arg(QStringLiteral("SELECT MAX(ID) FROM SERVICING_LINE")), {Text(m_end.addSecs(-3600))});
        m_session->Execute(move.arg(QStringLiteral("SELECT ID FROM SERVICING_LINE WHERE DATEOF BETWEEN ?2 AND ?3 ORDER BY ID "
                                                   "LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM SERVICING_LINE "
                                                   "WHERE DATEOF BETWEEN ?2 AND ?3)")),
                           {Text(m_end.addDays(1)), Text(m_start), Text(m_end)});
    }

    void SetLists(const TLists &lists) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
        const std::pair<const char *, const char *> kinds[] = {
            {"CLIENT", lists.Clients}, {"POS", lists.Pos}, {"SERVICE", lists.Services}};
        for (const auto &[type, ids] : kinds) {
            if (*ids)
                m_session->Execute(QStringLiteral("WITH I(X) AS (%1) INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) "
                                                  "SELECT ?, X, CAST(X AS TEXT) FROM I")
                                       .arg(QLatin1String(ids)),
                                   {QString::fromLatin1(type)});
        }
    }

    TOraRowSetPtr Procedure() const
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_EXPORT_DATA_PACK"),
                                                                  QStringLiteral("GET_BONUS_TRN"));
        TOraCall call(*m_session, decl->FullName());
        call.SetArg(QStringLiteral("P_DATE_OF_START"), m_start);
        call.SetArg(QStringLiteral("P_DATE_OF_END"), m_end);
        m_session->RunProcedure(*decl, call, decl->FullName());
        return call.OutCursor(QStringLiteral("DATASET"));
    }

    TOraRowSet PlainJoin() const
    {
        return m_session->Select(QString::fromLatin1(kPlainJoin), {Text(m_start), Text(m_end)});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TOraSession> m_session;
    QDateTime m_start;
    QDateTime m_end;
};

TEST_P(GetBonusTrnTest, GivesThePlainJoinRowForRowUnderEveryList)
{
    int casesWithRows = 0;
    for (const TLists &lists : kLists) {
        SCOPED_TRACE(lists.Name);
        SetLists(lists);
        const TOraRowSetPtr got = Procedure();
        const TOraRowSet want = PlainJoin();
        ASSERT_TRUE(got);
        ASSERT_EQ(got->Columns.size(), want.Columns.size());
        for (qsizetype c = 0; c < want.Columns.size(); ++c)
            EXPECT_EQ(got->Columns.at(c).Name, want.Columns.at(c).Name);
        ASSERT_EQ(got->Rows.size(), want.Rows.size());
        for (qsizetype r = 0; r < want.Rows.size(); ++r)
            ASSERT_EQ(got->Rows.at(r), want.Rows.at(r)) << "row " << r;
        casesWithRows += want.Rows.isEmpty() ? 0 : 1;
    }
    // Every base but the one whose period is past its data has rows to compare.
    if (QLatin1String(GetParam().Name) != QLatin1String("PeriodPastTheData"))
        EXPECT_GE(casesWithRows, 5);
    else
        EXPECT_EQ(casesWithRows, 0);
}

INSTANTIATE_TEST_SUITE_P(DemoBases, GetBonusTrnTest, ::testing::ValuesIn(kBases),
                         [](const ::testing::TestParamInfo<TBase> &info) { return std::string(info.param.Name); });

} // namespace
