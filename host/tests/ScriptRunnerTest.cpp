// Scripted runs over the plain test deliverable: every step drives its
// control, boxes and answers are written out, and each kind of failure stops
// the run naming the step. Last, qel-console itself with --list and --script.

#include "ConsoleHost.h"
#include "HostDisplay.h"
#include "OffscreenNoise.h"
#include "HostTestFolder.h"
#include "ScriptRunner.h"
#include "ServiceLibrary.h"

#include "Pelmora/Pelmora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Each test gets a fresh host folder that links only QelTestPlain.so, with QEL_HOST_DIR pointing
// at it for the test's lifetime, and a temporary folder m_out for the files the tests write.
class ScriptRunnerTest : public ::testing::Test {
protected:
    // Runs the script; the output lands in Output().
    bool Run(const QString &script)
    {
        // Cleared so each run's checks see only its own output; several tests call Run more than
        // once.
        m_output.clear();
        // The host is local, so every Run starts with a new host on the shared demo database.
        TConsoleHost host(m_folder.Settings(), m_folder.Path());
        QTextStream out(&m_output);
        TScriptRunner runner(host, out);
        // A failed run keeps the runner's failure text in m_failure for the assertions.
        const bool ok = runner.Run(ParseScript(script));
        m_failure = runner.Failure();
        return ok;
    }

    // Declared before m_out, so the host folder and QEL_HOST_DIR are in place before anything else
    // in the fixture.
    THostTestFolder m_folder{{QStringLiteral("QelTestPlain.so")}};
    QTemporaryDir m_out;
    QString m_output;
    QString m_failure;
};

} // namespace

TEST_F(ScriptRunnerTest, DrivesEveryKindOfControl)
{
    const QString folder = m_out.filePath(QStringLiteral("saved"));
    // Each step drives one control: tick drives RepItemBox, mark drives DBGrid1's rows, period
    // takes both an ISO date and a dd.mm.yyyy date, mode and folder set ReportSettings1, set
    // drives a named control, and run presses RepBtn.
    const bool ok = Run(QStringLiteral("open QelTestPlain\n"
                                       "tick \"Оборот по картам\"\n"
                                       "mark \"АЗС 2\" \"АЗС 3\"\n"
                                       "period 2026-11-01 30.11.2026\n"
                                       "mode save\n"
                                       "folder %1\n"
                                       "set edtName Иван\n"
                                       "set cmbKind second\n"
                                       "set SelectionBox Невыделенные\n"
                                       "set PageControlItems 1\n"
                                       "run\n")
                            .arg(folder));
    ASSERT_TRUE(ok) << m_failure.toStdString() << "\n" << m_output.toStdString();
    // The end date 30.11.2026 is expected as the end of that day, 23:59:59. Невыделенные is
    // expected as group=1 and the second page as page=1. requests=1 follows from the handshake
    // running once per process.
    for (const QString &line : {QStringLiteral("window [Проверочный сервис]"),
                                QStringLiteral("schema=QEL session=yes requests=1"), QStringLiteral("access=1"),
                                QStringLiteral("ticked=Оборот по картам"), QStringLiteral("marked=АЗС 2,АЗС 3"),
                                QStringLiteral("period=2026-11-01T00:00:00..2026-11-30T23:59:59"),
                                QStringLiteral("mode=1 save=") + folder,
                                QStringLiteral("name=Иван option=0 kind=second group=1 page=1")}) {
        // Each line is checked with contains, so order and other output do not matter.
        EXPECT_TRUE(m_output.contains(line)) << line.toStdString() << "\n" << m_output.toStdString();
    }
}

