/*
 * Tests uINIConfig's getters and setters against a real Settings.ini in a scratch host folder. The
 * fixture resets the configuration and makes a cwd folder below the host the current folder,
 * because the default send folder follows the current folder; TearDown restores both. Raw() reads
 * the file directly, bypassing the getters, to check what was written. The tests cover defaults
 * and the folders they create, and a read-only or installed program folder that moves settings and
 * work folders into the user's home. They also cover file permissions, blank folder values, and
 * the scrambled hexadecimal storage of the mail password.
 */
#include "uINIConfig.h"

#include "CoreATestSupport.h"

#include "rtl/CodePage.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "rtl/testing/EnvScope.h"
#include "rtl/testing/HostDirAccessScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class INIConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FinalizeINIConfig();
        m_savedCurrent = QDir::currentPath();
        QDir().mkpath(m_host.Path() + QStringLiteral("/cwd"));
        QDir::setCurrent(m_host.Path() + QStringLiteral("/cwd"));
    }
    void TearDown() override
    {
        QDir::setCurrent(m_savedCurrent);
        FinalizeINIConfig();
    }
    QString Host() const { return m_host.Path(); }
    TIniFile Raw() const { return TIniFile(Host() + QStringLiteral("/Settings.ini")); }

    THostDirScope m_host;
    QString m_savedCurrent;
};

TEST_F(INIConfigTest, FreshInstallationGivesDefaultsAndCreatesFolders)
{
    // Without a settings file the getters return defaults. Each folder ends with '/', and the
    // template and Reports folders are created on read.
    EXPECT_EQ(SettingsIniFileName(), Host() + QStringLiteral("/Settings.ini"));
    EXPECT_EQ(GetRepTmpltFldr(), Host() + QStringLiteral("/ReportTemplates/"));
    EXPECT_TRUE(QFileInfo(Host() + QStringLiteral("/ReportTemplates")).isDir());
    EXPECT_EQ(GetRepTempFldr(), Host() + QStringLiteral("/ReportTemp/"));
    EXPECT_EQ(GetSendRepFldr(), Host() + QStringLiteral("/cwd/Out/"));
    // The send folder is made by the first report put into it.
    EXPECT_FALSE(QFileInfo::exists(Host() + QStringLiteral("/cwd/Out")));
    EXPECT_EQ(GetAutoSaveFolder(), Host() + QStringLiteral("/Reports/"));
    EXPECT_TRUE(QFileInfo(Host() + QStringLiteral("/Reports")).isDir());
    // No folder is stored for section 17, so it falls back to the autosave folder.
    EXPECT_EQ(GetAutoSaveSectionFolder(17), Host() + QStringLiteral("/Reports/"));

    EXPECT_EQ(GetDefRepPeriod(), 0);
    EXPECT_TRUE(GetStoreSelect());
    EXPECT_FALSE(GetCurrDay());
    EXPECT_FALSE(GetDebugApply());
    EXPECT_FALSE(GetDebugLastPeriod());
    EXPECT_FALSE(GetDebugCAN());
    EXPECT_TRUE(GetRecyClear());
    EXPECT_TRUE(GetToPack());
    EXPECT_EQ(GetSendErrorTimeOut(), 30);
    EXPECT_EQ(GetSendErrorCount(), 3);
    EXPECT_EQ(GetLettersCount(), 1);
    EXPECT_EQ(GetSessionInterval(), 0);
    EXPECT_EQ(GetPort(), 0);
    EXPECT_FALSE(GetISPswrd());
    EXPECT_FALSE(GetMD5());
    EXPECT_EQ(GetSrv(), QString());
    EXPECT_EQ(GetUsr(), QString());
    EXPECT_EQ(GetWrd(), QString());
    EXPECT_EQ(GetFrom(), QString());
    EXPECT_EQ(GetTxt(), QString());
    EXPECT_EQ(GetExportType(), 0);
    EXPECT_EQ(GetScrambleKey(), DefaultScrambleKey);
    // Reading alone writes nothing.
    EXPECT_FALSE(QFile::exists(SettingsIniFileName()));
}

