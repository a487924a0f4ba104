/*
 * Tests for PrivateTempFolder, NewPrivateTempFile and RemoveTempLeftovers, with TMPDIR pointed at
 * a temporary folder for the whole suite. They expect a per-user root "<tmp>/qel-<uid>" of mode
 * 0700 that holds one "run-" folder per process, and workbooks of mode 0600. They also expect a
 * cleanup that spares folders whose lock is held, folders less than a day old, fresh "new-"
 * folders and whatever a link points at. A process makes its folder only once, so cases that need
 * a fresh folder run in forked children and report their verdict through the exit code.
 */
#include "rtl/Exception.h"
#include "rtl/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// lstat reads the entry itself, so a link reports its own bits and is not followed. 01000 lies
// outside 0777, so a missing path never equals an expected mode.
unsigned Mode(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 01000u;
}

// The system temporary folder of this test program is a folder of its own.
class TempFolderTest : public ::testing::Test {
protected:
    // TMPDIR must be set before any test calls the library, so that Root() lies inside s_tmp.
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
    // For example, effective uid 1000 gives "<s_tmp>/qel-1000".
    static QString Root() { return s_tmp->path() + QStringLiteral("/qel-") + QString::number(::geteuid()); }

    static QTemporaryDir *s_tmp;
};

QTemporaryDir *TempFolderTest::s_tmp = nullptr;

// A folder as a process leaves it: its lock file, a workbook.
QString MakeRunFolder(const QString &path)
{
    // EXPECT rather than ASSERT: gtest's ASSERT macros only compile in functions that return void.
    EXPECT_TRUE(QDir().mkpath(path));
    QFile lock(path + QStringLiteral("/.lock"));
    EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    QFile book(path + QStringLiteral("/report-1.xlsx"));
    EXPECT_TRUE(book.open(QIODevice::WriteOnly));
    return path;
}

// Left `seconds` ago (two days by default).
void MakeOld(const QString &path, time_t seconds = 2 * 24 * 3600)
{
    struct utimbuf old{};
    // The default of 172800 s is past the one-day age the cleanup checks use, while the 23 h given
    // below stays under it.
    old.actime = old.modtime = ::time(nullptr) - seconds;
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &old), 0);
}

// Runs `body` in a child process (a process makes its folder only once);
// true when the child ended with 0. The child's exit code is its verdict.
template <typename Body>
bool InChild(Body body, int *code = nullptr)
{
    // On a failed fork, a failed wait or a child killed by a signal, the result is false and *code
    // is left as it was.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // _exit skips atexit handlers and static destructors, so the child does not run the parent's
    // test teardown.
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return false;
    if (code)
        *code = WEXITSTATUS(status);
    return WEXITSTATUS(status) == 0;
}

// The tests that fork come first: a child must make its own folder, which a
// process makes only once.
TEST_F(TempFolderTest, AnotherProcessEndingLeavesItsFolderForTheNextStart)
{
    // Only folders added after this snapshot are counted, which isolates the child's folder.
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
    // The child has ended, yet its folder and workbook are expected to remain.
    ASSERT_EQ(added().size(), 1) << "the workbook outlives its process";
    RemoveTempLeftovers();
    // The folder is still under a day old, so the first cleanup must keep it.
    ASSERT_EQ(added().size(), 1) << "a viewer may still show it: it is kept for a day";
    // Backdating by two days makes the folder of the ended process eligible, so the next cleanup
    // must remove it.
    MakeOld(Root() + u'/' + added().constFirst());
    RemoveTempLeftovers();
    EXPECT_TRUE(added().isEmpty());
}

// Any local user may make "<tmp>/qel-<uid>" before this user: the process
// then keeps its folder in a place that only the user owns, the runtime
// folder or else the cache folder.
TEST_F(TempFolderTest, AUserFolderTakenBySomeoneElseGivesWayToOneOnlyTheUserOwns)
{
    // Take puts something at the root path before the child starts, and returns false if it could
    // not.
    struct TCase {
        const char *What;
        std::function<bool(const QString &root)> Take;
    };
    const QString elsewhere = s_tmp->path(); // a real folder of this user
    const std::vector<TCase> cases{
        {"a plain file", [](const QString &root) { QFile f(root); return f.open(QIODevice::WriteOnly); }},
        {"a link to a folder", [&](const QString &root) { return QFile::link(elsewhere, root); }},
        {"a folder others can enter",
         [](const QString &root) { return ::mkdir(QFile::encodeName(root).constData(), 0700) == 0 && ::chmod(QFile::encodeName(root).constData(), 0777) == 0; }},
        {"a folder of another user",
         [](const QString &root) {
             // Only root can give a folder away; for any other user the case is the link's.
             if (::geteuid() != 0)
                 return QFile::link(QStringLiteral("/"), root);
             // Handing the folder to another uid needs root, which is why this branch runs only
             // for euid 0.
             return ::mkdir(QFile::encodeName(root).constData(), 0700) == 0 && ::chown(QFile::encodeName(root).constData(), 65534, 65534) == 0;
         }},
    };
    // Each squatted root is tried twice. With XDG_RUNTIME_DIR set, the folder is expected in
    // "<runtime>/qel-reports"; without it, in "<cache>/qel-reports/tmp".
    for (const bool runtime : {true, false}) {
        for (const TCase &c : cases) {
            QTemporaryDir tmp, runtimeDir, cacheDir;
            const QString root = tmp.path() + QStringLiteral("/qel-") + QString::number(::geteuid());
            ASSERT_TRUE(c.Take(root)) << c.What;
            const QString expected = runtime ? runtimeDir.path() + QStringLiteral("/qel-reports")
                                             : cacheDir.path() + QStringLiteral("/qel-reports/tmp");
            int code = -1;
            // The environment is changed only in the child, so the parent's TMPDIR and XDG
            // variables stay as they are.
            const bool ok = InChild(
                [&] {
                    ::setenv("TMPDIR", QFile::encodeName(tmp.path()).constData(), 1);
                    ::setenv("XDG_CACHE_HOME", QFile::encodeName(cacheDir.path()).constData(), 1);
                    if (runtime)
                        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()).constData(), 1);
                    else
                        ::unsetenv("XDG_RUNTIME_DIR");
                    try {
                        const QString folder = PrivateTempFolder();
                        // Exit codes: 2 means the wrong place, 3 means wrong modes, 4 means
                        // EInOutError was thrown. The code is printed by the EXPECT below.
                        if (!folder.startsWith(expected + QStringLiteral("/run-")))
                            return 2;
                        return Mode(expected) == 0700u && Mode(folder) == 0700u ? 0 : 3;
                    } catch (const EInOutError &) {
                        return 4;
                    }
                },
                &code);
            EXPECT_TRUE(ok) << c.What << (runtime ? " (runtime folder)" : " (cache folder)") << ": " << code;
            // Nothing may have been made through the link inside the user's real folder.
            EXPECT_TRUE(QDir(elsewhere).entryList({QStringLiteral("run-*"), QStringLiteral("new-*")}, QDir::AllEntries).isEmpty()) << c.What;
        }
    }
}