// A folder is taken from the current folder and written clean: "." is the
// current folder itself, so saved paths and the run summary read without a
// "/./" in them.
TEST_F(ScriptRunnerTest, FolderIsTheCleanPathFromTheCurrentFolder)
{
    // The current folder is process-wide, so it is put back at the end.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_out.path()));
    // Read back after the change rather than taken from m_out, so the expected paths match the
    // form QDir reports.
    const QString here = QDir::currentPath();
    // Only "a" is created; "a/../b" still expects here/b, so the folder is cleaned as text and
    // need not exist.
    QDir().mkpath(here + QStringLiteral("/a"));
    const struct {
        const char *Folder;
        QString Expected;
    } cases[] = {{".", here}, {"./a/", here + QStringLiteral("/a")}, {"a/../b", here + QStringLiteral("/b")}};
    for (const auto &c : cases) {
        const bool ok = Run(QStringLiteral("open QelTestPlain\nmode save\nfolder %1\nrun\n").arg(QString::fromUtf8(c.Folder)));
        EXPECT_TRUE(ok) << m_failure.toStdString();
        // The newline after the path makes a leftover trailing "/" or "/." fail the match.
        EXPECT_TRUE(m_output.contains(QStringLiteral("mode=1 save=") + c.Expected + QLatin1Char('\n')))
            << c.Folder << "\n" << m_output.toStdString();
    }
    QDir::setCurrent(saved);
}

// A script names reports and list items in either language: the test
// window's lists are Russian, the script names them in English, and it runs
// the same for a Russian and an English user.
TEST_F(ScriptRunnerTest, NamesItemsInEitherLanguage)
{
    // Resets the language even when an ASSERT ends the test early.
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    for (const int lang : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SetUserAppLangId(lang);
        // English names reach the Russian lists: "Turnover by cards" ticks the second report and
        // "Unmarked" picks index 1.
        ASSERT_TRUE(Run(QStringLiteral("open QelTestPlain\ntick \"Turnover by cards\"\nset SelectionBox Unmarked\nrun\nclose\n")))
            << m_failure.toStdString() << "\n" << m_output.toStdString();
        EXPECT_TRUE(m_output.contains(QStringLiteral("ticked=Оборот по картам\n"))) << m_output.toStdString();
        // The spaces around it keep this from matching a longer field such as group=10.
        EXPECT_TRUE(m_output.contains(QStringLiteral(" group=1 "))) << m_output.toStdString();
    }
}

TEST_F(ScriptRunnerTest, TickAllMarkAllAndAnswers)
{
    // Answers come before the step that raises the question. cancel answers the "ask" question,
    // and with chkOption set, "no" keeps the window open on the first close and "yes" lets the
    // second close through.
    ASSERT_TRUE(Run(QStringLiteral("open QelTestPlain\ntick all\nmark all\nrun\n"
                                   "set edtName ask\nanswer cancel\nrun\n"
                                   "set chkOption 1\nanswer no\nclose\nanswer yes\nclose\n")))
        << m_failure.toStdString() << "\n" << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("ticked=Оборот по услугам,Оборот по картам")));
    EXPECT_TRUE(m_output.contains(QStringLiteral("marked=АЗС 1,АЗС 2,АЗС 3")));
    // Expected form of a question record: caption in brackets, text indented four spaces, then the
    // chosen answer after "  -> ".
    EXPECT_TRUE(m_output.contains(QStringLiteral("question [Вопрос]\n    Продолжить?\n  -> cancel\n")));
    // IDCANCEL is formatted in rather than written as a number, so the test follows its value.
    EXPECT_TRUE(m_output.contains(QStringLiteral("answered %1").arg(IDCANCEL)));
    EXPECT_TRUE(m_output.contains(QStringLiteral("window [Проверочный сервис] stays open")));
    EXPECT_TRUE(m_output.contains(QStringLiteral("window [Проверочный сервис] closed")));
}

