#include "rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
