/*
 * Checks the rows the demo generator adds on top of its first generation, using SQL over finished
 * databases. The fixture builds one database at the default scale in a temporary folder once per
 * suite, and each test opens its own connection to it in SetUp. The pin test builds its own small
 * database and compares aggregates of the first 87 servicings, the prizes and five idle cards
 * against fixed constants, so later generators cannot change those rows unnoticed. The other tests
 * look for repeated sales, returns, accruals without a servicing and the special clients named in
 * DemoExtraClients. The scale test builds the tiniest scales and checks their counts and balances.
 */
#include "server/DemoData.h"
#include "server/DemoExtraRows.h"
#include "server/ServerDatabase.h"
#include "server/SqlStatement.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace {

// One demo database of the default scale for every test of the added rows.
class DemoExtraRowsTest : public ::testing::Test {
protected:
    // The database is built once and shared by every test in the suite, so s_path must be set here
    // before any SetUp opens it.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = s_dir->filePath(QStringLiteral("extra.db"));
        InitServerDatabase(s_path, true, TDemoScale());
    }
    static void TearDownTestSuite()
    {
        // Deleting the folder also removes the database file; s_path keeps its text but is not
        // used again.
        delete s_dir;
        s_dir = nullptr;
    }
    // Each test opens a fresh connection of its own to the suite's database, after SetUpTestSuite
    // has built it.
    void SetUp() override { m_db = OpenTestDb(s_path); }

    // The values bind to the '?' placeholders of the statement in order.
    QVariant Scalar(const QString &sql, const QVariantList &values = {}) const { return QueryValue(m_db.get(), sql, values); }
    int Count(const QString &sql, const QVariantList &values = {}) const { return Scalar(sql, values).toInt(); }
    // Looks a client up by exact name, decoded from UTF-8. Where a name belongs to more than one
    // client, the test uses Count and not this lookup.
    qint64 ClientId(const char *name) const
    {
        return Scalar(QStringLiteral("SELECT ID FROM CLIENT WHERE NAME = ?"), {QString::fromUtf8(name)}).toLongLong();
    }

    static QTemporaryDir *s_dir;
    static QString s_path;
    TTestDb m_db;
};

QTemporaryDir *DemoExtraRowsTest::s_dir = nullptr;
QString DemoExtraRowsTest::s_path;

// The first generation at cards=30,pos=4,days=6 as it was before any rows were
// added: its servicings 1 to 87, their lines, the prizes and the idle cards.
const qint64 kPinnedServicings = 87;
// The fields are the line count, the sums of AFTER_SUMPRICE, AMOUNT times ID_SERVICE and
// BONUS_ACCRUED as fixed-decimal text, and the highest servicing ID. That ID equals
// kPinnedServicings, so the last pinned servicing has lines.
const QVariantList kPinnedLines = {qlonglong(132), QStringLiteral("315419.30"), QStringLiteral("16598.021"), QStringLiteral("2980.97"), qlonglong(87)};
const QVariantList kPinnedPrizes = {qlonglong(3), QStringLiteral("47.74")};
// Each entry is a card number and its client ID, in the form 'name:client', joined by ';'.
const QString kPinnedIdleCards = QStringLiteral("70000031:11;70000032:12;70000033:1;70000034:1;70000035:1");

// The rows of the first generation at a small scale, pinned: rows added later
// come from generators of their own and must leave these as they are.
TEST(DemoExtraRowsPinTest, FirstGenerationRowsKeepTheirValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pin.db"));
    InitServerDatabase(path, true, ParseDemoScale(QStringLiteral("cards=30,pos=4,days=6")));
    TTestDb db = OpenTestDb(path);
    // printf turns the sums into text with a fixed number of decimals, so they compare exactly
    // with the QString constants and not as floating-point values.
    const QVariantList lines = QueryRows(db.get(), QStringLiteral(
        "SELECT COUNT(*), printf('%.2f', SUM(L.AFTER_SUMPRICE)), printf('%.3f', SUM(L.AMOUNT * L.ID_SERVICE)), "
        "       printf('%.2f', SUM(L.BONUS_ACCRUED)), MAX(L.ID_SERVICING) "
        "  FROM SERVICING_LINE L WHERE L.ID_SERVICING <= ?"), {kPinnedServicings}).first();
    EXPECT_EQ(lines, kPinnedLines);
    const QVariantList prizes = QueryRows(db.get(), QStringLiteral(
        "SELECT COUNT(*), printf('%.2f', SUM(AMOUNT)) FROM BONUS_MOVE WHERE PRIZE_NAME IS NOT NULL")).first();
    EXPECT_EQ(prizes, kPinnedPrizes);
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT group_concat(NAME || ':' || CLIENT_ID, ';') FROM CARD "
                                                  "WHERE NAME BETWEEN 70000031 AND 70000035")).toString(),
              kPinnedIdleCards);
}