// An installed program: its folder is read-only, so the settings file is
// the user's copy of the program folder's one, workbooks are built in the
// user's cache and saved into the user's documents; the send folder stays
// below the current folder.
TEST_F(INIConfigTest, ReadOnlyProgramFolderSendsEverythingToTheUsersFolders)
{
    QTemporaryDir home;
    // HOME points at a scratch home and the XDG variables are cleared, so the user paths fall
    // under HOME's .config, .cache and Documents.
    const TEnvScope homeEnv("HOME", home.path().toLocal8Bit().constData());
    const TEnvScope config("XDG_CONFIG_HOME", nullptr);
    const TEnvScope cache("XDG_CACHE_HOME", nullptr);
    const THostDirAccessScope readOnly(THostDirAccess::ReadOnly);
    {
        QFile installed(Host() + QStringLiteral("/Settings.ini"));
        ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
        installed.write("[E-MAIL]\nSrv=smtp.example\n");
    }
    const QString user = home.filePath(QStringLiteral(".config/qel-reports/Settings.ini"));

    // With the program folder read-only, the settings file is the user copy, seeded from the
    // installed file. A setter then changes only that user copy.
    EXPECT_EQ(SettingsIniFileName(), user);
    EXPECT_EQ(GetSrv(), QStringLiteral("smtp.example"));
    SetSrv(QStringLiteral("mine.example"));
    EXPECT_EQ(TIniFile(user).ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Srv"), QString()),
              QStringLiteral("mine.example"));
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Srv"), QString()),
              QStringLiteral("smtp.example"));

    EXPECT_EQ(GetRepTempFldr(), home.filePath(QStringLiteral(".cache/qel-reports/ReportTemp/")));
    EXPECT_TRUE(QFileInfo(GetRepTempFldr()).isDir());
    EXPECT_EQ(GetAutoSaveFolder(), home.filePath(QStringLiteral("Documents/Reports/")));
    EXPECT_TRUE(QFileInfo(GetAutoSaveFolder()).isDir());
    EXPECT_EQ(GetSendRepFldr(), Host() + QStringLiteral("/cwd/Out/"));
    EXPECT_EQ(GetRepTmpltFldr(), Host() + QStringLiteral("/ReportTemplates/"));
    // A blank temp folder is stored as its default, which here is the user's cache path.
    SetRepTempFldr(QString());
    EXPECT_EQ(TIniFile(user).ReadString(QStringLiteral("COM_SETTINGS"), QStringLiteral("RepTempFldr"), QString()),
              home.filePath(QStringLiteral(".cache/qel-reports/ReportTemp/")));
    // Nothing written beside the program but the folders the test itself reads.
    EXPECT_FALSE(QFileInfo::exists(Host() + QStringLiteral("/ReportTemp")));
    EXPECT_FALSE(QFileInfo::exists(Host() + QStringLiteral("/Reports")));
}

// An installed program (the package's marker beside it) is started from a
// menu, in any folder: its default send folder is Out beside the user's
// Reports. A send folder of the settings is used as it stands. No getter or
// setter makes the send folder; the program folder stays as it was, though
// it is writable.
TEST_F(INIConfigTest, InstalledProgramSendsFromBesideTheUsersReports)
{
    QTemporaryDir home;
    const TEnvScope homeEnv("HOME", home.path().toLocal8Bit().constData());
    const TEnvScope config("XDG_CONFIG_HOME", nullptr);
    const TEnvScope cache("XDG_CACHE_HOME", nullptr);
    {
        QFile marker(Host() + QStringLiteral("/") + QString::fromLatin1(InstalledMarkerName));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const QString out = home.filePath(QStringLiteral("Documents/Out"));
    // The marker alone makes the default send folder Documents/Out in the scratch home, even
    // though the host folder is writable.
    EXPECT_EQ(GetSendRepFldr(), out + QStringLiteral("/"));
    EXPECT_EQ(GetAutoSaveFolder(), home.filePath(QStringLiteral("Documents/Reports/")));
    // A blank value stores that default; neither the setter nor the getter creates the folder.
    SetSendRepFldr(QStringLiteral(" "));
    const QString user = home.filePath(QStringLiteral(".config/qel-reports/Settings.ini"));
    EXPECT_EQ(TIniFile(user).ReadString(QStringLiteral("E-MAIL"), QStringLiteral("SendRepFldr"), QString()),
              out + QStringLiteral("/"));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(Host() + QStringLiteral("/cwd/Out")));

    const QString named = home.filePath(QStringLiteral("mail/outbox"));
    SetSendRepFldr(named);
    EXPECT_EQ(GetSendRepFldr(), named + QStringLiteral("/"));
    EXPECT_FALSE(QFileInfo::exists(named));
    // Only cwd and the marker sit in the program folder, so no settings file or report folder was
    // written beside it.
    EXPECT_EQ(QDir(Host()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("cwd"), QString::fromLatin1(InstalledMarkerName)}));
}

