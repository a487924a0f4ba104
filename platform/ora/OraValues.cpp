#include "ora/OraValues.h"

#include "rtl/LongWork.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#include <sqlite3.h>

namespace {

// Values converted between two beats of long work.
constexpr qsizetype kBeatEveryValues = 4096;

QString Prefixed(const QString &where, const QString &text)
{
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

TOraDataType TypeByDeclaration(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return TOraDataType::Integer;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return TOraDataType::DateTime;
    if (t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return TOraDataType::Float;
    return TOraDataType::String;
}

int DeclaredWidth(const QString &declared)
{
    static const QRegularExpression re(QStringLiteral("CHAR[A-Z0-9]*\\s*\\(\\s*(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QString OraDateTimeToText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

bool DigitsIn(const QString &text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (text[i].unicode() < u'0' || text[i].unicode() > u'9')
            return false;
    return true;
}

// "yyyy-MM-dd", then optionally " HH:mm" (or "T"), ":ss" and "." with one to three digits.
bool HasDateShape(const QString &text)
{
    const qsizetype size = text.size();
    if (!DigitsIn(text, 0, 4) || text[4] != u'-' || !DigitsIn(text, 5, 7) || text[7] != u'-' || !DigitsIn(text, 8, 10))
        return false;
    if (size == 10)
        return true;
    if (size < 16 || (text[10] != u' ' && text[10] != u'T') || !DigitsIn(text, 11, 13) || text[13] != u':'
        || !DigitsIn(text, 14, 16))
        return false;
    if (size == 16)
        return true;
    if (size < 19 || text[16] != u':' || !DigitsIn(text, 17, 19))
        return false;
    if (size == 19)
        return true;
    return size >= 21 && text[19] == u'.' && DigitsIn(text, 20, size);
}

} // namespace

bool IsOraDateText(const QString &text)
{
    if (text.size() < 10 || text.size() > 23)
        return false;
    // Cursors bring date texts by the hundred thousand: their shape is read
    // directly. The pattern's end also takes a final line break, which only
    // the regular expression tells.
    if (!text.endsWith(u'\n'))
        return HasDateShape(text);
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    return re.match(text).hasMatch();
}

namespace {

// The digits of text[from, from + count) as a number; -1 when one is no digit.
int DigitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The common shapes "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"
// and "yyyy-MM-dd HH:mm:ss.zzz" (separator blank or "T") read without the
// regular expression and format parsers: cursors bring dates in this form by
// the hundred thousand. Nullopt for any other text, which the general path
// then reads.
std::optional<QVariant> FastOraDateTime(const QString &text)
{
    const qsizetype size = text.size();
    if (size != 10 && size != 16 && size != 19 && size != 23)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (size == 10)
        return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
    if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':')
        return std::nullopt;
    if (size >= 19 && text[16] != u':')
        return std::nullopt;
    if (size == 23 && text[19] != u'.')
        return std::nullopt;
    const int hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
    const int second = size >= 19 ? DigitsAt(text, 17, 2) : 0;
    const int ms = size == 23 ? DigitsAt(text, 20, 3) : 0;
    if (hour < 0 || minute < 0 || second < 0 || ms < 0)
        return std::nullopt;
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return QVariant();
    return QVariant(QDateTime(date, time));
}

} // namespace

QVariant OraTextToDateTime(const QString &text)
{
    if (std::optional<QVariant> fast = FastOraDateTime(text))
        return *fast;
    if (!IsOraDateText(text)) return {};
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return {};
    QTime time(0, 0);
    if (text.size() > 10) {
        const QString t = text.mid(11);
        time = QTime::fromString(t, t.size() == 5 ? QStringLiteral("HH:mm")
                                    : t.size() == 8 ? QStringLiteral("HH:mm:ss")
                                                    : QStringLiteral("HH:mm:ss.zzz"));
        if (!time.isValid()) time = QTime::fromString(t.left(8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) return {};
    }
    return QDateTime(date, time);
}

void BindOraValues(sqlite3_stmt *stmt, const QVariantList &values, const QString &where, TOraBoundBytes &bytes)
{
    const auto bindText = [&](int at, QByteArray text) {
        bytes.append(std::move(text));
        return sqlite3_bind_text(stmt, at, bytes.last().constData(), int(bytes.last().size()), SQLITE_STATIC);
    };
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < values.size() && i < count; ++i) {
        const QVariant &v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(stmt, at, v.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float: {
                const double d = v.toDouble();
                rc = std::isfinite(d) ? sqlite3_bind_double(stmt, at, d) : sqlite3_bind_null(stmt, at);
                break;
            }
            case QMetaType::QDateTime: rc = bindText(at, OraDateTimeToText(v.toDateTime()).toUtf8()); break;
            case QMetaType::QDate: rc = bindText(at, OraDateTimeToText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8()); break;
            case QMetaType::QByteArray: {
                bytes.append(v.toByteArray());
                rc = sqlite3_bind_blob(stmt, at, bytes.last().constData(), int(bytes.last().size()), SQLITE_STATIC);
                break;
            }
            default: rc = bindText(at, v.toString().toUtf8()); break;
            }
        }
        if (rc != SQLITE_OK)
            throw EOraError(Prefixed(where, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)))));
    }
}

