#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/IniFile.h"
#include "rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "LockedFileWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("Settings.ini")) const { return m_dir.filePath(name); }

    void writeRaw(const QByteArray &bytes, const QString &name = QStringLiteral("Settings.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readRaw(const QString &name = QStringLiteral("Settings.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

const QByteArray kSample =
    "\xEF\xBB\xBF"
    "orphan=ignored\n"
    "; a comment\n"
    "[COM_SETTINGS]\n"
    "  AutoSaveFolder  =  \"/data/out\"  \n"
    "RepTmpltFldr='/t/'\n"
    "Half=\"open\n"
    "Empty=\n"
    "Dup=first\n"
    "dup=second\n"
    "NoEquals line\n"
    "\n"
    "[E-MAIL]\n"
    "Port=25\n"
    "Hex=0x1F\n"
    "[com_settings]\n"
    "Later=hidden\n";

} // namespace

TEST_F(IniFileTest, ReadsWithPrivateProfileRules)
{
    writeRaw(kSample);
    const TIniFile ini(path());
    const struct {
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"COM_SETTINGS", "AutoSaveFolder", "/data/out"}, // blanks trimmed, quotes stripped
        {"com_settings", "autosavefolder", "/data/out"}, // no letter case
        {"COM_SETTINGS", "RepTmpltFldr", "/t/"},
        {"COM_SETTINGS", "Half", "\"open"},              // only a matching pair is stripped
        {"COM_SETTINGS", "Empty", ""},                   // present and empty: not the default
        {"COM_SETTINGS", "DUP", "first"},                // the first key of a name counts
        {"COM_SETTINGS", "Later", "default"},            // the first section of a name counts
        {"COM_SETTINGS", "orphan", "default"},
        {"E-MAIL", "Port", "25"},
        {"Nowhere", "Port", "default"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("default")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("E-MAIL"), QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("COM_SETTINGS"), QStringLiteral("E-MAIL")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("com_settings")),
              QStringList({QStringLiteral("AutoSaveFolder"), QStringLiteral("RepTmpltFldr"), QStringLiteral("Half"),
                           QStringLiteral("Empty"), QStringLiteral("Dup")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("E-MAIL")),
              QStringList({QStringLiteral("Port=25"), QStringLiteral("Hex=0x1F")}));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("COM_SETTINGS"), QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("COM_SETTINGS"), QStringLiteral("Port")));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading)
{
    const TIniFile ini(path(QStringLiteral("sub/none.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 30), 30);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("sub/none.ini"))));
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndGoStraightToTheFile)
{
    writeRaw("; settings\r\n[A]\r\nx=1\r\n; keep me\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile writer(path());
    const TIniFile reader(path()); // a second object sees every write at once
    writer.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));   // replaces, keeps spelling
    writer.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("new"));  // after the last key of A
    writer.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("two\nlines"));
    EXPECT_EQ(readRaw(), QByteArray("; settings\r\n[A]\r\nx=10\r\n; keep me\r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n"
                                    "[C]\r\nw=two lines\r\n"));
    EXPECT_EQ(reader.ReadString(QStringLiteral("A"), QStringLiteral("z"), QString()), QStringLiteral("new"));

    writer.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    writer.EraseSection(QStringLiteral("b"));
    writer.DeleteKey(QStringLiteral("Nowhere"), QStringLiteral("X"));
    EXPECT_EQ(readRaw(), QByteArray("; settings\r\n[A]\r\n; keep me\r\nz=new\r\n\r\n[C]\r\nw=two lines\r\n"));

    writeRaw("[A]\nx=external\n"); // changed behind the object's back
    EXPECT_EQ(reader.ReadString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("external"));
}

TEST_F(IniFileTest, FirstWriteCreatesFoldersAndByteOrderMarkIsKept)
{
    TIniFile fresh(path(QStringLiteral("a/b/ComFormGFG.INI")));
    fresh.WriteBool(QStringLiteral("FRM_POS_ORDERBY"), QStringLiteral("SAVE"), false);
    EXPECT_EQ(readRaw(QStringLiteral("a/b/ComFormGFG.INI")), QByteArray("[FRM_POS_ORDERBY]\nSAVE=0\n"));

    writeRaw("\xEF\xBB\xBF[S]\nk=1\n");
    TIniFile ini(path());
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), -5);
    EXPECT_EQ(readRaw(), QByteArray("\xEF\xBB\xBF[S]\nk=-5\n"));
    // Only the lock file of the writes stays beside the settings.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".*.ini.*")}, QDir::Hidden | QDir::Files),
              QStringList{QStringLiteral(".Settings.ini.lock")})
        << "temporary files left behind";
}

