#include "rtl/HostPaths.h"

#include "rtl/testing/EnvScope.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int localFunction() { return 1; }

} // namespace

TEST(HostPathsTest, HostFolderComesFromTheEnvironmentOrTheProgram)
{
    {
        const TEnvScope env("QEL_HOST_DIR", "/opt/qel/bin/");
        EXPECT_EQ(HostExeDir(), QStringLiteral("/opt/qel/bin"));
    }
    {
        const TEnvScope env("QEL_HOST_DIR", nullptr);
        EXPECT_EQ(HostExeDir(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
    }
    EXPECT_EQ(CurrentDir(), QDir::currentPath());
}

TEST(HostPathsTest, ModuleFileOfAnAddress)
{
    const QString library = ModuleFilePath(reinterpret_cast<const void *>(&HostExeDir));
    EXPECT_TRUE(library.endsWith(QStringLiteral("/libqel_rtl.so"))) << library.toStdString();
    EXPECT_TRUE(QFileInfo(library).isAbsolute());
    EXPECT_EQ(ModuleFilePath(reinterpret_cast<const void *>(&localFunction)),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    EXPECT_EQ(ModuleFilePath(nullptr), QString());
}

TEST(HostPathsTest, FileNameParts)
{
    const struct {
        const char *name;
        const char *path;
        const char *file;
        const char *ext;
        const char *changed; // ChangeFileExt(name, ".xlsx")
    } cases[] = {
        {"/a/b/Report.xls", "/a/b/", "Report.xls", ".xls", "/a/b/Report.xlsx"},
        {"Report", "", "Report", "", "Report.xlsx"},
        {"/a.b/Report", "/a.b/", "Report", "", "/a.b/Report.xlsx"},
        {"/a/b/", "/a/b/", "", "", "/a/b/.xlsx"},
        {"arc.tar.gz", "", "arc.tar.gz", ".gz", "arc.tar.xlsx"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(ExtractFilePath(name), QString::fromLatin1(c.path)) << c.name;
        EXPECT_EQ(ExtractFileName(name), QString::fromLatin1(c.file)) << c.name;
        EXPECT_EQ(ExtractFileExt(name), QString::fromLatin1(c.ext)) << c.name;
        EXPECT_EQ(ChangeFileExt(name, QStringLiteral(".xlsx")), QString::fromLatin1(c.changed)) << c.name;
    }
    EXPECT_EQ(ChangeFileExt(QStringLiteral("a/b.txt"), QString()), QStringLiteral("a/b"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
}

TEST(HostPathsTest, BackslashJoinsBecomeSlashJoins)
{
    EXPECT_EQ(SlashPath(QStringLiteral("ReportTemplates\\QEL_PosRep.xlsx")), QStringLiteral("ReportTemplates/QEL_PosRep.xlsx"));
    EXPECT_EQ(SlashPath(QStringLiteral("/host/\\Reports\\\\x\\")), QStringLiteral("/host/Reports/x/"));
    EXPECT_EQ(JoinPath({QStringLiteral("/host/bin/"), QStringLiteral("ReportTemplates\\")}),
              QStringLiteral("/host/bin/ReportTemplates/"));
    EXPECT_EQ(JoinPath({QStringLiteral("/host"), QStringLiteral("\\Reports")}), QStringLiteral("/host/Reports"));
    EXPECT_EQ(JoinPath({QStringLiteral("/out"), QString(), QStringLiteral("a@b.ru"), QStringLiteral("2026-01-05")}),
              QStringLiteral("/out/a@b.ru/2026-01-05"));
    EXPECT_EQ(JoinPath({QStringLiteral("rel"), QStringLiteral("Settings.ini")}), QStringLiteral("rel/Settings.ini"));
}
