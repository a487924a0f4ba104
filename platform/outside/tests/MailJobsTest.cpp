// The mail sender's jobs against a loopback SMTP server (python3-aiosmtpd):
// each job mails exactly its own files, sends from one folder never mix,
// what cannot be an address never reaches the server, a missing server is
// said once, and a login goes without TLS only to this machine.

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailAddress.h"
#include "Dastrel/MailSender.h"
#include "Dastrel/SmtpTransport.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"

#include "LoopbackSmtp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

class LanguageScope {
public:
    explicit LanguageScope(int langId) { SetUserAppLangId(langId); }
    ~LanguageScope() { SetUserAppLangId(0); }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;
};

class MailJobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.Host = QStringLiteral("127.0.0.1");
        m_connection.Mailer = QStringLiteral("Vardel");
        m_common.FromAddress = QStringLiteral("reports@qel.example");
        m_to.Subject = QStringLiteral("Reports");
        m_to.Body = QStringLiteral("Reports attached.");
    }

    QString WriteFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    QString Archive() const { return m_folder.filePath(QStringLiteral("Reports.zip")); }

    // What each recipient got: recipient -> the attachment's name and the
    // entries of its zip, sorted.
    static QMap<QString, QStringList> Received(const TLoopbackSmtp &server)
    {
        QMap<QString, QStringList> got;
        for (int n = 1; n <= server.MessageCount(); ++n) {
            QStringList items;
            for (const QString &line : ReadMail(server.Message(n))) {
                if (line.startsWith(QStringLiteral("zip:")))
                    items << line;
                else if (line.startsWith(QStringLiteral("attachment:")))
                    items << line.section(QLatin1Char(':'), 0, 1);
            }
            items.sort();
            for (const QString &to : server.Recipients(n))
                got[to] << items;
        }
        return got;
    }

    // The folder holds the reports and nothing else: no archive of a send.
    void ExpectOnlyReports(const QStringList &reports) const
    {
        QStringList present;
        QDirIterator it(m_folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            present << QDir(m_folder.path()).relativeFilePath(it.next());
        present.sort();
        QStringList expected = reports;
        expected.sort();
        EXPECT_EQ(present, expected);
    }

    QTemporaryDir m_folder;
    TSMTPConnectInfo m_connection;
    TEMailMessageComInfo m_common;
    TEMailMessageToInfo m_to;
};

// A second send from the same folder runs while the first is between packing
// and sending (as a second console does): each client gets its own files in
// a Reports.zip, and neither send leaves an archive in the folder.
TEST_F(MailJobsTest, ASecondSendFromTheSameFolderNeverSwapsTheArchives)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    m_connection.Port = server.Port();
    const TMailJob a{QStringLiteral("a@qel.example"), {WriteFile(QStringLiteral("A.xlsx"), "client A")}, {}};
    const TMailJob b{QStringLiteral("b@qel.example"), {WriteFile(QStringLiteral("B.xlsx"), "client B")}, {}};
    TMailSendReport second;
    const TMailAttachHook previous = SetMailAttachHook([&](const TMailJob &job) {
        if (job.Address != a.Address)
            return;
        second = SendMailJobs(m_connection, m_common, m_to, {b}, Archive());
    });
    const TMailSendReport first = SendMailJobs(m_connection, m_common, m_to, {a}, Archive());
    SetMailAttachHook(previous);

    ASSERT_EQ(first.Results.size(), 1);
    ASSERT_EQ(second.Results.size(), 1);
    EXPECT_TRUE(first.Results[0].Sent) << first.Results[0].Error.toStdString();
    EXPECT_TRUE(second.Results[0].Sent) << second.Results[0].Error.toStdString();
    const QMap<QString, QStringList> got = Received(server);
    EXPECT_EQ(got.value(a.Address), (QStringList{QStringLiteral("attachment:Reports.zip"), QStringLiteral("zip:A.xlsx")}));
    EXPECT_EQ(got.value(b.Address), (QStringList{QStringLiteral("attachment:Reports.zip"), QStringLiteral("zip:B.xlsx")}));
    ExpectOnlyReports({QStringLiteral("A.xlsx"), QStringLiteral("B.xlsx")});
}

