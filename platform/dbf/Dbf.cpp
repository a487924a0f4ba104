#include "dbf/Dbf.h"

#include "dbf/DbfTableFile.h"
#include "dbf/DbfValue.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxFields = 255;
constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumberWidth = 20;
constexpr int kMaxDecimals = 18;
constexpr int kMaxNameLength = 10;
constexpr std::size_t kFlushSize = 1 << 20;
constexpr qint16 kCharUnknown = -2;
constexpr qint16 kCharMissing = -1;

QString typeText(const TDbfFieldDef &def)
{
    if (def.NativeFieldType() == 'N')
        return QStringLiteral("N(%1,%2)").arg(def.Size()).arg(def.Precision());
    return QStringLiteral("%1(%2)").arg(QLatin1Char(def.NativeFieldType())).arg(def.Size());
}

QString shownFloat(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof(text), value);
    return QString::fromLatin1(text, int(r.ptr - text));
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The reason a field name cannot be written, or an empty text.
QString nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("the name is longer than %1 characters").arg(kMaxNameLength);
    if (!isAsciiLetter(name.front()))
        return QStringLiteral("the name must begin with a Latin letter");
    for (const QChar c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_')
            return QStringLiteral("the name may hold only Latin letters, digits and '_'");
    }
    return QString();
}

QString shapeProblem(const TDbfFieldDef &def)
{
    if (def.NativeFieldType() == 'C' && (def.Size() < 1 || def.Size() > kMaxCharWidth))
        return QStringLiteral("a character column is 1 to %1 wide, not %2").arg(kMaxCharWidth).arg(def.Size());
    if (def.NativeFieldType() != 'N')
        return QString();
    if (def.Size() < 1 || def.Size() > kMaxNumberWidth)
        return QStringLiteral("a number column is 1 to %1 wide, not %2").arg(kMaxNumberWidth).arg(def.Size());
    if (def.Precision() < 0 || def.Precision() > kMaxDecimals
        || (def.Precision() > 0 && def.Precision() > def.Size() - 2))
        return QStringLiteral("%1 decimals do not fit a number column %2 wide").arg(def.Precision()).arg(def.Size());
    return QString();
}

void putLe16(char *out, unsigned value)
{
    out[0] = char(value & 0xFF);
    out[1] = char((value >> 8) & 0xFF);
}

