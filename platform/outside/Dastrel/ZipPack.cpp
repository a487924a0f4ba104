#include "Dastrel/ZipPack.h"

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
        name = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), suffix);
    used.insert(name.toLower());
    return name;
}

QString ZipError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString ZipError(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// The buffer source keeps the archive's bytes once it is closed; it is freed
// with the guard (the archive holds a second reference while it is open).
struct TSourceGuard {
    zip_source_t *Source;
    ~TSourceGuard() { zip_source_free(Source); }
};

// The bytes written into a closed buffer source.
QString ReadSource(zip_source_t *source, QByteArray &data)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) < 0)
        return ZipError(zip_source_error(source));
    data.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t read = zip_source_read(source, data.data(), stat.size);
    zip_source_close(source);
    if (read != static_cast<zip_int64_t>(stat.size)) {
        data.clear();
        return QStringLiteral("the archive was cut short");
    }
    return QString();
}

} // namespace

QString PackFilesToZip(const QStringList &files, QByteArray &archive)
{
    archive.clear();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!source) {
        const QString text = QStringLiteral("cannot create the archive: %1").arg(ZipError(&error));
        zip_error_fini(&error);
        return text;
    }
    TSourceGuard guard{source};
    zip_t *zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!zip) {
        const QString text = QStringLiteral("cannot create the archive: %1").arg(ZipError(&error));
        zip_error_fini(&error);
        return text;
    }
    zip_error_fini(&error);
    // The archive's reference is dropped when it closes; the guard's stays.
    zip_source_keep(source);
    QSet<QString> used;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile()) {
            zip_discard(zip);
            return QStringLiteral("\"%1\" is not found").arg(file);
        }
        zip_source_t *entrySource = zip_source_file(zip, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        const QByteArray entry = UniqueEntryName(info.fileName(), used).toUtf8();
        if (!entrySource || zip_file_add(zip, entry.constData(), entrySource, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            const QString text = QStringLiteral("cannot add \"%1\": %2").arg(file, ZipError(zip));
            if (entrySource)
                zip_source_free(entrySource);
            zip_discard(zip);
            return text;
        }
    }
    if (zip_close(zip) < 0) {
        const QString text = QStringLiteral("cannot pack the files: %1").arg(ZipError(zip));
        zip_discard(zip);
        return text;
    }
    return ReadSource(source, archive);
}