// Loading the library removes nothing: only a program's start cleans up.
TEST_F(TempFolderTest, LoadingTheLibraryCleansNothing)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/qel-") + QString::number(::geteuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0700), 0);
    const QString ended = MakeRunFolder(root + QStringLiteral("/run-ended"));
    MakeOld(ended);
    ASSERT_TRUE(InChild([&] {
        ::setenv("TMPDIR", QFile::encodeName(tmp.path()).constData(), 1);
        // The child re-executes this very test binary with "--gtest_list_tests", with stdout sent
        // to /dev/null, so the library loads and initialises without running any test. execl
        // returns only on failure, which gives 9.
        const QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(self.constData(), self.constData(), "--gtest_list_tests", static_cast<char *>(nullptr));
        return 9;
    }));
    // The old folder of an ended process is still there after the library was merely loaded.
    EXPECT_TRUE(QFileInfo::exists(ended + QStringLiteral("/report-1.xlsx")));
}

TEST_F(TempFolderTest, WorkbooksAreOwnerOnlyWithUnpredictableNames)
{
    // This is the first call in this process; later tests get the same folder.
    const QString folder = PrivateTempFolder();
    EXPECT_TRUE(folder.startsWith(Root() + QStringLiteral("/run-"))) << folder.toStdString();
    EXPECT_EQ(Mode(Root()), 0700u);
    EXPECT_EQ(Mode(folder), 0700u);
    // A repeated call must return the same path, not make a new folder.
    EXPECT_EQ(PrivateTempFolder(), folder) << "one folder per process";
    const QString a = NewPrivateTempFile(QStringLiteral("QEL_PosRep"), QStringLiteral(".xlsx"));
    const QString b = NewPrivateTempFile(QStringLiteral("QEL_PosRep"), QStringLiteral(".xlsx"));
    // Two files with the same prefix and suffix must get different names.
    EXPECT_NE(a, b);
    for (const QString &file : {a, b}) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder);
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("QEL_PosRep-")));
        EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
        EXPECT_EQ(Mode(file), 0600u);
    }
}

TEST_F(TempFolderTest, StartRemovesOnlyTheFoldersOfEndedProcessesADayOld)
{
    // The caller's own folder is backdated, to show that age alone never removes it.
    const QString own = PrivateTempFolder();
    MakeOld(own);
    const QString ended = MakeRunFolder(Root() + QStringLiteral("/run-ended1"));
    MakeOld(ended);
    const QString recent = MakeRunFolder(Root() + QStringLiteral("/run-recent"));
    MakeOld(recent, 23 * 3600);
    const QString running = MakeRunFolder(Root() + QStringLiteral("/run-running"));
    MakeOld(running);
    // An exclusive flock taken by this process on the lock file stands in for a live owner.
    // LOCK_NB makes the test fail instead of hanging if the lock is taken.
    const int held = ::open(QFile::encodeName(running + QStringLiteral("/.lock")).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // A fresh "new-" folder is expected to survive, and a two-day-old one to be removed.
    const QString settingUp = Root() + QStringLiteral("/new-starting");
    const QString abandoned = Root() + QStringLiteral("/new-abandoned");
    ASSERT_TRUE(QDir().mkpath(settingUp));
    ASSERT_TRUE(QDir().mkpath(abandoned));
    MakeOld(abandoned);
    // A link in a folder's place is never followed: what it points at stays.
    QTemporaryDir target;
    const QString kept = MakeRunFolder(target.path() + QStringLiteral("/kept"));
    // Links named like "run-" and "new-" folders point at a full folder outside the root; removing
    // them must leave the target's files in place.
    ASSERT_TRUE(QFile::link(kept, Root() + QStringLiteral("/run-link")));
    ASSERT_TRUE(QFile::link(kept, Root() + QStringLiteral("/new-link")));

    RemoveTempLeftovers();

    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(recent + QStringLiteral("/report-1.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/report-1.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(settingUp));
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/report-1.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/.lock")));
    ::close(held);
}

} // namespace
