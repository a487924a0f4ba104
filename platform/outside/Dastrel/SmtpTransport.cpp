#include "Dastrel/SmtpTransport.h"

#include <curl/curl.h>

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

bool IsLoopback(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) || h == QLatin1String("::1") ||
           h == QLatin1String("[::1]");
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

QString SmtpSend(const TSMTPConnectInfo &connection, const QString &from, const QStringList &recipients,
                 const QByteArray &message)
{
    if (connection.Host.trimmed().isEmpty())
        return QStringLiteral("the SMTP server is not set");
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

    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // STARTTLS whenever the server offers it. A login is never sent in clear
    // over the network: with a user set, a server that does not offer TLS is
    // refused, unless it is on this machine.
    if (!implicitTls) {
        const bool mustEncrypt = connection.UseAuth && !IsLoopback(connection.Host);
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