namespace {

// What the values of a column without a declared type have been so far; the
// column's type follows from them once all are read.
struct TValueKinds {
    bool Any = false;
    bool AllInt = true;
    bool AllNumber = true;
    bool AllDate = true;

    // `text`: the value's text when it is one.
    void Add(int sqliteType, QStringView text)
    {
        if (sqliteType == SQLITE_NULL)
            return;
        Any = true;
        if (!AllNumber && !AllDate)
            return;
        const bool isInt = sqliteType == SQLITE_INTEGER;
        AllInt = AllInt && isInt;
        AllNumber = AllNumber && (isInt || sqliteType == SQLITE_FLOAT);
        AllDate = AllDate && sqliteType == SQLITE_TEXT
                  && IsOraDateText(QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), text.size()));
    }
    TOraDataType Type(const QString &columnName) const
    {
        if (!Any) // no value to tell: a column named as a date is one
            return columnName.contains(QLatin1String("DATE")) ? TOraDataType::DateTime : TOraDataType::String;
        if (AllInt)
            return TOraDataType::Integer;
        if (AllNumber)
            return TOraDataType::Float;
        if (AllDate)
            return TOraDataType::DateTime;
        return TOraDataType::String;
    }
};

// Date texts of a column as moments. A cursor sorted by date brings runs of
// the same text, which share the moment read for the first of them; a column
// of few distinct dates in any order (the delivery day of 100,000 cards) keeps
// the moments read so far, as reading one asks the time zone each time.
class TDateTexts {
public:
    // The moment of a date text; null when the text is no date.
    const QVariant &Moment(QStringView text)
    {
        if (m_hasLast && QStringView(m_last) == text)
            return m_lastValue;
        // The text is copied into the kept buffer (no allocation while it is long enough).
        m_last.resize(text.size());
        std::copy(text.begin(), text.end(), m_last.begin());
        m_hasLast = true;
        const auto kept = m_moments.constFind(m_last);
        if (kept != m_moments.constEnd()) {
            m_lastValue = *kept;
            return m_lastValue;
        }
        m_lastValue = OraTextToDateTime(m_last);
        if (m_moments.size() < kKeptMoments)
            m_moments.insert(m_last, m_lastValue);
        return m_lastValue;
    }

    // The same for UTF-8 text.
    const QVariant &MomentOfUtf8(const char *bytes, qsizetype size)
    {
        m_scratch.resize(size);
        for (qsizetype i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return Moment(QString::fromUtf8(bytes, size));
            m_scratch[i] = QLatin1Char(bytes[i]);
        }
        return Moment(m_scratch);
    }

private:
    static constexpr qsizetype kKeptMoments = 4096;

    bool m_hasLast = false;
    QString m_last;
    QVariant m_lastValue;
    QString m_scratch;
    QHash<QString, QVariant> m_moments;
};

// Appends the value of column i (of SQLite type `sqliteType`) read as the
// declared type, where it can be: whole numbers of a float column as floats,
// whole floats of an integer column as integers, date texts of a date column
// as moments; any other value as it is.
void AppendDeclared(TOraColumnValues &values, sqlite3_stmt *stmt, int i, int sqliteType, TOraDataType type,
                    TDateTexts &dates)
{
    switch (sqliteType) {
    case SQLITE_NULL:
        values.AppendNull();
        return;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, i);
        if (type == TOraDataType::Float)
            values.AppendFloat(double(v));
        else
            values.AppendInteger(v);
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, i);
        if (type == TOraDataType::Integer && std::floor(d) == d)
            values.AppendInteger(qint64(d));
        else
            values.AppendFloat(d);
        return;
    }
    case SQLITE_BLOB:
        values.AppendBytes(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
        return;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        if (type == TOraDataType::DateTime) {
            const QVariant &moment = dates.MomentOfUtf8(text, size);
            if (!moment.isNull()) {
                values.AppendDateTime(moment.toDateTime());
                return;
            }
        }
        values.AppendUtf8(text, size);
        return;
    }
    }
}

