#include "xls/ExcelHooks.h"
#include "xls/XlsTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ExcelHooks, InstalledHooksReceiveTheCalls)
{
    QString shown;
    QString printed;
    const TShowWorkbookHook oldShow = SetShowWorkbookHook([&](const QString &file) { shown = file; });
    const TPrintWorkbookHook oldPrint =
        SetPrintWorkbookHook([&](const QString &file, const QString &printer) { printed = file + u'@' + printer; });
    ShowWorkbook(QStringLiteral("/tmp/a.xlsx"));
    PrintWorkbook(QStringLiteral("/tmp/b.xlsx"), QStringLiteral("Office"));
    EXPECT_EQ(shown, QStringLiteral("/tmp/a.xlsx"));
    EXPECT_EQ(printed, QStringLiteral("/tmp/b.xlsx@Office"));
    SetShowWorkbookHook(oldShow);
    SetPrintWorkbookHook(oldPrint);
}

TEST(ExcelHooks, DefaultsExplainWhatIsMissing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.xlsx"));
    try {
        DefaultPrintWorkbook(missing, QString());
        FAIL();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist")));
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    try {
        DefaultShowWorkbook(file);
        ADD_FAILURE();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no display"))) << e.message().toStdString();
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    try {
        DefaultPrintWorkbook(file, QStringLiteral("Office"));
        ADD_FAILURE();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("soffice) is not installed"))) << e.message().toStdString();
    }
    qputenv("PATH", path);
    if (!display.isNull())
        qputenv("DISPLAY", display);
    if (!wayland.isNull())
        qputenv("WAYLAND_DISPLAY", wayland);
}

// Without a display or without xdg-open the workbook cannot be shown; the
// error names the saved file, so a caller can tell the user where it is.
TEST(ExcelHooks, AMissingViewerNamesTheSavedWorkbook)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray path = qgetenv("PATH");
    qunsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char *Name;
        const char *Display;
    };
    for (const Case &c : {Case{"no display", nullptr}, Case{"no xdg-open", ":99"}}) {
        SCOPED_TRACE(c.Name);
        if (c.Display)
            qputenv("DISPLAY", c.Display);
        else
            qunsetenv("DISPLAY");
        qputenv("PATH", QFile::encodeName(dir.path()));
        try {
            DefaultShowWorkbook(file);
            ADD_FAILURE();
        } catch (const EWorkbookNotShown &e) {
            EXPECT_EQ(e.FileName(), file);
            EXPECT_TRUE(e.inheritsFrom(QStringLiteral("EWorkbookError")));
        }
    }
    qputenv("PATH", path);
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    if (!wayland.isNull())
        qputenv("WAYLAND_DISPLAY", wayland);
}
