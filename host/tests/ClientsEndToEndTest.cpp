// End to end: scripted runs of the console on the demo database with the
// clients test deliverable (a report main window with stand-in report
// modules). Saved workbooks are read back by openpyxl; in e-mail mode the
// per-client reports are queued and sent to a loopback SMTP server, and stay
// queued while the server is down; two consoles mailing from one send folder
// deliver each client's report to the client's own address, once.

#include "ConsoleHost.h"
#include "HostTestFolder.h"
#include "ScriptRunner.h"

#include "../../platform/outside/tests/LoopbackSmtp.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The interpreter named by the build's QEL_TEST_PYTHON definition; the helpers below read
// workbooks with openpyxl and copy databases with sqlite3 through it.
const QString kPython = QStringLiteral(QEL_TEST_PYTHON);

// A port on which nothing listens.
int ClosedPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port and getsockname reads which one;
    // closing the socket without ever listening leaves that port with nothing listening, so
    // connections to it are refused.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Column B (the client names) below the header of the workbook's sheet.
QStringList ClientNamesIn(const QString &file)
{
    // The script prints cell A1, the sheet's title, before column B of each row from the fourth
    // on, so the first line returned is the title: callers drop it with mid(1) or count it, title
    // plus two clients making 3. SkipEmptyParts drops the empty line after the last print.
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1])['Clients']\n"
                                     "print(ws['A1'].value)\n"
                                     "for row in ws.iter_rows(min_row=4, values_only=True): print(row[1])\n"),
                      file});
    // Waits up to 30 seconds; a failing script shows its standard error in the expectation's
    // message.
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Opens the clients service, marks two clients, one of whose names holds double quotes written
// doubled inside a quoted word, and sets the period; each test appends its own steps.
const QString kOpen = QStringLiteral("open QelTestClients\n"
                                     "mark \"ООО \"\"Волга-Сервис\"\"\" \"Попов Андрей Юрьевич\"\n"
                                     "period 2026-11-01 2026-11-30\n");

class ClientsEndToEndTest : public ::testing::Test {
protected:
    // The scripts name the reports and clients in Russian, as the demo data has them.
    ClientsEndToEndTest() { qputenv("QEL_LANG", "ru"); }
    ~ClientsEndToEndTest() override { qunsetenv("QEL_LANG"); }

    // Each call builds a new host and runner, so no window carries over between calls, while
    // m_folder and its settings do. m_output is cleared first and the results are copied out
    // before the runner goes out of scope, so they hold only this call's run.
    bool Run(const QString &script)
    {
        m_output.clear();
        TConsoleHost host(m_folder.Settings(), m_folder.Path());
        QTextStream out(&m_output);
        TScriptRunner runner(host, out);
        const bool ok = runner.Run(ParseScript(script));
        m_failure = runner.Failure();
        m_shown = runner.Shown();
        m_summaries = runner.Summaries();
        return ok;
    }
    // The failure first, then the whole output, for assertion messages.
    QString Diagnose() const { return m_failure + QStringLiteral("\n") + m_output; }
    void UseSmtpPort(int port)
    {
        // The next host built on this folder, in Run or in a child console, uses this mail server,
        // so this is written before Run.
        m_folder.Write(QStringLiteral("Settings.ini"),
                       QStringLiteral("[E-MAIL]\nSrv=127.0.0.1\nPort=%1\n").arg(port).toUtf8());
    }

    // A host folder holding the one test library the scripts open.
    THostTestFolder m_folder{{QStringLiteral("QelTestClients.so")}};
    QTemporaryDir m_out;
    QString m_output;
    QString m_failure;
    QStringList m_shown;
    QStringList m_summaries;
};

} // namespace

