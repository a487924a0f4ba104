#pragma once
// A loopback SMTP server for tests (smtp_server.py on python3-aiosmtpd): started
// with the object, stopped and its files removed with it. Every message it
// takes is kept as <n>.eml with its envelope recipients in <n>.rcpt, n from 1;
// the server stores a message before it answers, so a sender that got its
// answer finds the message here.
//
// The test program names the interpreter (QEL_SYSTEM_PYTHON or QEL_TEST_PYTHON,
// else /usr/bin/python3) and the source tree (QEL_TEST_SOURCE_DIR, else the
// environment's QEL_SOURCE_DIR).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

inline QString LoopbackSmtpPython()
{
#if defined(QEL_SYSTEM_PYTHON)
    return QStringLiteral(QEL_SYSTEM_PYTHON);
#elif defined(QEL_TEST_PYTHON)
    return QStringLiteral(QEL_TEST_PYTHON);
#else
    const QString python = qEnvironmentVariable("QEL_SYSTEM_PYTHON");
    return python.isEmpty() ? QStringLiteral("/usr/bin/python3") : python;
#endif
}

// A helper script of platform/outside/tests.
inline QString LoopbackSmtpScript(const QString &name)
{
#if defined(QEL_TEST_SOURCE_DIR)
    const QString source = QStringLiteral(QEL_TEST_SOURCE_DIR);
#else
    const QString source = qEnvironmentVariable("QEL_SOURCE_DIR");
#endif
    return source + QStringLiteral("/platform/outside/tests/") + name;
}

// Recipients the server mistreats: refused with 550 at RCPT TO, or the
// connection closed at their RCPT TO.
struct TLoopbackSmtpFaults {
    QStringList Refused;
    QStringList Dropped;
};

class TLoopbackSmtp {
public:
    // With a login (user, password) the server offers AUTH and refuses any
    // other; anyAddress listens on every address instead of 127.0.0.1 only.
    explicit TLoopbackSmtp(const QStringList &login = {}, bool anyAddress = false,
                           const TLoopbackSmtpFaults &faults = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (anyAddress)
            env.insert(QStringLiteral("SMTP_BIND_ANY"), QStringLiteral("1"));
        env.insert(QStringLiteral("SMTP_REFUSE"), faults.Refused.join(QLatin1Char(',')));
        env.insert(QStringLiteral("SMTP_DROP"), faults.Dropped.join(QLatin1Char(',')));
        m_process.setProcessEnvironment(env);
        m_process.start(LoopbackSmtpPython(),
                        QStringList{LoopbackSmtpScript(QStringLiteral("smtp_server.py")), m_dir.path()} + login);
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        for (int i = 0; i < 300 && !QFile::exists(portFile) && m_process.state() != QProcess::NotRunning; ++i)
            QThread::msleep(50);
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            m_port = f.readAll().trimmed().toInt();
    }
    ~TLoopbackSmtp()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    TLoopbackSmtp(const TLoopbackSmtp &) = delete;
    TLoopbackSmtp &operator=(const TLoopbackSmtp &) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    int MessageCount() const
    {
        return static_cast<int>(QDir(m_dir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }
    // How many RSET commands the server received.
    int RsetCount() const
    {
        QFile f(m_dir.filePath(QStringLiteral("rset")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    // The stored message n (from 1).
    QString Message(int n) const { return m_dir.filePath(QStringLiteral("%1.eml").arg(n)); }
    // The envelope recipients of message n.
    QStringList Recipients(int n) const
    {
        QFile f(m_dir.filePath(QStringLiteral("%1.rcpt").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The envelope recipients of every message, sorted.
    QStringList Recipients() const
    {
        QStringList all;
        for (int n = 1; n <= MessageCount(); ++n)
            all << Recipients(n);
        all.sort();
        return all;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// What a stored message holds, one "key:value" line each (read_mail.py):
// subject, from, to, cc, date, message-id, charset, body and one
// "attachment:<name>:<size>:<sha1>" line per attachment ("zip:<entry>" for
// the entries of a zip). With a folder, the attachments are also written into
// it under their names, and the entries of a zip attachment beside them.
inline QStringList ReadMail(const QString &file, const QString &attachmentFolder = {})
{
    QProcess p;
    QStringList args{LoopbackSmtpScript(QStringLiteral("read_mail.py")), file};
    if (!attachmentFolder.isEmpty())
        args << attachmentFolder;
    p.start(LoopbackSmtpPython(), args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