// Two senders at once in one folder, on two threads, many jobs each.
TEST_F(MailJobsTest, ConcurrentSendersInOneFolderEachMailTheirOwnFiles)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    constexpr int Jobs = 8;
    QList<TMailJob> left;
    QList<TMailJob> right;
    QStringList reports;
    for (int i = 0; i < Jobs; ++i) {
        for (const char side : {'l', 'r'}) {
            const QString name = QStringLiteral("%1%2.xlsx").arg(QLatin1Char(side)).arg(i);
            reports << name;
            const TMailJob job{QStringLiteral("%1%2@qel.example").arg(QLatin1Char(side)).arg(i),
                               {WriteFile(name, QByteArray(4096 * (i + 1), side))}, {}};
            (side == 'l' ? left : right) << job;
        }
    }
    TMailSendReport leftReport;
    TMailSendReport rightReport;
    std::thread other([&] { rightReport = SendMailJobs(m_connection, m_common, m_to, right, Archive()); });
    leftReport = SendMailJobs(m_connection, m_common, m_to, left, Archive());
    other.join();

    EXPECT_EQ(leftReport.SentCount(), Jobs) << leftReport.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rightReport.SentCount(), Jobs) << rightReport.Lines().join(QLatin1Char('\n')).toStdString();
    const QMap<QString, QStringList> got = Received(server);
    for (const TMailJob &job : left + right)
        EXPECT_EQ(got.value(job.Address), (QStringList{QStringLiteral("attachment:Reports.zip"),
                                                       QStringLiteral("zip:") + QFileInfo(job.Files[0]).fileName()}))
            << job.Address.toStdString();
    ExpectOnlyReports(reports);
}

// A send that sent nothing leaves nothing behind either.
TEST_F(MailJobsTest, AFailedPackedSendLeavesNoArchive)
{
    int port = 0;
    {
        TLoopbackSmtp server; // a port that was free a moment ago and is closed again
        port = server.Port();
    }
    ASSERT_GT(port, 0);
    m_connection.Port = port;
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const TMailSendReport report =
        SendMailJobs(m_connection, m_common, m_to, {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}}, Archive());
    EXPECT_FALSE(report.Results[0].Sent);
    ExpectOnlyReports({QStringLiteral("r.xlsx")});
}

// The folder dialog deletes the files of the messages the server took, and
// only those: a job that was not sent keeps its files, and a send of another
// console from the same folder, between the dialog's packing and its sending,
// changes nothing of what the dialog mails and deletes.
TEST_F(MailJobsTest, FolderDialogDeletesOnlyTheFilesItReallySent)
{
    EnsureTestApplication();
    TLoopbackSmtpFaults faults;
    faults.Refused << QStringLiteral("refused@qel.example");
    TLoopbackSmtp server({}, false, faults);
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    const QString folder = m_folder.filePath(QStringLiteral("byaddress"));
    const QString sent = WriteFile(QStringLiteral("byaddress/good@qel.example/2026-12-01/Good.xlsx"), "good");
    const QString kept = WriteFile(QStringLiteral("byaddress/refused@qel.example/2026-12-01/Kept.xlsx"), "kept");
    const TMailJob other{QStringLiteral("other@qel.example"), {WriteFile(QStringLiteral("Other.xlsx"), "other")}, {}};
    const TMailAttachHook previousAttach = SetMailAttachHook([&](const TMailJob &job) {
        if (job.Address == QStringLiteral("good@qel.example"))
            SendMailJobs(m_connection, m_common, m_to, {other}, QDir(folder).filePath(QStringLiteral("Reports.zip")));
    });
    TMailSendReport seen;
    const TMailReportHook previous = SetMailReportHook([&](const TMailSendReport &r) { seen = r; });
    TModalHookScope hook([](TCustomForm &form) {
        ClickButton(&form, QStringLiteral("btnSend"));
        return form.ModalResult();
    });
    _DlgSendingFilesByEMail_A(folder, 1, m_connection, m_common, m_to, true, true);
    SetMailReportHook(previous);
    SetMailAttachHook(previousAttach);

    ASSERT_EQ(seen.Results.size(), 2);
    EXPECT_EQ(seen.SentCount(), 1);
    const QMap<QString, QStringList> got = Received(server);
    EXPECT_EQ(got.value(QStringLiteral("good@qel.example")),
              (QStringList{QStringLiteral("attachment:Reports.zip"), QStringLiteral("zip:Good.xlsx")}));
    EXPECT_EQ(got.value(other.Address),
              (QStringList{QStringLiteral("attachment:Reports.zip"), QStringLiteral("zip:Other.xlsx")}));
    EXPECT_FALSE(QFile::exists(sent));
    EXPECT_TRUE(QFile::exists(kept)) << "the files of a job that was not sent stay";
    ExpectOnlyReports({QStringLiteral("Other.xlsx"), QStringLiteral("byaddress/refused@qel.example/2026-12-01/Kept.xlsx")});
    EXPECT_FALSE(QDir(QDir(folder).filePath(QStringLiteral("good@qel.example/2026-12-01"))).exists())
        << "the day's folder the sent files left empty goes";
    EXPECT_TRUE(QDir(QDir(folder).filePath(QStringLiteral("good@qel.example"))).exists()) << "the address's folder stays";
}

