#include "ora/OraDatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The first bytes of every SQLite database file, and where its header
// keeps the journal mode (the file format's write and read versions: 2 in
// write-ahead log mode).
constexpr char kMagic[] = "SQLite format 3";
constexpr int kHeaderBytes = 100;
constexpr int kWriteVersionAt = 18;
constexpr int kReadVersionAt = 19;

bool MayWrite(const QByteArray &path)
{
    return faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

// A file beside the database: present, and its size.
bool Beside(const QByteArray &path, qint64 *size = nullptr)
{
    struct stat st {};
    if (stat(path.constData(), &st) != 0) return false;
    if (size) *size = st.st_size;
    return true;
}

} // namespace

TOraFileChoice ChooseOraFileOpening(const TOraFileFacts &facts)
{
    TOraFileChoice choice;
    if (facts.ReadOnlyFileSystem) {
        // Nothing can change the file there; its log, when it holds work, is
        // read through SQLite's index of it, never skipped.
        if (!facts.WriteAheadLog)
            choice.Opening = TOraFileOpening::ReadOnly;
        else if (!facts.LogPresent || facts.LogSize == 0)
            choice.Opening = TOraFileOpening::Immutable;
        else if (facts.LogIndexPresent)
            choice.Opening = TOraFileOpening::ReadOnly;
        else
            choice.Refusal = TOraFileRefusal::LogNotReadable;
        return choice;
    }
    if (facts.FileWritable && facts.FolderWritable) {
        choice.Opening = TOraFileOpening::ReadWrite;
        choice.MaySwitchToWriteAheadLog = !facts.WriteAheadLog && facts.OwnedAlone;
        return choice;
    }
    // Reports only. A file in write-ahead log mode is read through its -wal
    // and -shm files: they are there, or SQLite makes them in the folder.
    choice.Opening = TOraFileOpening::ReadOnly;
    if (facts.WriteAheadLog && !facts.FolderWritable && !(facts.LogPresent && facts.LogIndexPresent))
        choice.Refusal = TOraFileRefusal::LogNeedsFolder;
    return choice;
}

TOraFileFacts ReadOraFileFacts(const QString &path, const QString &where)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EOraError(QStringLiteral("%1: the database file \"%2\" cannot be read: %3").arg(where, path, file.errorString()));
    const QByteArray header = file.read(kHeaderBytes);
    file.close();
    if (header.size() < kHeaderBytes || !header.startsWith(QByteArray(kMagic, sizeof kMagic)))
        RefuseOraFile(TOraFileRefusal::NotServerDatabase, path, where, QStringLiteral("it is not an SQLite database"));

    TOraFileFacts facts;
    facts.WriteAheadLog = header.at(kWriteVersionAt) == 2 || header.at(kReadVersionAt) == 2;
    const QByteArray local = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs fs {};
    facts.ReadOnlyFileSystem = statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
    facts.FileWritable = MayWrite(local);
    facts.FolderWritable = MayWrite(folder);
    facts.LogPresent = Beside(local + "-wal", &facts.LogSize);
    facts.LogIndexPresent = Beside(local + "-shm");
    struct stat st {};
    facts.OwnedAlone = stat(local.constData(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return facts;
}

QString OraFileUri(const QString &path, TOraFileOpening opening)
{
    static const char *const kModes[] = {"?mode=rw", "?mode=ro", "?mode=ro&immutable=1"};
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString() + QLatin1String(kModes[int(opening)]);
}

void RefuseOraFile(TOraFileRefusal refusal, const QString &path, const QString &where, const QString &detail)
{
    QString reason;
    switch (refusal) {
    case TOraFileRefusal::NotServerDatabase:
        reason = QStringLiteral("the file \"%1\" is not a server database").arg(path);
        break;
    case TOraFileRefusal::LogNeedsFolder:
        reason = QStringLiteral("the database file \"%1\" is in write-ahead log mode and this user cannot write its folder: "
                                "the folder of the database must be writable by its users, or its files \"%1-wal\" and "
                                "\"%1-shm\" must exist there and be writable by them")
                     .arg(path);
        break;
    case TOraFileRefusal::LogNotReadable:
        reason = QStringLiteral("the database file \"%1\" lies on a read-only file system and its log \"%1-wal\" holds "
                                "committed work that is not in the file; without \"%1-shm\" beside it that work cannot "
                                "be read: open the database once where its folder is writable, so that the log is "
                                "written into it")
                     .arg(path);
        break;
    case TOraFileRefusal::None:
        break;
    }
    if (!detail.isEmpty()) reason += QStringLiteral(" (%1)").arg(detail);
    throw EOraDatabaseFile(QStringLiteral("%1: %2").arg(where, reason), refusal, path);
}