TEST_F(IniFileTest, TypedValuesWithDefaultsThatNeverFail)
{
    const TFormatSettingsScope scope(RussianFormatSettings());
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("f"), QStringLiteral("1.5"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("dt"), QStringLiteral("05.01.2026 14:07:09"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("comma"), QStringLiteral("2,25"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("bad"), QStringLiteral("abc"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("two"), QStringLiteral("2"));
    const QString s = QStringLiteral("S");
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("f"), 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("comma"), 0), 2.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("bad"), -1), -1);
    EXPECT_EQ(ini.ReadDateTime(s, QStringLiteral("dt"), QDateTime()), QDateTime(QDate(2026, 1, 5), QTime(14, 7, 9)));
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("bad"), 7), 7);
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("two"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("bad"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bad"), true));
}

TEST_F(IniFileTest, SectionListing)
{
    writeRaw("[Empty]\n[Full]\nk=v\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Empty"), QStringLiteral("Full")}));
}

TEST_F(IniFileTest, OwnerOnlyFilesAndKeptPermissions)
{
    TIniFile secret(path(QStringLiteral("Secret.ini")), TIniFileMode::OwnerOnly);
    secret.WriteString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QStringLiteral("A1B2"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto groupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("Secret.ini"))) & (ownerOnly | groupOther), ownerOnly);

    writeRaw("[S]\n");
    QFile::setPermissions(path(), ownerOnly | QFileDevice::ReadGroup);
    TIniFile shared(path());
    shared.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(QFile::permissions(path()) & (ownerOnly | groupOther), ownerOnly | QFileDevice::ReadGroup);
}

TEST_F(IniFileTest, BadNamesAndUnwritableFilesRaise)
{
    TIniFile ini(path());
    EXPECT_THROW(ini.WriteString(QStringLiteral("A]B"), QStringLiteral("k"), QString()), EInOutError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("A"), QStringLiteral("k=1"), QString()), EInOutError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("A"), QStringLiteral(" "), QString()), EInOutError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("A\nB"), QStringLiteral("k"), QString()), EInOutError);
    EXPECT_FALSE(QFile::exists(path()));

    writeRaw("x", QStringLiteral("plainfile"));
    TIniFile blocked(path(QStringLiteral("plainfile/Settings.ini")));
    try {
        blocked.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        ADD_FAILURE();
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TIniFile.WriteString: unable to write to "))) << e.what();
    }
    EXPECT_EQ(blocked.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, AFailedWriteSaysWhyAndKeepsTheFile)
{
    writeRaw("[S]\nold=1\n");
    TIniFile ini(path());
    // A file size limit fails the write as a full disk does, with the system's reason.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    QString message;
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("long"), QString(200, QLatin1Char('x')));
    } catch (const EInOutError &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(message.startsWith(QStringLiteral("TIniFile.WriteString: unable to write to ") + path())) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << message.toStdString();
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("old"), QString()), QStringLiteral("1"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".Settings.ini.lock"), QStringLiteral("Settings.ini")}))
        << "the temporary file is left";
}

// A window writes back the values it read: such a write leaves the file as it
// is, so that it cannot fail on a full disk. A write that changes a value
// still fails there.
TEST_F(IniFileTest, AWriteOfTheValueAKeyHoldsLeavesTheFileAlone)
{
    const QByteArray before("[S]\nsame = v\nquoted=\"q\"\n");
    writeRaw(before);
    struct stat was {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &was), 0);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &limit);
    TIniFile ini(path());
    QString unchanged;
    QString changed;
    try {
        ini.WriteString(QStringLiteral("s"), QStringLiteral("SAME"), QStringLiteral("v"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("quoted"), QStringLiteral("\"q\""));
    } catch (const EInOutError &e) {
        unchanged = e.message();
    }
    try {
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("same"), 0);
    } catch (const EInOutError &e) {
        changed = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(unchanged.isEmpty()) << unchanged.toStdString();
    EXPECT_TRUE(changed.startsWith(QStringLiteral("TIniFile.WriteString: unable to write to "))) << changed.toStdString();
    EXPECT_EQ(readRaw(), before);
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the file was replaced";
    ini.WriteString(QStringLiteral("S"), QStringLiteral("same"), QStringLiteral("w"));
    EXPECT_EQ(readRaw(), QByteArray("[S]\nsame=w\nquoted=\"q\"\n"));
}

