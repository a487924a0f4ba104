// Where the program writes: beside a writable program folder, in the user's
// own folders beside a read-only one.

#include "rtl/UserFolders.h"

#include "rtl/testing/EnvScope.h"
#include "rtl/testing/HostDirAccessScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Parent folders are created first. A failing ASSERT here returns only from this helper, not from
// the calling test.
void WriteFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder and a home of their own; the XDG variables are cleared so
// that the user's folders follow HOME.
class UserFoldersTest : public ::testing::Test {
protected:
    // m_host and m_home are declared before the TEnvScope members, so they are constructed first
    // and their paths exist when QEL_HOST_DIR and HOME are set. A null value clears the three XDG
    // variables.
    UserFoldersTest()
        : m_hostEnv("QEL_HOST_DIR", m_host.path().toLocal8Bit().constData()),
          m_homeEnv("HOME", m_home.path().toLocal8Bit().constData()), m_config("XDG_CONFIG_HOME", nullptr),
          m_cache("XDG_CACHE_HOME", nullptr), m_data("XDG_DATA_HOME", nullptr)
    {
    }

    // An empty name gives the program folder itself.
    QString Host(const QString &name = QString()) const { return name.isEmpty() ? m_host.path() : m_host.filePath(name); }
    QString Home(const QString &name) const { return m_home.filePath(name); }

    QTemporaryDir m_host;
    QTemporaryDir m_home;
    TEnvScope m_hostEnv;
    TEnvScope m_homeEnv;
    TEnvScope m_config;
    TEnvScope m_cache;
    TEnvScope m_data;
};

TEST_F(UserFoldersTest, WritableProgramFolderKeepsEverythingBesideTheProgram)
{
    // The scope forces the program folder to count as writable, so every path is expected beside
    // the program.
    const THostDirAccessScope access(THostDirAccess::Writable);
    WriteFile(Host(QStringLiteral("Settings.ini")), "[COM_SETTINGS]\n");
    EXPECT_EQ(SettingsDir(), Host());
    EXPECT_EQ(SettingsFile(QStringLiteral("ComFormGFG.INI")), Host(QStringLiteral("ComFormGFG.INI")));
    EXPECT_EQ(ReportTempDir(), Host(QStringLiteral("ReportTemp")));
    EXPECT_EQ(ReportsDir(), Host(QStringLiteral("Reports")));
    // Given the program folder, DataDir is expected to return it unchanged.
    EXPECT_EQ(DataDir(Host()), Host());
    // Nothing is copied or made in the user's folders.
    EXPECT_FALSE(QFileInfo::exists(Home(QStringLiteral(".config"))));
}

TEST_F(UserFoldersTest, ReadOnlyProgramFolderUsesTheUsersFolders)
{
    const THostDirAccessScope access(THostDirAccess::ReadOnly);
    // With a read-only program folder, and the XDG variables cleared, the paths fall under HOME,
    // and the settings folder is expected to be created.
    EXPECT_EQ(SettingsDir(), Home(QStringLiteral(".config/qel-reports")));
    EXPECT_TRUE(QFileInfo(SettingsDir()).isDir());
    EXPECT_EQ(SettingsFile(QStringLiteral("Settings.ini")), Home(QStringLiteral(".config/qel-reports/Settings.ini")));
    EXPECT_EQ(ReportTempDir(), Home(QStringLiteral(".cache/qel-reports/ReportTemp")));
    // With no user-dirs.dirs file, documents go to "Documents" under HOME.
    EXPECT_EQ(ReportsDir(), Home(QStringLiteral("Documents/Reports")));
    EXPECT_EQ(DataDir(Host()), Home(QStringLiteral(".local/share/qel-reports")));
}

