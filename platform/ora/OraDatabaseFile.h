#pragma once
// How a session opens the server database file, chosen from what the file
// system lets this process do with it, before anything is read through SQLite.
//
// A file this process may write, in a folder it may write, is opened for
// reading and writing. Any other readable file serves reports, opened
// read-only: SQLite then reads a file in the rollback journal mode as it is,
// and a file in write-ahead log mode through its -wal and -shm files, which
// must exist beside it or be creatable there. On a read-only file system a
// file in write-ahead log mode whose log is missing or empty is opened as
// immutable (nothing can change it there); never a file whose log holds
// work, nor a file on a writable file system: SQLite would then ignore the
// log and take no locks, and a report would miss committed work.
//
// The journal mode is switched to write-ahead log only on a file that is
// nobody's but this user's: owned by the effective user, with no permission
// bits for its group or others, in a folder the user may write. Any other
// file may be shared, and its mode is left as the users' set-up has it.

#include "ora/OraTypes.h"

#include <QString>
#include <QtGlobal>

// What the file system says about the server file, its folder and its log.
struct TOraFileFacts {
    bool WriteAheadLog = false;      // the file's header marks the write-ahead log mode
    bool ReadOnlyFileSystem = false; // the folder lies on a file system mounted read-only
    bool FileWritable = false;       // this process may write the file
    bool FolderWritable = false;     // ... and create files in its folder
    bool LogPresent = false;         // FILE-wal exists
    qint64 LogSize = 0;
    bool LogIndexPresent = false;    // FILE-shm exists
    bool OwnedAlone = false;         // owned by this process's user, no group or other bits
};

enum class TOraFileOpening { ReadWrite, ReadOnly, Immutable };

// Why a file is not opened.
enum class TOraFileRefusal {
    None,
    NotServerDatabase,   // not an SQLite file, or one without the server's tables
    LogNeedsFolder,      // write-ahead log mode, the folder not writable, -wal or -shm missing
    LogNotReadable,      // read-only file system, the log holds work, no -shm beside it
};

struct TOraFileChoice {
    TOraFileRefusal Refusal = TOraFileRefusal::None;
    TOraFileOpening Opening = TOraFileOpening::ReadWrite;
    bool MaySwitchToWriteAheadLog = false;
};

// The way to open a file with these facts.
TOraFileChoice ChooseOraFileOpening(const TOraFileFacts &facts);

// A server file that is not opened, with the reason. The message is the
// technical line ("TOraSession.Connect: ..."); a window shows the user the
// text of the reason in the user's language instead.
class EOraDatabaseFile : public EOraError {
public:
    EOraDatabaseFile(const QString &message, TOraFileRefusal refusal, QString fileName)
        : EOraError(message), m_refusal(refusal), m_fileName(std::move(fileName))
    {
    }
    QString className() const override { return QStringLiteral("EOraDatabaseFile"); }
    bool inheritsFrom(const QString &name) const override
    {
        return name.compare(QStringLiteral("EOraDatabaseFile"), Qt::CaseInsensitive) == 0 || EOraError::inheritsFrom(name);
    }
    TOraFileRefusal Refusal() const { return m_refusal; }
    const QString &FileName() const { return m_fileName; }

private:
    TOraFileRefusal m_refusal;
    QString m_fileName;
};

// The facts of the file at path (absolute). Raises EOraDatabaseFile
// (NotServerDatabase) when it is not an SQLite file, EOraError "<where>: ..."
// when it cannot be read.
TOraFileFacts ReadOraFileFacts(const QString &path, const QString &where);

// The URI that opens path as chosen (a "file:" URI with its mode).
QString OraFileUri(const QString &path, TOraFileOpening opening);

// Raises the EOraDatabaseFile of a refusal, its message "<where>: ...".
[[noreturn]] void RefuseOraFile(TOraFileRefusal refusal, const QString &path, const QString &where, const QString &detail = {});