TEST_F(IniFileTest, LinksStayLinksAndUnreadableFilesAreNotReplaced)
{
    writeRaw("[S]\nold=1\n", QStringLiteral("real.ini"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.ini")), path(QStringLiteral("link.ini"))));
    TIniFile viaLink(path(QStringLiteral("link.ini")));
    viaLink.WriteString(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.ini"))).isSymLink());
    EXPECT_EQ(readRaw(QStringLiteral("real.ini")), QByteArray("[S]\nold=1\nnew=2\n"));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dir.ini"))); // exists, cannot be read as a file
    TIniFile unreadable(path(QStringLiteral("dir.ini")));
    EXPECT_EQ(unreadable.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    try {
        unreadable.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        ADD_FAILURE();
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TIniFile.WriteString: unable to read "))) << e.what();
    }
}

namespace {

// Runs `work` in a child process; answers its pid.
template <typename Work>
pid_t inChild(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    return child;
}

int exitCode(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Consoles sharing a settings folder write at the same moments, each its own
// keys, some into one section: every key each wrote is in the file at the end,
// and no section is lost.
TEST_F(IniFileTest, ProcessesSharingTheFileLoseNoWrite)
{
    constexpr int kWriters = 6;
    constexpr int kKeys = 20;
    writeRaw("; the suite's window settings\n[Shared]\nkept=1\n", QStringLiteral("ComFormGFG.INI"));
    const QString file = path(QStringLiteral("ComFormGFG.INI"));
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(inChild([&] {
            TIniFile ini(file);
            for (int k = 0; k < kKeys; ++k) {
                ini.WriteInteger(QStringLiteral("Window%1").arg(w), QStringLiteral("Period%1").arg(k), k);
                ini.WriteInteger(QStringLiteral("Shared"), QStringLiteral("w%1k%2").arg(w).arg(k), w * 100 + k);
            }
            ini.DeleteKey(QStringLiteral("Window%1").arg(w), QStringLiteral("Period0"));
        }));
    for (const pid_t writer : writers)
        ASSERT_EQ(exitCode(writer), 0);
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Shared"), QStringLiteral("kept"), 0), 1);
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(ini.ReadSection(QStringLiteral("Window%1").arg(w)).size(), kKeys - 1) << "window " << w;
        for (int k = 1; k < kKeys; ++k)
            lost += ini.ReadInteger(QStringLiteral("Window%1").arg(w), QStringLiteral("Period%1").arg(k), -1) != k;
        for (int k = 0; k < kKeys; ++k)
            lost += ini.ReadInteger(QStringLiteral("Shared"), QStringLiteral("w%1k%2").arg(w).arg(k), -1) != w * 100 + k;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(readRaw(QStringLiteral("ComFormGFG.INI")).startsWith("; the suite's window settings\n"));
}

// A power cut just after a write must not bring the old file back: the
// folder is flushed after the rename.
TEST_F(IniFileTest, AWriteFlushesTheFolderAfterTheRename)
{
    QStringList flushed;
    const TFileFaultHook previous = SetFileFaultHook([&](TFileStep step, const QString &where) {
        if (step == TFileStep::SyncFolder)
            flushed << QFileInfo(where).absoluteFilePath();
        return 0;
    });
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("a"));
    SetFileFaultHook(previous);
    const QString folder = QFileInfo(m_dir.path()).absoluteFilePath();
    EXPECT_EQ(flushed, (QStringList{folder, folder}));
}

// Temporary files of writes a kill stopped go with the next write; one that
// a live process is writing stays, as do the lock file and files of other
// names. The settings file keeps its mode.
TEST_F(IniFileTest, AWriteRemovesTheTemporaryFilesOfStoppedWrites)
{
    writeRaw("[S]\na=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    const QString dead = path(QStringLiteral(".Settings.ini.Xk3q9Z"));
    const QString live = path(QStringLiteral(".Settings.ini.aB7c0D"));
    const QString otherName = path(QStringLiteral(".Settings.ini.backup1"));
    const QString otherFile = path(QStringLiteral(".Other.ini.Qw12Er"));
    TLockedFileWriter stopped(dead, false, "[half", 0600);
    TLockedFileWriter writing(live, true, "[half", 0600);
    writeRaw("x", QStringLiteral(".Settings.ini.backup1"));
    writeRaw("x", QStringLiteral(".Other.ini.Qw12Er"));
    ASSERT_TRUE(QFileInfo::exists(dead));

    TIniFile(path()).WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(otherName));
    EXPECT_TRUE(QFileInfo::exists(otherFile));
    EXPECT_EQ(readRaw(), QByteArray("[S]\na=1\nb=2\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    writing.End();
    TIniFile(path()).WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("3"));
    EXPECT_FALSE(QFileInfo::exists(live));
}