TEST_F(DemoExtraRowsTest, CardsAreServedSeveralTimesADayAtOnePoint)
{
    // Groups sales by card, point of service and calendar day, using the first ten characters of
    // DATEOF. The bound value is the smallest group size counted, so {2} counts the combinations
    // with at least two sales.
    const QString perDay = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT CARD, ID_POS, substr(DATEOF, 1, 10) FROM SERVICING WHERE ID_OPERATION = 1 "
        " GROUP BY CARD, ID_POS, substr(DATEOF, 1, 10) HAVING COUNT(*) >= ?)");
    EXPECT_GT(Count(perDay, {2}), 20);
    EXPECT_GT(Count(perDay, {3}), 0);
    // Still one terminal per point of service and day, and the check numbers of a point stay unique.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_POS, CHECK_NUM FROM SERVICING GROUP BY 1, 2 HAVING COUNT(*) > 1)")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICING S JOIN TERMINAL T ON T.ID = S.TERMINAL WHERE T.ID_POS <> S.ID_POS")), 0);
}

// A return negates an earlier sale of the card at the same point of service,
// line by line, and its one bonus move writes off what the sale accrued.
TEST_F(DemoExtraRowsTest, ReturnsCancelEarlierSalesAndTheirBonus)
{
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE ID_OPERATION = 2")), 20);
    // A return's lines must carry a negative amount, no positive price or discount, and no bonus
    // of their own; the return's bonus lives only in BONUS_MOVE.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM SERVICING_LINE L JOIN SERVICING S ON S.ID = L.ID_SERVICING WHERE S.ID_OPERATION = 2 "
                  "AND (L.AMOUNT >= 0 OR L.BEFORE_SUMPRICE > 0 OR L.AFTER_SUMPRICE > 0 OR L.DISCOUNT > 0 "
                  "     OR L.BONUS_ACCRUED <> 0 OR L.BONUS_WRITTEN_OFF <> 0)")),
              0);
    // Counts the returns that have no matching earlier sale at the same card and point. A match
    // needs the same lines in ID order, each with service, negated amount and negated price, and
    // the sale's accrued bonus rounded to two places must equal the return's KIND 2 moves.
    const QString returnedSale = QStringLiteral(
        "SELECT COUNT(*) FROM SERVICING R WHERE R.ID_OPERATION = 2 AND NOT EXISTS ("
        " SELECT 1 FROM SERVICING S WHERE S.ID_OPERATION = 1 AND S.CARD = R.CARD AND S.ID_POS = R.ID_POS "
        "   AND S.DATEOF < R.DATEOF "
        "   AND (SELECT group_concat(ID_SERVICE || '/' || AMOUNT || '/' || AFTER_SUMPRICE) FROM "
        "          (SELECT * FROM SERVICING_LINE WHERE ID_SERVICING = S.ID ORDER BY ID)) "
        "     = (SELECT group_concat(ID_SERVICE || '/' || -AMOUNT || '/' || -AFTER_SUMPRICE) FROM "
        "          (SELECT * FROM SERVICING_LINE WHERE ID_SERVICING = R.ID ORDER BY ID)) "
        "   AND (SELECT ROUND(SUM(BONUS_ACCRUED), 2) FROM SERVICING_LINE WHERE ID_SERVICING = S.ID) "
        "     = (SELECT ROUND(SUM(AMOUNT), 2) FROM BONUS_MOVE WHERE ID_SERVICING = R.ID AND KIND = 2))");
    EXPECT_EQ(Count(returnedSale), 0);
    // Each return has exactly one bonus move; combined with the check above, that move is the
    // write-off.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICING R WHERE R.ID_OPERATION = 2 AND "
                                   "(SELECT COUNT(*) FROM BONUS_MOVE B WHERE B.ID_SERVICING = R.ID) <> 1")),
              0);
}

TEST_F(DemoExtraRowsTest, AccrualsWithoutServicingStandAtOrdinaryTerminals)
{
    // These are accruals (KIND 1) without a servicing, at terminals with IS_PRIZE = 0 and without
    // a prize name.
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL "
                                   "WHERE B.ID_SERVICING IS NULL AND B.KIND = 1 AND T.IS_PRIZE = 0 AND B.PRIZE_NAME IS NULL")),
              5);
    // A point of service has both: accruals at one terminal, prizes at the other.
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM POS P WHERE "
                                   "EXISTS (SELECT 1 FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL WHERE T.ID_POS = P.ID "
                                   "        AND B.ID_SERVICING IS NULL AND B.KIND = 1) AND "
                                   "EXISTS (SELECT 1 FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL WHERE T.ID_POS = P.ID "
                                   "        AND B.ID_SERVICING IS NULL AND B.KIND = 2)")),
              0);
    // The balances follow from every move.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARD K WHERE ABS(K.CURRENT_BONUS - COALESCE((SELECT SUM(CASE KIND "
                                   "WHEN 2 THEN -AMOUNT ELSE AMOUNT END) FROM BONUS_MOVE B WHERE B.CARD = K.NAME), 0)) > 0.005")),
              0);
}