// "mark" acts on the grid on the open tab: the groups' grid (a few hundred
// rows, marked by its select-all tool, the one row the tool left clicked)
// while the groups tab shows, the objects' grid again once its tab is back.
TEST_F(ScriptRunnerTest, MarkActsOnTheGridThatShows)
{
    // On tab 1 "mark all" works on the groups' grid (the tool marks 299 rows and the last row is
    // clicked); back on tab 0, "mark" works on DBGrid1 again.
    ASSERT_TRUE(Run(QStringLiteral("open QelTestPlain\nset PageControlItems 1\nmark all\nrun\n"
                                   "set PageControlItems 0\nmark \"АЗС 2\"\nrun\nclose\n")))
        << m_failure.toStdString() << "\n" << m_output.toStdString();
    // first is the groups line of the first report, and second is that of the second report.
    const qsizetype first = m_output.indexOf(QStringLiteral("groups marked="));
    const qsizetype second = m_output.indexOf(QStringLiteral("groups marked="), first + 1);
    // Greater than 0 because other lines of the report come before it.
    ASSERT_GT(first, 0) << m_output.toStdString();
    ASSERT_GT(second, first);
    // The first report's groups line exactly: all 300 marked, with the last group among them.
    EXPECT_EQ(m_output.mid(first, m_output.indexOf(u'\n', first) - first).toStdString(),
              "groups marked=300 of 300 last=Группа 300");
    // The tool was pressed once and exactly one grid row was clicked, which is the row the tool
    // leaves unmarked.
    EXPECT_TRUE(m_output.mid(first).contains(QStringLiteral("group tool=1 clicks=1\n"))) << m_output.toStdString();
    // "marked=" with nothing after it appears once, in the first report, where no object was
    // marked. The "groups marked=" lines never end right after "=".
    EXPECT_EQ(m_output.count(QStringLiteral("marked=\n")), 1) << m_output.toStdString();
    EXPECT_TRUE(m_output.mid(first).contains(QStringLiteral("marked=АЗС 2\n"))) << m_output.toStdString();
}

TEST_F(ScriptRunnerTest, APressTheWindowIgnoredIsWrittenOut)
{
    // "ignore" makes RepBtn return without acting; the runner is expected to note it and go on.
    // The second press, with a name, shows the state.
    ASSERT_TRUE(Run(QStringLiteral("open QelTestPlain\nset edtName ignore\nrun\nset edtName Иван\nrun\n")))
        << m_failure.toStdString() << "\n" << m_output.toStdString();
    // Exactly one note: the second press is not reported as ignored.
    EXPECT_EQ(m_output.count(QStringLiteral("run: the window's click guard ignored the press; nothing ran\n")), 1)
        << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("name=Иван"))) << m_output.toStdString();
}

TEST_F(ScriptRunnerTest, ExpectedErrorBoxPasses)
{
    // "answer ok" before "run" meets the error box, so the run passes and the box's text is
    // written out.
    EXPECT_TRUE(Run(QStringLiteral("open QelTestPlain\nset edtName fail\nanswer ok\nrun\n"))) << m_failure.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("TPlainServiceForm.Run: it failed")));
}

TEST_F(ScriptRunnerTest, FailuresNameTheStep)
{
    const struct {
        const char *Steps;
        const char *Failure;
    } cases[] = {
        {"open Nothing", "line 1 'open Nothing': TConsoleHost.OpenService: no service Nothing"},
        {"tick all", "line 1 'tick all': TScriptRunner.Window: no service window is open"},
        {"open QelTestPlain\nset edtNothing 1", "line 2 'set edtNothing 1': TScriptRunner.Control: the window has no control named edtNothing"},
        {"open QelTestPlain\ntick Nothing", "line 2 'tick Nothing': TScriptRunner.Tick: unknown report Nothing"},
        {"open QelTestPlain\nmark \"АЗС 9\"", "no object named АЗС 9"},
        {"open QelTestPlain\nset chkOption 1\nclose", "line 3 'close': unanswered question: Закрыть окно?"},
        {"open QelTestPlain\nset edtName fail\nrun", "line 3 'run': error box: TPlainServiceForm.Run: it failed"},
        {"open QelTestPlain\nset edtName dialog\nrun", "line 3 'run': unexpected dialog SomeDialog"},
        {"open QelTestPlain\nanswer yes\nrun", "line 3 'run': answer yes was given but no question came"},
        {"open QelTestPlain\nset edtName ask\nanswer ok\nrun", "answer ok does not fit the question: Продолжить?"},
        {"open QelTestPlain\nsend", "line 2 'send': TScriptRunner.Press: send: btnByEmail is disabled"},
        {"open QelTestPlain\nmode email", "the window does not offer mode email"},
        {"open QelTestPlain\nmode show\nfolder x", "TScriptRunner.Folder: choose mode save or email first"},
        {"open QelTestPlain\nperiod 2026-13-01 2026-11-30", "ParseScriptDate: 2026-13-01 is not a date"},
        {"open QelTestPlain\nset cmbKind third", "cmbKind has no item third"},
        {"open QelTestPlain\nset PageControlItems 5", "PageControlItems has no page 5"},
        {"open QelTestPlain\nset chkOption maybe", "chkOption takes 1 or 0, not maybe"},
        {"open QelTestPlain\nset edtAccess 0\nclose\ntick all", "line 4 'tick all': TScriptRunner.Window: no service window is open"},
    };
    // Every case gets a new host through Run, so no window carries over between cases.
    for (const auto &c : cases) {
        EXPECT_FALSE(Run(QString::fromUtf8(c.Steps))) << c.Steps;
        EXPECT_TRUE(m_failure.contains(QString::fromUtf8(c.Failure)))
            << c.Steps << "\n  failure: " << m_failure.toStdString();
    }
}