// "%1" and "%2" in an address are the address's own characters, not places
// for the file count.
TEST(MailSendReportTest, PercentSignsInAnAddressStayAsTheyAre)
{
    const QString address = QStringLiteral("a%1b%2c@qel.example");
    const TMailSendReport report{{TMailSendResult{address, {QStringLiteral("/r/1.xlsx"), QStringLiteral("/r/2.xlsx")}, true, {}},
                                  TMailSendResult{address, {}, false, QStringLiteral("refused")}},
                                 {},
                                 {},
                                 {}};
    const QStringList lines = report.Lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(address + QStringLiteral(": "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("2"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[3].startsWith(address + QStringLiteral(": "))) << lines[3].toStdString();
}

// Without a server nothing is tried, and that is said once, in the user's
// language, with the key that names the server.
TEST_F(MailJobsTest, AMissingServerIsSaidOnceInTheUsersLanguage)
{
    m_connection.Host.clear();
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    QList<TMailJob> jobs;
    for (int i = 0; i < 5; ++i)
        jobs << TMailJob{QStringLiteral("c%1@qel.example").arg(i), {file}, {}};
    for (const auto &[lang, word] : {std::pair{LANG_RUSSIAN, QStringLiteral("не задан")},
                                     std::pair{LANG_ENGLISH, QStringLiteral("not set")}}) {
        LanguageScope language(lang);
        const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to, jobs, Archive());
        EXPECT_EQ(report.SentCount(), 0);
        const QString text = report.Lines().join(QLatin1Char('\n'));
        EXPECT_EQ(text.count(word), 1) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Srv")), 1) << text.toStdString();
        for (const TMailJob &job : jobs)
            EXPECT_TRUE(text.contains(job.Address)) << "every address is listed as not sent";
    }
}

// What cannot be an address is refused before the dialogue, by the one check
// that the address dialogs use too; the refusal names the address.
TEST_F(MailJobsTest, WhatCannotBeAnAddressNeverReachesTheServer)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to,
                                                {TMailJob{QStringLiteral("abc"), {file}, {}},
                                                 TMailJob{QStringLiteral("ok@qel.example; abc"), {file}, {}},
                                                 TMailJob{QStringLiteral("ok@qel.example"), {file}, {}}},
                                                QString());
    ASSERT_EQ(report.Results.size(), 3);
    EXPECT_FALSE(report.Results[0].Sent);
    EXPECT_EQ(report.Results[0].Error, MailAddressFault(QStringLiteral("abc")));
    EXPECT_FALSE(report.Results[1].Sent) << "one bad address of a line holds the line back";
    EXPECT_TRUE(report.Results[2].Sent) << report.Results[2].Error.toStdString();
    EXPECT_EQ(server.MessageCount(), 1);
}

