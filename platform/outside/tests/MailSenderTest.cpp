// The mail sender against a loopback SMTP server (python3-aiosmtpd), and
// the MIME form of its messages read back by Python's e-mail parser.

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailMessage.h"
#include "Dastrel/MailSender.h"
#include "Dastrel/SmtpTransport.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"

#include "LoopbackSmtp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hex SHA-1 of the bytes, in the same form as the hash that ReadMail puts at the end of an
// "attachment:name:size:hash" line.
QString Sha1(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

class MailSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.Host = QStringLiteral("127.0.0.1");
        m_connection.Mailer = QStringLiteral("Vardel");
        m_common.FromAddress = QStringLiteral("reports@qel.example");
        m_common.SenderName = QStringLiteral("Иван Петров");
        m_common.SenderFirm = QStringLiteral("ООО \"Топливо\"");
        m_to.Subject = QStringLiteral("Отчёты за ноябрь");
        m_to.Body = QStringLiteral("Добрый день!\nОтчёты во вложении.");
    }

    // Writes straight into the temporary folder without creating subfolders, so a name must not
    // contain a directory. If the open fails, the failure is recorded, but the path is still
    // returned and the test goes on.
    QString WriteFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // Removed with all its files when the fixture is destroyed, so reports written or zipped by
    // one test never reach the next.
    QTemporaryDir m_files;
    TSMTPConnectInfo m_connection;
    TEMailMessageComInfo m_common;
    TEMailMessageToInfo m_to;
};

TEST_F(MailSenderTest, AttachmentAndCyrillicTextsArriveIntact)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    m_connection.Port = server.Port();
    m_to.CopyAddress = QStringLiteral("boss@qel.example");
    QByteArray content;
    // Since 7 is odd, i * 7 taken modulo 256 goes through every byte value, zero and high bytes
    // included. Any text-mode or 7-bit handling of the attachment would therefore change its size
    // (3000) or its hash.
    for (int i = 0; i < 3000; ++i)
        content += static_cast<char>(i * 7);
    const QString file = WriteFile(QStringLiteral("Оборот по ТО.xlsx"), content);

    const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to,
                                                {TMailJob{QStringLiteral("client@qel.example"), {file}, {}}}, QString());
    ASSERT_EQ(report.Results.size(), 1);
    EXPECT_TRUE(report.Results[0].Sent) << report.Results[0].Error.toStdString();
    ASSERT_EQ(server.MessageCount(), 1);
    // The envelope lists the job's address first and then the copy address from m_to, so a copy is
    // a second recipient of the same message rather than a second message.
    EXPECT_EQ(server.Recipients(1), (QStringList{QStringLiteral("client@qel.example"), QStringLiteral("boss@qel.example")}));

    const QStringList mail = ReadMail(server.Message(1));
    EXPECT_TRUE(mail.contains(QStringLiteral("subject:Отчёты за ноябрь"))) << mail.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mail.contains(QStringLiteral("from:Иван Петров <reports@qel.example>")));
    // Either form of the To header is accepted; the test checks that the address is there, not how
    // it is bracketed.
    EXPECT_TRUE(mail.contains(QStringLiteral("to:<client@qel.example>")) || mail.contains(QStringLiteral("to:client@qel.example")));
    EXPECT_TRUE(mail.contains(QStringLiteral("charset:windows-1251")));
    // ReadMail writes a line break of the body as the two characters backslash and n, which is why
    // the literal escapes the backslash.
    EXPECT_TRUE(mail.contains(QStringLiteral("body:Добрый день!\\nОтчёты во вложении.")));
    // ReadMail only reports whether these headers exist, so their values are not compared.
    EXPECT_TRUE(mail.contains(QStringLiteral("date:yes")));
    EXPECT_TRUE(mail.contains(QStringLiteral("message-id:yes")));
    EXPECT_TRUE(mail.contains(QStringLiteral("attachment:Оборот по ТО.xlsx:3000:") + Sha1(content)));
}

