// The three exports end to end: the host console runs a script that opens
// QEL_ExportData on a demo database and saves every export, in Windows-1251 and
// with "В кодировке DOS" (CP866), under the C and the Russian locale. python3's
// dbfread reads each table back with the code page its language byte names; the
// columns are the marked layout rows and the rows and sums equal direct SQL over
// the demo tables. Then the same export in e-mail mode, sent to a loopback SMTP server.

#include "../../QEL_FormReposit/tests/PluginScriptRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFrom = QStringLiteral("'2026-11-01 00:00:00'");
const QString kTo = QStringLiteral("'2026-11-10 23:59:59'");

// The table as dbfread reads it: code page, field names, record count, column sums
// of the numeric fields and the first text of the CLIENT field.
QJsonObject ReadTable(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, dbfread\n"
        "lang = open(sys.argv[1], 'rb').read(32)[29]\n"
        "enc = {0x26: 'cp866', 0xC9: 'cp1251'}[lang]\n"
        "t = dbfread.DBF(sys.argv[1], encoding=enc)\n"
        "recs = list(t)\n"
        "sums = {}\n"
        "for f in t.fields:\n"
        "    if f.type in 'NF': sums[f.name] = sum(r[f.name] or 0 for r in recs)\n"
        "clients = [r['CLIENT'] for r in recs if 'CLIENT' in r]\n"
        "print(json.dumps({'enc': enc, 'fields': t.field_names, 'count': len(recs), 'sums': sums,\n"
        "                  'client': clients[0] if clients else ''}, ensure_ascii=False))\n");
    return PythonJson(script, {fileName}).object();
}

struct TExpected {
    QString Prefix;
    QString Guid;
    double Count;
    QString SumColumn;
    double Sum;
};

