// The console's settings: qel-console.ini beside the program, then the
// command line.

#include "HostSettings.h"

#include "rtl/testing/EnvScope.h"
#include "rtl/testing/HostDirAccessScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE here returns from this helper only, not from the calling test.
void WriteIni(const QTemporaryDir &dir, const QByteArray &text)
{
    QFile file(dir.filePath(QStringLiteral("qel-console.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(HostSettings, DefaultsBesideTheProgram)
{
    QTemporaryDir dir;
    // With no ini file and no arguments, every path is taken relative to the program folder.
    const THostSettings settings = ReadHostSettings(dir.path(), {});
    EXPECT_EQ(settings.DatabaseFile, dir.filePath(QStringLiteral("demo/qel-demo.db")));
    EXPECT_EQ(settings.DatabaseFile, DefaultDatabaseFile(dir.path()));
    EXPECT_EQ(settings.IniFile, dir.filePath(QStringLiteral("qel-console.ini")));
    EXPECT_EQ(settings.User, QStringLiteral("QEL"));
    EXPECT_EQ(settings.Schema, QStringLiteral("QEL"));
    EXPECT_EQ(settings.Command, THostCommand::Window);
}

TEST(HostSettings, IniThenCommandLine)
{
    QTemporaryDir dir;
    WriteIni(dir, "[Database]\nFile=data/x.db\nUser=OPERATOR\nSchema=QEL2\n"
                  "[Access]\n6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B02=10\n");
    THostSettings settings = ReadHostSettings(dir.path(), {});
    EXPECT_EQ(settings.DatabaseFile, dir.filePath(QStringLiteral("data/x.db")));
    EXPECT_EQ(settings.User, QStringLiteral("OPERATOR"));
    EXPECT_EQ(settings.Schema, QStringLiteral("QEL2"));
    // Looking up the lower-case id finds the upper-case key written in [Access], so keys are
    // matched without regard to case; an unknown id gives an empty string.
    EXPECT_EQ(settings.AccessOverride(QStringLiteral("6a0c3f51-2b7e-4d0a-9c11-0e5f3d2a7b02")), QStringLiteral("10"));
    EXPECT_EQ(settings.AccessOverride(QStringLiteral("other")), QString());

    // The command line overrides the ini: a relative --db is resolved against the current
    // directory rather than the program folder, --user replaces OPERATOR, the schema is kept from
    // the ini, and --script switches the command and keeps its file name as given.
    settings = ReadHostSettings(dir.path(), {QStringLiteral("--db"), QStringLiteral("y.db"), QStringLiteral("--user"),
                                             QStringLiteral("QEL"), QStringLiteral("--script"), QStringLiteral("s.qel")});
    EXPECT_EQ(settings.DatabaseFile, QDir::current().absoluteFilePath(QStringLiteral("y.db")));
    EXPECT_EQ(settings.User, QStringLiteral("QEL"));
    EXPECT_EQ(settings.Schema, QStringLiteral("QEL2"));
    EXPECT_EQ(settings.Command, THostCommand::Script);
    EXPECT_EQ(settings.ScriptFile, QStringLiteral("s.qel"));
}

// Only the default demo path, or --demo, lets a missing file become a demo
// database: a mistyped path must not give reports on made-up data.
TEST(HostSettings, DemoDatabaseOnlyAtTheDefaultPathOrWhenAsked)
{
    QTemporaryDir dir;
    struct {
        const char *ini;
        QStringList args;
        bool makeDemo;
    } const cases[] = {
        {"", {}, true},
        {"", {QStringLiteral("--db"), dir.filePath(QStringLiteral("demo/qel-demo.db"))}, true},
        {"", {QStringLiteral("--db"), dir.filePath(QStringLiteral("demo/qel-dmeo.db"))}, false},
        {"", {QStringLiteral("--db"), QStringLiteral("typo.db")}, false},
        {"", {QStringLiteral("--db"), QStringLiteral("typo.db"), QStringLiteral("--demo")}, true},
        {"[Database]\nFile=data/x.db\n", {}, false},
        {"[Database]\nFile=demo/qel-demo.db\n", {}, true},
    };
    for (const auto &c : cases) {
        // Each case rewrites the ini, an empty text giving an empty file, so no case inherits the
        // last one's settings.
        WriteIni(dir, c.ini);
        EXPECT_EQ(ReadHostSettings(dir.path(), c.args).MakeDemo, c.makeDemo) << c.ini << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(DefaultDatabaseFile(dir.path()), dir.filePath(QStringLiteral("demo/qel-demo.db")));
}

TEST(HostSettings, RefusesBadArguments)
{
    QTemporaryDir dir;
    // An unknown option, --db without a value and --schema with an empty value must each throw
    // EHostSettingsError.
    for (const QStringList &args : {QStringList{QStringLiteral("--frobnicate")}, QStringList{QStringLiteral("--db")},
                                    QStringList{QStringLiteral("--schema"), QString()}}) {
        EXPECT_THROW(ReadHostSettings(dir.path(), args), EHostSettingsError) << args.join(' ').toStdString();
    }
}

// An installed, read-only program folder: the console's INI is the user's
// copy of the program folder's one, and the database lives in the user's
// data folder.
TEST(HostSettings, ReadOnlyProgramFolderUsesTheUsersFolders)
{
    QTemporaryDir host;
    QTemporaryDir home;
    // HOME points at a temporary folder and both XDG variables are unset, so the user's folders
    // fall back to .config and .local/share under it; the access scope makes the program folder
    // count as read-only.
    const TEnvScope homeEnv("HOME", home.path().toLocal8Bit().constData());
    const TEnvScope config("XDG_CONFIG_HOME", nullptr);
    const TEnvScope data("XDG_DATA_HOME", nullptr);
    const THostDirAccessScope readOnly(THostDirAccess::ReadOnly);
    const QString userData = home.filePath(QStringLiteral(".local/share/qel-reports"));

    THostSettings settings = ReadHostSettings(host.path(), {});
    EXPECT_EQ(settings.DatabaseFile, userData + QStringLiteral("/demo/qel-demo.db"));
    EXPECT_EQ(settings.DatabaseFile, DefaultDatabaseFile(host.path()));
    // The ini path lies in the user's config folder, not beside the program.
    EXPECT_EQ(settings.IniFile, home.filePath(QStringLiteral(".config/qel-reports/qel-console.ini")));

    QTemporaryDir host2;
    // An ini written into the read-only program folder is still read, and its relative database
    // path is resolved against the user's data folder.
    WriteIni(host2, "[Database]\nFile=data/x.db\nUser=OPERATOR\n");
    settings = ReadHostSettings(host2.path(), {});
    EXPECT_EQ(settings.DatabaseFile, userData + QStringLiteral("/data/x.db"));
    EXPECT_EQ(settings.User, QStringLiteral("OPERATOR"));
}