TEST_F(MailSenderTest, FilesArePackedIntoReportsZipWhenAnArchiveIsNamed)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    const QString a = WriteFile(QStringLiteral("a.xlsx"), "first");
    const QString b = WriteFile(QStringLiteral("b.xlsx"), "second");
    const QString archive = m_files.filePath(QStringLiteral("Reports.zip"));

    TStringList addresses;
    // The object of the address is the comma text of the files, each path quoted, which
    // _RunMailSenderEx splits into one job with two files.
    addresses.AddObject(QStringLiteral("client@qel.example"), QStringLiteral("\"%1\",\"%2\"").arg(a, b));
    TMailSendReport seen;
    // The hook receives the report the sender would otherwise show. The previous hook is put back
    // right after the call, before any ASSERT can leave the test.
    const TMailReportHook previous = SetMailReportHook([&](const TMailSendReport &r) { seen = r; });
    _RunMailSenderEx(&addresses, m_connection, m_common, m_to, archive, nullptr);
    SetMailReportHook(previous);

    ASSERT_EQ(seen.Results.size(), 1);
    EXPECT_TRUE(seen.Results[0].Sent) << seen.Results[0].Error.toStdString();
    EXPECT_EQ(seen.SentCount(), 1);
    const QStringList mail = ReadMail(server.Message(1));
    // Only the prefix is checked, because the zip's size and hash depend on how the archive is
    // written; its entries are checked by name below.
    EXPECT_TRUE(std::any_of(mail.cbegin(), mail.cend(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("attachment:Reports.zip:")); }))
        << mail.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mail.contains(QStringLiteral("zip:a.xlsx")));
    EXPECT_TRUE(mail.contains(QStringLiteral("zip:b.xlsx")));
}

TEST_F(MailSenderTest, LoginIsCheckedAndARefusalIsReportedWithoutThePassword)
{
    // The server accepts only this user and password.
    TLoopbackSmtp server({QStringLiteral("mailer"), QStringLiteral("s3cret")});
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    m_connection.UseAuth = true;
    m_connection.User = QStringLiteral("mailer");
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");

    m_connection.Password = QStringLiteral("wrong-pass");
    TMailSendReport report = SendMailJobs(m_connection, m_common, m_to,
                                          {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}}, QString());
    ASSERT_EQ(report.Results.size(), 1);
    EXPECT_FALSE(report.Results[0].Sent);
    EXPECT_FALSE(report.Results[0].Error.isEmpty());
    // The report text must not contain the password that was tried, even when the login failed.
    EXPECT_FALSE(report.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("wrong-pass")));
    EXPECT_EQ(report.FailedCount(), 1);
    EXPECT_EQ(server.MessageCount(), 0);

    // The same server and file with the right password must go through, which shows that the first
    // refusal came from the password alone.
    m_connection.Password = QStringLiteral("s3cret");
    report = SendMailJobs(m_connection, m_common, m_to, {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}},
                          QString());
    EXPECT_TRUE(report.Results[0].Sent) << report.Results[0].Error.toStdString();
    EXPECT_EQ(server.MessageCount(), 1);
}

// A server of the network (here the loopback server reached under a name,
// through the transport's resolve seam, so that no address besides loopback
// is needed) that offers no TLS never gets the login: the send is refused
// for want of TLS and the report does not hold the password.
TEST_F(MailSenderTest, LoginIsNeverSentInClearOverTheNetwork)
{
    TLoopbackSmtp server({QStringLiteral("mailer"), QStringLiteral("s3cret")});
    ASSERT_GT(server.Port(), 0);
    const QString host = QStringLiteral("smtp.qel.example");
    SetSmtpResolveOverride({QStringLiteral("%1:%2:127.0.0.1").arg(host).arg(server.Port())});
    // Clears the override in its destructor, so the mapping is removed even when an ASSERT below
    // returns early from the test.
    struct TResolveBack {
        ~TResolveBack() { SetSmtpResolveOverride({}); }
    } resolveBack;
    m_connection.Host = host;
    m_connection.Port = server.Port();
    m_connection.UseAuth = true;
    m_connection.User = QStringLiteral("mailer");
    m_connection.Password = QStringLiteral("s3cret");
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to,
                                                {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}}, QString());
    ASSERT_EQ(report.Results.size(), 1);
    EXPECT_FALSE(report.Results[0].Sent) << "a server without TLS must not get the password";
    const QString why = report.Results[0].Error;
    // Requiring TLS or SSL in the error rules out a pass that was really a failed connection or a
    // name that could not be resolved.
    EXPECT_TRUE(why.contains(QLatin1String("TLS"), Qt::CaseInsensitive) || why.contains(QLatin1String("SSL"), Qt::CaseInsensitive))
        << "refused for want of TLS, not for want of a route: " << why.toStdString();
    EXPECT_FALSE(report.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
    EXPECT_EQ(server.MessageCount(), 0);
}