TEST_F(UserFoldersTest, ReadOnlyProgramFolderFollowsTheXdgFolders)
{
    const THostDirAccessScope access(THostDirAccess::ReadOnly);
    const TEnvScope config("XDG_CONFIG_HOME", Home(QStringLiteral("cfg")).toLocal8Bit().constData());
    const TEnvScope cache("XDG_CACHE_HOME", Home(QStringLiteral("tmp")).toLocal8Bit().constData());
    const TEnvScope data("XDG_DATA_HOME", Home(QStringLiteral("share")).toLocal8Bit().constData());
    // user-dirs.dirs is read from the XDG config folder, and "$HOME" in it is expanded; here that
    // names "Dokumente" as the documents folder.
    WriteFile(Home(QStringLiteral("cfg/user-dirs.dirs")), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(SettingsDir(), Home(QStringLiteral("cfg/qel-reports")));
    EXPECT_EQ(ReportTempDir(), Home(QStringLiteral("tmp/qel-reports/ReportTemp")));
    EXPECT_EQ(ReportsDir(), Home(QStringLiteral("Dokumente/Reports")));
    EXPECT_EQ(DataDir(Host()), Home(QStringLiteral("share/qel-reports")));
}

TEST_F(UserFoldersTest, ReadOnlyProgramFolderCopiesItsIniFilesOnceAndKeepsTheUsersOwn)
{
    const THostDirAccessScope access(THostDirAccess::ReadOnly);
    WriteFile(Host(QStringLiteral("Settings.ini")), "[E-MAIL]\nSrv=smtp.example\n");
    WriteFile(Host(QStringLiteral("ComFormGFG.INI")), "[A]\nB=program\n");
    WriteFile(Host(QStringLiteral("notes.txt")), "not a settings file\n");
    WriteFile(Host(QStringLiteral("Debug.INI")), "[Trace]\n");
    // The source is read-only for its owner, yet the copy must come out readable and writable by
    // the owner only.
    QFile::setPermissions(Host(QStringLiteral("Settings.ini")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    const QString user = Home(QStringLiteral(".config/qel-reports"));
    // The user's existing copy of ComFormGFG.INI must win over the program's.
    WriteFile(user + QStringLiteral("/ComFormGFG.INI"), "[A]\nB=user\n");

    ASSERT_EQ(SettingsDir(), user);
    EXPECT_EQ(ReadFile(user + QStringLiteral("/Settings.ini")), "[E-MAIL]\nSrv=smtp.example\n");
    EXPECT_EQ(QFile::permissions(user + QStringLiteral("/Settings.ini")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(ReadFile(user + QStringLiteral("/ComFormGFG.INI")), "[A]\nB=user\n");
    // Files ending in ".INI" of either case are copied; the .txt file is not.
    EXPECT_EQ(ReadFile(user + QStringLiteral("/Debug.INI")), "[Trace]\n");
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/notes.txt")));

    // From then on the user's copy is the settings file.
    WriteFile(user + QStringLiteral("/Settings.ini"), "[E-MAIL]\nSrv=mine\n");
    EXPECT_EQ(SettingsDir(), user);
    EXPECT_EQ(ReadFile(user + QStringLiteral("/Settings.ini")), "[E-MAIL]\nSrv=mine\n");
}

// Settings.ini holds the mail password: its copy is never readable by others,
// not even for a moment, and of several programs starting at once each ends
// with the one whole copy.
TEST_F(UserFoldersTest, TheCopiedSettingsAreOwnerOnlyFromTheStartAndWholeForEveryStart)
{
    const THostDirAccessScope access(THostDirAccess::ReadOnly);
    // 4 << 20 makes the file at least 4 MiB, so a copy is slow enough for the watcher and the
    // other starts to catch a partly written or wrongly moded file.
    QByteArray text("[E-MAIL]\nWrd=A1B2C3\n");
    while (text.size() < 4 << 20)
        text += "; padding line of a large settings file\n";
    WriteFile(Host(QStringLiteral("Settings.ini")), text);
    // The source is 0644 and the umask is 0 below, so a copy that took the source's mode or a
    // default mode would show group or other bits.
    QFile::setPermissions(Host(QStringLiteral("Settings.ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString user = Home(QStringLiteral(".config/qel-reports"));
    ASSERT_TRUE(QDir().mkpath(user));
    const mode_t umaskBefore = ::umask(0);

    // Every file that shows in the folder is looked at as soon as it shows.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_CREATE and IN_MOVED_TO catch a file made in place or renamed into the folder; IN_ATTRIB
    // and IN_MODIFY catch later mode changes and writes.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(user).constData(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY), 0);
    std::atomic<bool> stop = false;
    QStringList readable;
    std::thread watcher([&] {
        alignas(inotify_event) char buffer[4096];
        pollfd poll{watch, POLLIN, 0};
        while (!stop) {
            // The 20 ms timeout lets the loop recheck stop even when no events arrive.
            if (::poll(&poll, 1, 20) <= 0)
                continue;
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            // Events are packed with variable length: a fixed header followed by len bytes of
            // name.
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                // An event with len 0 concerns the watched folder itself, not a file in it.
                if (event->len == 0)
                    continue;
                const QString name = user + u'/' + QFile::decodeName(event->name);
                struct stat info {};
                // Any group or other bit is recorded together with the octal mode.
                if (::stat(QFile::encodeName(name).constData(), &info) == 0 && (info.st_mode & 077) != 0)
                    readable << QStringLiteral("%1 %2").arg(name).arg(info.st_mode & 0777, 0, 8);
            }
        }
    });

    // The pipe acts as a start gate. Each child blocks reading one byte, and the single six-byte
    // write releases all six children at once.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> starts;
    for (int i = 0; i < 6; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1)
                ::_exit(5);
            const QString file = SettingsDir() + QStringLiteral("/Settings.ini");
            // Exit code 2 means the content was partial or different, 3 means the wrong mode, and
            // 5 means the gate read failed.
            if (ReadFile(file) != text)
                ::_exit(2);
            ::_exit(QFile::permissions(file) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                  | QFileDevice::WriteUser)
                        ? 0
                        : 3);
        }
        starts.push_back(child);
    }
    ASSERT_EQ(::write(go[1], "gogogo", 6), 6);
    for (const pid_t child : starts) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    }
    stop = true;
    watcher.join();
    ::close(watch);
    ::close(go[0]);
    ::close(go[1]);
    ::umask(umaskBefore);
    EXPECT_TRUE(readable.isEmpty()) << readable.join(u'\n').toStdString();
    // Hidden is included, so leftover dot-named temporary files would also show up; only
    // Settings.ini may remain.
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Settings.ini")});
    EXPECT_EQ(ReadFile(user + QStringLiteral("/Settings.ini")), text);
}

// The package's marker beside the program: the user's folders, although
// the program folder is writable (as it is for root), and the send folder
// beside Reports rather than in the current folder.
TEST_F(UserFoldersTest, InstalledProgramWritesIntoTheUsersFoldersThoughItsFolderIsWritable)
{
    // The fixture's program folder is writable; this test sets no access scope.
    ASSERT_TRUE(FolderWritable(Host()));
    // Before the marker exists, the send folder is "Out" in the current folder.
    EXPECT_EQ(SendDir(), QDir::currentPath() + QStringLiteral("/Out"));
    // An empty regular file with the marker's name is enough to count as the marker.
    WriteFile(Host(QString::fromLatin1(InstalledMarkerName)), "");
    WriteFile(Host(QStringLiteral("Settings.ini")), "[E-MAIL]\nSrv=smtp.example\n");
    EXPECT_TRUE(IsInstalledProgram(Host()));
    EXPECT_FALSE(HostDirWritable(Host()));
    EXPECT_EQ(SettingsDir(), Home(QStringLiteral(".config/qel-reports")));
    EXPECT_EQ(ReadFile(Home(QStringLiteral(".config/qel-reports/Settings.ini"))), "[E-MAIL]\nSrv=smtp.example\n");
    EXPECT_EQ(ReportTempDir(), Home(QStringLiteral(".cache/qel-reports/ReportTemp")));
    EXPECT_EQ(ReportsDir(), Home(QStringLiteral("Documents/Reports")));
    EXPECT_EQ(SendDir(), Home(QStringLiteral("Documents/Out")));
    EXPECT_EQ(DataDir(Host()), Home(QStringLiteral(".local/share/qel-reports")));
    // Documents is only computed, never created.
    EXPECT_FALSE(QFileInfo::exists(Home(QStringLiteral("Documents")))) << "nothing made but the settings folder";
    // A folder of the same name is no marker.
    QFile::remove(Host(QString::fromLatin1(InstalledMarkerName)));
    // A folder in the marker's place must leave the program folder writable.
    QDir().mkpath(Host(QString::fromLatin1(InstalledMarkerName)));
    EXPECT_FALSE(IsInstalledProgram(Host()));
    EXPECT_TRUE(HostDirWritable(Host()));
}

TEST(UserFolders, FileSystemTellsWhetherAFolderIsWritable)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FolderWritable(dir.path()));
    // A missing folder is not writable by FolderWritable, yet HostDirWritable is expected to
    // report it as writable.
    EXPECT_FALSE(FolderWritable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(HostDirWritable(dir.filePath(QStringLiteral("missing"))));
    // Root ignores permission bits, so the read-only checks below would fail for root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(FolderWritable(dir.path()));
    EXPECT_FALSE(HostDirWritable(dir.path()));
    // Write permission is restored so that QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