TEST(ExportScriptEndToEnd, TheThreeExportsMatchTheDemoTablesInBothCodePagesAndLocales)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    const QString period = QStringLiteral(" DATEOF BETWEEN %1 AND %2").arg(kFrom, kTo);
    const QList<TExpected> expected = {
        {QStringLiteral("qel_exp_bonus_card_"), QStringLiteral("E16A2B49-93CC-41C2-8D64-45429C08F20E"),
         ServerValue(db, QStringLiteral("SELECT COUNT(DISTINCT CARD) FROM BONUS_MOVE WHERE DATEOF <= %1").arg(kTo)),
         QStringLiteral("BONUS_ACC"),
         ServerValue(db, QStringLiteral("SELECT ROUND(SUM(AMOUNT), 2) FROM BONUS_MOVE WHERE KIND <> 2 AND") + period)},
        // Every write-off move, the cancellations of returned sales included.
        {QStringLiteral("qel_exp_bonus_card_wr_off_"), QStringLiteral("9743831E-E61D-4C04-843B-3B58D142F8C3"),
         ServerValue(db, QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE WHERE KIND = 2 AND") + period),
         QStringLiteral("BNS_WROFF"),
         ServerValue(db, QStringLiteral("SELECT ROUND(SUM(AMOUNT), 2) FROM BONUS_MOVE WHERE KIND = 2 AND") + period)},
        {QStringLiteral("qel_exp_trn_bns_"), QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4"),
         ServerValue(db, QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE WHERE") + period),
         QStringLiteral("SUMPRICE"),
         ServerValue(db, QStringLiteral("SELECT ROUND(SUM(AFTER_SUMPRICE), 2) FROM SERVICING_LINE WHERE") + period)},
    };
    for (const TExpected &e : expected)
        ASSERT_GT(e.Count, 0) << e.Prefix.toStdString();

    struct TRun {
        QByteArray Locale;
        bool Oem;
    };
    for (const TRun &run : {TRun{"C", false}, TRun{"C", true}, TRun{"ru_RU.UTF-8", true}}) {
        SCOPED_TRACE(run.Locale.toStdString() + (run.Oem ? " dos" : " win"));
        const QString out = QDir(dir.path()).filePath(QStringLiteral("out-%1-%2").arg(QString::fromLatin1(run.Locale)).arg(run.Oem));
        const QString scriptFile = WriteScript(
            QDir(dir.path()).filePath(QStringLiteral("run.qel")),
            QStringLiteral("open QEL_ExportData\nperiod 2026-11-01 2026-11-10\n"
                           "tick \"Бонусы на картах\" \"Списанные бонусы на картах\" \"Транзакции и бонусы\"\n"
                           "set chkInDOSCoding %1\nmode save\nfolder \"%2\"\nrun\nclose\n")
                .arg(run.Oem ? 1 : 0)
                .arg(out));
        RunScript(db, scriptFile, dir.path(), run.Locale);
        ASSERT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
        for (const TExpected &e : expected) {
            SCOPED_TRACE(e.Prefix.toStdString());
            const QString file = QDir(out).filePath(e.Prefix + QStringLiteral("20261101000000_20261110235959.dbf"));
            ASSERT_TRUE(QFileInfo::exists(file));
            const QJsonObject table = ReadTable(file);
            EXPECT_EQ(table.value(QStringLiteral("enc")).toString(), run.Oem ? QStringLiteral("cp866") : QStringLiteral("cp1251"));
            QStringList marked;
            for (const QStringList &row :
                 ServerRows(db, QStringLiteral("SELECT FIELD_NAME FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = '%1' "
                                               "AND TO_EXPORT = 1 ORDER BY FIELD_POS")
                                    .arg(e.Guid)))
                marked << row.value(0).trimmed();
            QStringList fields;
            for (const QJsonValue &v : table.value(QStringLiteral("fields")).toArray())
                fields << v.toString();
            EXPECT_EQ(fields, marked);
            EXPECT_EQ(table.value(QStringLiteral("count")).toInt(), int(e.Count));
            EXPECT_NEAR(table.value(QStringLiteral("sums")).toObject().value(e.SumColumn).toDouble(), e.Sum, 0.05);
            const QString client = table.value(QStringLiteral("client")).toString();
            if (fields.contains(QStringLiteral("CLIENT"))) {
                ASSERT_FALSE(client.isEmpty());
                // Text comes back as the demo data wrote it, in either code page.
                EXPECT_FALSE(ServerRows(db, QStringLiteral("SELECT 1 FROM CLIENT WHERE NAME = '%1'")
                                                .arg(QString(client).replace(u'\'', QStringLiteral("''"))))
                                 .isEmpty())
                    << client.toStdString();
            }
        }
    }
}

// E-mail mode: the console's script chooses an address, the export lands in
// that address's folder under the send folder (named from the address), and `send` delivers it to a
// loopback SMTP server (packed into a zip, as the mail settings ask by
// default); the table reads back with the rows of the demo tables.
TEST(ExportScriptEndToEnd, TheEMailRunDeliversTheTableToTheChosenAddress)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    TLoopbackSmtp smtp;
    ASSERT_GT(smtp.Port(), 0) << "the loopback SMTP server did not start";
    TConsoleHostFolder host;
    host.UseSmtp(smtp.Port());
    const QString send = dir.filePath(QStringLiteral("send"));
    // The address holds a character a folder name cannot: the message still
    // goes to the address as typed.
    const QString address = QStringLiteral("buh/main@client.example");
    const QString scriptFile = WriteScript(dir.filePath(QStringLiteral("mail.qel")),
                                           QStringLiteral("open QEL_ExportData\nperiod 2026-11-01 2026-11-10\n"
                                                          "tick \"Транзакции и бонусы\"\nmode email\nfolder \"%1\"\n"
                                                          "set cbEMailList %2\nrun\nanswer yes\nsend\nclose\n")
                                               .arg(send, address));
    const QString out = RunScript(db, scriptFile, dir.path(), host);
    const QString name = QStringLiteral("qel_exp_trn_bns_20261101000000_20261110235959.dbf");
    EXPECT_TRUE(out.contains(QStringLiteral("mail: 1 sent, 0 not sent"))) << out.toStdString();
    ASSERT_EQ(smtp.MessageCount(), 1) << out.toStdString();
    EXPECT_EQ(smtp.Recipients(1), QStringList{address});
    const QString received = dir.filePath(QStringLiteral("received"));
    QDir().mkpath(received);
    const QStringList mail = ReadMail(smtp.Message(1), received);
    EXPECT_EQ(mail.filter(QStringLiteral("attachment:")).size(), 1) << mail.join(u'\n').toStdString();
    const QString file = QDir(received).filePath(name);
    ASSERT_TRUE(QFileInfo::exists(file)) << mail.join(u'\n').toStdString();
    EXPECT_EQ(
        ReadTable(file).value(QStringLiteral("count")).toInt(),
        int(ServerValue(
            db, QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE WHERE DATEOF BETWEEN %1 AND %2").arg(kFrom, kTo))));
    EXPECT_TRUE(out.contains(QDir(send).filePath(QStringLiteral("buh(2F)main@client.example"))));
}

} // namespace
