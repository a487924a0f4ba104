#include "Dastrel/ZipPack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

namespace {

QString UniqueEntryName(const QString &fileName, QSet<QString> &used)
{
    QString name = fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; used.contains(name.toLower()); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    used.insert(name.toLower());
    return name;
}

QString ZipError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

} // namespace

QString PackFilesToZip(const QString &archivePath, const QStringList &files)
{
    const QString tempPath = archivePath + QStringLiteral(".part");
    QFile::remove(tempPath);
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(tempPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = QStringLiteral("cannot create \"%1\": %2")
                                 .arg(archivePath, QString::fromLocal8Bit(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return text;
    }
    QSet<QString> used;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile()) {
            zip_discard(archive);
            QFile::remove(tempPath);
            return QStringLiteral("\"%1\" is not found").arg(file);
        }
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        const QByteArray entry = UniqueEntryName(info.fileName(), used).toUtf8();
        if (!source || zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            const QString text = QStringLiteral("cannot add \"%1\": %2").arg(file, ZipError(archive));
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            QFile::remove(tempPath);
            return text;
        }
    }
    if (zip_close(archive) < 0) {
        const QString text = QStringLiteral("cannot write \"%1\": %2").arg(archivePath, ZipError(archive));
        zip_discard(archive);
        QFile::remove(tempPath);
        return text;
    }
    QFile::remove(archivePath);
    if (!QFile::rename(tempPath, archivePath)) {
        QFile::remove(tempPath);
        return QStringLiteral("cannot write \"%1\"").arg(archivePath);
    }
    return QString();
}
