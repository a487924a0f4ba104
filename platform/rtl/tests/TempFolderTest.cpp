#include "rtl/Exception.h"
#include "rtl/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

unsigned Mode(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 01000u;
}

// The system temporary folder of this test program is a folder of its own.
class TempFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_tmp = new QTemporaryDir;
        ::setenv("TMPDIR", QFile::encodeName(s_tmp->path()).constData(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_tmp;
        s_tmp = nullptr;
    }
    static QString Root() { return s_tmp->path() + QStringLiteral("/qel-") + QString::number(::geteuid()); }

    static QTemporaryDir *s_tmp;
};

QTemporaryDir *TempFolderTest::s_tmp = nullptr;

// A folder as a process leaves it: its lock file, a workbook.
QString MakeRunFolder(const QString &path)
{
    EXPECT_TRUE(QDir().mkpath(path));
    QFile lock(path + QStringLiteral("/.lock"));
    EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    QFile book(path + QStringLiteral("/report-1.xlsx"));
    EXPECT_TRUE(book.open(QIODevice::WriteOnly));
    return path;
}

void MakeOld(const QString &path)
{
    struct utimbuf old{};
    old.actime = old.modtime = ::time(nullptr) - 3600;
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &old), 0);
}

// The tests that fork come first: a child must make its own folder, which a
// process makes only once.
TEST_F(TempFolderTest, AnotherProcessEndingLeavesItsFolderForTheNextStart)
{
    const QStringList before = QDir(Root()).entryList({QStringLiteral("run-*")}, QDir::Dirs);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process that shows a workbook and ends.
        ::_exit(QFileInfo::exists(NewPrivateTempFile(QStringLiteral("GridReport"), QStringLiteral(".xlsx"))) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto added = [&] {
        QStringList runs = QDir(Root()).entryList({QStringLiteral("run-*")}, QDir::Dirs);
        runs.removeIf([&](const QString &name) { return before.contains(name); });
        return runs;
    };
    ASSERT_EQ(added().size(), 1) << "the workbook outlives its process";
    RemoveTempLeftovers();
    EXPECT_TRUE(added().isEmpty());
}

TEST_F(TempFolderTest, AFolderThatIsNotThisUsersOwnIsRefused)
{
    // Someone put a link in the user's folder's place.
    QTemporaryDir other;
    const QString root = other.path() + QStringLiteral("/qel-") + QString::number(::geteuid());
    ASSERT_TRUE(QFile::link(s_tmp->path(), root));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", QFile::encodeName(other.path()).constData(), 1);
        try {
            PrivateTempFolder();
        } catch (const EInOutError &e) {
            ::_exit(e.message().contains(root) ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

TEST_F(TempFolderTest, WorkbooksAreOwnerOnlyWithUnpredictableNames)
{
    const QString folder = PrivateTempFolder();
    EXPECT_TRUE(folder.startsWith(Root() + QStringLiteral("/run-"))) << folder.toStdString();
    EXPECT_EQ(Mode(Root()), 0700u);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(PrivateTempFolder(), folder) << "one folder per process";
    const QString a = NewPrivateTempFile(QStringLiteral("QEL_PosRep"), QStringLiteral(".xlsx"));
    const QString b = NewPrivateTempFile(QStringLiteral("QEL_PosRep"), QStringLiteral(".xlsx"));
    EXPECT_NE(a, b);
    for (const QString &file : {a, b}) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder);
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("QEL_PosRep-")));
        EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
        EXPECT_EQ(Mode(file), 0600u);
    }
}

TEST_F(TempFolderTest, StartRemovesOnlyTheFoldersOfEndedProcesses)
{
    const QString own = PrivateTempFolder();
    const QString ended = MakeRunFolder(Root() + QStringLiteral("/run-ended1"));
    const QString running = MakeRunFolder(Root() + QStringLiteral("/run-running"));
    const int held = ::open(QFile::encodeName(running + QStringLiteral("/.lock")).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QString settingUp = Root() + QStringLiteral("/new-starting");
    const QString abandoned = Root() + QStringLiteral("/new-abandoned");
    ASSERT_TRUE(QDir().mkpath(settingUp));
    ASSERT_TRUE(QDir().mkpath(abandoned));
    MakeOld(abandoned);

    RemoveTempLeftovers();

    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/report-1.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(settingUp));
    EXPECT_TRUE(QFileInfo::exists(own));
    ::close(held);
}

} // namespace