TEST_F(ScriptRunnerTest, ConsoleRefusesAMissingDatabaseFile)
{
    // A database file that does not exist. The console must fail, name the path on standard error,
    // and make nothing there.
    const QString typo = m_out.filePath(QStringLiteral("qel-dmeo.db"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    // The offscreen platform lets the console start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), typo, QStringLiteral("--list")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(err.contains(typo)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(typo)) << "no demo database made in its place";
}

// The console's start removes the private folders that ended runs left a day
// ago or more; a younger one may still be shown by a viewer, and stays.
TEST_F(ScriptRunnerTest, ConsoleStartRemovesOnlyTheDayOldFoldersOfEndedRuns)
{
    // The console is expected to look for qel-<effective uid> under TMPDIR, which is pointed at
    // m_out below.
    const QString root = m_out.filePath(QStringLiteral("qel-")) + QString::number(::geteuid());
    // Mode 0700: a folder private to the user.
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0700), 0);
    // Makes a run folder with a .lock file and a report file, then sets its times back by age
    // seconds. The times are set after the files are written, since adding files updates the
    // folder's modification time.
    const auto runFolder = [&](const QString &name, time_t age) {
        const QString folder = root + QStringLiteral("/") + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString &file : {QStringLiteral("/.lock"), QStringLiteral("/QEL_PosRep-1.xlsx")}) {
            QFile f(folder + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        struct utimbuf times {};
        times.actime = times.modtime = ::time(nullptr) - age;
        EXPECT_EQ(::utime(QFile::encodeName(folder).constData(), &times), 0);
        return folder;
    };
    // Two days old is past the one-day limit; the one-hour-old folder is not.
    const QString old = runFolder(QStringLiteral("run-old"), 2 * 24 * 3600);
    const QString young = runFolder(QStringLiteral("run-young"), 3600);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), m_out.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--list")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The old folder is removed with its files.
    EXPECT_FALSE(QFileInfo::exists(old));
    // The young folder keeps its report file.
    EXPECT_TRUE(QFileInfo::exists(young + QStringLiteral("/QEL_PosRep-1.xlsx")));
}

TEST_F(ScriptRunnerTest, ConsoleListsAndRunsScripts)
{
    // Runs qel-console on the shared demo database with the given arguments and returns its exit
    // code, with standard output and standard error in out and err.
    const auto console = [this](const QStringList &args, QString &out, QString &err) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QEL_CONSOLE_EXE),
                      QStringList{QStringLiteral("--db"), THostTestFolder::DemoDatabase()} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    };
    QString out, err;
    EXPECT_EQ(console({QStringLiteral("--list")}, out, err), 0) << err.toStdString();
    // A listing line is the name, id and caption, separated by two spaces.
    EXPECT_TRUE(out.contains(QStringLiteral("QelTestPlain  6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01  Проверочный сервис")))
        << out.toStdString();

    const QString script = m_out.filePath(QStringLiteral("bad.qel"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("open QelTestPlain\n# next\ntick Nothing\n");
    file.close();
    // A failed script ends with code 1; each step is echoed to standard output as "> step".
    EXPECT_EQ(console({QStringLiteral("--script"), script}, out, err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("line 3 'tick Nothing': TScriptRunner.Tick: unknown report Nothing"))) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("> open QelTestPlain"))) << out.toStdString();

    // An unknown option ends with code 2.
    EXPECT_EQ(console({QStringLiteral("--frobnicate")}, out, err), 2);
}

