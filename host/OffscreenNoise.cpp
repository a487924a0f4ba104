/*
 * Keeps two exact notices of Qt's offscreen platform out of the log and gives Qt a private
 * run-time folder when XDG_RUNTIME_DIR is unset. DropOffscreenNotices puts FilteringHandler in
 * front of the handler it replaces, which is kept in g_previous so that every other message still
 * reaches it.
 */
#include "OffscreenNoise.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QtMessageHandler g_previous = nullptr;

void FilteringHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (IsOffscreenNotice(message))
        return;
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    // With no earlier handler, the message is formatted by qFormatLogMessage and written to stderr
    // in the local 8-bit encoding.
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    fprintf(stderr, "%s\n", text.constData());
}

} // namespace

bool IsOffscreenNotice(const QString &message)
{
    static const QString notices[] = {
        QStringLiteral("This plugin does not support propagateSizeHints()"),
        QStringLiteral("This plugin does not support raise()"),
    };
    for (const QString &notice : notices) {
        // Only whole-text equality counts; a notice with any added text is passed on.
        if (message == notice)
            return true;
    }
    return false;
}

void DropOffscreenNotices()
{
    g_previous = qInstallMessageHandler(FilteringHandler);
}

void EnsurePrivateRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/qel-runtime-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is accepted so a folder from an earlier run is reused. The lstat below still requires
    // a real directory (not a link) owned by this user.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    // Only a folder of our own that nobody else can enter will do.
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return;
    // Group and other bits are removed; if chmod fails, the variable stays unset.
    if ((info.st_mode & 0077) != 0 && chmod(path.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
}