void putLe32(char *out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

// Language-driver IDs of the dBase header (byte 29), as the dBase/ESRI LDID
// table lists them (see e.g. https://gis.stackexchange.com/questions/52623 and
// https://blog.codetitans.pl/post/dbf-and-language-code-page/): 0x26 is
// "Russian OEM", code page 866; 0xC9 is "Russian Windows", code page 1251.
// 0x57 would mean "the current ANSI code page", which readers take as 1252.
quint8 DbfLanguageDriverId(TCodePage page)
{
    switch (page) {
    case TCodePage::Cp866:
        return 0x26;
    case TCodePage::Windows1251:
        return 0xC9;
    case TCodePage::Utf8:
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- TDbfField

TDbfField::TDbfField(TDbf *table, const TDbfFieldDef &def, int offset)
    : m_table(table), m_def(def), m_offset(offset), m_nativeType(def.NativeFieldType())
{
}

char *TDbfField::slot(const char *method) const
{
    if (m_table->m_state != TDbf::State::Appending)
        throw EDbfError(QStringLiteral("TDbf.%1: field \"%2\": the table is not appending a record")
                            .arg(QLatin1String(method), FieldName()));
    return m_table->m_buffer.data() + m_table->m_used + m_offset;
}

void TDbfField::fail(const char *method, const QString &what) const
{
    throw EDbfError(QStringLiteral("TDbf.%1: field \"%2\", record %3: %4")
                        .arg(QLatin1String(method), FieldName())
                        .arg(qulonglong(m_table->m_recordCount) + 1)
                        .arg(what));
}

void TDbfField::failValue(const char *method, TDbfValueResult result, const QString &shown) const
{
    switch (result) {
    case TDbfValueResult::Ok:
        break;
    case TDbfValueResult::TooWide:
        fail(method, QStringLiteral("the value %1 does not fit the column %2").arg(shown, typeText(m_def)));
    case TDbfValueResult::NotANumber:
        fail(method, QStringLiteral("\"%1\" is not a number").arg(shown));
    case TDbfValueResult::OutOfRange:
        fail(method, QStringLiteral("the date %1 is outside the years 1 to 9999").arg(shown));
    }
    fail(method, QStringLiteral("the value %1 is refused").arg(shown));
}

void TDbfField::writeText(const char *method, const QString &text, bool translate)
{
    // The text is copied only for a translation (a copy costs two atomic
    // reference-count updates per value).
    if (translate && !text.isEmpty() && m_table->OnTranslate) {
        QString translated = text;
        m_table->OnTranslate(m_table, text, translated, true);
        writeChars(method, translated);
        return;
    }
    writeChars(method, text);
}

void TDbfField::writeChars(const char *method, QStringView stored)
{
    char *out = slot(method);
    const int width = Size();
    char bytes[kMaxCharWidth];
    const qsizetype count = stored.size() < width ? stored.size() : width;
    const char16_t *chars = reinterpret_cast<const char16_t *>(stored.constData());
    // The map holds every character met so far (ASCII from the start): one
    // look-up per character, the code page asked only for a new one.
    const qint16 *map = m_table->m_charMap.data();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        int code = map[c];
        if (code == kCharUnknown)
            code = m_table->encodedChar(c);
        if (code < 0) {
            const char32_t shown = QChar::isHighSurrogate(c) && i + 1 < stored.size()
                                       ? QChar::surrogateToUcs4(c, chars[i + 1])
                                       : char32_t(c);
            fail(method, QStringLiteral("the code page %1 has no character '%2' (U+%3)")
                             .arg(CodePageName(m_table->m_fileCodePage),
                                  QString::fromUcs4(&shown, 1),
                                  QStringLiteral("%1").arg(uint(shown), 4, 16, QLatin1Char('0')).toUpper()));
        }
        bytes[i] = char(code);
    }
    std::memcpy(out, bytes, size_t(count));
    std::memset(out + count, ' ', size_t(width - count));
}

void TDbfField::SetAsString(const QString &value)
{
    static const char method[] = "SetAsString";
    char *out = slot(method);
    switch (NativeFieldType()) {
    case 'C':
        writeText(method, value, true);
        return;
    case 'N': {
        if (value.trimmed().isEmpty()) {
            Clear();
            return;
        }
        const TDbfValueResult r = FormatDbfNumberText(value, Size(), Precision(), out);
        if (r != TDbfValueResult::Ok)
            failValue(method, r, value);
        return;
    }
    case 'D': {
        if (value.trimmed().isEmpty()) {
            Clear();
            return;
        }
        const QDate date = ParseDbfDateText(value);
        if (!date.isValid())
            fail(method, QStringLiteral("\"%1\" is not a date (YYYYMMDD, YYYY-MM-DD or DD.MM.YYYY)").arg(value));
        const TDbfValueResult r = FormatDbfDate(date, out);
        if (r != TDbfValueResult::Ok)
            failValue(method, r, value);
        return;
    }
    default: {
        const QString t = value.trimmed();
        if (t.isEmpty()) {
            Clear();
            return;
        }
        static const QStringList yes = {QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral("1"),
                                        QStringLiteral("TRUE")};
        static const QStringList no = {QStringLiteral("F"), QStringLiteral("N"), QStringLiteral("0"),
                                       QStringLiteral("FALSE")};
        if (yes.contains(t, Qt::CaseInsensitive))
            *out = 'T';
        else if (no.contains(t, Qt::CaseInsensitive))
            *out = 'F';
        else
            fail(method, QStringLiteral("\"%1\" is not a logical value").arg(value));
        return;
    }
    }
}

void TDbfField::SetAsText(QStringView value)
{
    if (NativeFieldType() != 'C' || (!value.isEmpty() && m_table->OnTranslate)) {
        SetAsString(value.toString());
        return;
    }
    writeChars("SetAsText", value);
}

void TDbfField::SetAsFloat(double value)
{
    static const char method[] = "SetAsFloat";
    char *out = slot(method);
    if (NativeFieldType() == 'N') {
        const TDbfValueResult r = FormatDbfFloat(value, Size(), Precision(), out);
        if (r != TDbfValueResult::Ok)
            failValue(method, r, shownFloat(value));
        return;
    }
    if (NativeFieldType() != 'C')
        fail(method, QStringLiteral("the column %1 does not take a number").arg(typeText(m_def)));
    if (!std::isfinite(value))
        failValue(method, TDbfValueResult::NotANumber, shownFloat(value));
    const QString text = shownFloat(value);
    if (text.size() > Size())
        failValue(method, TDbfValueResult::TooWide, text);
    writeText(method, text, false);
}

void TDbfField::SetAsInteger(qint64 value)
{
    static const char method[] = "SetAsInteger";
    char *out = slot(method);
    if (NativeFieldType() == 'N') {
        const TDbfValueResult r = FormatDbfInteger(value, Size(), Precision(), out);
        if (r != TDbfValueResult::Ok)
            failValue(method, r, QString::number(value));
        return;
    }
    if (NativeFieldType() != 'C')
        fail(method, QStringLiteral("the column %1 does not take a number").arg(typeText(m_def)));
    const QString text = QString::number(value);
    if (text.size() > Size())
        failValue(method, TDbfValueResult::TooWide, text);
    writeText(method, text, false);
}

void TDbfField::SetAsDate(const QDate &value)
{
    static const char method[] = "SetAsDate";
    char *out = slot(method);
    if (NativeFieldType() != 'D')
        fail(method, QStringLiteral("the column %1 does not take a date").arg(typeText(m_def)));
    if (value.isNull()) {
        Clear();
        return;
    }
    const TDbfValueResult r = FormatDbfDate(value, out);
    if (r != TDbfValueResult::Ok)
        failValue(method, r, value.toString(Qt::ISODate));
}

void TDbfField::SetAsDateTime(const QDateTime &value)
{
    static const char method[] = "SetAsDateTime";
    char *out = slot(method);
    if (NativeFieldType() != 'D')
        fail(method, QStringLiteral("the column %1 does not take a date").arg(typeText(m_def)));
    if (value.isNull()) {
        Clear();
        return;
    }
    const TDbfValueResult r = FormatDbfDate(value.date(), out);
    if (r != TDbfValueResult::Ok)
        failValue(method, r, value.toString(Qt::ISODate));
}

void TDbfField::SetAsBoolean(bool value)
{
    static const char method[] = "SetAsBoolean";
    char *out = slot(method);
    if (NativeFieldType() != 'L')
        fail(method, QStringLiteral("the column %1 does not take a logical value").arg(typeText(m_def)));
    *out = value ? 'T' : 'F';
}

void TDbfField::Clear()
{
    std::memset(slot("Clear"), ' ', size_t(Size()));
}

// ---------------------------------------------------------------- TDbf

TDbf::TDbf() = default;

TDbf::~TDbf() = default; // an unclosed file is discarded by TDbfTableFile

QString TDbf::FullFileName() const
{
    if (m_filePath.isEmpty())
        return m_tableName;
    return QDir(m_filePath).filePath(m_tableName);
}

bool TDbf::Active() const
{
    return m_state == State::Active || m_state == State::Appending;
}

void TDbf::checkDefinitions() const
{
    auto fail = [](const QString &what) { throw EDbfError(QStringLiteral("TDbf.CreateTable: ") + what); };
    if (m_state != State::Closed)
        fail(QStringLiteral("the table \"%1\" is already created").arg(m_tableName));
    if (m_tableLevel != 4)
        fail(QStringLiteral("table level %1 is not supported; only level 4 (dBase IV) is").arg(m_tableLevel));
    if (m_tableName.isEmpty() || m_tableName.contains(u'/') || m_tableName == u"." || m_tableName == u"..")
        fail(QStringLiteral("\"%1\" is not a file name").arg(m_tableName));
    if (DbfLanguageDriverId(m_codePage) == 0)
        fail(QStringLiteral("a dBase IV table is written in windows-1251 or IBM866, not %1")
                 .arg(CodePageName(m_codePage)));
    if (m_fieldDefs.IsEmpty())
        fail(QStringLiteral("the table \"%1\" has no fields").arg(m_tableName));
    if (m_fieldDefs.Count() > kMaxFields)
        fail(QStringLiteral("the table has %1 fields; at most %2 are allowed").arg(m_fieldDefs.Count()).arg(kMaxFields));
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TDbfFieldDef &def = m_fieldDefs[i];
        QString problem = nameProblem(def.Name());
        if (problem.isEmpty() && m_fieldDefs.IndexOf(def.Name()) != i)
            problem = QStringLiteral("the name is repeated");
        if (problem.isEmpty())
            problem = shapeProblem(def);
        if (!problem.isEmpty())
            fail(QStringLiteral("field \"%1\": %2").arg(def.Name(), problem));
    }
}

std::vector<char> TDbf::header(QDate lastUpdate) const
{
    const int fieldCount = int(m_fields.size());
    const int headerLength = 32 + 32 * fieldCount + 1;
    std::vector<char> h(size_t(headerLength), '\0');
    h[0] = 0x03; // dBase III/IV file without memo
    h[1] = char(lastUpdate.year() - 1900);
    h[2] = char(lastUpdate.month());
    h[3] = char(lastUpdate.day());
    putLe32(&h[4], m_recordCount);
    putLe16(&h[8], unsigned(headerLength));
    putLe16(&h[10], unsigned(m_recordLength));
    // 12-28: reserved, transaction and encryption flags, multi-user area and
    // the production index flag, all zero (no index file).
    h[29] = char(DbfLanguageDriverId(m_fileCodePage));
    for (int i = 0; i < fieldCount; ++i) {
        const TDbfField &f = *m_fields[size_t(i)];
        char *d = &h[size_t(32 + 32 * i)];
        const QByteArray name = f.FieldName().toLatin1();
        std::memcpy(d, name.constData(), size_t(name.size())); // 11 bytes, zero padded
        d[11] = f.NativeFieldType();
        d[16] = char(f.Size());
        d[17] = char(f.Precision());
    }
    h[size_t(headerLength - 1)] = 0x0D;
    return h;
}

void TDbf::CreateTable()
{
    checkDefinitions();
    reset();
    m_fileCodePage = m_codePage;
    int offset = 1; // the deletion flag
    for (const TDbfFieldDef &def : m_fieldDefs) {
        m_fields.push_back(std::unique_ptr<TDbfField>(new TDbfField(this, def, offset)));
        offset += def.Size();
    }
    m_recordLength = offset;
    m_charMap.assign(0x10000, kCharUnknown);
    for (char16_t c = 0; c < 0x80; ++c)
        m_charMap[c] = qint16(c); // both pages are ASCII below 0x80
    m_file = std::make_unique<TDbfTableFile>();
    if (!m_file->Create(FullFileName())) {
        const QString error = m_file->ErrorString();
        reset();
        throw EDbfError(QStringLiteral("TDbf.CreateTable: %1").arg(error));
    }
    const std::vector<char> h = header(QDate::currentDate());
    // Records are built in place at the end of the output buffer.
    m_buffer.assign(std::max(kFlushSize, h.size() + size_t(m_recordLength) + 1), '\0');
    std::memcpy(m_buffer.data(), h.data(), h.size());
    m_used = h.size();
    m_state = State::Created;
}

void TDbf::Open()
{
    if (Active())
        return;
    if (m_state != State::Created)
        throw EDbfError(QStringLiteral("TDbf.Open: the table \"%1\" has not been created; this component only "
                                       "writes new tables")
                            .arg(m_tableName));
    m_state = State::Active;
}

void TDbf::Append()
{
    if (!Active())
        throw EDbfError(QStringLiteral("TDbf.Append: the table \"%1\" is not open").arg(m_tableName));
    if (m_state == State::Appending)
        Post();
    if (m_used + size_t(m_recordLength) > m_buffer.size())
        flushBuffer("Append");
    std::memset(m_buffer.data() + m_used, ' ', size_t(m_recordLength)); // not deleted, every field blank
    m_state = State::Appending;
}

void TDbf::Post()
{
    if (m_state != State::Appending)
        throw EDbfError(QStringLiteral("TDbf.Post: the table \"%1\" is not appending a record").arg(m_tableName));
    if (m_recordCount == 0xFFFFFFFFu)
        throw EDbfError(QStringLiteral("TDbf.Post: the table \"%1\" is full").arg(m_tableName));
    m_used += size_t(m_recordLength);
    ++m_recordCount;
    m_state = State::Active;
}

void TDbf::flushBuffer(const char *method)
{
    if (!m_file->Write(m_buffer.data(), m_used))
        failWriting(method);
    m_used = 0;
}

void TDbf::failWriting(const char *method)
{
    const QString error = m_file->ErrorString();
    const QString name = m_tableName;
    reset();
    throw EDbfError(QStringLiteral("TDbf.%1: table \"%2\": %3").arg(QLatin1String(method), name, error));
}

void TDbf::Close()
{
    if (m_state == State::Closed)
        return;
    // A record not posted lies past m_used and is dropped.
    if (m_used == m_buffer.size())
        flushBuffer("Close");
    m_buffer[m_used++] = 0x1A; // end of file marker
    flushBuffer("Close");
    const std::vector<char> h = header(QDate::currentDate());
    if (!m_file->WriteAt(0, h.data(), 32))
        failWriting("Close");
    if (!m_file->Commit(m_nextNewName))
        failWriting("Close");
    m_tableName = QFileInfo(m_file->FinalPath()).fileName();
    reset();
}

void TDbf::reset()
{
    m_file.reset();
    m_fields.clear();
    m_recordLength = 0;
    m_used = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_charMap.clear();
    m_recordCount = 0;
    m_state = State::Closed;
}

int TDbf::encodedChar(char16_t c)
{
    qint16 &code = m_charMap[c];
    if (code != kCharUnknown)
        return code;
    code = kCharMissing;
    if (QChar::isSurrogate(c))
        return code;
    QString missing;
    const QByteArray bytes = EncodeText(QString(QChar(c)), m_fileCodePage, &missing);
    if (missing.isEmpty() && bytes.size() == 1)
        code = qint16(quint8(bytes.at(0)));
    return code;
}

TDbfField *TDbf::Fields(int index) const
{
    QEL_ASSERT(index >= 0 && index < FieldCount(), QStringLiteral("TDbf.Fields: index out of range"));
    return m_fields[size_t(index)].get();
}

TDbfField *TDbf::FindField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TDbfField *TDbf::FieldByName(const QString &name) const
{
    TDbfField *f = FindField(name);
    if (!f)
        throw EDbfError(QStringLiteral("TDbf.FieldByName: field \"%1\" not found in \"%2\"").arg(name, m_tableName));
    return f;
}
