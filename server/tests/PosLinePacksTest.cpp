// The servicing-line procedures on a demo database against direct sums over
// SERVICING_LINE: every line with its card's emitent, and the turnover per
// service, price and discount within a percent range.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PosLinePacksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QStringLiteral("cards=120,pos=14,days=20")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    void SetUp() override
    {
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(DbPath());
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
    }
    void TearDown() override { m_session->Rollback(); }

    // Runs QEL_REPORT_PACK.<name> over the whole demo period for point of service 1,
    // all cards, with the overrides; gives its cursor (DATASET or the result).
    TOraRowSetPtr Run(const QString &name, const QVariantMap &overrides = {})
    {
        QVariantMap args{{QStringLiteral("IS_GROUP"), 0},
                         {QStringLiteral("PID_POS"), 1},
                         {QStringLiteral("PTYPECRD"), QStringLiteral("1")},
                         {QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
                         {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 20), QTime(0, 0))},
                         {QStringLiteral("P_SEPARATE_IBS_TRN"), 0},
                         {QStringLiteral("GROUPBY"), QStringLiteral("GRAPH_NUM")},
                         {QStringLiteral("PROUND"), 1},
                         {QStringLiteral("IS_DETAILSERVICE"), 0}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            args.insert(it.key(), it.value());
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), name);
        if (!decl)
            throw EOraError(QStringLiteral("no procedure %1").arg(name));
        TOraCall call(*m_session, decl->FullName());
        for (const TProcParamDecl &p : decl->Params)
            if (p.Direction != TParamDirection::Out)
                call.SetArg(p.Name, args.value(p.Name));
        m_session->RunProcedure(*decl, call, decl->FullName());
        return decl->IsFunction ? call.ResultCursor() : call.OutCursor(QStringLiteral("DATASET"));
    }

    TOraRowSet Select(const QString &sql) { return m_session->Select(sql, {}); }

    // Direct figures over the lines of the demo period matching `condition`:
    // row count, amount, sum before, discount, sum after.
    QVariantList Direct(const QString &condition)
    {
        return Select(QStringLiteral("SELECT COUNT(*), ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.BEFORE_SUMPRICE), 2), "
                                     "       ROUND(SUM(L.DISCOUNT), 2), ROUND(SUM(L.AFTER_SUMPRICE), 2) "
                                     "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                     "  JOIN POS P ON P.ID = L.ID_POS JOIN CARD K ON K.NAME = L.CARD "
                                     " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1")
                          .arg(condition))
            .Rows.first();
    }

    static double Sum(const TOraRowSet &rows, const char *column)
    {
        const int c = rows.ColumnIndex(QLatin1String(column));
        EXPECT_GE(c, 0) << column;
        double total = 0;
        for (const QVariantList &row : rows.Rows)
            total += row.value(c).toDouble();
        return total;
    }

    // The four sums of a cursor equal the direct figures.
    static void ExpectSums(const TOraRowSet &rows, const QVariantList &direct, const QString &what)
    {
        const char *columns[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Sum(rows, columns[i]), direct.value(i + 1).toDouble(), 0.02) << qPrintable(what) << ' ' << columns[i];
    }

        static QTemporaryDir *s_dir;
    std::unique_ptr<TOraSession> m_session;
};
QTemporaryDir *PosLinePacksTest::s_dir = nullptr;

TEST_F(PosLinePacksTest, LinesWithTheirCardsEmitentByEmitent)
{
    for (const int pos : {1, 5}) {
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_TRN_OF_EMITENT"), {{QStringLiteral("PID_POS"), pos}});
        const QVariantList direct = Direct(QStringLiteral("L.ID_POS = %1").arg(pos));
        EXPECT_EQ(rows->Rows.size(), direct.value(0).toInt());
        EXPECT_NEAR(Sum(*rows, "SUMPRICE"), direct.value(4).toDouble(), 0.02);
        EXPECT_NEAR(Sum(*rows, "BEFORE_SUMPRICE"), direct.value(2).toDouble(), 0.02);
        EXPECT_NEAR(Sum(*rows, "TERMINALBONUS"),
                    Select(QStringLiteral("SELECT SUM(BONUS_ACCRUED) FROM SERVICING_LINE L WHERE L.ID_POS = %1 AND "
                                          "L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59'").arg(pos))
                        .Rows.first().value(0).toDouble(),
                    0.02);
        const int emitent = rows->ColumnIndex(QStringLiteral("CARD_EMITENT"));
        for (int i = 1; i < rows->Rows.size(); ++i)
            EXPECT_LE(rows->Rows[i - 1].value(emitent).toInt(), rows->Rows[i].value(emitent).toInt());
    }
    // Both emitents' cards are served at point of service 1.
    EXPECT_EQ(Select(QStringLiteral("SELECT COUNT(DISTINCT K.EMITENT_ID) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                    "WHERE L.ID_POS = 1")).Rows.first().value(0).toInt(), 2);
    const TOraRowSetPtr goods = Run(QStringLiteral("GET_POS_TRN_OF_EMITENT"), {{QStringLiteral("P_SEPARATE_IBS_TRN"), 1}});
    const QVariantList goodsDirect = Direct(QStringLiteral("L.ID_POS = 1 AND S.SERVICE_TYPE = 'good'"));
    EXPECT_GT(goods->Rows.size(), 0);
    EXPECT_EQ(goods->Rows.size(), goodsDirect.value(0).toInt());
    EXPECT_NEAR(Sum(*goods, "SUMPRICE"), goodsDirect.value(4).toDouble(), 0.02);
}

TEST_F(PosLinePacksTest, TurnoverPerServicePriceAndDiscountWithinTheRange)
{
    struct Case {
        bool Group;
        QVariant From;
        QVariant To;
        QString Condition;
    };
    const Case cases[] = {
        {false, 0, 100, QStringLiteral("L.ID_POS = 1")},
        {false, 1, 3, QStringLiteral("L.ID_POS = 1 AND L.DISCOUNT_PERCENT BETWEEN 1 AND 3")},
        {true, QVariant(), 2, QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) AND L.DISCOUNT_PERCENT <= 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Condition.toStdString());
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_TRN_DISCONT"), {{QStringLiteral("IS_GROUP"), c.Group ? 1 : 0},
                                                                              {QStringLiteral("P_PERCENT_FROM"), c.From},
                                                                              {QStringLiteral("P_PERCENT_TO"), c.To}});
        const QVariantList direct = Direct(c.Condition);
        ASSERT_GT(direct.value(0).toInt(), 0);
        ExpectSums(*rows, direct, c.Condition);
        const int keys = Select(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SERVICING_LINE L WHERE "
                                               "L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1 "
                                               "GROUP BY %2 L.ID_SERVICE, L.BASE_PRICE, L.DISCOUNT_TYPE, L.DISCOUNT_PERCENT)")
                                    .arg(c.Condition, c.Group ? QStringLiteral("L.ID_POS,") : QString()))
                             .Rows.first().value(0).toInt();
        EXPECT_EQ(rows->Rows.size(), keys);
        EXPECT_EQ(rows->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME")) >= 0, c.Group);
    }
}

} // namespace