TEST_F(MailSenderTest, EachAddressGetsItsOwnOutcome)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const QString copy = WriteFile(QStringLiteral("gone.xlsx"), "copy");
    const QList<TMailJob> jobs{
        TMailJob{QStringLiteral("one@qel.example"), {file}, {}},
        TMailJob{QStringLiteral("two@qel.example"), {m_files.filePath(QStringLiteral("missing.xlsx"))}, {}},
        // The queued file is gone but the caller's copy stands in for it.
        TMailJob{QStringLiteral("three@qel.example"), {QStringLiteral("/nowhere/gone.xlsx")}, {copy}},
    };
    // Each job is its own message, so the outcome of one does not hold back the others.
    const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to, jobs, QString());
    ASSERT_EQ(report.Results.size(), 3);
    EXPECT_TRUE(report.Results[0].Sent);
    EXPECT_FALSE(report.Results[1].Sent);
    EXPECT_TRUE(report.Results[1].Error.contains(QStringLiteral("missing.xlsx")));
    EXPECT_TRUE(report.Results[2].Sent) << report.Results[2].Error.toStdString();
    // Two messages: the first and third jobs; the second never reached the server.
    EXPECT_EQ(server.MessageCount(), 2);
}

TEST_F(MailSenderTest, UnreachableServerIsAFailureNotASuccess)
{
    int port = 0;
    {
        // Closing the scope destroys the server, so the port was known to be valid a moment ago
        // but nothing listens on it now.
        TLoopbackSmtp server; // a port that was free a moment ago and is closed again
        port = server.Port();
    }
    ASSERT_GT(port, 0);
    m_connection.Port = port;
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const TMailSendReport report = SendMailJobs(m_connection, m_common, m_to,
                                                {TMailJob{QStringLiteral("a@qel.example"), {file}, {}}}, QString());
    EXPECT_FALSE(report.Results[0].Sent);
    EXPECT_FALSE(report.Results[0].Error.isEmpty());
}

// An address read from the database may hold a line break; it must never add
// a command line to the SMTP dialogue, wherever it stands in the message.
struct ControlCharCase {
    const char *Name;
    QString To;
    QString Copy;
    QString From;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const ControlCharCase &c, std::ostream *os) { *os << c.Name; }

// Combines the fixture's setup with a parameter, so each case gets its own server and temporary
// folder.
class MailSenderControlChars : public MailSenderTest, public ::testing::WithParamInterface<ControlCharCase> {};

TEST_P(MailSenderControlChars, AddressWithALineBreakIsRefusedBeforeTheDialogue)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    m_to.CopyAddress = GetParam().Copy;
    // An empty From keeps the fixture's sender, so only the case under test holds a line break.
    if (!GetParam().From.isEmpty())
        m_common.FromAddress = GetParam().From;
    const QString file = WriteFile(QStringLiteral("r.xlsx"), "data");
    const TMailSendReport report =
        SendMailJobs(m_connection, m_common, m_to, {TMailJob{GetParam().To, {file}, {}}}, QString());
    ASSERT_EQ(report.Results.size(), 1);
    EXPECT_FALSE(report.Results[0].Sent);
    // The error shows CR and LF as the escaped text \x0d\x0a, so the report names the bad
    // characters without containing them.
    EXPECT_TRUE(report.Results[0].Error.contains(QStringLiteral("\\x0d\\x0a"))) << report.Results[0].Error.toStdString();
    EXPECT_FALSE(report.Lines().join(QString()).contains(QLatin1Char('\r')));
    // The server counts RSET commands; zero means the text after the line break was never sent as
    // a command.
    EXPECT_EQ(server.RsetCount(), 0) << "the injected command reached the server";
    EXPECT_EQ(server.MessageCount(), 0);
}

// The name generator uses Name, so the three cases appear as Recipient, Copy and Sender in the
// test names.
INSTANTIATE_TEST_SUITE_P(
    Injection, MailSenderControlChars,
    ::testing::Values(
        ControlCharCase{"Recipient", QStringLiteral("client@qel.example>\r\nRSET"), QString(), QString()},
        ControlCharCase{"Copy", QStringLiteral("client@qel.example"), QStringLiteral("boss@qel.example>\r\nRSET"), QString()},
        ControlCharCase{"Sender", QStringLiteral("client@qel.example"), QString(), QStringLiteral("reports@qel.example>\r\nRSET")}),
    [](const ::testing::TestParamInfo<ControlCharCase> &info) { return std::string(info.param.Name); });