TEST_F(ClientsEndToEndTest, SavesTheTickedReportsOfTheMarkedClients)
{
    const QString folder = m_out.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick all\nmode save\nfolder \"%1\"\nrun\nclose\n").arg(folder)))
        << Diagnose().toStdString();
    // In save mode one run saves one workbook per ticked report; the names come back sorted, so
    // index 1 is the client list whose rows are checked below.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, (QStringList{QStringLiteral("Адреса_клиентов.xlsx"), QStringLiteral("Список_клиентов.xlsx")}))
        << Diagnose().toStdString();
    EXPECT_EQ(ClientNamesIn(QDir(folder).filePath(files.at(1))),
              (QStringList{QStringLiteral("Список выбранных клиентов"), QStringLiteral("ООО \"Волга-Сервис\""),
                           QStringLiteral("Попов Андрей Юрьевич")}));
    // One run step gives one summary, naming the saved file, and save mode shows nothing.
    ASSERT_EQ(m_summaries.size(), 1) << Diagnose().toStdString();
    EXPECT_TRUE(m_summaries.first().contains(QDir(folder).filePath(files.at(1)))) << m_summaries.first().toStdString();
    EXPECT_TRUE(m_shown.isEmpty());
}

// A second run right after the first is what the window's click guard would
// ignore: the scripted run waits it out, so both runs save their report.
TEST_F(ClientsEndToEndTest, ASecondRunRightAfterTheFirstWaitsOutTheClickGuard)
{
    const QString first = m_out.filePath(QStringLiteral("first"));
    const QString second = m_out.filePath(QStringLiteral("second"));
    // Two run steps with only a folder step between them: the runner's wait for the click guard
    // lets both save, seen as two summaries and no click-guard line in the output.
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick \"Список клиентов\"\nmode save\nfolder \"%1\"\nrun\n"
                                           "folder \"%2\"\nrun\nclose\n")
                                .arg(first, second)))
        << Diagnose().toStdString();
    EXPECT_EQ(m_summaries.size(), 2) << Diagnose().toStdString();
    for (const QString &folder : {first, second})
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Список_клиентов.xlsx"))))
            << folder.toStdString() << "\n" << Diagnose().toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("click guard"))) << Diagnose().toStdString();
}

TEST_F(ClientsEndToEndTest, ShowsOneReportOrExecutesSeveral)
{
    // Show mode records the workbook's path in Shown, which ClientNamesIn then reads.
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick \"Список клиентов\"\nmode show\nrun\n"))) << Diagnose().toStdString();
    ASSERT_EQ(m_shown.size(), 1) << Diagnose().toStdString();
    EXPECT_EQ(ClientNamesIn(m_shown.first()).mid(1), (QStringList{QStringLiteral("ООО \"Волга-Сервис\""), QStringLiteral("Попов Андрей Юрьевич")}));

    // Two reports go through Execute, each shown and, with auto-print, printed.
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick all\nmode show\nset chkAutoPrint 1\nrun\n"))) << Diagnose().toStdString();
    EXPECT_EQ(m_shown.size(), 2) << Diagnose().toStdString();
    // Each printed workbook is written on a line of its own starting with "print ", hence two for
    // two reports.
    EXPECT_EQ(m_output.count(QStringLiteral("\nprint ")), 2) << Diagnose().toStdString();
}

TEST_F(ClientsEndToEndTest, EMailsEachClientItsReport)
{
    TLoopbackSmtp smtp;
    ASSERT_GT(smtp.Port(), 0) << "the loopback SMTP server did not start";
    UseSmtpPort(smtp.Port());
    const QString folder = m_out.filePath(QStringLiteral("send"));
    // The answer yes step comes before send, so the question box that send raises takes it.
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick \"Список клиентов\"\nmode email\nfolder \"%1\"\n"
                                           "set chkCurrentAddress 1\nrun\nanswer yes\nsend\n")
                                .arg(folder)))
        << Diagnose().toStdString();
    EXPECT_EQ(smtp.Recipients(), (QStringList{QStringLiteral("client1@example.ru"), QStringLiteral("client4@example.ru")}))
        << Diagnose().toStdString();
    EXPECT_EQ(smtp.MessageCount(), 2);
    // The day's folder is named with the date as yyyy-MM-dd, matching the path the run writes to
    // the output.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Prepared in the address's folder of the day; once delivered it leaves
    // the send folder (RecyClear is on by default).
    const QString prepared = QStringLiteral("%1/client1@example.ru/%2/Список_клиентов.xlsx").arg(folder, today);
    EXPECT_TRUE(m_output.contains(prepared)) << Diagnose().toStdString();
    EXPECT_FALSE(QFileInfo::exists(prepared)) << Diagnose().toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("mail: 2 sent, 0 not sent"))) << Diagnose().toStdString();
}

