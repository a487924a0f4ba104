#include "rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "LockedFileWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A hook that makes the n-th call of a step fail (counting from 1), and, when
// asked to, makes the first rename fail with EXDEV, as a move to another file
// system does.
struct TFault {
    TFileStep step = TFileStep::Create;
    int nth = 0;
    int error = 0;
};

class TFaultHook {
public:
    TFaultHook(bool otherFileSystem, TFault fault) : m_otherFs(otherFileSystem), m_fault(fault)
    {
        m_previous = SetFileFaultHook([this](TFileStep step, const QString &) { return Answer(step); });
    }
    ~TFaultHook() { SetFileFaultHook(m_previous); }
    TFaultHook(const TFaultHook &) = delete;
    TFaultHook &operator=(const TFaultHook &) = delete;
    int Calls() const { return m_calls; }
    // Every call after the n-th ends the process at once, as a kill does.
    void StopAtCall(int call) { m_stopAt = call; }

private:
    int Answer(TFileStep step)
    {
        ++m_calls;
        if (m_stopAt > 0 && m_calls >= m_stopAt)
            ::_exit(3);
        const int seen = ++m_seen[int(step)];
        if (m_otherFs && step == TFileStep::Rename && seen == 1)
            return EXDEV;
        if (m_fault.error != 0 && step == m_fault.step && seen == m_fault.nth)
            return m_fault.error;
        return 0;
    }

    bool m_otherFs;
    TFault m_fault;
    int m_calls = 0;
    int m_stopAt = 0;
    std::map<int, int> m_seen;
    TFileFaultHook m_previous;
};

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_source.isValid() && m_target.isValid());
        // Large enough for several writes of a copy.
        m_new = QByteArray(200 * 1024, 'n');
        WriteAll(Source(), m_new);
        WriteAll(Target(), QByteArray("the older report"));
    }

    QString Source() const { return m_source.filePath(QStringLiteral("built.xlsx")); }
    QString Target() const { return m_target.filePath(QStringLiteral("Оборот_по_обслуживанию_(итоги).xlsx")); }
    QStringList TargetFolder() const
    {
        return QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_source;
    QTemporaryDir m_target;
    QByteArray m_new;
};

struct TMoveFailureCase {
    const char *name;
    bool otherFileSystem;
    TFault fault;
};

class MoveFailureTest : public SafeFileTest, public ::testing::WithParamInterface<TMoveFailureCase> {};

TEST_P(MoveFailureTest, LeavesBothFilesAsTheyWereAndGivesTheReason)
{
    const TMoveFailureCase &c = GetParam();
    QString reason;
    {
        TFaultHook hook(c.otherFileSystem, c.fault);
        EXPECT_FALSE(MoveFileOver(Source(), Target(), &reason));
    }
    EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
    EXPECT_EQ(ReadAll(Source()), m_new);
    EXPECT_EQ(TargetFolder(), QStringList{QFileInfo(Target()).fileName()}) << "nothing left beside the target";
    EXPECT_TRUE(reason.contains(Reason(c.fault.error))) << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MoveFailureTest,
    ::testing::Values(TMoveFailureCase{"RenameRefused", false, {TFileStep::Rename, 1, EACCES}},
                      TMoveFailureCase{"OtherFsTemporaryNotCreated", true, {TFileStep::Create, 1, ENOSPC}},
                      TMoveFailureCase{"OtherFsDiskFullOnWrite", true, {TFileStep::Write, 2, ENOSPC}},
                      TMoveFailureCase{"OtherFsFlushFails", true, {TFileStep::Sync, 1, EIO}},
                      TMoveFailureCase{"OtherFsFinalRenameFails", true, {TFileStep::Rename, 2, EXDEV}}),
    [](const ::testing::TestParamInfo<TMoveFailureCase> &info) { return std::string(info.param.name); });