TEST(MailAddressTest, WhatCanBeAnAddress)
{
    for (const char *good : {"ivanov@mail.ru", "a.b-c+tag@sub.example.com", "c@zz", "x_y@x-y.example",
                             "o'neil@example.org"})
        EXPECT_TRUE(MailAddressFault(QString::fromUtf8(good)).isEmpty()) << good;
    EXPECT_TRUE(MailAddressFault(QStringLiteral("иван@почта.рф")).isEmpty()) << "international addresses";
    for (const char *bad : {"abc", "@mail.ru", "ivanov@", "ivanov@@mail.ru", "iva@nov@mail.ru", ".ivanov@mail.ru",
                            "iva..nov@mail.ru", "ivanov.@mail.ru", "ivanov@mail..ru", "ivanov@-mail.ru",
                            "ivanov@mail-.ru", "ivanov@mail.ru.", "iva nov@mail.ru", "ivanov@mail_ru.ru",
                            "<ivanov@mail.ru>", "ivanov@mail.ru>\r\nRSET"})
        EXPECT_FALSE(MailAddressFault(QString::fromUtf8(bad)).isEmpty()) << bad;
    EXPECT_FALSE(MailAddressFault(QString(65, QLatin1Char('a')) + QStringLiteral("@mail.ru")).isEmpty());
    EXPECT_FALSE(MailAddressFault(QStringLiteral("a@") + QString(64, QLatin1Char('b')) + QStringLiteral(".ru")).isEmpty());

    // A line of several addresses: each must be one.
    EXPECT_TRUE(MailAddressesFault(QStringLiteral("a@x.ru, b@y.ru;c@z.ru")).isEmpty());
    EXPECT_TRUE(MailAddressesFault(QStringLiteral("a@x.ru,abc")).contains(QStringLiteral("\"abc\"")));
    EXPECT_FALSE(MailAddressesFault(QStringLiteral("a@x.ru,\nb@y.ru")).isEmpty()) << "a line break between addresses";
    EXPECT_EQ(SplitMailAddresses(QStringLiteral(" a@x.ru ,b@y.ru; c@z.ru  d@w.ru")),
              (QStringList{QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru"), QStringLiteral("c@z.ru"),
                           QStringLiteral("d@w.ru")}));
}

TEST(SmtpLoopbackTest, OnlyLoopbackLiteralsAndLocalhostAreThisMachine)
{
    for (const char *host : {"localhost", "LocalHost", "127.0.0.1", "127.255.10.2", "::1", "[::1]", " 127.0.0.1 "})
        EXPECT_TRUE(IsLoopbackMailHost(QString::fromLatin1(host))) << host;
    for (const char *host : {"127.mail.example", "127.0.0.1.mail.example", "127.1", "128.0.0.1", "10.0.0.1",
                             "localhost.mail.example", "mail.example", "::ffff:127.0.0.1", "::2", "", "127.0.0.256"})
        EXPECT_FALSE(IsLoopbackMailHost(QString::fromLatin1(host))) << host;
}

// A server reached under a name is the network, whatever the name looks
// like: the login waits for TLS, which the test server does not offer. The
// names are mapped onto the loopback server by the transport's resolve seam.
TEST_F(MailJobsTest, ALoginGoesWithoutTlsOnlyToThisMachine)
{
    TLoopbackSmtp server({QStringLiteral("mailer"), QStringLiteral("s3cret")});
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    m_connection.UseAuth = true;
    m_connection.User = QStringLiteral("mailer");
    m_connection.Password = QStringLiteral("s3cret");
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const QStringList names{QStringLiteral("127.mail.example"), QStringLiteral("mail.qel.example")};
    QStringList entries;
    for (const QString &name : names)
        entries << QStringLiteral("%1:%2:127.0.0.1").arg(name).arg(server.Port());
    SetSmtpResolveOverride(entries);
    struct TResolveBack {
        ~TResolveBack() { SetSmtpResolveOverride({}); }
    } resolveBack;

    const auto send = [&](const QString &host) {
        m_connection.Host = host;
        return SendMailJobs(m_connection, m_common, m_to, {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}},
                            QString())
            .Results.value(0);
    };
    for (const QString &name : names) {
        const TMailSendResult result = send(name);
        EXPECT_FALSE(result.Sent) << name.toStdString() << ": a server without TLS must not get the password";
        EXPECT_TRUE(result.Error.contains(QLatin1String("TLS"), Qt::CaseInsensitive) ||
                    result.Error.contains(QLatin1String("SSL"), Qt::CaseInsensitive))
            << name.toStdString() << " refused for want of TLS, not for want of a route: " << result.Error.toStdString();
    }
    EXPECT_EQ(server.MessageCount(), 0);
    for (const char *host : {"localhost", "127.0.0.1"}) {
        const TMailSendResult result = send(QString::fromLatin1(host));
        EXPECT_TRUE(result.Sent) << host << ": " << result.Error.toStdString();
    }
    EXPECT_EQ(server.MessageCount(), 2);
}

} // namespace
