#include "server/DemoData.h"
#include "server/ServerDatabase.h"
#include "server/ServerError.h"
#include "server/SqlStatement.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace {

QVariantList Fingerprint(sqlite3 *db)
{
    return QueryRows(db, QStringLiteral(
        "SELECT COUNT(*), ROUND(SUM(AFTER_SUMPRICE), 2), ROUND(SUM(AMOUNT * ID_SERVICE), 3), MIN(DATEOF), MAX(DATEOF), "
        " (SELECT group_concat(NAME, ';') FROM (SELECT NAME FROM CLIENT ORDER BY ID LIMIT 20)) FROM SERVICING_LINE")).first();
}

TEST(DemoDataTest, SameScaleAndSeedGiveTheSameRows)
{
    QTemporaryDir dir;
    TDemoScale scale = ParseDemoScale(QStringLiteral("cards=40,pos=4,days=10"));
    const TDemoCounts a = InitServerDatabase(dir.filePath(QStringLiteral("a.db")), true, scale);
    const TDemoCounts b = InitServerDatabase(dir.filePath(QStringLiteral("b.db")), true, scale);
    scale.Seed = 7;
    InitServerDatabase(dir.filePath(QStringLiteral("c.db")), true, scale);
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_GT(a.Lines, 100);
    EXPECT_EQ(a.Cards, 40);
    TTestDb da = OpenTestDb(dir.filePath(QStringLiteral("a.db")));
    TTestDb db = OpenTestDb(dir.filePath(QStringLiteral("b.db")));
    TTestDb dc = OpenTestDb(dir.filePath(QStringLiteral("c.db")));
    EXPECT_EQ(Fingerprint(da.get()), Fingerprint(db.get()));
    EXPECT_NE(Fingerprint(da.get()), Fingerprint(dc.get()));
    // The period starts on the fixed first day and lasts the given days.
    EXPECT_TRUE(Fingerprint(da.get()).at(3).toString().startsWith(QLatin1String("2026-11-01")));
    EXPECT_TRUE(Fingerprint(da.get()).at(4).toString().startsWith(QLatin1String("2026-11-10")));
}