TEST_F(MailSenderTest, SendingDialogMailsTheFilesOfEachAddressFolder)
{
    // The dialog needs an application object before any form can be created.
    EnsureTestApplication();
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0);
    m_connection.Port = server.Port();
    const QString folder = m_files.filePath(QStringLiteral("byaddress"));
    // The folder layout is byaddress, then a subfolder named by the address, then a subfolder per
    // day; the dialog takes the recipient from the address folder's name.
    QDir().mkpath(folder + QStringLiteral("/client@qel.example/2026-12-01"));
    const QString report = folder + QStringLiteral("/client@qel.example/2026-12-01/Оборот.xlsx");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report");
    }
    TMailSendReport seen;
    const TMailReportHook previous = SetMailReportHook([&](const TMailSendReport &r) { seen = r; });
    // Runs in place of the user when the dialog is shown modally: it checks that the form is the
    // mail form, changes the subject, presses Send and returns the form's result.
    TModalHookScope hook([](TCustomForm &form) {
        EXPECT_EQ(form.Name(), QStringLiteral("DastrelEMailForm"));
        SetEditText(&form, QStringLiteral("edSubject"), QStringLiteral("Отчёты за декабрь"));
        ClickButton(&form, QStringLiteral("btnSend"));
        return form.ModalResult();
    });
    _DlgSendingFilesByEMail_A(folder, 1, m_connection, m_common, m_to, true, true);
    SetMailReportHook(previous);

    ASSERT_EQ(seen.Results.size(), 1);
    EXPECT_TRUE(seen.Results[0].Sent) << seen.Results[0].Error.toStdString();
    const QStringList mail = ReadMail(server.Message(1));
    EXPECT_TRUE(mail.contains(QStringLiteral("subject:Отчёты за декабрь"))) << mail.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mail.contains(QStringLiteral("zip:Оборот.xlsx")));
    // The file that was mailed is removed after the send.
    EXPECT_FALSE(QFile::exists(report)) << "sent files are deleted when asked";
}

TEST(MailMessageTest, HeadersStayOnTheirLinesAndTextFallsBackToUtf8)
{
    TMailMessage m;
    m.FromAddress = QStringLiteral("a@b.c");
    m.To = {QStringLiteral("x@y.z")};
    // A line break in the subject followed by a header must not become a header line of its own.
    m.Subject = QStringLiteral("Итоги\r\nBcc: spy@evil.example");
    m.Body = QStringLiteral("text");
    const QByteArray text = BuildMimeMessage(m);
    EXPECT_FALSE(text.contains("\r\nBcc:"));
    // Cyrillic text fits windows-1251, so that charset is kept.
    EXPECT_TRUE(text.contains("windows-1251"));

    // These characters are not in windows-1251, so the charset falls back to utf-8 and the subject
    // goes out as base64 encoded words.
    m.Subject = QStringLiteral("漢字 report");
    EXPECT_EQ(EffectiveMailCharset(m), QStringLiteral("utf-8"));
    EXPECT_TRUE(BuildMimeMessage(m).contains("=?utf-8?B?"));

    // A long subject is folded into several encoded words, no line over 76.
    const QByteArray folded = EncodeHeaderWords(QString(100, QChar(0x0416)), QStringLiteral("windows-1251"));
    // trimmed drops the carriage return and the leading folding space before each line is
    // measured.
    for (const QByteArray &line : folded.split('\n'))
        EXPECT_LE(line.trimmed().size(), 76);
    EXPECT_GT(folded.count("=?windows-1251?B?"), 1);
}

TEST(MailSenderListsTest, CommaTextAndListsBecomeJobs)
{
    // Quotes keep a space or a comma that is part of a path; a comma outside quotes separates
    // paths, and a space after it is dropped.
    EXPECT_EQ(SplitFileCommaText(QStringLiteral("\"/r/a b.xlsx\",/r/c.xlsx, \"/r/d,e.xlsx\"")),
              (QStringList{QStringLiteral("/r/a b.xlsx"), QStringLiteral("/r/c.xlsx"), QStringLiteral("/r/d,e.xlsx")}));
    TStringList addresses;
    addresses.AddObject(QStringLiteral("a@x"), QStringLiteral("/r/1.xlsx,/r/2.xlsx"));
    TStringList copies;
    copies.AddObject(QStringLiteral("a@x"), QStringLiteral("\"/c/1.xlsx\""));
    // The copies list is matched to the address list by address, and the quotes around each copy
    // path are stripped.
    const QList<TMailJob> jobs = MailJobsFromLists(&addresses, &copies);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].Files.size(), 2);
    EXPECT_EQ(jobs[0].Copies, QStringList{QStringLiteral("/c/1.xlsx")});
}

} // namespace
