#include "rtl/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A console started in another process: it makes its run folder in the shared
// folder, writes a file there (a workbook being built), tells the test the
// folder's path and then waits until it is killed.
class TConsole {
public:
    explicit TConsole(const QString &shared)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const QString folder = OwnRunFolder(shared);
            QFile built(folder + QStringLiteral("/building.xlsx"));
            (void)built.open(QIODevice::WriteOnly);
            built.write("half a workbook");
            built.close();
            const QByteArray path = QFile::encodeName(folder) + '\n';
            (void)::write(ready[1], path.constData(), size_t(path.size()));
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        QByteArray path;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            path += c;
        ::close(ready[0]);
        m_folder = QFile::decodeName(path);
    }
    ~TConsole() { Kill(); }
    TConsole(const TConsole &) = delete;
    TConsole &operator=(const TConsole &) = delete;
    const QString &Folder() const { return m_folder; }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    QString m_folder;
};

// Starts a console in another process that only makes its run folder, and
// answers that folder.
QString StartAndEnd(const QString &shared)
{
    TConsole console(shared);
    return console.Folder();
}

} // namespace

// A second console starts while the first builds: the first one's folder and
// its file stay. Once the first is killed, the next start removes what it
// left, and nothing that is not a run folder.
TEST(RunFolderTest, AStartRemovesOnlyTheFoldersOfEndedConsoles)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const QString mailCopies = shared.filePath(QStringLiteral("client@example.org"));
    ASSERT_TRUE(QDir().mkpath(mailCopies));
    QFile other(shared.filePath(QStringLiteral("run-not-a-folder")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    TConsole first(shared.path());
    ASSERT_FALSE(first.Folder().isEmpty());
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(first.Folder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a run's folder is its own";

    const QString second = StartAndEnd(shared.path());
    EXPECT_NE(second, first.Folder());
    EXPECT_TRUE(QFile::exists(first.Folder() + QStringLiteral("/building.xlsx")))
        << "a running console's file is never removed";

    first.Kill();
    const QString third = StartAndEnd(shared.path());
    EXPECT_FALSE(QFileInfo::exists(first.Folder())) << "a killed console's folder goes at the next start";
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo(mailCopies).isDir());
    EXPECT_TRUE(QFileInfo(other.fileName()).isFile());
    EXPECT_TRUE(QFileInfo(third).isDir() || !QFileInfo::exists(third));
}

// One process keeps one folder per shared folder; a link posing as a run
// folder is not followed.
TEST(RunFolderTest, OneFolderPerProcessAndLinksAreLeftAlone)
{
    QTemporaryDir shared, elsewhere;
    ASSERT_TRUE(shared.isValid() && elsewhere.isValid());
    QFile kept(elsewhere.filePath(QStringLiteral("kept.xlsx")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(shared.filePath(QStringLiteral("run-link"))).constData()),
              0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString a = OwnRunFolder(shared.path());
        const QString b = OwnRunFolder(shared.path() + u'/');
        ::_exit(a == b && QFileInfo(a).isDir() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(kept.exists());
}