// Without a display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM), --help,
// --list and --script still answer; --help and --list speak the user's
// language. The window says in one line of the user's language that it has
// no display and what works without one, and the console ends with an error
// status (not Qt's abort).
TEST_F(ScriptRunnerTest, ConsoleAnswersWithoutADisplayInTheUsersLanguage)
{
    QString err;
    // Removing the three variables leaves the console with no display. QEL_LANG chooses the
    // language. The NormalExit check shows the console ended by itself rather than aborting.
    const auto console = [this, &err](const char *lang, const QStringList &args, QString &out) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
        env.insert(QStringLiteral("QEL_LANG"), QString::fromLatin1(lang));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QEL_CONSOLE_EXE), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << lang << " " << args.join(u' ').toStdString();
        return process.exitCode();
    };
    const QStringList list{QStringLiteral("--db"), THostTestFolder::DemoDatabase(), QStringLiteral("--list")};
    QString out;
    const struct {
        const char *Lang;
        const char *Says;
        const char *Works;
    } windows[] = {{"en", "qel-console: no display found", "qel-console --list and qel-console --script FILE work"},
                   {"ru", "qel-console: дисплей не найден", "работают qel-console --list и qel-console --script ФАЙЛ"}};
    for (const auto &w : windows) {
        // Opening the window without --list or --script must fail with code 1, print nothing to
        // standard output, and write one line to standard error.
        EXPECT_EQ(console(w.Lang, {QStringLiteral("--db"), THostTestFolder::DemoDatabase()}, out), 1) << w.Lang;
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(w.Says))) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(w.Works))) << err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << "one line: " << err.toStdString();
    }
    EXPECT_EQ(console("en", {QStringLiteral("--help")}, out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("usage: qel-console [--db FILE]"))) << out.toStdString();
    // -h also works after another option, and the Russian usage starts with "вызов:".
    EXPECT_EQ(console("ru", {QStringLiteral("--list"), QStringLiteral("-h")}, out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("вызов: qel-console [--db ФАЙЛ]"))) << out.toStdString();

    // The listing works without a display.
    EXPECT_EQ(console("en", list, out), 0);
    EXPECT_TRUE((QStringLiteral("\n") + out).contains(QStringLiteral("\nServices (1):\n"))) << out.toStdString();
    EXPECT_EQ(console("ru", list, out), 0);
    EXPECT_TRUE((QStringLiteral("\n") + out).contains(QStringLiteral("\nСервисы (1):\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("QelTestPlain  6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01  Проверочный сервис")))
        << out.toStdString();

    const QString script = m_out.filePath(QStringLiteral("open.qel"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("open QelTestPlain\nclose\n");
    file.close();
    // A script that opens and closes a window also runs without a display.
    EXPECT_EQ(console("ru", {QStringLiteral("--db"), THostTestFolder::DemoDatabase(), QStringLiteral("--script"), script}, out), 0)
        << out.toStdString();
}

// A listing made on a missing default database says on standard error, in
// the user's language, that it made the demo database; the listing itself
// stays alone on standard output.
TEST_F(ScriptRunnerTest, ConsoleSaysItMadeTheDemoDatabaseOnStandardError)
{
    const struct {
        const char *Lang;
        const char *Note;
        const char *Listing;
    } cases[] = {{"en", "qel-console: made the demo database ", "Services (1):\n"},
                 {"ru", "qel-console: создана демонстрационная база данных ", "Сервисы (1):\n"}};
    for (const auto &c : cases) {
        // Each language gets its own folder, made-en or made-ru, so every run starts with no
        // database at that path.
        const QString db = m_out.filePath(QStringLiteral("made-%1/qel-demo.db").arg(QString::fromLatin1(c.Lang)));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QEL_LANG"), QString::fromLatin1(c.Lang));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), db, QStringLiteral("--demo"), QStringLiteral("--list")});
        // Allows 120 s here, against 60 s elsewhere, since this run builds the database.
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(db));
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.Listing))) << out.toStdString();
        // Standard error holds exactly the note, the path and a newline; the listing goes to
        // standard output alone.
        EXPECT_EQ(err, QString::fromUtf8(c.Note) + db + QLatin1Char('\n'));
    }
}

