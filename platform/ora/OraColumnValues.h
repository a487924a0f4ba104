#pragma once
// The values of one fetched column, kept column by column: a kind byte and
// eight bytes a value, the texts of the column in one character buffer
// (equal texts met lately share their characters), date-times beside. A
// result of a hundred thousand rows so costs no allocation per value; the
// row form (one QVariant a value) is made only when asked for.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

class TOraColumnValues {
public:
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Bytes, DateTime };

    qsizetype Size() const { return qsizetype(m_kinds.size()); }
    Kind KindAt(qsizetype row) const { return m_kinds[size_t(row)]; }
    qint64 IntegerAt(qsizetype row) const { return qint64(m_cells[size_t(row)]); }
    double FloatAt(qsizetype row) const;
    // Text and Bytes (a byte a character).
    QStringView TextAt(qsizetype row) const;
    const QDateTime &DateTimeAt(qsizetype row) const { return m_moments[size_t(m_cells[size_t(row)])]; }
    // The value as the row form holds it: null, qlonglong, double, QString,
    // QByteArray or QDateTime. Equal texts read one after another share one
    // string.
    QVariant ValueAt(qsizetype row) const;

    void Reserve(qsizetype rows);
    // Room for `count` date-times more (a column turned into date-times).
    void ReserveDateTimes(qsizetype count);
    void AppendNull();
    void AppendInteger(qint64 value);
    void AppendFloat(double value);
    // UTF-8 text, decoded into the column's buffer.
    void AppendUtf8(const char *bytes, qsizetype size);
    void AppendBytes(const char *bytes, qsizetype size);
    void AppendDateTime(const QDateTime &value);
    void Append(const QVariant &value);

    // Turns the value of a row into another kind (conversions of a column
    // once its type is known): the text it held is no longer read.
    void SetFloat(qsizetype row, double value);
    void SetDateTime(qsizetype row, const QDateTime &value);
    // Lets go of the characters when no row holds a text any more.
    void DropUnusedTexts();


private:
    void appendChars(const char16_t *data, qsizetype length, std::size_t from);

    std::vector<Kind> m_kinds;
    // Integer: the number; Float: its bits; Text, Bytes: offset << 24 | length
    // (length 0xFFFFFF: the length is in the two characters at offset);
    // DateTime: the index in m_moments.
    std::vector<std::uint64_t> m_cells;
    std::vector<char16_t> m_chars;
    std::vector<QDateTime> m_moments;
    // Hash of a text -> its cell, for sharing the characters of equal texts.
    std::vector<std::uint64_t> m_recent;
    mutable std::uint64_t m_lastRef = ~std::uint64_t(0);
    mutable QString m_lastText;
};
