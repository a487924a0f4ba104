#pragma once
// Reads the cells of a template range and turns each cell text into a recipe
// for its value: literal text with embedded references "#DATASET.FIELD",
// resolved against the data sets the owner (the report module) holds by
// name, so that a template row can be repeated once per record.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QObject;
class TField;
class TWorksheet;
struct TCellRange;

class TMyCellsParser;

class TMyCellsParserItem {
public:
    TMyCellsParserItem() = default;

    int Column = -1;
    int Row = -1;

    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar separator) { m_separator = separator; }
    QObject *Owner() const { return m_owner; }
    void SetOwner(QObject *owner) { m_owner = owner; }

    // Parses the text (assertions for an unknown data set or field).
    void SetText(const QString &text);
    void Clear();
    // The empty (invalid) value when the text holds no reference; the field's
    // own value for a reference alone (a number stays a number); text otherwise.
    QVariant GetValue() const;

    const QList<TField *> &Fields() const { return m_fields; }
    const QList<int> &Positions() const { return m_positions; }
    const QString &WorkText() const { return m_workText; }
    const QString &SourceText() const { return m_sourceText; }
    int LeadingSpaces() const { return m_leadingSpaces; }
    int TrailingSpaces() const { return m_trailingSpaces; }

private:
    void PrepareWorkText(const QString &text);
    TField *ResolveField(const QString &dataSetName, const QString &fieldName) const;

    QChar m_separator = u'#';
    QObject *m_owner = nullptr;
    QList<TField *> m_fields;
    QList<int> m_positions;
    QString m_workText;
    QString m_sourceText;
    int m_trailingSpaces = 0;
    int m_leadingSpaces = 0;
};

class TMyCellsParser {
public:
    TMyCellsParser() = default;

    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar separator) { m_separator = separator; }

    TMyCellsParserItem *AddItem(QObject *owner, const QString &text);
    int Count() const { return int(m_items.size()); }
    TMyCellsParserItem *Items(int index) const { return m_items.at(size_t(index)).get(); }
    void Clear() { m_items.clear(); }

    // One item per cell of the range, row by row, left to right.
    void ReadRange(QObject *owner, const TWorksheet &sheet, const TCellRange &range);
    // The same; colA (colB) becomes the column of the first cell whose text
    // equals textA (textB) without regard to case, when still 0.
    void ReadRangeFindColumns(QObject *owner, const TWorksheet &sheet, const TCellRange &range, int &colA, int &colB,
                              const QString &textA, const QString &textB);

private:
    QChar m_separator = u'#';
    std::vector<std::unique_ptr<TMyCellsParserItem>> m_items;
};
