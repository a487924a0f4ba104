// The card reports end to end: the host console runs the demo script of
// Qel_Cards (every catalogue entry, then the detail, by-scheme and register
// variants) on a small demo database under the C and the Russian locale. The
// workbooks, read back with openpyxl, are all saved; the turnover totals per
// card and overall equal direct sums over SERVICING_LINE, and the register of
// cards not handed out lists exactly the cards without a delivery date. In
// group mode the current card of the first sub-group is reported under that
// sub-group.

#include "../../QEL_FormReposit/tests/PluginScriptRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Title, card rows (number -> amount after discount) and the overall total of
// the turnover totals; the card numbers of the register.
QJsonObject ReadBack(const QString &turnover, const QString &registerFile)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
        "cards = {}\n"
        "overall = None\n"
        "for row in ws.iter_rows(min_col=1, max_col=11, values_only=True):\n"
        "    if isinstance(row[1], (int, float)): cards[str(int(row[1]))] = row[10]\n"
        "    elif row[1] == 'Итого по отчёту': overall = row[10]\n"
        "reg = openpyxl.load_workbook(open(sys.argv[2], 'rb')).worksheets[0]\n"
        "numbers = [int(r[0]) for r in reg.iter_rows(min_col=1, max_col=1, values_only=True) if isinstance(r[0], (int, float))]\n"
        "print(json.dumps({'cards': cards, 'overall': overall, 'title': reg['A1'].value, 'register': numbers}))\n");
    return PythonJson(script, {turnover, registerFile}).object();
}

// The group-mode run: the turnover totals' card numbers with their sub-group
// names, and the register's card numbers.
QJsonObject ReadGroupRun(const QString &folder)
{
    const QString script = QStringLiteral(
        "import glob, json, os, sys, openpyxl\n"
        "def one(pattern):\n"
        "    found = glob.glob(os.path.join(sys.argv[1], pattern))\n"
        "    return openpyxl.load_workbook(open(found[0], 'rb')).worksheets[0] if len(found) == 1 else None\n"
        "turnover, reg = one('Оборот_по_обслуживанию*.xlsx'), one('Реестр_карт*.xlsx')\n"
        "groups = {str(int(r[1])): r[4] for r in turnover.iter_rows(min_col=1, max_col=5, values_only=True) "
        "if isinstance(r[1], (int, float))} if turnover else None\n"
        "numbers = [int(r[0]) for r in reg.iter_rows(min_col=1, max_col=1, values_only=True) "
        "if isinstance(r[0], (int, float))] if reg else None\n"
        "print(json.dumps({'groups': groups, 'register': numbers}))\n");
    return PythonJson(script, {folder}).object();
}

// The rows of a query, as "first column" -> "second column".
QMap<QString, QString> SqlRows(const QString &db, const QString &sql)
{
    QMap<QString, QString> rows;
    for (const QStringList &cells : ServerRows(db, sql))
        rows.insert(cells.value(0), cells.value(1));
    return rows;
}

TEST(CardsScriptEndToEnd, TheDemoScriptSavesEveryEntryWithTotalsEqualToTheServicingLines)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    // "Оборот по обслуживанию" leaves the goods lines out in both its forms.
    const QMap<QString, QString> perCard = SqlRows(
        db, QStringLiteral("SELECT CARD, ROUND(SUM(AFTER_SUMPRICE), 2) FROM SERVICING_LINE WHERE DATEOF BETWEEN "
                           "'2026-11-01 00:00:00' AND '2026-12-31 23:59:59' "
                           "AND ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good') GROUP BY CARD"));
    ASSERT_FALSE(perCard.isEmpty());
    double overall = 0;
    for (const QString &sum : perCard)
        overall += sum.toDouble();
    const QMap<QString, QString> notHandedOut =
        SqlRows(db, QStringLiteral("SELECT NAME, 1 FROM CARD WHERE DATE_DELIVERY IS NULL ORDER BY NAME"));
    ASSERT_FALSE(notHandedOut.isEmpty());
    // The current card of the group page: the first card of the first sub-group of the first group.
    const QMap<QString, QString> groupCard = SqlRows(
        db, QStringLiteral("SELECT I.NAME, S.NAME || ';' || CASE WHEN K.DATE_DELIVERY IS NULL THEN 0 ELSE 1 END "
                           "FROM V_QEL_CARD_SUBGROUP_ITEMS I JOIN CARD_SUBGROUP S ON S.ID_SUBGROUP = I.ID_SUBGROUP "
                           "JOIN CARD K ON K.NAME = I.NAME WHERE S.ID_SUBGROUP = (SELECT MIN(ID_SUBGROUP) FROM "
                           "CARD_SUBGROUP WHERE ID_SUPERGROUP = (SELECT MIN(ID_SUPERGROUP) FROM CARD_SUPERGROUP)) "
                           "ORDER BY I.NAME LIMIT 1"));
    ASSERT_EQ(groupCard.size(), 1);
    const QString card = groupCard.firstKey();
    const QString subGroup = groupCard.first().section(u';', 0, 0);
    const bool delivered = groupCard.first().section(u';', 1) == QLatin1String("1");

    for (const QByteArray &locale : {QByteArray("C"), QByteArray("ru_RU.UTF-8")}) {
        SCOPED_TRACE(locale.toStdString());
        const QString out = QDir(dir.path()).filePath(QStringLiteral("out-") + QString::fromLatin1(locale));
        QDir().mkpath(out);
        RunProgram(QStringLiteral(QEL_CONSOLE_EXE),
                   {QStringLiteral("--db"), db, QStringLiteral("--script"), QStringLiteral(QEL_CARDS_DEMO_SCRIPT)}, out,
                   locale);
        EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 14);
        EXPECT_EQ(QDir(out + QStringLiteral("/detail")).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 5);
        const QJsonObject back = ReadBack(QDir(out).filePath(QStringLiteral("Оборот_по_обслуживанию.xlsx")),
                                          QDir(out).filePath(QStringLiteral("detail/Реестр_карт.xlsx")));
        const QJsonObject cards = back.value(QStringLiteral("cards")).toObject();
        for (auto it = perCard.cbegin(); it != perCard.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_NEAR(cards.value(it.key()).toDouble(), it.value().toDouble(), 0.005);
        }
        EXPECT_NEAR(back.value(QStringLiteral("overall")).toDouble(), overall, 0.02);
        EXPECT_EQ(back.value(QStringLiteral("title")).toString(), QStringLiteral("Реестр карт (Не выданные)"));
        QStringList numbers;
        for (const QJsonValue &value : back.value(QStringLiteral("register")).toArray())
            numbers << QString::number(value.toInteger());
        EXPECT_EQ(numbers, notHandedOut.keys());

        const QJsonObject group = ReadGroupRun(QDir(out).filePath(QStringLiteral("group")));
        ASSERT_TRUE(group.value(QStringLiteral("groups")).isObject()) << "no turnover workbook in group mode";
        const QJsonObject groups = group.value(QStringLiteral("groups")).toObject();
        EXPECT_TRUE(groups.isEmpty() || groups.keys() == QStringList{card}) << groups.keys().join(u',').toStdString();
        if (perCard.contains(card)) {
            EXPECT_EQ(groups.value(card).toString(), subGroup);
        }
        QJsonArray expectedRegister;
        if (delivered)
            expectedRegister.append(card.toLongLong());
        EXPECT_EQ(group.value(QStringLiteral("register")).toArray(), expectedRegister);
    }
}

} // namespace
