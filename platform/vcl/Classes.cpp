/*
 * Implements the list operations of TStrings once, using only its virtual primitives (Count, Get,
 * GetObject, Insert, Clear and the update pair). Any subclass, including one bound to a widget,
 * gets Add, IndexOf, Assign, Text and CommaText by implementing those primitives. TStringList
 * supplies the primitives over a vector of text and value pairs and checks indexes before each
 * access.
 */
#include "vcl/Classes.h"

#include "rtl/Exception.h"

#include <QRegularExpression>

TStrings::~TStrings() = default;

int TStrings::AddObject(const QString &text, const QVariant &object)
{
    // Appending is an insert at Count(), so the returned index is the new item's position: with 3
    // items it inserts at 3 and returns 3.
    const int index = Count();
    Insert(index, text, object);
    return index;
}

int TStrings::IndexOf(const QString &text) const
{
    for (int i = 0; i < Count(); ++i) {
        // With duplicates the first match wins, so "Apple" finds an earlier "APPLE".
        if (Get(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const QVariant &object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetObject(i) == object)
            return i;
    }
    return -1;
}

QStringList TStrings::ToStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        result << Get(i);
    return result;
}

void TStrings::Assign(const QStringList &texts)
{
    // The clear and refill sit between BeginUpdate and EndUpdate; the base versions do nothing,
    // but an override may batch the changes.
    BeginUpdate();
    Clear();
    for (const QString &text : texts)
        Add(text);
    EndUpdate();
}

void TStrings::Assign(const TStrings &source)
{
    // Without this guard, Clear() would empty the source before it is read, and the list would end
    // up empty.
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddObject(source.Get(i), source.GetObject(i));
    EndUpdate();
}

QString TStrings::Text() const { return ToStringList().join(QLatin1Char('\n')); }

void TStrings::SetText(const QString &text)
{
    // Splitting an empty string yields one empty piece, which would leave one blank line instead
    // of an empty list.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // "\r\n" comes first among the alternatives so a CRLF counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A trailing break leaves an empty last piece, which is dropped: "a\nb\n" gives ["a","b"],
    // while "\n" gives [""], a single empty line.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    Assign(lines);
}

QString TStrings::CommaText() const
{
    QStringList quoted;
    for (int i = 0; i < Count(); ++i) {
        QString item = Get(i);
        // Items holding a comma, space or quote are quoted, with inner quotes doubled: x,"y
        // becomes "x,""y". An empty item stays unquoted.
        if (item.contains(QLatin1Char(',')) || item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char('"')))
            item = QLatin1Char('"') + item.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        quoted << item;
    }
    return quoted.join(QLatin1Char(','));
}

void TStrings::checkIndex(int index, const char *operation) const
{
    // Valid indexes are 0 to Count()-1; the operation name goes into the message.
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TStrings.%1: List index out of bounds (%2)").arg(QLatin1String(operation)).arg(index));
}

TStringList::TStringList(const QStringList &texts) { Assign(texts); }

QString TStringList::Get(int index) const
{
    checkIndex(index, "Get");
    return m_items[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const QString &text)
{
    checkIndex(index, "Put");
    m_items[static_cast<size_t>(index)].text = text;
}

QVariant TStringList::GetObject(int index) const
{
    checkIndex(index, "GetObject");
    return m_items[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, const QVariant &object)
{
    checkIndex(index, "PutObject");
    m_items[static_cast<size_t>(index)].object = object;
}

void TStringList::Insert(int index, const QString &text, const QVariant &object)
{
    // Insert accepts index == Count() to append, one more than checkIndex allows.
    QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
    m_items.insert(m_items.begin() + index, Item{text, object});
}

void TStringList::Delete(int index)
{
    checkIndex(index, "Delete");
    // Later items shift down one place.
    m_items.erase(m_items.begin() + index);
}
