#include "rtl/IniFile.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file as lines, with what is needed to write it back the same way.
struct TIniText {
    QStringList lines;
    bool bom = false;
    bool crlf = false;
    bool exists = false;
};

// Reading a file that is missing or cannot be read gives no lines; a write
// (`method` given) refuses to replace a file it cannot read rather than lose
// its other settings.
TIniText load(const QString &fileName, const char *method = nullptr)
{
    TIniText text;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (method && file.exists())
            throw EInOutError(QStringLiteral("TIniFile.%1: unable to read %2").arg(QLatin1StringView(method), fileName));
        return text;
    }
    text.exists = true;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.bom = true;
        bytes.remove(0, 3);
    }
    text.crlf = bytes.contains("\r\n");
    QString all = QString::fromUtf8(bytes);
    if (all.endsWith(u'\n'))
        all.chop(1);
    if (all.isEmpty())
        return text;
    text.lines = all.split(u'\n');
    for (QString &line : text.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return text;
}

// The name of a section header line, or a null string for other lines.
QString headerName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return QString();
    const qsizetype close = t.indexOf(u']');
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(u';');
}

// Key and raw value of a "key=value" line; false for other lines.
bool keyValue(const QString &line, QString *key, QString *value)
{
    if (isComment(line) || !headerName(line).isNull())
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lines [begin, end) of the first section of that name (begin = the header);
// false when there is none.
bool findSection(const QStringList &lines, const QString &section, qsizetype *begin, qsizetype *end)
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!sameName(headerName(lines.at(i)), wanted) || headerName(lines.at(i)).isNull())
            continue;
        qsizetype j = i + 1;
        while (j < lines.size() && headerName(lines.at(j)).isNull())
            ++j;
        *begin = i;
        *end = j;
        return true;
    }
    return false;
}

qsizetype findKey(const QStringList &lines, qsizetype begin, qsizetype end, const QString &ident, QString *value)
{
    const QString wanted = ident.trimmed();
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString key;
        if (keyValue(lines.at(i), &key, value) && sameName(key, wanted))
            return i;
    }
    return -1;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QFileDevice::Permissions permissionsFor(const QString &fileName, TIniFileMode mode, bool exists)
{
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (mode == TIniFileMode::OwnerOnly)
        return ownerOnly;
    if (exists)
        return QFile::permissions(fileName);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions p = ownerOnly;
    if (!(mask & S_IRGRP)) p |= QFileDevice::ReadGroup;
    if (!(mask & S_IWGRP)) p |= QFileDevice::WriteGroup;
    if (!(mask & S_IROTH)) p |= QFileDevice::ReadOther;
    if (!(mask & S_IWOTH)) p |= QFileDevice::WriteOther;
    return p;
}

// The file a settings file's name leads to: a link to the settings file stays
// a link, the file it points at is replaced.
QFileInfo writtenFile(const QString &fileName)
{
    const QFileInfo link(fileName);
    return QFileInfo(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
}

// The lock of one settings file, held from the read of a write to its rename:
// processes sharing the settings folder write one after another, each into
// what the one before it left. It is a lock file beside the settings
// (".<name>.lock", never removed), since the settings file itself is
// replaced by every write. Where no lock file can be made (a read-only
// folder) the write goes on without it; the write itself then says what is
// wrong.
class TSettingsLock {
public:
    TSettingsLock(const QFileInfo &file, TIniFileMode mode)
    {
        const QByteArray name =
            QFile::encodeName(file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock"));
        const mode_t access = mode == TIniFileMode::OwnerOnly ? 0600 : 0666;
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, access);
        if (m_fd < 0 && errno == ENOENT && QDir().mkpath(file.absolutePath())) // the first write makes the folder
            m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, access);
        if (m_fd < 0 && errno == EACCES) // a lock file of another user, readable only
            m_fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0)
            return;
        int locked;
        do
            locked = ::flock(m_fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TSettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TSettingsLock(const TSettingsLock &) = delete;
    TSettingsLock &operator=(const TSettingsLock &) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Removes the temporary files ".<name>.XXXXXX" of writes a stop cut short.
// Called with the settings lock held, so that no write that keeps to the lock
// has one in hand; one whose writer still holds its lock stays all the same.
void removeLeftTemporaries(const QFileInfo &file)
{
    const QRegularExpression left(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(file.fileName())));
    const QDir folder(file.absolutePath());
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (left.match(name).hasMatch())
            RemoveUnlockedFile(folder.filePath(name));
}

void save(const QString &fileName, const TIniText &text, TIniFileMode mode, const char *method)
{
    // The message carries the system's reason ("No space left on device").
    const auto fail = [&](const QString &reason) {
        throw EInOutError(
            QStringLiteral("TIniFile.%1: unable to write to %2: %3").arg(QLatin1StringView(method), fileName, reason));
    };
    const auto systemReason = [] { return qt_error_string(errno); };
    const QFileInfo info = writtenFile(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    QByteArray bytes = text.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const QByteArray eol = text.crlf ? QByteArray("\r\n") : QByteArray("\n");
    for (const QString &line : text.lines)
        bytes += line.toUtf8() + eol;

    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) // created 0600
        fail(temp.errorString());
    // Locked while it is written: a sweep of leftovers passes it by.
    ::flock(temp.handle(), LOCK_EX | LOCK_NB);
    // Written straight to the descriptor, so that errno holds why a write failed.
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(temp.handle(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(systemReason());
        data += written;
        left -= written;
    }
    if (::fsync(temp.handle()) != 0)
        fail(systemReason());
    if (!temp.setPermissions(permissionsFor(info.absoluteFilePath(), mode, text.exists)))
        fail(temp.errorString());
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        fail(systemReason());
    temp.setAutoRemove(false);
    // The new name reaches the disk at once, or a power cut could bring the old file back.
    SyncFolderOf(info.absoluteFilePath());
}

// One write: under the settings lock, the file as it is on disk now is read,
// changed by `change` and, when it answers true, saved; settings that other
// processes wrote meanwhile are kept.
template <typename Change>
void writeLocked(const QString &fileName, TIniFileMode mode, const char *method, Change change)
{
    const QFileInfo file = writtenFile(fileName);
    const TSettingsLock lock(file, mode);
    TIniText text = load(fileName, method);
    if (!change(text))
        return;
    if (lock.Held())
        removeLeftTemporaries(file);
    save(fileName, text, mode, method);
}

void checkNames(const QString &section, const QString &ident, const char *method)
{
    const auto bad = [&](const QString &what) {
        throw EInOutError(QStringLiteral("TIniFile.%1: invalid %2").arg(QLatin1StringView(method), what));
    };
    if (section.contains(u']') || section.contains(u'\n') || section.contains(u'\r'))
        bad(QStringLiteral("section name \"%1\"").arg(section));
    const QString key = ident.trimmed();
    if (key.isEmpty() || key.contains(u'=') || key.contains(u'\n') || key.contains(u'\r') || key.startsWith(u'[')
        || key.startsWith(u';'))
        bad(QStringLiteral("key name \"%1\"").arg(ident));
}

} // namespace

TIniFile::TIniFile(QString fileName, TIniFileMode mode) : m_fileName(std::move(fileName)), m_mode(mode) {}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const TIniText text = load(m_fileName);
    qsizetype begin = 0, end = 0;
    QString value;
    if (!findSection(text.lines, section, &begin, &end) || findKey(text.lines, begin, end, ident, &value) < 0)
        return def;
    return unquote(value);
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &ident, double def) const
{
    const QString s = ReadString(section, ident, QString());
    double v = 0;
    if (TryStrToFloat(s, v, InvariantNumberSettings()) || TryStrToFloat(s, v))
        return v;
    return def;
}