TEST_F(ClientsEndToEndTest, KeepsTheQueueWhileTheServerIsDown)
{
    UseSmtpPort(ClosedPort());
    const QString folder = m_out.filePath(QStringLiteral("send"));
    ASSERT_TRUE(Run(kOpen + QStringLiteral("tick \"Список клиентов\"\nmode email\nfolder \"%1\"\n"
                                           "set chkCurrentAddress 1\nrun\nanswer yes\nsend\nanswer yes\nsend\n")
                                .arg(folder)))
        << Diagnose().toStdString();
    // Both send steps fail for the same two messages, so the first failed attempt left the queue
    // in place for the second.
    EXPECT_EQ(m_output.count(QStringLiteral("mail: 0 sent, 2 not sent")), 2) << Diagnose().toStdString();
}

// Two deliverables of the report window in one host: each has its own
// handshake and its own e-mail queue.
TEST_F(ClientsEndToEndTest, TwoDeliverablesKeepTheirOwnQueues)
{
    // Links a second deliverable into the host folder before any host is built, so both libraries
    // load in each Run.
    m_folder.Link(QStringLiteral(QEL_HOST_TEST_DELIVERABLES "/QelTestClients2.so"));
    UseSmtpPort(ClosedPort());
    const QString folder = m_out.filePath(QStringLiteral("send"));
    const QString queueInFirst = kOpen + QStringLiteral("tick \"Список клиентов\"\nmode email\nfolder \"%1\"\n"
                                                        "set chkCurrentAddress 1\nrun\n").arg(folder);
    // The second library's window has nothing queued.
    EXPECT_FALSE(Run(queueInFirst + QStringLiteral("open QelTestClients2\nsend\n")));
    EXPECT_TRUE(m_failure.contains(QStringLiteral("'send': TScriptRunner.Press: send: btnByEmail is disabled"))) << Diagnose().toStdString();
    // The first library's second window sees the first one's queue.
    EXPECT_TRUE(Run(queueInFirst + QStringLiteral("answer no\nclose\nopen QelTestClients\nanswer yes\nsend\n")))
        << Diagnose().toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("mail: 0 sent, 2 not sent"))) << Diagnose().toStdString();
}

