/*
 * Tests how workbooks are shown and printed. Installed hooks take calls in place of the defaults.
 * The default show and print raise EWorkbookError for a missing file, a missing display or a
 * program absent from PATH. A viewer that fails after it starts reaches a callback later, from the
 * event loop. An unshown workbook moves into the reports folder. Each test reads the environment
 * variables it changes before changing them, makes its calls, then puts the old values back, so
 * tests that run after it see the environment as it was.
 */
#include "xls/ExcelHooks.h"
#include "xls/XlsTypes.h"
#include "rtl/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ExcelHooks, InstalledHooksReceiveTheCalls)
{
    QString shown;
    QString printed;
    // Each setter returns the hook it replaces; both are kept and put back at the end, so later
    // tests reach the defaults again.
    const TShowWorkbookHook oldShow = SetShowWorkbookHook([&](const QString &file) { shown = file; });
    const TPrintWorkbookHook oldPrint =
        SetPrintWorkbookHook([&](const QString &file, const QString &printer) { printed = file + u'@' + printer; });
    // The public calls go through the installed hooks, so the lambdas only record their arguments
    // and no viewer or printer starts.
    ShowWorkbook(QStringLiteral("/tmp/a.xlsx"));
    PrintWorkbook(QStringLiteral("/tmp/b.xlsx"), QStringLiteral("Office"));
    EXPECT_EQ(shown, QStringLiteral("/tmp/a.xlsx"));
    // File and printer are joined with '@', so one comparison checks that both arguments arrived.
    EXPECT_EQ(printed, QStringLiteral("/tmp/b.xlsx@Office"));
    SetShowWorkbookHook(oldShow);
    SetPrintWorkbookHook(oldPrint);
}

TEST(ExcelHooks, DefaultsExplainWhatIsMissing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.xlsx"));
    // The file lies in a fresh temporary folder and was never created, so the print must throw;
    // FAIL() ends the test if it returns.
    try {
        DefaultPrintWorkbook(missing, QString());
        FAIL();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist")));
    }
    // qgetenv gives a null array for an unset variable; the restore at the end tests isNull, so a
    // variable that was unset stays unset.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    // Opening for writing creates an empty file, so the show below fails for want of a display,
    // not for want of the file.
    QFile(file).open(QIODevice::WriteOnly);
    try {
        DefaultShowWorkbook(file);
        ADD_FAILURE();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no display"))) << e.message().toStdString();
    }
    const QByteArray path = qgetenv("PATH");
    // PATH now names only the temporary folder, which holds no soffice, so the print cannot find
    // its program.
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
    // With WAYLAND_DISPLAY unset in both cases, only DISPLAY decides: first there is none, then
    // there is one but PATH holds no xdg-open.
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
            // The error names the file, and inheritsFrom shows it is also an EWorkbookError, so
            // handlers of the base type still catch it.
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

// A viewer that starts but fails (xdg-open with no program for .xlsx exits 3)
// is reported from the event loop with what it said; the window is not held
// up while it runs.
TEST(ExcelHooks, AViewerThatFailsAfterItsStartIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    QFile opener(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The fake xdg-open sleeps 0.2 s, writes its complaint to stderr and exits 3, so the failure
    // arrives only after the show has returned.
    opener.write("#!/bin/sh\nsleep 0.2\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray path = qgetenv("PATH");
    qputenv("DISPLAY", ":99");
    // The temporary folder comes first, so the fake is found before any real xdg-open; /usr/bin
    // and /bin stay so that sh and sleep resolve.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
    QString failedFile;
    QString reason;
    QElapsedTimer started;
    started.start();
    DefaultShowWorkbook(file, [&](const QString &f, const QString &r) {
        failedFile = f;
        reason = r;
    });
    // 150 ms is below the script's 200 ms sleep: a show that waited for the viewer would fail
    // here, and an empty failedFile shows the callback has not yet run.
    EXPECT_LT(started.elapsed(), 150) << "the show returns while the viewer runs";
    EXPECT_TRUE(failedFile.isEmpty());
    // The viewer's end is delivered only while events are processed; events are pumped in 50 ms
    // slices for at most 20 s.
    while (failedFile.isEmpty() && started.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qputenv("PATH", path);
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    EXPECT_EQ(failedFile, file);
    EXPECT_TRUE(reason.contains(QStringLiteral("no method available"))) << reason.toStdString();
}

// A workbook no viewer showed moves out of the temporary folder into the
// user's folder of reports, under a free name.
TEST(ExcelHooks, AnUnshownWorkbookIsKeptAmongTheReports)
{
    QTemporaryDir host;
    QTemporaryDir temp;
    const QByteArray hostDir = qgetenv("QEL_HOST_DIR");
    // The variable is set before ReportsDir is read, so the reports folder is taken with it in
    // force and lies under the test's own folder.
    qputenv("QEL_HOST_DIR", QFile::encodeName(host.path()));
    const QString reports = ReportsDir();
    ASSERT_TRUE(QDir().mkpath(reports));
    // An empty book.xlsx already holds the name in the reports folder, so the kept file must take
    // the next free one, book (2).xlsx.
    QFile(QDir(reports).filePath(QStringLiteral("book.xlsx"))).open(QIODevice::WriteOnly);
    const QString file = temp.filePath(QStringLiteral("book.xlsx"));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("workbook");
    made.close();
    const QString kept = KeepUnshownWorkbook(file);
    // The environment is restored before any check, so a failing ASSERT below cannot leave it
    // changed.
    if (hostDir.isNull())
        qunsetenv("QEL_HOST_DIR");
    else
        qputenv("QEL_HOST_DIR", hostDir);
    EXPECT_EQ(kept, QDir(reports).filePath(QStringLiteral("book (2).xlsx")));
    // The source is gone and the content reads back whole: the workbook was moved, not copied.
    EXPECT_FALSE(QFileInfo::exists(file));
    QFile read(kept);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("workbook"));
}
