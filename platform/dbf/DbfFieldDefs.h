#pragma once
// Field definitions of a dBase table: the column's name, the kind of value it
// holds and its place in the file (type letter, width, decimals). The kinds are
// those of the data-set fields the export modules copy in; each kind has the
// column the table writes for it unless a width is given.

#include <QList>
#include <QString>

enum class TDbfFieldType {
    String,   // C(n): n from the definition's size
    Integer,  // N(11,0): every 32-bit value fits
    Largeint, // N(18,0)
    Float,    // N(18,9)
    Currency, // N(16,2)
    Date,     // D(8)
    Boolean,  // L(1)
};

class TDbfFieldDef {
public:
    // `size` and `precision` as given to TDbfFieldDefs::Add (0: the kind's default).
    TDbfFieldDef(const QString &name, TDbfFieldType type, int size, int precision);

    const QString &Name() const { return m_name; }
    TDbfFieldType DataType() const { return m_dataType; }
    // The column's width in the file and its decimals.
    int Size() const { return m_size; }
    int Precision() const { return m_precision; }
    // The column's dBase type letter: 'C', 'N', 'D' or 'L'.
    char NativeFieldType() const;

private:
    QString m_name;
    TDbfFieldType m_dataType;
    int m_size = 0;
    int m_precision = 0;
};

// The ordered definitions of a table's columns. Names and sizes are checked
// when the table is created, so that the error can say which field is wrong.
class TDbfFieldDefs {
public:
    // Adds a column. For String, `size` is the width (C(size)). For the number
    // kinds, a `size` above 0 gives the column N(size, precision) in place of the
    // kind's default; for Date and Boolean size and precision are ignored.
    TDbfFieldDef &Add(const QString &name, TDbfFieldType type, int size = 0, int precision = 0);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const TDbfFieldDef &Items(int index) const { return m_items.at(index); }
    const TDbfFieldDef &operator[](int index) const { return m_items.at(index); }
    // Index of the definition with that name (without case), -1 when absent.
    int IndexOf(const QString &name) const;

    QList<TDbfFieldDef>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TDbfFieldDef>::const_iterator end() const { return m_items.cend(); }

private:
    QList<TDbfFieldDef> m_items;
};
