// The server file opened as the file system allows: read-only for a user who
// cannot write it or its folder, or on a read-only mount; never written when
// it is not a server database; its journal mode switched only when nobody but
// its owner may open it.

#include "OraFileFaults.h"
#include "OraTestSchema.h"

#include "ora/OraDatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString JournalModeOf(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    QString mode;
    if (sqlite3_step(stmt) == SQLITE_ROW) mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return mode.toLower();
}

void Exec(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(message.toStdString());
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetMode(const QString &path, mode_t mode) { chmod(QFile::encodeName(path).constData(), mode); }

// The clients a session on the file counts, or the error it gives.
QString CountClients(const QString &path, int expected)
{
    TOraSession session;
    session.SetServer(path);
    session.SetUsername(QStringLiteral("QEL"));
    session.Connect();
    const int count = session.Select(QStringLiteral("SELECT COUNT(*) FROM CLIENT"), {}).Rows.at(0).at(0).toInt();
    // The session's own temporary list works on a file it cannot write.
    session.Execute(QStringLiteral("INSERT INTO X$TEST_LIST(DATA_TYPE, ID) VALUES ('CL', 1)"), {});
    const int listed = session.Select(QStringLiteral("SELECT COUNT(*) FROM V_TEST_LIST_CLIENT"), {}).Rows.at(0).at(0).toInt();
    session.Commit();
    if (count != expected) return QStringLiteral("%1 clients, not %2").arg(count).arg(expected);
    if (listed != 1) return QStringLiteral("%1 listed clients, not 1").arg(listed);
    return {};
}

// The refusal a connect to the file gives, as "<refusal>|<message>".
QString RefusalOf(const QString &path)
{
    TOraSession session;
    session.SetServer(path);
    session.SetUsername(QStringLiteral("QEL"));
    try {
        session.Connect();
    } catch (const EOraDatabaseFile &e) {
        return QStringLiteral("%1|%2").arg(int(e.Refusal())).arg(e.message());
    } catch (const EOraError &e) {
        return QStringLiteral("other|") + e.message();
    }
    return QStringLiteral("connected");
}

#define EXPECT_CHILD_OK(answer)                                              \
    do {                                                                     \
        const QString said = (answer);                                       \
        if (said.startsWith(QStringLiteral("SKIP: ")))                       \
            GTEST_SKIP() << said.mid(6).toStdString();                       \
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();                   \
    } while (false)

// A server file shared the usual way: users may read and write the file, its
// folder belongs to its owner (root, or this user with the folder read-only).
class SharedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenFolderToAll(Folder());
        SetMode(db.Path(), 0666);
    }
    void TearDown() override { OpenFolder(); }
    // The owner's own work on the file (when the owner is not root, the
    // closed folder stops the owner too).
    void OpenFolder() { SetMode(Folder(), 0755); }
    QString Folder() const { return QFileInfo(db.Path()).absolutePath(); }
    // The folder writable by its owner alone (root's folder keeps root's rights,
    // so that root, connecting, could still switch the file).
    void CloseFolder() { SetMode(Folder(), geteuid() == 0 ? 0755 : 0555); }
    void ToWriteAheadLog() { Exec(db.Path(), "PRAGMA journal_mode = WAL"); }

    TestDatabase db;
    TOraChildSetup user; // unprivileged
};

} // namespace