TEST_F(INIConfigTest, ValuesGoStraightToTheFile)
{
    SetPort(2525);
    SetSrv(QStringLiteral("smtp.example"));
    SetISPswrd(true);
    SetDebugApply(true);
    // Each setter writes at once, and booleans are stored as 1.
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Port"), QString()), QStringLiteral("2525"));
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("ISPswrd"), QString()), QStringLiteral("1"));
    EXPECT_EQ(Raw().ReadString(QStringLiteral("Trelby_SETTINGS"), QStringLiteral("Apply"), QString()),
              QStringLiteral("1"));
    // Written by someone else: read anew.
    Raw().WriteString(QStringLiteral("E-MAIL"), QStringLiteral("Port"), QStringLiteral("not a number"));
    // A port that is not a number reads as 0, its default.
    EXPECT_EQ(GetPort(), 0);
    Raw().WriteInteger(QStringLiteral("EXPORT_SETTINGS"), QStringLiteral("Export_Type"), 1);
    EXPECT_EQ(GetExportType(), 1);
    EXPECT_EQ(GetSrv(), QStringLiteral("smtp.example"));
    EXPECT_TRUE(GetISPswrd());
}

TEST_F(INIConfigTest, SettingsFileIsReadableByItsOwnerOnly)
{
    // A file left readable by everyone is tightened by the next write.
    QFile old(SettingsIniFileName());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[COM_SETTINGS]\nCurrDay=1\n");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Any write, here SetUsr, sets the file to owner-only and keeps its content, so CurrDay=1
    // still reads back.
    SetUsr(QStringLiteral("user"));
    EXPECT_TRUE(GetCurrDay());
    const QFile::Permissions p = QFile::permissions(SettingsIniFileName());
    EXPECT_TRUE(p & QFile::ReadOwner);
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST_F(INIConfigTest, DefRepPeriodTakesTheLowEightBits)
{
    // Only the low byte is kept: 257 reads as 1 and 256 as 0. In these cases 5 and -1 also read as
    // 0, so only 0 and 1 come back.
    const std::pair<int, int> cases[] = {{5, 0}, {-1, 0}, {1, 1}, {0, 0}, {256, 0}, {257, 1}};
    for (const auto &[stored, expected] : cases) {
        SetDefRepPeriod(stored);
        EXPECT_EQ(GetDefRepPeriod(), expected) << stored;
    }
}

TEST_F(INIConfigTest, FolderSettersPutTheDefaultInPlaceOfBlank)
{
    // Blank or empty folder values are replaced by the default before they are written.
    SetSendRepFldr(QStringLiteral("   "));
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("SendRepFldr"), QString()),
              Host() + QStringLiteral("/cwd/Out/"));
    SetRepTempFldr(QString());
    EXPECT_EQ(Raw().ReadString(QStringLiteral("COM_SETTINGS"), QStringLiteral("RepTempFldr"), QString()),
              Host() + QStringLiteral("/ReportTemp/"));
    SetAutoSaveFolder(QString());
    EXPECT_EQ(GetAutoSaveFolder(), Host() + QStringLiteral("/Reports/"));

    // The value is trimmed and given a trailing '/', and the folder is created.
    SetRepTmpltFldr(QStringLiteral("  ") + Host() + QStringLiteral("/tpl  "));
    EXPECT_EQ(GetRepTmpltFldr(), Host() + QStringLiteral("/tpl/"));
    EXPECT_TRUE(QFileInfo(Host() + QStringLiteral("/tpl")).isDir());
}

TEST_F(INIConfigTest, StoredFoldersAreReadAsStoredAndCreated)
{
    Raw().WriteString(QStringLiteral("COM_SETTINGS"), QStringLiteral("AutoSaveFolder"), Host() + QStringLiteral("/a"));
    EXPECT_EQ(GetAutoSaveFolder(), Host() + QStringLiteral("/a")); // no delimiter added
    EXPECT_TRUE(QFileInfo(Host() + QStringLiteral("/a")).isDir());
    // For the send folder, backslashes become '/' and a trailing '/' is added.
    Raw().WriteString(QStringLiteral("E-MAIL"), QStringLiteral("SendRepFldr"), Host() + QStringLiteral("\\send"));
    EXPECT_EQ(GetSendRepFldr(), Host() + QStringLiteral("/send/"));
    Raw().WriteString(QStringLiteral("AGENT_AUTOSAVE"), QStringLiteral("Path"), Host() + QStringLiteral("/agent"));
    // Section 3 reads the Path key of AGENT_AUTOSAVE.
    EXPECT_EQ(GetAutoSaveSectionFolder(3), Host() + QStringLiteral("/agent/"));
    // A folder that cannot be made is still returned.
    Raw().WriteString(QStringLiteral("COM_SETTINGS"), QStringLiteral("RepTempFldr"),
                      QStringLiteral("/proc/no-such/temp/"));
    EXPECT_EQ(GetRepTempFldr(), QStringLiteral("/proc/no-such/temp/"));
}