TEST_F(SafeFileTest, MoveToAnotherFileSystemCopiesWholeAndRemovesTheSource)
{
    ASSERT_EQ(::chmod(QFile::encodeName(Source()).constData(), 0640), 0);
    QString reason;
    {
        TFaultHook hook(true, {});
        EXPECT_TRUE(MoveFileOver(Source(), Target(), &reason)) << reason.toStdString();
    }
    EXPECT_EQ(ReadAll(Target()), m_new);
    EXPECT_FALSE(QFile::exists(Source()));
    EXPECT_EQ(TargetFolder().size(), 1);
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(Target()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a move keeps the file's mode";
}

TEST_F(SafeFileTest, RealMoveBetweenFileSystems)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/qel-safefile-XXXXXX"));
    struct stat a{}, b{};
    if (!shm.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(m_target.path()).constData(), &b) != 0
        || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString source = shm.filePath(QStringLiteral("built.xlsx"));
    WriteAll(source, m_new);
    QString reason;
    {
        // A full disk during the copy: the older report stays.
        TFaultHook hook(false, {TFileStep::Write, 1, ENOSPC});
        EXPECT_FALSE(MoveFileOver(source, Target(), &reason));
    }
    EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
    EXPECT_EQ(TargetFolder().size(), 1);
    EXPECT_TRUE(MoveFileOver(source, Target(), &reason)) << reason.toStdString();
    EXPECT_EQ(ReadAll(Target()), m_new);
    EXPECT_FALSE(QFile::exists(source));
}

