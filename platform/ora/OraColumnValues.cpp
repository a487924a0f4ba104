#include "ora/OraColumnValues.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kLengthMask = 0xFFFFFF;
constexpr std::size_t kRecentTexts = 1024; // texts remembered for sharing
constexpr std::size_t kFirstRecentTexts = 32; // at first, while the column is short

// Decodes UTF-8 made of one- and two-byte sequences only (Latin and Cyrillic
// text) into `out`, giving the number of characters; -1 for anything else
// (longer or broken sequences), which the full decoder then takes.
qsizetype DecodeShortUtf8(const unsigned char *in, qsizetype size, char16_t *out)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned c = in[i];
        if (c < 0x80) {
            out[n++] = char16_t(c);
        } else if (c >= 0xC2 && c < 0xE0 && i + 1 < size && (in[i + 1] & 0xC0) == 0x80) {
            out[n++] = char16_t(((c & 0x1F) << 6) | (in[i + 1] & 0x3F));
            ++i;
        } else {
            return -1;
        }
    }
    return n;
}

} // namespace

double TOraColumnValues::FloatAt(qsizetype row) const
{
    return std::bit_cast<double>(m_cells[size_t(row)]);
}

QStringView TOraColumnValues::TextAt(qsizetype row) const
{
    const std::uint64_t ref = m_cells[size_t(row)];
    std::uint64_t offset = ref >> 24;
    std::uint64_t length = ref & kLengthMask;
    if (length == kLengthMask) {
        length = std::uint64_t(m_chars[offset]) | (std::uint64_t(m_chars[offset + 1]) << 16);
        offset += 2;
    }
    return QStringView(m_chars.data() + offset, qsizetype(length));
}

QVariant TOraColumnValues::ValueAt(qsizetype row) const
{
    switch (KindAt(row)) {
    case Kind::Null: return {};
    case Kind::Integer: return QVariant(qlonglong(IntegerAt(row)));
    case Kind::Float: return QVariant(FloatAt(row));
    case Kind::Text: {
        const std::uint64_t ref = m_cells[size_t(row)];
        if (ref == m_lastRef)
            return QVariant(m_lastText);
        m_lastText = TextAt(row).toString();
        m_lastRef = ref;
        return QVariant(m_lastText);
    }
    case Kind::Bytes: {
        const QStringView text = TextAt(row);
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[i] = char(text[i].unicode());
        return QVariant(bytes);
    }
    case Kind::DateTime: return QVariant(DateTimeAt(row));
    }
    return {};
}

void TOraColumnValues::Reserve(qsizetype rows)
{
    m_kinds.reserve(size_t(rows));
    m_cells.reserve(size_t(rows));
}

void TOraColumnValues::AppendNull()
{
    m_kinds.push_back(Kind::Null);
    m_cells.push_back(0);
}

void TOraColumnValues::AppendInteger(qint64 value)
{
    m_kinds.push_back(Kind::Integer);
    m_cells.push_back(std::uint64_t(value));
}

void TOraColumnValues::AppendFloat(double value)
{
    m_kinds.push_back(Kind::Float);
    m_cells.push_back(std::bit_cast<std::uint64_t>(value));
}

void TOraColumnValues::AppendUtf8(const char *bytes, qsizetype size)
{
    const std::size_t from = m_chars.size();
    m_chars.resize(from + size_t(size));
    const qsizetype decoded = DecodeShortUtf8(reinterpret_cast<const unsigned char *>(bytes), size, m_chars.data() + from);
    if (decoded >= 0) {
        m_chars.resize(from + size_t(decoded));
    } else {
        m_chars.resize(from);
        QStringDecoder decoder(QStringDecoder::Utf8);
        m_chars.resize(from + size_t(decoder.requiredSpace(size)));
        QChar *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(m_chars.data() + from), QByteArrayView(bytes, size));
        m_chars.resize(size_t(reinterpret_cast<char16_t *>(end) - m_chars.data()));
    }
    m_kinds.push_back(Kind::Text);
    m_cells.push_back(0);
    appendChars(m_chars.data() + from, qsizetype(m_chars.size() - from), from);
}