TEST(DemoDataTest, RowsAreConsistent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.db"));
    const TDemoCounts counts = InitServerDatabase(path, true, ParseDemoScale(QStringLiteral("cards=90,pos=6,days=20")));
    TTestDb db = OpenTestDb(path);
    auto scalar = [&](const char *sql) { return QueryValue(db.get(), QLatin1String(sql)); };
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING_LINE").toLongLong(), counts.Lines);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING").toLongLong(), counts.Servicings);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM POS").toInt(), 6);
    // Money adds up line by line; a line repeats its servicing's date, point and card.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING_LINE WHERE ABS(BEFORE_SUMPRICE - DISCOUNT - AFTER_SUMPRICE) > 0.005").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING_LINE L JOIN SERVICING S ON S.ID = L.ID_SERVICING "
                     "WHERE S.DATEOF <> L.DATEOF OR S.ID_POS <> L.ID_POS OR S.CARD <> L.CARD").toInt(), 0);
    // A servicing's client owns its card; its terminal stands at its point of service.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING S JOIN CARD K ON K.NAME = S.CARD WHERE K.CLIENT_ID <> S.CLIENT_ID").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SERVICING S JOIN TERMINAL T ON T.ID = S.TERMINAL WHERE T.ID_POS <> S.ID_POS").toInt(), 0);
    // Current bonus = accruals less write-offs of the lines, plus the moves without a servicing
    // (prizes taken, accruals at a terminal), less the bonuses written off by the returns.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CARD K WHERE ABS(K.CURRENT_BONUS - COALESCE((SELECT SUM(BONUS_ACCRUED - "
                     "BONUS_WRITTEN_OFF) FROM SERVICING_LINE L WHERE L.CARD = K.NAME), 0) - COALESCE((SELECT SUM(CASE B.KIND "
                     "WHEN 2 THEN -B.AMOUNT ELSE B.AMOUNT END) FROM BONUS_MOVE B LEFT JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                     "WHERE B.CARD = K.NAME AND (B.ID_SERVICING IS NULL OR S.ID_OPERATION = 2)), 0)) > 0.01").toInt(), 0);
    // Prizes are write-offs at prize terminals; every move without a servicing names its terminal,
    // and a write-off without one is a prize. Neither a move without a servicing nor a return's
    // cancellation takes a card's balance below zero. (A sale's write-off may: it was drawn before the
    // prizes were, against a balance without them.)
    EXPECT_GT(scalar("SELECT COUNT(*) FROM BONUS_MOVE WHERE PRIZE_NAME IS NOT NULL").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BONUS_MOVE B LEFT JOIN TERMINAL T ON T.ID = B.TERMINAL "
                     "WHERE B.ID_SERVICING IS NULL AND (T.ID IS NULL OR (B.KIND = 2 AND (T.IS_PRIZE IS NOT 1 OR B.PRIZE_NAME IS NULL)) "
                     " OR (B.KIND <> 2 AND B.PRIZE_NAME IS NOT NULL))").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BONUS_MOVE B LEFT JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                     "WHERE (S.ID IS NULL OR S.ID_OPERATION = 2) AND (SELECT SUM(CASE M.KIND WHEN 2 "
                     "THEN -M.AMOUNT ELSE M.AMOUNT END) FROM BONUS_MOVE M WHERE M.CARD = B.CARD AND M.DATEOF <= B.DATEOF) < -0.005")
                  .toInt(),
              0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM BONUS_MOVE WHERE KIND = 2").toInt(), 0);
    // Every view of the pickers gives rows, with Russian names.
    for (const char *view : {"V_QEL_POS", "V_QEL_POSGROUP", "V_QEL_POSGROUPITEM_1", "V_QEL_SRVTERMINAL", "V_QEL_CLIENT",
                             "V_QEL_CARD", "V_QEL_CARDSCLIENT", "V_QEL_CARD_SUBGROUP_ITEMS", "V_QEL_SERVICE", "V_QEL_DTARIF",
                             "V_QEL_DSCHEME_ATTRS", "V_QEL_LOYAL", "V_QEL_QUESTIONS_SELECT", "V_GRPCLIENT", "V_CLIENTTRN"})
        EXPECT_GT(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))).toInt(), 0) << view;
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(NAME, ',') FROM (SELECT NAME FROM SERVICE WHERE SERVICE_TYPE = 'oil' ORDER BY ID)")
                  .toString(),
              QStringLiteral("АИ-92,АИ-95,АИ-98,ДТ,Газ пропан"));
}

TEST(DemoDataTest, ScaleTextIsChecked)
{
    const TDemoScale scale = ParseDemoScale(QStringLiteral("cards=100000, pos=10000,days=3,seed=5,from=2025-02-01"));
    EXPECT_EQ(scale.Cards, 100000);
    EXPECT_EQ(scale.Pos, 10000);
    EXPECT_EQ(scale.Days, 3);
    EXPECT_EQ(scale.Seed, 5u);
    EXPECT_EQ(scale.FirstDay, QDate(2025, 2, 1));
    for (const char *bad : {"cards=0", "cards=100001", "pos=x", "days=", "colour=red", "cards", "from=2025-13-01"})
        EXPECT_THROW(ParseDemoScale(QLatin1String(bad)), EServerError) << bad;
}

} // namespace

TEST(DemoDataTest, IdleCardsGiveEveryRegisterTypeAndUnservedCards)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idle.db"));
    InitServerDatabase(path, true, ParseDemoScale(QStringLiteral("cards=20,pos=3,days=3")));
    TTestDb db = OpenTestDb(path);
    auto count = [&](const char *where) {
        return QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM CARD WHERE ") + QLatin1String(where)).toInt();
    };
    EXPECT_GE(count("DATE_DELIVERY IS NULL"), 2);
    EXPECT_GE(count("ID_CARD_STATE = 2"), 1);
    EXPECT_GE(count("ID_CARD_STATE = 3"), 1);
    // Handed out, never served, some the only cards of their client.
    EXPECT_GE(count("DATE_DELIVERY IS NOT NULL AND NAME NOT IN (SELECT CARD FROM SERVICING)"), 3);
    EXPECT_GE(count("NAME NOT IN (SELECT CARD FROM SERVICING) AND CLIENT_ID NOT IN "
                    "(SELECT CLIENT_ID FROM CARD WHERE NAME IN (SELECT CARD FROM SERVICING))"),
              2);
}