// A stop (a kill) between any two steps of a move to another file system:
// the target's name holds the older report or the whole new one, never less.
TEST_F(SafeFileTest, StopBetweenAnyTwoStepsLeavesTheOldOrTheWholeNewFile)
{
    int steps = 0;
    {
        // A dry run on copies counts the steps of a whole move.
        const QString source = m_source.filePath(QStringLiteral("count.xlsx"));
        const QString target = m_source.filePath(QStringLiteral("count-target.xlsx"));
        WriteAll(source, m_new);
        WriteAll(target, "old");
        TFaultHook hook(true, {});
        ASSERT_TRUE(MoveFileOver(source, target, nullptr));
        steps = hook.Calls();
    }
    ASSERT_GT(steps, 5);
    bool sawNew = false;
    for (int stop = 1; stop <= steps + 1; ++stop) {
        WriteAll(Source(), m_new);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TFaultHook hook(true, {});
            hook.StopAtCall(stop);
            ::_exit(MoveFileOver(Source(), Target(), nullptr) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const QByteArray held = ReadAll(Target());
        EXPECT_TRUE(held == "the older report" || held == m_new) << "stopped at step " << stop << ": "
                                                                 << held.size() << " bytes";
        sawNew = sawNew || held == m_new;
        if (held == m_new)
            WriteAll(Target(), QByteArray("the older report"));
    }
    EXPECT_TRUE(sawNew);
}

TEST_F(SafeFileTest, CommitFailureRemovesTheFinishedFile)
{
    for (const TFault fault : {TFault{TFileStep::Sync, 1, EIO}, TFault{TFileStep::Rename, 1, ENOSPC}}) {
        const QString finished = m_target.filePath(QStringLiteral(".finished.part"));
        WriteAll(finished, m_new);
        QString reason;
        {
            TFaultHook hook(false, fault);
            EXPECT_FALSE(CommitFileOver(finished, Target(), &reason));
        }
        EXPECT_TRUE(reason.contains(Reason(fault.error))) << reason.toStdString();
        EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
        EXPECT_EQ(TargetFolder().size(), 1);
    }
}

TEST_F(SafeFileTest, ExclusiveCreateNeverTouchesAnExistingFile)
{
    QString reason;
    int error = 0;
    EXPECT_FALSE(CreateFileExclusive(Target(), 0600, &reason, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
    const QString made = CreateUniqueFile(m_target.path(), QStringLiteral("w-"), QStringLiteral(".xlsx"), 0600, &reason);
    ASSERT_FALSE(made.isEmpty()) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("w-")));
    EXPECT_EQ(QFileInfo(made).size(), 0);
    EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

} // namespace

namespace {

// Records every step a file operation takes, with the file or folder it concerns.
class TStepRecorder {
public:
    TStepRecorder()
    {
        m_previous = SetFileFaultHook([this](TFileStep step, const QString &path) {
            m_steps.push_back({step, path});
            return 0;
        });
    }
    ~TStepRecorder() { SetFileFaultHook(m_previous); }
    TStepRecorder(const TStepRecorder &) = delete;
    TStepRecorder &operator=(const TStepRecorder &) = delete;
    // The steps of the kinds that order a commit, as "Sync", "Rename", "SyncFolder".
    std::vector<std::string> CommitOrder() const
    {
        std::vector<std::string> out;
        for (const auto &[step, path] : m_steps) {
            if (step == TFileStep::Sync)
                out.push_back("Sync");
            else if (step == TFileStep::Rename)
                out.push_back("Rename");
            else if (step == TFileStep::SyncFolder)
                out.push_back("SyncFolder");
        }
        return out;
    }

private:
    std::vector<std::pair<TFileStep, QString>> m_steps;
    TFileFaultHook m_previous;
};

void SetFileTime(const QString &path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// A power cut after the save must find the whole file under its name: the
// file reaches the disk before the rename, the folder's entry after it.
TEST_F(SafeFileTest, MoveFlushesTheFileBeforeTheRenameAndTheFolderAfter)
{
    TStepRecorder recorder;
    QString reason;
    ASSERT_TRUE(MoveFileOver(Source(), Target(), &reason)) << reason.toStdString();
    EXPECT_EQ(recorder.CommitOrder(), (std::vector<std::string>{"Sync", "Rename", "SyncFolder"}));
    EXPECT_EQ(ReadAll(Target()), m_new);
}

// A new report takes only a name nothing exists under: an older report of any
// time (1970 and 2110 are past what a DOS time holds), a folder, a link that
// leads nowhere. Each makes the move ask for the next name.
TEST_F(SafeFileTest, MoveToANewNameNeverReplacesAnything)
{
    const QString folder = m_target.path();
    const QStringList names{folder + QStringLiteral("/r.xlsx"), folder + QStringLiteral("/r0.xlsx"),
                            folder + QStringLiteral("/r1.xlsx"), folder + QStringLiteral("/r2.xlsx"),
                            folder + QStringLiteral("/r3.xlsx")};
    WriteAll(names[0], "1970");
    SetFileTime(names[0], 0);
    WriteAll(names[1], "2110");
    SetFileTime(names[1], 4417977600); // 2110-01-01
    ASSERT_TRUE(QDir().mkdir(names[2]));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(names[3]).constData()), 0);
    int asked = 0;
    QString reason;
    const QString taken = MoveFileNew(Source(), [&] { return names.value(asked++); }, &reason);
    EXPECT_EQ(taken, names[4]) << reason.toStdString();
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(ReadAll(names[0]), QByteArray("1970"));
    EXPECT_EQ(ReadAll(names[1]), QByteArray("2110"));
    EXPECT_TRUE(QFileInfo(names[2]).isDir());
    EXPECT_EQ(ReadAll(names[4]), m_new);
    EXPECT_FALSE(QFile::exists(Source()));
}

// A name that cannot be taken fails the move with the reason; nothing is
// replaced and the source stays for the caller.
TEST_F(SafeFileTest, MoveToANewNameThatStaysTakenFails)
{
    QString reason;
    EXPECT_TRUE(MoveFileNew(Source(), [&] { return Target(); }, &reason).isEmpty());
    EXPECT_TRUE(reason.contains(Reason(EEXIST))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(Target())) << reason.toStdString();
    EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
    EXPECT_EQ(ReadAll(Source()), m_new);
    // Another file system: the copy beside the target goes again too.
    {
        TFaultHook hook(true, {});
        EXPECT_TRUE(MoveFileNew(Source(), [&] { return Target(); }, &reason).isEmpty());
    }
    EXPECT_TRUE(reason.contains(Reason(EEXIST))) << reason.toStdString();
    EXPECT_EQ(TargetFolder(), QStringList{QFileInfo(Target()).fileName()});
    EXPECT_EQ(ReadAll(Source()), m_new);
}

// Several processes save under new names into one folder at the same moment:
// each keeps a file of its own, none is lost.
TEST_F(SafeFileTest, ConcurrentNewNamesNeverShareOne)
{
    constexpr int Runs = 6;
    const QString folder = m_target.path();
    const auto firstFree = [&] {
        for (int i = 0;; ++i) {
            const QString name = folder + QStringLiteral("/c%1.xlsx").arg(i);
            if (!QFileInfo(name).exists())
                return name;
        }
    };
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int run = 0; run < Runs; ++run) {
        const QString source = m_source.filePath(QStringLiteral("built%1.xlsx").arg(run));
        WriteAll(source, QByteArray::number(run));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go = 0;
            // Every run chooses at once, when the parent closes the pipe.
            (void)::read(start[0], &go, 1);
            ::_exit(MoveFileNew(source, firstFree, nullptr).isEmpty() ? 1 : 0);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QStringList contents;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("c*.xlsx")}, QDir::Files))
        contents << QString::fromLatin1(ReadAll(folder + u'/' + name));
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"0", "1", "2", "3", "4", "5"}));
}

