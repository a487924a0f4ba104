#include "Dastrel/SmtpTransport.h"

#include "Dastrel/MailSender.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace {

struct TUpload {
    const QByteArray *Data;
    qsizetype Offset = 0;
};

size_t ReadChunk(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<TUpload *>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(upload->Data->size() - upload->Offset);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->Data->constData() + upload->Offset, n);
    upload->Offset += static_cast<qsizetype>(n);
    return n;
}

QStringList &ResolveOverride()
{
    static QStringList entries;
    return entries;
}

void InitCurlOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

struct TCurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct TSlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

bool IsLoopbackMailHost(const QString &host)
{
    QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost"))
        return true;
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    const QByteArray text = h.toLatin1();
    if (h != QString::fromLatin1(text))
        return false;
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

void SetSmtpResolveOverride(const QStringList &entries)
{
    ResolveOverride() = entries;
}

QString SmtpSend(const TSMTPConnectInfo &connection, const QString &from, const QStringList &recipients,
                 const QByteArray &message)
{
    if (connection.Host.trimmed().isEmpty())
        return MailServerNotSetText();
    if (recipients.isEmpty())
        return QStringLiteral("no recipient");
    InitCurlOnce();
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        return QStringLiteral("cannot start the mail transport");

    const int port = connection.Port > 0 ? connection.Port : 25;
    const bool implicitTls = port == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    connection.Host.trimmed())
                               .arg(port)
                               .toUtf8();
    const QByteArray mailFrom = "<" + from.trimmed().toUtf8() + ">";
    std::unique_ptr<curl_slist, TSlistDeleter> rcpt;
    for (const QString &r : recipients) {
        const QByteArray item = "<" + r.trimmed().toUtf8() + ">";
        rcpt.reset(curl_slist_append(rcpt.release(), item.constData()));
    }
    const QByteArray user = connection.User.toUtf8();
    const QByteArray password = connection.Password.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {0};
    TUpload upload{&message};

    std::unique_ptr<curl_slist, TSlistDeleter> resolve;
    for (const QString &entry : ResolveOverride())
        resolve.reset(curl_slist_append(resolve.release(), entry.toUtf8().constData()));

    CURL *c = curl.get();
    if (resolve)
        curl_easy_setopt(c, CURLOPT_RESOLVE, resolve.get());
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // STARTTLS whenever the server offers it. A login is never sent in clear
    // over the network: with a user set, a server that does not offer TLS is
    // refused, unless it is on this machine: a loopback address literal or
    // the name localhost, never a name that merely starts like one.
    if (!implicitTls) {
        const bool mustEncrypt = connection.UseAuth && !IsLoopbackMailHost(connection.Host);
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(mustEncrypt ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    }
    if (connection.UseAuth) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 600L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return QString();
    QString reason = QString::fromUtf8(errorText).trimmed();
    if (reason.isEmpty())
        reason = QString::fromUtf8(curl_easy_strerror(result));
    if (!password.isEmpty())
        reason.replace(connection.Password, QStringLiteral("***"));
    return reason;
}
