// `qel-server ora` on files it is given: another program's file is refused
// with a non-zero exit and keeps its bytes; a shared server file keeps the
// journal mode its users gave it, whoever runs the command.

#include "server/ServerDatabase.h"
#include "server/SqlStatement.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunOra(const QString &path, const QString &text)
{
    QProcess process;
    process.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("ora"), path, text});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

QString JournalMode(const QString &path)
{
    TTestDb db = OpenTestDb(path);
    return QueryValue(db.get(), QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ServerFile, AnotherProgramsFileIsRefusedWithANonZeroExitAndKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.sqlite"));
    {
        TTestDb db = OpenTestDb(path);
        ExecScript(db.get(), QStringLiteral("CREATE TABLE NOTES(ID INTEGER PRIMARY KEY, TEXT TEXT); INSERT INTO NOTES(TEXT) VALUES ('a')"));
    }
    // Private to this user: a server file like it would be switched to the write-ahead log.
    chmod(QFile::encodeName(path).constData(), 0600);
    const QByteArray bytes = Bytes(path);
    const TRun run = RunOra(path, QStringLiteral("SELECT 1 AS N FROM DUAL"));
    EXPECT_EQ(run.ExitCode, 1) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("\"%1\" is not a server database").arg(path))) << run.Output.toStdString();
    EXPECT_EQ(Bytes(path), bytes);
    EXPECT_EQ(JournalMode(path), QStringLiteral("delete"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST(ServerFile, ASharedFileKeepsTheJournalModeItsUsersGaveIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.db"));
    InitServerDatabase(path, false);
    ASSERT_EQ(JournalMode(path), QStringLiteral("wal"));
    {
        TTestDb db = OpenTestDb(path);
        ExecScript(db.get(), QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    chmod(QFile::encodeName(path).constData(), 0664);
    const TRun run = RunOra(path, QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'MAIN_MES'"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output, QStringLiteral("VALUE\nруб\n"));
    EXPECT_EQ(JournalMode(path), QStringLiteral("delete"));
}