// Qt's desktop platforms need a display server; the others draw without one.
TEST(HostDisplay, AWindowNeedsADisplayOnlyOnADesktopPlatform)
{
    // A display counts as missing only when the platform is empty or a desktop one (xcb or
    // wayland, with options after ':' or in a ';' list of such) and neither DISPLAY nor
    // WAYLAND_DISPLAY is set. "wayland;offscreen" needs none, because offscreen is in the list.
    const struct {
        const char *Platform;
        const char *Display;
        const char *Wayland;
        bool Missing;
    } cases[] = {
        {"", "", "", true},
        {"xcb", "", "", true},
        {"wayland", "", "", true},
        {"wayland-egl", "", "", true},
        {"wayland;xcb", "", "", true},
        {"xcb:nomitshm", "", "", true},
        {"", ":0", "", false},
        {"", "", "wayland-0", false},
        {"xcb", ":1", "", false},
        {"offscreen", "", "", false},
        {"minimal", "", "", false},
        {"vnc:size=800x600", "", "", false},
        {"linuxfb", "", "", false},
        {"wayland;offscreen", "", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayMissing(c.Platform, c.Display, c.Wayland), c.Missing)
            << "platform '" << c.Platform << "' DISPLAY '" << c.Display << "' WAYLAND_DISPLAY '" << c.Wayland << "'";
}

TEST(HostDisplay, ThePlatformArgumentWinsOverTheEnvironment)
{
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    const auto restore = qScopeGuard([before] { qputenv("QT_QPA_PLATFORM", before); });
    // Writable char arrays, as argv holds char*. With -platform given, its value beats
    // QT_QPA_PLATFORM; without it, the environment's value is used.
    char program[] = "qel-console", option[] = "-platform", name[] = "offscreen";
    char *withArgument[] = {program, option, name};
    char *without[] = {program};
    EXPECT_EQ(QtPlatformOf(3, withArgument), QByteArray("offscreen"));
    EXPECT_EQ(QtPlatformOf(1, without), QByteArray("xcb"));
}

// The services' captions come in Russian from their libraries; the console
// names them in the user's language, as their windows do.
TEST(HostService, UserCaptionFollowsTheUsersLanguage)
{
    // A caption with a known English name is translated; an unknown one stays as it is in either
    // language.
    THostService pos;
    pos.Caption = QStringLiteral("Отчеты по TO (Qel)");
    THostService unknown;
    unknown.Caption = QStringLiteral("Проверочный сервис");
    SetUserAppLangId(LANG_ENGLISH);
    EXPECT_EQ(pos.UserCaption(), QStringLiteral("Point of service reports (Qel)"));
    EXPECT_EQ(unknown.UserCaption(), unknown.Caption);
    SetUserAppLangId(LANG_RUSSIAN);
    EXPECT_EQ(pos.UserCaption(), pos.Caption);
    // Puts the language back to 0 for the tests after this one.
    SetUserAppLangId(0);
}

TEST(OffscreenNoise, DropsOnlyTheNamedNoticesOfTheOffscreenPlatform)
{
    // Only exact notices are dropped: the same notice with words added, another warning, or an
    // empty text is kept.
    EXPECT_TRUE(IsOffscreenNotice(QStringLiteral("This plugin does not support propagateSizeHints()")));
    EXPECT_TRUE(IsOffscreenNotice(QStringLiteral("This plugin does not support raise()")));
    EXPECT_FALSE(IsOffscreenNotice(QStringLiteral("This plugin does not support raise() at all")));
    EXPECT_FALSE(IsOffscreenNotice(QStringLiteral("QSqlDatabase: driver not loaded")));
    EXPECT_FALSE(IsOffscreenNotice(QString()));
}

TEST_F(ScriptRunnerTest, AScriptedRunSaysNothingOnStandardError)
{
    const QString script = m_out.filePath(QStringLiteral("quiet.qel"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("open QelTestPlain\nclose\n");
    file.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Without XDG_RUNTIME_DIR, Qt can print a warning on start. Removing it checks that a scripted
    // run keeps even such notices off standard error.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QEL_CONSOLE_EXE),
                  {QStringLiteral("--db"), THostTestFolder::DemoDatabase(), QStringLiteral("--script"), script});
    ASSERT_TRUE(process.waitForFinished(60000));
    // On failure the step echo on standard output is shown.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
}