TEST(OraDatabaseFile, TheOpeningFollowsWhatTheFileSystemAllows)
{
    using O = TOraFileOpening;
    using R = TOraFileRefusal;
    struct TCase {
        const char *name;
        TOraFileFacts facts;
        R refusal;
        O opening;
        bool switches;
    };
    // WriteAheadLog, ReadOnlyFileSystem, FileWritable, FolderWritable, LogPresent, LogSize, LogIndexPresent, OwnedAlone
    const TCase cases[] = {
        {"private file", {false, false, true, true, false, 0, false, true}, R::None, O::ReadWrite, true},
        {"shared file", {false, false, true, true, false, 0, false, false}, R::None, O::ReadWrite, false},
        {"private file already in WAL", {true, false, true, true, false, 0, false, true}, R::None, O::ReadWrite, false},
        {"rollback mode, folder not writable", {false, false, true, false, false, 0, false, true}, R::None, O::ReadOnly, false},
        {"rollback mode, file not writable", {false, false, false, true, false, 0, false, false}, R::None, O::ReadOnly, false},
        {"WAL, file not writable, folder writable", {true, false, false, true, false, 0, false, false}, R::None, O::ReadOnly, false},
        {"WAL, folder not writable, log and index there", {true, false, true, false, true, 4096, true, false}, R::None, O::ReadOnly, false},
        {"WAL, folder not writable, no log", {true, false, true, false, false, 0, false, false}, R::LogNeedsFolder, O::ReadOnly, false},
        {"WAL, folder not writable, no index", {true, false, true, false, true, 0, false, false}, R::LogNeedsFolder, O::ReadOnly, false},
        {"read-only mount, rollback mode", {false, true, false, false, false, 0, false, true}, R::None, O::ReadOnly, false},
        {"read-only mount, rollback mode, stray log", {false, true, false, false, true, 4096, false, false}, R::None, O::ReadOnly, false},
        {"read-only mount, WAL, no log", {true, true, false, false, false, 0, false, true}, R::None, O::Immutable, false},
        {"read-only mount, WAL, empty log", {true, true, false, false, true, 0, true, false}, R::None, O::Immutable, false},
        {"read-only mount, WAL, log with work and its index", {true, true, false, false, true, 4096, true, false}, R::None, O::ReadOnly, false},
        {"read-only mount, WAL, log with work, no index", {true, true, false, false, true, 4096, false, false}, R::LogNotReadable, O::ReadWrite, false},
    };
    for (const TCase &c : cases) {
        const TOraFileChoice choice = ChooseOraFileOpening(c.facts);
        EXPECT_EQ(choice.Refusal, c.refusal) << c.name;
        if (c.refusal == R::None) {
            EXPECT_EQ(choice.Opening, c.opening) << c.name;
        }
        EXPECT_EQ(choice.MaySwitchToWriteAheadLog, c.switches) << c.name;
        // Immutable only where nothing can change the file.
        if (choice.Opening == O::Immutable) {
            EXPECT_TRUE(c.facts.ReadOnlyFileSystem && c.facts.LogSize == 0) << c.name;
        }
    }
}

TEST_F(SharedFile, ARollbackModeFileInAFolderTheUserCannotWriteServesReports)
{
    CloseFolder();
    EXPECT_CHILD_OK(RunInChild(user, [&] { return CountClients(db.Path(), 3); }));
    EXPECT_EQ(JournalModeOf(db.Path()), "delete");
    // A change is refused by the file, not lost.
    EXPECT_CHILD_OK(RunInChild(user, [&] {
        TOraSession session;
        session.SetServer(db.Path());
        session.SetUsername(QStringLiteral("QEL"));
        session.Connect();
        try {
            session.Execute(QStringLiteral("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)"), {});
            session.Commit();
        } catch (const EOraError &) {
            return QString();
        }
        return QStringLiteral("a change was taken by a file the user cannot write");
    }));
}

TEST_F(SharedFile, AWriteAheadLogFileInAFolderTheUserCannotWriteSaysWhatItNeeds)
{
    ToWriteAheadLog();
    CloseFolder();
    ASSERT_FALSE(QFile::exists(db.Path() + "-wal"));
    EXPECT_CHILD_OK(RunInChild(user, [&] {
        const QString refusal = RefusalOf(db.Path());
        if (!refusal.startsWith(QString::number(int(TOraFileRefusal::LogNeedsFolder)) + '|')) return refusal;
        if (!refusal.contains(QStringLiteral("the folder of the database must be writable"))) return refusal;
        return QString();
    }));
    OpenFolder();
    EXPECT_EQ(JournalModeOf(db.Path()), "wal");
}

// With its log and index beside it (another user is working on it), the
// file is read with that user's committed work.
TEST_F(SharedFile, AWriteAheadLogFileInAFolderTheUserCannotWriteIsReadThroughItsLog)
{
    ToWriteAheadLog();
    TOraLogHolder writer(db.Path(), QStringLiteral("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)"));
    ASSERT_TRUE(writer.Ready());
    ASSERT_GT(QFileInfo(db.Path() + "-wal").size(), 0);
    CloseFolder();
    EXPECT_CHILD_OK(RunInChild(user, [&] { return CountClients(db.Path(), 4); }));
}

class ReadOnlyMount : public SharedFile {
protected:
    void SetUp() override
    {
        SharedFile::SetUp();
        mount.ReadOnlyMount = Folder();
    }
    TOraChildSetup mount;
};

TEST_F(ReadOnlyMount, ARollbackModeFileServesReports)
{
    EXPECT_CHILD_OK(RunInChild(mount, [&] { return CountClients(db.Path(), 3); }));
}