TEST_F(DemoExtraRowsTest, ClientsWithTwoAddressesAndWithoutAny)
{
    // In V_QEL_CLIENT this client's E_MAIL holds both addresses in one comma-separated text.
    const QString two = Scalar(QStringLiteral("SELECT E_MAIL FROM V_QEL_CLIENT WHERE ID = ?"), {ClientId(DemoExtraClients::TwoAddresses)})
                            .toString();
    const QStringList parts = two.split(QLatin1Char(','));
    ASSERT_EQ(parts.size(), 2) << two.toStdString();
    for (const QString &address : parts) {
        EXPECT_EQ(address.count(QLatin1Char('@')), 1);
        // An address that equals itself after every space is removed has no blanks around or
        // inside it.
        EXPECT_EQ(address, address.simplified().remove(QLatin1Char(' ')));
    }
    // The client without an address shows NULL, not an empty string.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT E_MAIL FROM V_QEL_CLIENT WHERE ID = ?"), {ClientId(DemoExtraClients::NoAddress)}).isNull());
    // Both are served in the period, so their reports are not empty.
    for (const char *name : {DemoExtraClients::TwoAddresses, DemoExtraClients::NoAddress})
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE CLIENT_ID = ? AND ID_OPERATION = 1"), {ClientId(name)}), 10)
            << name;
}

TEST_F(DemoExtraRowsTest, PrivatePersonsWithTwoServedCards)
{
    // Each client of the pair must have WHO = 0, exactly two cards, and servicings on both of
    // them.
    for (const char *name : {DemoExtraClients::TwoCardsFirst, DemoExtraClients::TwoCardsSecond}) {
        const qint64 id = ClientId(name);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE ID = ? AND WHO = 0"), {id}), 1) << name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CLIENT_ID = ?"), {id}), 2) << name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT CARD) FROM SERVICING WHERE CLIENT_ID = ?"), {id}), 2) << name;
    }
}

// From the second day on the client's servicings are returns only; over the
// whole period its turnover and its bonus come to nothing.
TEST_F(DemoExtraRowsTest, ClientWhoseServicingsAfterTheFirstDayAreAllReturns)
{
    const qint64 id = ClientId(DemoExtraClients::OnlyReturns);
    // The date is compared as text; the demo's fixed first day is the 1st, so this string is its
    // second day.
    const QString after = QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE CLIENT_ID = ? AND DATEOF >= '2026-11-02' AND ID_OPERATION = ?");
    // Exactly two returns and no sales fall after the first day.
    EXPECT_EQ(Count(after, {id, 2}), 2);
    EXPECT_EQ(Count(after, {id, 1}), 0);
    // Summed over every line of the client's cards, the negated return prices cancel the sales, so
    // the turnover comes to zero.
    EXPECT_NEAR(Scalar(QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                      "WHERE K.CLIENT_ID = ?"), {id}).toDouble(),
                0.0, 1e-6);
    EXPECT_NEAR(Scalar(QStringLiteral("SELECT SUM(CURRENT_BONUS) FROM CARD WHERE CLIENT_ID = ?"), {id}).toDouble(), 0.0, 1e-6);
}

TEST(DemoExtraRowsScaleTest, SmallestScalesStillBuild)
{
    // Even one card at one point for one day must build; the counts must match the rows, no
    // balance may go negative, and at least two returns must exist.
    for (const char *text : {"cards=1,pos=1,days=1", "cards=2,pos=1,days=2", "cards=5,pos=3,days=1"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tiny.db"));
        const TDemoCounts counts = InitServerDatabase(path, true, ParseDemoScale(QLatin1String(text)));
        TTestDb db = OpenTestDb(path);
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE")).toLongLong(), counts.Lines) << text;
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM SERVICING")).toLongLong(), counts.Servicings) << text;
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CURRENT_BONUS < 0")).toInt(), 0) << text;
        EXPECT_GE(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE ID_OPERATION = 2")).toInt(), 2) << text;
    }
}

} // namespace

namespace {

// Two clients of one name, both served at one point of service in the period,
// and two clients sharing one e-mail address.
TEST_F(DemoExtraRowsTest, NamesakesServedAtOnePointAndClientsSharingAnAddress)
{
    // Two clients share this name, and both must have sales at the point with ID 1.
    const QString namesake = QString::fromUtf8(DemoExtraClients::Namesake);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE NAME = ?"), {namesake}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT S.CLIENT_ID) FROM SERVICING S JOIN CLIENT C ON C.ID = S.CLIENT_ID "
                                   "WHERE C.NAME = ? AND S.ID_POS = 1 AND S.ID_OPERATION = 1"),
                    {namesake}),
              2);
    // Two clients hold the same e-mail address, and each of them is served at least once.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE E_MAIL = ?"), {QString::fromUtf8(DemoExtraClients::SharedEMail)}), 2);
    for (const char *name : {DemoExtraClients::SharedEMailFirst, DemoExtraClients::SharedEMailSecond})
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE CLIENT_ID = ?"), {ClientId(name)}), 0) << name;
}

} // namespace
