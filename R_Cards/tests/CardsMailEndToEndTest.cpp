// The card register mailed per record: the host console marks cards of three
// clients on the card page, runs the register in e-mail mode with each
// object's own address (the client's) and sends the queue to a loopback SMTP
// server. Every client receives the register of its own cards only, each card
// once, and nobody else receives mail.

#include "../../QEL_FormReposit/tests/PluginScriptRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The card numbers in column A of every register workbook in a folder (the
// mail's attachments, archives unpacked); one list per workbook.
QList<QStringList> RegisterCards(const QString &folder)
{
    const QString script = QStringLiteral(
        "import json, os, sys, openpyxl\n"
        "books = []\n"
        "for name in sorted(os.listdir(sys.argv[1])):\n"
        "    if not name.endswith('.xlsx'): continue\n"
        "    ws = openpyxl.load_workbook(open(os.path.join(sys.argv[1], name), 'rb')).worksheets[0]\n"
        "    books.append([str(int(r[0])) for r in ws.iter_rows(min_col=1, max_col=1, values_only=True)\n"
        "                  if isinstance(r[0], (int, float))])\n"
        "print(json.dumps(books))\n");
    QList<QStringList> books;
    for (const QJsonValue &book : PythonJson(script, {folder}).array()) {
        QStringList cards;
        for (const QJsonValue &card : book.toArray())
            cards << card.toString();
        books << cards;
    }
    return books;
}

TEST(CardsMailEndToEnd, EachClientReceivesTheRegisterOfItsOwnCardsOnly)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    // Two handed-out cards of each of the first two firms with an address, and
    // the card of the first private person with one: address -> cards.
    QMap<QString, QStringList> expected;
    const QList<QStringList> firms = ServerRows(
        db,
        QStringLiteral("SELECT C.E_MAIL, K.NAME FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                       "WHERE K.DATE_DELIVERY IS NOT NULL AND C.E_MAIL IS NOT NULL AND C.WHO = 1 "
                       "AND C.ID IN (SELECT ID FROM CLIENT WHERE WHO = 1 AND E_MAIL IS NOT NULL ORDER BY ID LIMIT 2) "
                       "ORDER BY C.ID, K.NAME"));
    for (const QStringList &row : firms)
        if (expected.value(row.at(0)).size() < 2)
            expected[row.at(0)] << row.at(1);
    const QList<QStringList> person =
        ServerRows(db, QStringLiteral("SELECT C.E_MAIL, K.NAME FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                      "WHERE K.DATE_DELIVERY IS NOT NULL AND C.E_MAIL IS NOT NULL AND C.WHO = 0 "
                                      "ORDER BY C.ID, K.NAME LIMIT 1"));
    ASSERT_EQ(person.size(), 1);
    expected[person.first().at(0)] << person.first().at(1);
    ASSERT_EQ(expected.size(), 3);
    QStringList marked;
    for (const QStringList &cards : expected)
        marked << cards;
    ASSERT_EQ(marked.size(), 5);

    TLoopbackSmtp smtp;
    ASSERT_GT(smtp.Port(), 0) << "the loopback SMTP server did not start";
    TConsoleHostFolder host;
    host.UseSmtp(smtp.Port());
    const QString send = dir.filePath(QStringLiteral("send"));
    const QString scriptFile =
        WriteScript(dir.filePath(QStringLiteral("mail.qel")),
                    QStringLiteral("open Qel_Cards\nmark %1\nperiod 2026-11-01 2026-12-31\ntick \"Реестр карт\"\n"
                                   "mode email\nfolder \"%2\"\nset chkCurrentAddress 1\nrun\nanswer yes\nsend\nclose\n")
                        .arg(marked.join(u' '), send));
    const QString out = RunScript(db, scriptFile, dir.path(), host);
    EXPECT_TRUE(out.contains(QStringLiteral("mail: 3 sent, 0 not sent"))) << out.toStdString();
    ASSERT_EQ(smtp.MessageCount(), 3) << out.toStdString();

    QMap<QString, QStringList> received;
    for (int n = 1; n <= smtp.MessageCount(); ++n) {
        const QStringList to = smtp.Recipients(n);
        ASSERT_EQ(to.size(), 1) << to.join(u',').toStdString();
        const QString folder = dir.filePath(QStringLiteral("received%1").arg(n));
        QDir().mkpath(folder);
        ReadMail(smtp.Message(n), folder);
        // One register per card run, holding that card alone.
        for (const QStringList &book : RegisterCards(folder)) {
            EXPECT_EQ(book.size(), 1) << to.first().toStdString() << ": " << book.join(u',').toStdString();
            received[to.first()] << book;
        }
    }
    for (QStringList &cards : received)
        cards.sort();
    const auto text = [](const QMap<QString, QStringList> &byAddress) {
        QStringList parts;
        for (auto it = byAddress.cbegin(); it != byAddress.cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + it.value().join(u',');
        return parts.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_EQ(text(received), text(expected));
}

} // namespace