// A stop while a staged file is written or flushed leaves nothing in the
// folder: no empty or partial file, no temporary file.
TEST_F(SafeFileTest, StopBeforeAStagedFileIsNamedLeavesNothing)
{
    for (const TFileStep stopAt : {TFileStep::Sync, TFileStep::Rename}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetFileFaultHook([stopAt](TFileStep step, const QString &) {
                if (step == stopAt)
                    ::kill(::getpid(), SIGKILL);
                return 0;
            });
            TStagedFile file;
            QString reason;
            if (!file.Create(m_target.path(), QStringLiteral("new.dbf"), 0644, &reason))
                ::_exit(2);
            (void)::write(file.Handle(), "data", 4);
            file.CommitNew([this] { return m_target.filePath(QStringLiteral("new.dbf")); }, &reason);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(TargetFolder(), QStringList{QFileInfo(Target()).fileName()}) << int(stopAt);
    }
}

// A staged file that takes a name is whole, flushed before it is named, and
// gets the mode it was given; a replaced file keeps its name to the end.
TEST_F(SafeFileTest, StagedFileCommitsFlushedWithItsMode)
{
    TStepRecorder recorder;
    TStagedFile file;
    QString reason;
    ASSERT_TRUE(file.Create(m_target.path(), QFileInfo(Target()).fileName(), 0640, &reason)) << reason.toStdString();
    ASSERT_EQ(::write(file.Handle(), "whole", 5), 5);
    EXPECT_EQ(ReadAll(Target()), QByteArray("the older report"));
    ASSERT_TRUE(file.CommitOver(Target(), &reason)) << reason.toStdString();
    EXPECT_EQ(ReadAll(Target()), QByteArray("whole"));
    EXPECT_EQ(TargetFolder().size(), 1);
    const std::vector<std::string> order = recorder.CommitOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "Sync");
    EXPECT_EQ(order.back(), "SyncFolder");
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(Target()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A name valid for the file system but within a temporary name's extra bytes
// of its limit still saves: the temporary name is cut to fit.
TEST_F(SafeFileTest, TemporaryNamesOfALongTargetStayWithinTheLimit)
{
    const QString longName = QString(120, QChar(0x0436)) + QStringLiteral("12345678.xlsx"); // 253 bytes
    ASSERT_EQ(QFile::encodeName(longName).size(), 253);
    const QString target = m_target.filePath(longName);
    QString reason;
    const QString made = CreateUniqueFile(m_target.path(), u'.' + longName + u'.', QStringLiteral(".part"), 0600, &reason);
    ASSERT_FALSE(made.isEmpty()) << reason.toStdString();
    EXPECT_LE(QFile::encodeName(QFileInfo(made).fileName()).size(), 255);
    QFile::remove(made);
    EXPECT_TRUE(CopyFileOver(Source(), target, &reason)) << reason.toStdString();
    EXPECT_EQ(ReadAll(target), m_new);
    QFile::remove(target);
    {
        TFaultHook hook(true, {});
        EXPECT_TRUE(MoveFileOver(Source(), target, &reason)) << reason.toStdString();
    }
    EXPECT_EQ(ReadAll(target), m_new);
}

namespace {


unsigned ModeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

} // namespace

// A save into a folder removes the hidden copies that saves stopped by a kill
// left there, and none that another process is still writing; hidden files of
// other names stay. The saved file has the mode it always had.
TEST_F(SafeFileTest, ASaveRemovesTheCopiesOfStoppedSavesOnly)
{
    const QString dead = m_target.filePath(QStringLiteral(".Итоги.xlsx.0123456789abcdef.part"));
    const QString live = m_target.filePath(QStringLiteral(".Итоги.xlsx.fedcba9876543210.part"));
    const QStringList others{QStringLiteral(".Итоги.xlsx.part"), QStringLiteral(".x.0123456789abcdeg.part"),
                             QStringLiteral("report.0123456789abcdef.part"), QStringLiteral(".x.0123456789abcdef.parts")};
    TLockedFileWriter stopped(dead, false, "PK half a workbook", 0644);
    TLockedFileWriter writing(live, true, "PK half a workbook", 0644);
    for (const QString &other : others)
        WriteAll(m_target.filePath(other), "keep");
    ASSERT_TRUE(QFileInfo::exists(dead));
    ASSERT_EQ(::chmod(QFile::encodeName(Source()).constData(), 0640), 0);

    QString reason;
    ASSERT_TRUE(MoveFileOver(Source(), Target(), &reason)) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    for (const QString &other : others)
        EXPECT_TRUE(QFileInfo::exists(m_target.filePath(other))) << other.toStdString();
    EXPECT_EQ(ModeOf(Target()), 0640u);

    // Once its writer is gone, the next save removes that copy too.
    writing.End();
    TStagedFile file;
    ASSERT_TRUE(file.Create(m_target.path(), QStringLiteral("new.dbf"), 0604, &reason)) << reason.toStdString();
    ASSERT_EQ(::write(file.Handle(), "data", 4), 4);
    const QString named = file.CommitNew([this] { return m_target.filePath(QStringLiteral("new.dbf")); }, &reason);
    ASSERT_FALSE(named.isEmpty()) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(live));
    EXPECT_EQ(ModeOf(named), 0604u);
}

// The hidden files this process writes are locked while they live: a sweep
// passes them by, and takes them once they are let go.
TEST_F(SafeFileTest, FilesBeingWrittenAreNeverTakenForLeftovers)
{
    QString reason;
    THeldFileLock lock;
    const QString part = CreateUniqueFile(m_target.path(), QStringLiteral(".book.xlsx."), QStringLiteral(".part"), 0644,
                                          &reason, &lock);
    ASSERT_FALSE(part.isEmpty()) << reason.toStdString();
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(ModeOf(part), 0644u & NewFileMode());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemoveLeftPartFiles(m_target.path());
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(QFileInfo::exists(part));
    EXPECT_FALSE(RemoveUnlockedFile(m_target.filePath(QStringLiteral("missing"))));
    lock.Release();
    EXPECT_TRUE(RemoveUnlockedFile(part));
    EXPECT_FALSE(QFileInfo::exists(part));
}
