#pragma once
// INI files with the semantics of the Windows private-profile functions:
// - section and key names compare without letter case; the first section of a
//   name and the first key of a name in it count;
// - blanks around names and values are ignored; one pair of enclosing quotes
//   (" or ') is stripped from a value on reading;
// - lines starting with ';' are comments and, like every line the object does
//   not change, stay as they are when the file is rewritten;
// - nothing is cached: every read parses the file anew, every write rewrites
//   it at once (a temporary file in the same folder, then renamed over the
//   old one, so a reader never sees half a file, and the folder flushed); a
//   write of the value a key already holds leaves the file untouched;
// - processes sharing the file write one at a time: each write holds a lock
//   (the file ".<name>.lock" beside it) from its read to its rename, so it
//   changes only its own key in what is on disk at that moment; temporary
//   files a stopped write left behind go with the next write;
// - the file (and its folders) is created by the first write; reads of a
//   missing file, section or key give the default and never fail.
// Files are UTF-8, with or without a byte-order mark (kept when present);
// line ends are kept as the file has them ("\n" for a new file).
// Numbers are written in the invariant form ("1.5") and read in that form or
// with the current decimal separator; dates and times are written and read
// in the process's short date and long time formats.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

enum class TIniFileMode {
    Shared,    // a new file gets the usual permissions (0666 less the umask)
    OwnerOnly, // the file is kept readable and writable by its owner only (0600)
};

class TIniFile {
public:
    explicit TIniFile(QString fileName, TIniFileMode mode = TIniFileMode::Shared);

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    // The integer reading is not zero.
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    double ReadFloat(const QString &section, const QString &ident, double def) const;
    QDateTime ReadDateTime(const QString &section, const QString &ident, const QDateTime &def) const;

    // Raise EInOutError when the file cannot be written, or when a section
    // name holds "]" or a line break, or a key is empty or holds "=" or a
    // line break. Line breaks in a value are written as blanks (a value is
    // one line).
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value); // "1" or "0"

    void EraseSection(const QString &section);           // header and all its lines
    void DeleteKey(const QString &section, const QString &ident);

    bool ValueExists(const QString &section, const QString &ident) const;
    QStringList ReadSection(const QString &section) const;       // its keys, in file order
    QStringList ReadSections() const;                            // section names, in file order
    QStringList ReadSectionValues(const QString &section) const; // "key=value", quotes stripped

private:
    QString m_fileName;
    TIniFileMode m_mode;
};