// The same save run through the program itself.
TEST_F(ClientsEndToEndTest, ConsoleProgramRunsTheScript)
{
    const QString folder = m_out.filePath(QStringLiteral("saved"));
    const QString script = m_out.filePath(QStringLiteral("save.qel"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The folder word is relative, so it resolves against the child's working directory, the
    // temporary folder, which is where the check reads the workbook.
    file.write((kOpen + QStringLiteral("tick \"Адреса клиентов\"\nmode save\nfolder saved\nrun\n")).toUtf8());
    file.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QEL_HOST_DIR points the program at the test's host folder; the environment also carries
    // QEL_LANG set by the fixture, since systemEnvironment reads the current process environment.
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_out.path());
    process.start(QStringLiteral(QEL_CONSOLE_EXE),
                  {QStringLiteral("--db"), THostTestFolder::DemoDatabase(), QStringLiteral("--script"), script});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString() << out.toStdString();
    EXPECT_EQ(ClientNamesIn(QDir(folder).filePath(QStringLiteral("Адреса_клиентов.xlsx"))),
              (QStringList{QStringLiteral("Адреса выбранных клиентов"), QStringLiteral("ООО \"Волга-Сервис\""),
                           QStringLiteral("Попов Андрей Юрьевич")}))
        << out.toStdString();
}

// Six consoles save the same report into one folder at once, under new
// names: each one's report lands in a file of its own, and every file is a
// whole workbook.
TEST_F(ClientsEndToEndTest, RacingConsolesSavingUnderNewNamesKeepEveryReport)
{
    constexpr int consoles = 6;
    const QString folder = m_out.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = m_out.filePath(QStringLiteral("race.qel"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((kOpen + QStringLiteral("tick \"Адреса клиентов\"\nmode save\nfolder \"%1\"\nset chkNewFileName 1\nrun\n")
                            .arg(folder))
                   .toUtf8());
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    std::vector<std::unique_ptr<QProcess>> runs;
    // All six start before any is waited on, so their saves overlap; with chkNewFileName set each
    // must save under a name of its own.
    for (int i = 0; i < consoles; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_out.path());
        process->start(QStringLiteral(QEL_CONSOLE_EXE),
                       {QStringLiteral("--db"), THostTestFolder::DemoDatabase(), QStringLiteral("--script"), script});
        runs.push_back(std::move(process));
    }
    for (const auto &process : runs) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    // Hidden files are counted too, so a leftover hidden file beside the workbooks makes the count
    // differ from six; each file must read as title plus two clients.
    const QStringList saved = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(saved.size(), consoles) << saved.join(u' ').toStdString();
    for (const QString &name : saved)
        EXPECT_EQ(ClientNamesIn(QDir(folder).filePath(name)).size(), 3) << name.toStdString();
}

namespace {

// A copy of the demo database in which the clients of the given IDs have the
// given addresses.
QString DatabaseWithAddresses(const QString &file, const QList<QPair<int, QString>> &addresses)
{
    // The script copies the demo database into the file with sqlite3's backup, then reads pairs of
    // ID and address from the fourth argument on. Example: two pairs give argv[3] to argv[6] as
    // ID, address, ID, address, applied at i = 3 and i = 5.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sqlite3, sys\n"
                                    "src = sqlite3.connect(sys.argv[1]); dst = sqlite3.connect(sys.argv[2])\n"
                                    "src.backup(dst)\n"
                                    "for i in range(3, len(sys.argv), 2):\n"
                                    "    dst.execute('UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?', (sys.argv[i + 1], int(sys.argv[i])))\n"
                                    "dst.commit()\n"),
                     THostTestFolder::DemoDatabase(), file};
    for (const auto &[id, address] : addresses)
        args << QString::number(id) << address;
    QProcess p;
    p.start(kPython, args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return file;
}

// What each recipient received: the client names of the workbooks in its
// messages, sorted.
QMap<QString, QStringList> ClientsReceived(const TLoopbackSmtp &smtp, const QString &folder)
{
    QMap<QString, QStringList> got;
    // Messages are numbered from 1, and each is unpacked into its own numbered subfolder so
    // attachments of the same name do not overwrite each other; each zip: line names an unpacked
    // workbook, whose title is dropped.
    for (int n = 1; n <= smtp.MessageCount(); ++n) {
        const QString unpacked = QDir(folder).filePath(QString::number(n));
        QDir().mkpath(unpacked);
        QStringList names;
        for (const QString &line : ReadMail(smtp.Message(n), unpacked)) {
            if (line.startsWith(QStringLiteral("zip:")))
                names << ClientNamesIn(QDir(unpacked).filePath(line.mid(4))).mid(1);
        }
        // Every recipient of a message is credited with all of that message's client names.
        for (const QString &to : smtp.Recipients(n))
            got[to] << names;
    }
    // Sorting makes the result independent of which console delivered first.
    for (QStringList &names : got)
        names.sort();
    return got;
}

} // namespace

// Two consoles mail from one send folder at once, new names off: clients
// whose addresses differ only in characters a folder name cannot hold, and
// two clients sharing one address. Every client's report goes to the
// client's own address, once, and what went out leaves the send folder.
TEST_F(ClientsEndToEndTest, TwoConsolesMailingFromOneSendFolderDeliverEachReportToItsOwnAddressOnce)
{
    TLoopbackSmtp smtp;
    ASSERT_GT(smtp.Port(), 0) << "the loopback SMTP server did not start";
    UseSmtpPort(smtp.Port());
    // Addresses that differ from one another in a single character, and one address that two
    // clients share.
    const QString db = DatabaseWithAddresses(
        m_out.filePath(QStringLiteral("mail.db")),
        {{1, QStringLiteral("anna/petrova@example.ru")}, {4, QStringLiteral("anna_petrova@example.ru")},
         {2, QStringLiteral("anna*petrova@example.ru")}, {5, QStringLiteral("buh@group.example")},
         {6, QStringLiteral("buh@group.example")}});
    const QString send = m_out.filePath(QStringLiteral("send"));
    // New file names are off, so both consoles prepare files under the same names in the same send
    // folder.
    const QString steps = QStringLiteral("tick \"Список клиентов\"\nmode email\nfolder \"%1\"\nset chkCurrentAddress 1\n"
                                         "set chkNewFileName 0\nrun\nanswer yes\nsend\nclose\n")
                              .arg(send);
    const QStringList marks{QStringLiteral("mark \"ООО \"\"Волга-Сервис\"\"\" \"Попов Андрей Юрьевич\"\n"),
                            QStringLiteral("mark \"Смирнов Пётр Николаевич\" \"Васильев Сергей Владимирович\" "
                                           "\"Фёдоров Олег Юрьевич\"\n")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_HOST_DIR"), m_folder.Path());
    env.insert(QStringLiteral("QEL_LANG"), QStringLiteral("ru"));
    std::vector<std::unique_ptr<QProcess>> consoles;
    // The two consoles mark different clients, two and three of them, and both start before either
    // is waited on.
    for (int i = 0; i < marks.size(); ++i) {
        const QString script = m_out.filePath(QStringLiteral("mail%1.qel").arg(i));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("open QelTestClients\n") + marks.at(i) +
                    QStringLiteral("period 2026-11-01 2026-11-30\n") + steps)
                       .toUtf8());
        file.close();
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_out.path());
        process->start(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), db, QStringLiteral("--script"), script});
        consoles.push_back(std::move(process));
    }
    QString output;
    for (const auto &process : consoles) {
        ASSERT_TRUE(process->waitForFinished(120000));
        output += QString::fromUtf8(process->readAllStandardOutput());
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString() << output.toStdString();
    }
    // Five marked clients with four distinct addresses; four messages are expected in all.
    EXPECT_EQ(smtp.MessageCount(), 4) << output.toStdString();
    const QMap<QString, QStringList> got = ClientsReceived(smtp, m_out.filePath(QStringLiteral("received")));
    const QMap<QString, QStringList> expected{
        {QStringLiteral("anna/petrova@example.ru"), {QStringLiteral("ООО \"Волга-Сервис\"")}},
        {QStringLiteral("anna_petrova@example.ru"), {QStringLiteral("Попов Андрей Юрьевич")}},
        {QStringLiteral("anna*petrova@example.ru"), {QStringLiteral("Смирнов Пётр Николаевич")}},
        {QStringLiteral("buh@group.example"),
         {QStringLiteral("Васильев Сергей Владимирович"), QStringLiteral("Фёдоров Олег Юрьевич")}}};
    EXPECT_EQ(got, expected) << output.toStdString();
    // Walks the send folder and all its subfolders, hidden files included; any file found there
    // fails the test.
    QDirIterator left(send, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << "what went out leaves the send folder: " << left.next().toStdString();
}
