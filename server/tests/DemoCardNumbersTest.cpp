/*
 * Checks three things about card number schemes. A demo database built under a long-number scheme
 * keeps every card's own rows, only renumbered. DemoCardNumber maps demo numbers into each
 * scheme's range, and the scheme names parse. The server's init command takes the scheme as an
 * option.
 */
#include "server/DemoCardNumbers.h"
#include "server/ServerDatabase.h"
#include "server/ServerError.h"
#include "server/SqlStatement.h"
#include "TestDb.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every card's own rows, keyed by the card's place in the demo (its number less
// the demo's first number, or less the scheme's): lines, amounts, bonus moves,
// group memberships, client and emitent.
QList<QVariantList> CardRows(const QString &path, const QString &number)
{
    TTestDb db = OpenTestDb(path);
    // The caller's expression becomes column K, so cards from different databases compare by their
    // place in the demo. Sums are formatted with two decimals, so the comparison is on text, and
    // ordering by K lines the rows up.
    return QueryRows(db.get(), QStringLiteral(
        "SELECT %1 AS K, K.CLIENT_ID, K.EMITENT_ID, K.FILIAL_ID, "
        "       (SELECT COUNT(*) || ':' || printf('%.2f', SUM(L.AFTER_SUMPRICE)) FROM SERVICING_LINE L WHERE L.CARD = K.NAME), "
        "       (SELECT COUNT(*) FROM SERVICING S WHERE S.CARD = K.NAME), "
        "       (SELECT COUNT(*) || ':' || printf('%.2f', SUM(B.AMOUNT)) FROM BONUS_MOVE B WHERE B.CARD = K.NAME), "
        "       (SELECT group_concat(I.ID_SUBGROUP) FROM CARD_SUBGROUP_ITEM I WHERE I.CARD = K.NAME) "
        "  FROM CARD K ORDER BY 1").arg(number));
}

const QString kScale = QStringLiteral("cards=40,pos=4,days=10");

TEST(DemoCardNumbersTest, EverySchemeKeepsEveryCardsRowsUnderItsLongNumber)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo.db"));
    InitServerDatabase(demo, true, ParseDemoScale(kScale));
    // The plain demo starts at 70000001, so subtracting 70000000 gives the first card K = 1.
    const QList<QVariantList> demoRows = CardRows(demo, QStringLiteral("K.NAME - 70000000"));
    // More than 40 rows are required, so the equality checks below cannot pass on a near-empty
    // database.
    ASSERT_GT(demoRows.size(), 40);
    struct {
        TDemoCardNumbers Scheme;
        const char *Name;
        qint64 FirstCard;
        int Digits;
    } const schemes[] = {{TDemoCardNumbers::Batch16, "batch16", 7826010000000001LL, 16},
                         {TDemoCardNumbers::Around2p53, "around2p53", 9007199254740901LL, 16},
                         {TDemoCardNumbers::Digits19, "digits19", 7826010000000000001LL, 19}};
    for (const auto &s : schemes) {
        EXPECT_EQ(ParseDemoCardNumbers(QLatin1String(s.Name)), s.Scheme);
        const QString path = dir.filePath(QLatin1String(s.Name) + QStringLiteral(".db"));
        InitServerDatabase(path, true, ParseDemoScale(kScale), s.Scheme);
        // Subtracting FirstCard - 1 gives that scheme's first card K = 1 too. For batch16 that is
        // 7826010000000001 - 7826010000000000 = 1, so the row lists must match the demo's exactly.
        EXPECT_EQ(CardRows(path, QStringLiteral("K.NAME - %1").arg(s.FirstCard - 1)), demoRows) << s.Name;
        TTestDb db = OpenTestDb(path);
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT MIN(NAME) FROM CARD")).toLongLong(), s.FirstCard) << s.Name;
        // Every card number in the scheme must have exactly the scheme's digit count, 16 or 19.
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM CARD WHERE length(NAME) <> ?"), {s.Digits}).toInt(), 0)
            << s.Name;
        // No line, servicing, bonus move or subgroup membership may point at a card number that is
        // absent from CARD.
        for (const char *table : {"SERVICING", "SERVICING_LINE", "BONUS_MOVE", "CARD_SUBGROUP_ITEM"})
            EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CARD NOT IN (SELECT NAME FROM CARD)")
                                               .arg(QLatin1String(table)))
                          .toInt(),
                      0)
                << s.Name << " " << table;
    }
}

TEST(DemoCardNumbersTest, NumbersOfTheSchemes)
{
    EXPECT_EQ(DemoCardNumber(70000001, TDemoCardNumbers::Demo), 70000001);
    // Around2p53 maps demo place 92 onto 9007199254740992, which is 2^53. The next number, 2^53 +
    // 1, is the first integer a double cannot hold exactly.
    EXPECT_EQ(DemoCardNumber(70000092, TDemoCardNumbers::Around2p53), 9007199254740992LL) << "2^53";
    EXPECT_EQ(DemoCardNumber(70000093, TDemoCardNumbers::Around2p53), 9007199254740993LL);
    // Under Mixed, demo numbers 3, 4 and 5 land in the Batch16, Around2p53 and Digits19 ranges in
    // turn, each keeping its place as the last digits.
    EXPECT_EQ(DemoCardNumber(70000003, TDemoCardNumbers::Mixed), 7826010000000003LL);
    EXPECT_EQ(DemoCardNumber(70000004, TDemoCardNumbers::Mixed), 9007199254740904LL);
    EXPECT_EQ(DemoCardNumber(70000005, TDemoCardNumbers::Mixed), 7826010000000000005LL);
    // Upper-case and lower-case scheme names both parse. An unknown name throws EServerError.
    EXPECT_EQ(ParseDemoCardNumbers(QStringLiteral("MIXED")), TDemoCardNumbers::Mixed);
    EXPECT_EQ(ParseDemoCardNumbers(QStringLiteral("demo")), TDemoCardNumbers::Demo);
    EXPECT_THROW(ParseDemoCardNumbers(QStringLiteral("20digits")), EServerError);
}

// The option of `qel-server init`; without it the demo keeps its own numbers.
TEST(DemoCardNumbersTest, InitTakesTheLongCardsOption)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    const QString longer = dir.filePath(QStringLiteral("long.db"));
    EXPECT_EQ(QProcess::execute(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("init"), plain, QStringLiteral("--scale"),
                                                                 kScale}),
              0);
    EXPECT_EQ(QProcess::execute(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("init"), longer, QStringLiteral("--scale"),
                                                                 kScale, QStringLiteral("--long-cards"),
                                                                 QStringLiteral("digits19")}),
              0);
    // Without --long-cards the demo keeps its own first number. With digits19, the first card is
    // the scheme's 19-digit first number.
    EXPECT_EQ(QueryValue(OpenTestDb(plain).get(), QStringLiteral("SELECT MIN(NAME) FROM CARD")).toLongLong(), 70000001);
    EXPECT_EQ(QueryValue(OpenTestDb(longer).get(), QStringLiteral("SELECT MIN(NAME) FROM CARD")).toLongLong(),
              7826010000000000001LL);
    // An unknown scheme name makes init exit with a nonzero status.
    EXPECT_NE(QProcess::execute(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("init"), dir.filePath(QStringLiteral("x.db")),
                                                                 QStringLiteral("--long-cards"), QStringLiteral("nine")}),
              0);
}

} // namespace
