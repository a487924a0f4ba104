// The server file in write-ahead log mode: other users commit while a report
// reads; a file that cannot be switched is used as it is, and said so once.

#include "OraTestSchema.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A plain connection to the file, as another program would have.
struct TRawConnection {
    explicit TRawConnection(const QString &path, int busyMs = 0)
    {
        sqlite3_open(path.toUtf8().constData(), &Db);
        sqlite3_busy_timeout(Db, busyMs);
    }
    ~TRawConnection() { sqlite3_close(Db); }
    TRawConnection(const TRawConnection &) = delete;
    TRawConnection &operator=(const TRawConnection &) = delete;
    int Exec(const char *sql) { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }
    QString JournalMode()
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(Db, "PRAGMA journal_mode", -1, &stmt, nullptr);
        QString mode;
        if (sqlite3_step(stmt) == SQLITE_ROW) mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return mode.toLower();
    }
    sqlite3 *Db = nullptr;
};

QString JournalModeOf(const QString &path)
{
    TRawConnection raw(path);
    return raw.JournalMode();
}

int Count(TOraSession &s, const char *sql) { return s.Select(QString::fromLatin1(sql), {}).Rows.at(0).at(0).toInt(); }

// The warnings said while it lives.
class TWarnings {
public:
    TWarnings() { m_previous = qInstallMessageHandler(&TWarnings::Record); }
    ~TWarnings()
    {
        qInstallMessageHandler(m_previous);
        Said().clear();
    }
    static QStringList &Said()
    {
        static QStringList said;
        return said;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext &, const QString &message) { Said().append(message); }
    QtMessageHandler m_previous = nullptr;
};

// Makes SQLite's own VFS without shared memory the default while it lives:
// a file system where no write-ahead log can be kept.
class TNoSharedMemory {
public:
    TNoSharedMemory() { sqlite3_vfs_register(sqlite3_vfs_find("unix-dotfile"), 1); }
    ~TNoSharedMemory() { sqlite3_vfs_register(sqlite3_vfs_find("unix"), 1); }
};

// One byte through a pipe, blocking.
void Send(int fd, char byte) { ASSERT_EQ(write(fd, &byte, 1), 1); }
char Receive(int fd)
{
    char byte = 0;
    return read(fd, &byte, 1) == 1 ? byte : char(-1);
}

} // namespace

TEST(OraWriteAheadLog, AFileOfAnOlderVersionIsSwitchedAtConnect)
{
    TestDatabase db;
    ASSERT_EQ(JournalModeOf(db.Path()), "delete");
    TWarnings warnings;
    auto s = db.Open();
    EXPECT_EQ(JournalModeOf(db.Path()), "wal");
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM CLIENT"), 3);
    EXPECT_TRUE(TWarnings::Said().isEmpty()) << TWarnings::Said().join('\n').toStdString();
}

// The switch takes the file alone: while another connection reads it, the
// session connects in the present mode and says so once; a later connect,
// with the file let go, switches it.
TEST(OraWriteAheadLog, AFileHeldByAnotherConnectionIsUsedAsItIsAndSwitchedLater)
{
    TestDatabase db;
    TWarnings warnings;
    {
        TRawConnection reader(db.Path());
        ASSERT_EQ(reader.Exec("BEGIN; SELECT COUNT(*) FROM CLIENT"), SQLITE_OK);
        auto first = db.Open();
        auto second = db.Open();
        EXPECT_EQ(Count(*second, "SELECT COUNT(*) FROM CLIENT"), 3);
        ASSERT_EQ(TWarnings::Said().size(), 1);
        EXPECT_TRUE(TWarnings::Said().at(0).contains(db.Path())) << TWarnings::Said().at(0).toStdString();
        EXPECT_TRUE(TWarnings::Said().at(0).contains("delete")) << TWarnings::Said().at(0).toStdString();
        reader.Exec("COMMIT");
    }
    EXPECT_EQ(JournalModeOf(db.Path()), "delete");
    auto later = db.Open();
    EXPECT_EQ(JournalModeOf(db.Path()), "wal");
}

TEST(OraWriteAheadLog, AFileSystemWithoutSharedMemoryKeepsTheRollbackJournal)
{
    TestDatabase db;
    TWarnings warnings;
    {
        const TNoSharedMemory noShm;
        auto s = db.Open();
        s->Execute("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)", {});
        s->Commit();
        EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM CLIENT"), 4);
        ASSERT_EQ(TWarnings::Said().size(), 1);
        EXPECT_TRUE(TWarnings::Said().at(0).contains(db.Path())) << TWarnings::Said().at(0).toStdString();
    }
    EXPECT_EQ(JournalModeOf(db.Path()), "delete");
}

// A writer in another process commits while a report's statement reads; the
// statement goes on with the rows as they were when it began, the next one
// sees the new row. In the rollback journal mode the writer waited for the
// whole read and gave up.
TEST(OraWriteAheadLog, AWriterInAnotherProcessCommitsWhileAReportReads)
{
    TestDatabase db;
    int toWriter[2];
    int fromWriter[2];
    ASSERT_EQ(pipe(toWriter), 0);
    ASSERT_EQ(pipe(fromWriter), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        char result = 'x';
        if (Receive(toWriter[0]) == 'w') {
            sqlite3 *raw = nullptr;
            sqlite3_open(db.Path().toUtf8().constData(), &raw);
            sqlite3_busy_timeout(raw, 1500);
            result = sqlite3_exec(raw, "INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)", nullptr, nullptr, nullptr)
                             == SQLITE_OK
                         ? 'y'
                         : 'n';
            sqlite3_close(raw);
        }
        const ssize_t written = write(fromWriter[1], &result, 1);
        _exit(written == 1 ? 0 : 1);
    }
    auto report = db.Open();
    struct TPipes {
        int To;
        int From;
        char Result = 0;
    } pipes{toWriter[1], fromWriter[0]};
    // Called for each row the report reads: at the first, the writer writes.
    const auto letWriterIn = [](sqlite3_context *context, int, sqlite3_value **) {
        auto *p = static_cast<TPipes *>(sqlite3_user_data(context));
        if (p->Result == 0) {
            Send(p->To, 'w');
            p->Result = Receive(p->From);
        }
        sqlite3_result_int(context, 1);
    };
    ASSERT_EQ(sqlite3_create_function(report->Handle(), "LET_WRITER_IN", 0, SQLITE_UTF8, &pipes, letWriterIn, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Count(*report, "SELECT COUNT(*) FROM CLIENT WHERE LET_WRITER_IN() = 1"), 3);
    EXPECT_EQ(pipes.Result, 'y');
    EXPECT_EQ(Count(*report, "SELECT COUNT(*) FROM CLIENT"), 4);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {toWriter[0], toWriter[1], fromWriter[0], fromWriter[1]}) close(fd);
}

TEST(OraWriteAheadLog, AnEmptyFileIsNotAServerDatabase)
{
    TestDatabase db;
    const QString empty = QFileInfo(db.Path()).absolutePath() + QStringLiteral("/empty.db");
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TOraSession s;
    s.SetServer(empty);
    s.SetUsername(QStringLiteral("QEL"));
    try {
        s.Connect();
        FAIL() << "connected to an empty file";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TOraSession.Connect: ")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\" is not a server database").arg(empty))) << e.message().toStdString();
    }
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}