// Appends the value of column i as it is read, and notes its kind.
void AppendAsRead(TOraColumnValues &values, sqlite3_stmt *stmt, int i, int sqliteType, TValueKinds &kinds)
{
    switch (sqliteType) {
    case SQLITE_NULL: values.AppendNull(); break;
    case SQLITE_INTEGER: values.AppendInteger(sqlite3_column_int64(stmt, i)); break;
    case SQLITE_FLOAT: values.AppendFloat(sqlite3_column_double(stmt, i)); break;
    case SQLITE_BLOB:
        values.AppendBytes(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
        break;
    default:
        values.AppendUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
        kinds.Add(sqliteType, values.TextAt(values.Size() - 1));
        return;
    }
    kinds.Add(sqliteType, {});
}

// The values of a column without a declared type read as the type its values
// gave it (whole numbers stay as they are read; texts likewise). Converting a
// large result's columns is long work of its own, after the statement's last
// beat: it beats every few thousand values, and a cancel asked meanwhile ends
// it with the user break.
void ConvertColumn(TOraColumnValues &values, TOraDataType type, TDateTexts &dates, qsizetype &converted)
{
    if (type != TOraDataType::Float && type != TOraDataType::DateTime)
        return;
    // Each text row becomes one moment: room for them all at once, instead of
    // the moments being copied into a block twice as long again and again.
    if (type == TOraDataType::DateTime)
        values.ReserveDateTimes(values.Size());
    for (qsizetype r = 0; r < values.Size(); ++r) {
        const TOraColumnValues::Kind kind = values.KindAt(r);
        if (type == TOraDataType::Float && kind == TOraColumnValues::Kind::Integer) {
            values.SetFloat(r, double(values.IntegerAt(r)));
        } else if (type == TOraDataType::DateTime && kind == TOraColumnValues::Kind::Text) {
            const QVariant &moment = dates.Moment(values.TextAt(r));
            if (!moment.isNull())
                values.SetDateTime(r, moment.toDateTime());
        }
        if (++converted % kBeatEveryValues == 0)
            LongWorkCheckpoint();
    }
    values.DropUnusedTexts();
}

} // namespace

namespace {

// Reads the statement's columns into `shape`.
void ReadShape(sqlite3_stmt *stmt, TOraResultShape &shape)
{
    const int n = sqlite3_column_count(stmt);
    shape.Columns.clear();
    shape.Declared.clear();
    shape.Columns.reserve(n);
    shape.Declared.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        TOraColumn col;
        col.Name = QString::fromUtf8(sqlite3_column_name(stmt, i)).toUpper();
        const char *decl = sqlite3_column_decltype(stmt, i);
        // A plain TEXT column may hold ISO dates: its values decide, as for computed columns.
        if (decl && QByteArray(decl).trimmed().compare("TEXT", Qt::CaseInsensitive) == 0) decl = nullptr;
        shape.Declared.push_back(decl != nullptr);
        if (decl) {
            const QString d = QString::fromUtf8(decl);
            col.DataType = TypeByDeclaration(d);
            col.Size = DeclaredWidth(d);
        }
        shape.Columns.append(col);
    }
    shape.Recompiled = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

} // namespace

TOraRowSet FetchOraRows(sqlite3_stmt *stmt, const QString &where, TOraResultShape *kept)
{
    TOraRowSet rows;
    // The first step compiles the statement again when its schema changed
    // since: its columns are read after it.
    int rc = sqlite3_step(stmt);
    TOraResultShape own;
    TOraResultShape &shape = kept ? *kept : own;
    if (shape.Recompiled != sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0)
        || shape.Columns.size() != sqlite3_column_count(stmt))
        ReadShape(stmt, shape);
    const int n = int(shape.Columns.size());
    rows.Columns = shape.Columns;
    const std::vector<bool> &declared = shape.Declared;
    const QList<TOraColumn> &columns = shape.Columns;
    // The values go column by column: declared columns get their type's
    // values as they are read; the others once all their values are known.
    std::vector<TOraColumnValues> values(static_cast<size_t>(n));
    std::vector<TValueKinds> kinds(static_cast<size_t>(n));
    std::vector<TDateTexts> dates(static_cast<size_t>(n));
    // A statement run once per object of a report brings results of about
    // the same size: room for as many rows as last time (up to a bound) saves
    // the columns growing step by step.
    constexpr qsizetype kReservedRows = 4096;
    if (const qsizetype expected = std::min(shape.LastRows, kReservedRows); expected > 1)
        for (TOraColumnValues &column : values)
            column.Reserve(expected);
    qsizetype count = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int i = 0; i < n; ++i) {
            const size_t c = size_t(i);
            const int sqliteType = sqlite3_column_type(stmt, i);
            if (declared[c])
                AppendDeclared(values[c], stmt, i, sqliteType, columns[i].DataType, dates[c]);
            else
                AppendAsRead(values[c], stmt, i, sqliteType, kinds[c]);
        }
        ++count;
    }
    if (rc != SQLITE_DONE)
        throw EOraError(Prefixed(where, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)))));
    shape.LastRows = count;
    qsizetype converted = 0;
    for (int i = 0; i < n; ++i) {
        if (declared[size_t(i)])
            continue;
        TOraColumn &col = rows.Columns[i];
        col.DataType = kinds[size_t(i)].Type(col.Name);
        ConvertColumn(values[size_t(i)], col.DataType, dates[size_t(i)], converted);
    }
    rows.Rows = TOraRows(std::move(values), count);
    return rows;
}

QVariant OraValueFromSqlite(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(value));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    }
}

void SetOraResult(sqlite3_context *context, const QVariant &v)
{
    if (v.isNull()) { sqlite3_result_null(context); return; }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_result_int(context, v.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_result_int64(context, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d)) sqlite3_result_double(context, d);
        else sqlite3_result_null(context);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = OraDateTimeToText(v.toDateTime()).toUtf8();
        sqlite3_result_text(context, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = OraDateTimeToText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_result_text(context, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_result_text(context, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}