void TOraColumnValues::AppendBytes(const char *bytes, qsizetype size)
{
    const std::size_t from = m_chars.size();
    m_chars.insert(m_chars.end(), reinterpret_cast<const unsigned char *>(bytes),
                   reinterpret_cast<const unsigned char *>(bytes) + size);
    m_kinds.push_back(Kind::Bytes);
    m_cells.push_back(0);
    appendChars(m_chars.data() + from, size, from);
}

// The characters of the last cell, already at the end of the buffer from
// `from` on: shared with an equal text met lately (and taken back off the
// buffer), or kept there.
void TOraColumnValues::appendChars(const char16_t *data, qsizetype length, std::size_t from)
{
    std::uint64_t &cell = m_cells.back();
    std::uint64_t *known = nullptr;
    if (length > 0 && std::uint64_t(length) < kLengthMask) {
        // The table grows with the column (emptied as it grows: sharing is
        // a saving, not a promise), so that the many small results of a
        // cursor per object do not each clear a table of the full size.
        if (m_recent.size() < kRecentTexts && m_kinds.size() > m_recent.size())
            m_recent.assign(std::min(kRecentTexts, std::max(kFirstRecentTexts, 2 * m_recent.size())), ~std::uint64_t(0));
        known = &m_recent[qHash(QStringView(data, length)) % m_recent.size()];
        if (*known != ~std::uint64_t(0) && (*known & kLengthMask) == std::uint64_t(length)
            && std::equal(data, data + length, m_chars.data() + (*known >> 24))) {
            cell = *known;
            m_chars.resize(from);
            return;
        }
    }
    if (std::uint64_t(length) >= kLengthMask) {
        // The length goes in front of the characters.
        m_chars.insert(m_chars.begin() + std::ptrdiff_t(from),
                       {char16_t(length & 0xFFFF), char16_t((std::uint64_t(length) >> 16) & 0xFFFF)});
        cell = (std::uint64_t(from) << 24) | kLengthMask;
        return;
    }
    cell = (std::uint64_t(from) << 24) | std::uint64_t(length);
    if (known)
        *known = cell;
}

void TOraColumnValues::ReserveDateTimes(qsizetype count)
{
    m_moments.reserve(m_moments.size() + size_t(count));
}

void TOraColumnValues::AppendDateTime(const QDateTime &value)
{
    m_kinds.push_back(Kind::DateTime);
    m_cells.push_back(m_moments.size());
    m_moments.push_back(value);
}

void TOraColumnValues::Append(const QVariant &value)
{
    if (value.isNull()) {
        AppendNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        AppendInteger(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        AppendFloat(value.toDouble());
        return;
    case QMetaType::QDateTime:
        AppendDateTime(value.toDateTime());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        AppendBytes(bytes.constData(), bytes.size());
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        AppendUtf8(text.constData(), text.size());
        return;
    }
    }
}

void TOraColumnValues::SetFloat(qsizetype row, double value)
{
    m_kinds[size_t(row)] = Kind::Float;
    m_cells[size_t(row)] = std::bit_cast<std::uint64_t>(value);
}

void TOraColumnValues::SetDateTime(qsizetype row, const QDateTime &value)
{
    m_kinds[size_t(row)] = Kind::DateTime;
    m_cells[size_t(row)] = m_moments.size();
    m_moments.push_back(value);
}

void TOraColumnValues::DropUnusedTexts()
{
    if (std::any_of(m_kinds.begin(), m_kinds.end(), [](Kind k) { return k == Kind::Text || k == Kind::Bytes; }))
        return;
    std::vector<char16_t>().swap(m_chars);
    std::vector<std::uint64_t>().swap(m_recent);
    m_lastRef = ~std::uint64_t(0);
    m_lastText.clear();
}