TEST_F(INIConfigTest, TxtKeepsItsEdgeBlanks)
{
    SetTxt(QStringLiteral(" hello "));
    EXPECT_EQ(GetTxt(), QStringLiteral(" hello "));
    QFile file(SettingsIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file keeps quotes around the value, so the edge blanks survive a reread.
    EXPECT_TRUE(file.readAll().contains("Txt=\" hello \""));
}

TEST_F(INIConfigTest, PasswordIsStoredScrambledAndReadBack)
{
    const QString passwords[] = {QStringLiteral("secret"), QStringLiteral("пароль №1"), QStringLiteral(" a=b;\" ")};
    for (const QString &password : passwords) {
        SetWrd(password);
        const QString stored = Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString());
        // Stored as hex, two characters for each Windows-1251 byte of the password, and not
        // containing the plain text.
        EXPECT_EQ(stored.size(), 2 * EncodeText(password, TCodePage::Windows1251).size());
        EXPECT_FALSE(stored.contains(password));
        EXPECT_EQ(GetWrd(), password);
    }
    SetWrd(QString());
    // An empty password writes an empty value rather than removing the key, since the "x" default
    // is not returned.
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QStringLiteral("x")), QString());
    EXPECT_EQ(GetWrd(), QString());
}

TEST_F(INIConfigTest, ScrambleKnownAnswerAndEveryByte)
{
    // "AB" with key 0xA7: 0x41+0xA7 = 0xE8, 0x42+2*0xA7 = 0x190 -> 0x90.
    SetWrd(QStringLiteral("AB"));
    EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString()), QStringLiteral("E890"));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // Unscrambling a scrambled buffer of all 256 byte values gives it back for each key tried.
    for (int key : {0, 1, 0xA7, 0xFF})
        EXPECT_EQ(ScrambleMailPassword(ScrambleMailPassword(all, false, quint8(key)), true, quint8(key)), all) << key;
}

TEST_F(INIConfigTest, KeyIsASetting)
{
    SetWrd(QStringLiteral("pw"));
    const QString storedWithDefault = Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString());
    // WrdKey overrides DefaultScrambleKey. The value stored under the old key no longer decodes to
    // "pw", and a new SetWrd stores different text that does.
    Raw().WriteInteger(QStringLiteral("E-MAIL"), QStringLiteral("WrdKey"), 3);
    EXPECT_EQ(GetScrambleKey(), 3);
    EXPECT_NE(GetWrd(), QStringLiteral("pw"));
    SetWrd(QStringLiteral("pw"));
    EXPECT_NE(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString()), storedWithDefault);
    EXPECT_EQ(GetWrd(), QStringLiteral("pw"));
}

TEST_F(INIConfigTest, OlderRawPasswordIsRewrittenAsHex)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ABC"), QStringLiteral("414243")}, // odd length
        {QStringLiteral("zz"), QStringLiteral("7A7A")},    // not hexadecimal
    };
    for (const auto &[raw, hex] : cases) {
        // A stored value that is not valid hex, through odd length or its characters, is taken as
        // raw bytes. It is unscrambled with the default key, decoded as Windows-1251, and
        // rewritten as upper-case hex of those bytes.
        Raw().WriteString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), raw);
        const QByteArray expected =
            ScrambleMailPassword(QByteArray::fromHex(hex.toLatin1()), true, quint8(DefaultScrambleKey));
        EXPECT_EQ(GetWrd(), DecodeText(expected, TCodePage::Windows1251)) << raw.toStdString();
        EXPECT_EQ(Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString()), hex);
    }
    // Lower-case hexadecimal is read as it is.
    SetWrd(QStringLiteral("Q"));
    const QString stored = Raw().ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QString());
    Raw().WriteString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), stored.toLower());
    EXPECT_EQ(GetWrd(), QStringLiteral("Q"));
}

} // namespace