QDateTime TIniFile::ReadDateTime(const QString &section, const QString &ident, const QDateTime &def) const
{
    QDateTime dt;
    return TryStrToDateTime(ReadString(section, ident, QString()), dt) ? dt : def;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    checkNames(section, ident, "WriteString");
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString key = ident.trimmed();
    writeLocked(m_fileName, m_mode, "WriteString", [&](TIniText &text) {
        qsizetype begin = 0, end = 0;
        if (!findSection(text.lines, section, &begin, &end)) {
            if (!text.lines.isEmpty() && !text.lines.last().trimmed().isEmpty())
                text.lines << QString();
            text.lines << u'[' + section.trimmed() + u']' << key + u'=' + oneLine;
            return true;
        }
        QString stored;
        const qsizetype at = findKey(text.lines, begin, end, key, &stored);
        if (at >= 0) {
            // A value the file already holds is not written again: a window
            // writes back what it read, and a full or read-only folder must not
            // make that fail.
            if (stored == oneLine.trimmed())
                return false;
            QString existing;
            keyValue(text.lines.at(at), &existing, nullptr);
            text.lines[at] = existing + u'=' + oneLine;
            return true;
        }
        qsizetype last = end - 1; // after the section's last non-blank line
        while (last > begin && text.lines.at(last).trimmed().isEmpty())
            --last;
        text.lines.insert(last + 1, key + u'=' + oneLine);
        return true;
    });
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString &section)
{
    writeLocked(m_fileName, m_mode, "EraseSection", [&](TIniText &text) {
        qsizetype begin = 0, end = 0;
        if (!findSection(text.lines, section, &begin, &end))
            return false;
        text.lines.remove(begin, end - begin);
        return true;
    });
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    writeLocked(m_fileName, m_mode, "DeleteKey", [&](TIniText &text) {
        qsizetype begin = 0, end = 0;
        if (!findSection(text.lines, section, &begin, &end))
            return false;
        const qsizetype at = findKey(text.lines, begin, end, ident, nullptr);
        if (at < 0)
            return false;
        text.lines.removeAt(at);
        return true;
    });
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    const TIniText text = load(m_fileName);
    qsizetype begin = 0, end = 0;
    return findSection(text.lines, section, &begin, &end) && findKey(text.lines, begin, end, ident, nullptr) >= 0;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const TIniText text = load(m_fileName);
    qsizetype begin = 0, end = 0;
    QStringList keys;
    if (!findSection(text.lines, section, &begin, &end))
        return keys;
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString key;
        if (keyValue(text.lines.at(i), &key, nullptr) && !keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    const TIniText text = load(m_fileName);
    QStringList names;
    for (const QString &line : text.lines) {
        const QString name = headerName(line);
        if (!name.isNull() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    const TIniText text = load(m_fileName);
    qsizetype begin = 0, end = 0;
    QStringList out;
    if (!findSection(text.lines, section, &begin, &end))
        return out;
    QStringList seen;
    for (qsizetype i = begin + 1; i < end; ++i) {
        QString key, value;
        if (!keyValue(text.lines.at(i), &key, &value) || seen.contains(key, Qt::CaseInsensitive))
            continue;
        seen << key;
        out << key + u'=' + unquote(value);
    }
    return out;
}