TEST_F(ReadOnlyMount, AWriteAheadLogFileWithoutLogServesReports)
{
    ToWriteAheadLog();
    ASSERT_FALSE(QFile::exists(db.Path() + "-wal"));
    EXPECT_CHILD_OK(RunInChild(mount, [&] { return CountClients(db.Path(), 3); }));
}

// A power cut left the log with committed work: read with it, never past it.
TEST_F(ReadOnlyMount, AWriteAheadLogFileWithWorkInItsLogIsReadWithItOrRefused)
{
    ToWriteAheadLog();
    {
        TOraLogHolder writer(db.Path(), QStringLiteral("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)"));
        ASSERT_TRUE(writer.Ready());
        writer.Kill();
    }
    ASSERT_GT(QFileInfo(db.Path() + "-wal").size(), 0);
    ASSERT_TRUE(QFile::exists(db.Path() + "-shm"));
    EXPECT_CHILD_OK(RunInChild(mount, [&] { return CountClients(db.Path(), 4); }));

    ASSERT_TRUE(QFile::remove(db.Path() + "-shm"));
    EXPECT_CHILD_OK(RunInChild(mount, [&] {
        const QString refusal = RefusalOf(db.Path());
        return refusal.startsWith(QString::number(int(TOraFileRefusal::LogNotReadable)) + '|') ? QString() : refusal;
    }));
}

// A file others may open keeps its journal mode, whoever connects; a file
// nobody but its owner may open is switched when its owner connects.
TEST(OraDatabaseFile, OnlyAFileOfItsOwnerAloneIsSwitchedToTheWriteAheadLog)
{
    for (const mode_t mode : {0644, 0640, 0604, 0660}) {
        TestDatabase db;
        SetMode(db.Path(), mode);
        db.Open();
        EXPECT_EQ(JournalModeOf(db.Path()), "delete") << std::oct << mode;
    }
    TestDatabase own;
    own.Open();
    EXPECT_EQ(JournalModeOf(own.Path()), "wal");
    if (geteuid() != 0) return;
    // Root connecting to a private file of another user leaves it alone.
    TestDatabase users;
    ASSERT_EQ(chown(QFile::encodeName(users.Path()).constData(), 65534, 65534), 0);
    users.Open();
    EXPECT_EQ(JournalModeOf(users.Path()), "delete");
}

// Another program's database given by mistake: refused before anything is
// written into it, even where its journal mode could be switched.
TEST(OraDatabaseFile, AnotherProgramsFileIsRefusedAndKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString rollback = dir.filePath(QStringLiteral("other.sqlite"));
    Exec(rollback, "CREATE TABLE NOTES(ID INTEGER PRIMARY KEY, TEXT TEXT); INSERT INTO NOTES(TEXT) VALUES ('a'), ('b')");
    SetMode(rollback, 0600);
    const QString wal = dir.filePath(QStringLiteral("other-wal.sqlite"));
    Exec(wal, "CREATE TABLE NOTES(ID INTEGER PRIMARY KEY, TEXT TEXT); PRAGMA journal_mode = WAL");
    SetMode(wal, 0600);
    {
        // Its program stopped with work in its log: a last connection that
        // closes would write the log into the file.
        TOraLogHolder program(wal, QStringLiteral("INSERT INTO NOTES(TEXT) VALUES ('c')"));
        ASSERT_TRUE(program.Ready());
        program.Kill();
    }
    ASSERT_GT(QFileInfo(wal + "-wal").size(), 0);
    RegisterTestServer();
    for (const QString &path : {rollback, wal}) {
        const QString mode = JournalModeOf(path);
        const QByteArray bytes = Bytes(path);
        const QByteArray log = Bytes(path + "-wal");
        const QString refusal = RefusalOf(path);
        EXPECT_TRUE(refusal.startsWith(QString::number(int(TOraFileRefusal::NotServerDatabase)) + '|')) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("\"%1\" is not a server database").arg(path))) << refusal.toStdString();
        EXPECT_EQ(Bytes(path), bytes) << path.toStdString();
        EXPECT_EQ(Bytes(path + "-wal"), log) << path.toStdString();
        EXPECT_EQ(JournalModeOf(path), mode) << path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(rollback + "-wal"));
    EXPECT_FALSE(QFile::exists(rollback + "-journal"));
    // A file that is no SQLite file at all is refused the same way.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200, 'x'));
    }
    EXPECT_TRUE(RefusalOf(text).startsWith(QString::number(int(TOraFileRefusal::NotServerDatabase)) + '|'));
    EXPECT_EQ(Bytes(text), QByteArray(200, 'x'));
}
