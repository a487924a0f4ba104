#pragma once
// Item-ID lists: the selection currency of the whole suite.
//
// A TDBItem is one selected object (a point of service, a client, a card, a
// service ...) identified by an array of key values; a TDBItemList owns a list
// of them. Pickers fill such lists, main windows keep them, report modules
// read them, and they cross library boundaries as live objects.
//
// TDBItemListEx adds a fast duplicate filter: a CRC-32 over the bytes of the
// key values (VariantBytes: Windows-1251 bytes of single-byte texts, UTF-16LE
// bytes of wide texts, little-endian numbers), kept in a sorted
// TCardinalList. Equal checksums are only a hint: two items are duplicates
// when their key values are equal, element by element, type included.

#include <QByteArray>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TStringList;

class TDBItemList;

// --- TDBItem -----------------------------------------------------------------------

class TDBItem {
public:
    // ID [-1], no name, numbered, marker set: an item meant to be filled by Assign.
    TDBItem();
    // ID [id], numbered: the default caption shows the number.
    TDBItem(double id, const QString &name);
    // An ID that is not an array shows a plain message and is kept anyway.
    TDBItem(const QVariant &ids, const QString &name);
    TDBItem(const QVariant &ids, const QString &caption, const QString &name);
    TDBItem(const QVariant &ids, const QString &fieldForFind, const QString &caption, const QString &name);
    virtual ~TDBItem();
    TDBItem(const TDBItem &) = delete;
    TDBItem &operator=(const TDBItem &) = delete;

    // "[" + every ID element as text followed by a blank + "] " + name:
    // ID [5], name Depot give "[5 ] Depot".
    virtual QString GetFullText() const;
    // The explicit caption; else "[<GetID>] name" for a numbered item; else the name.
    virtual QString GetCaption() const;

    // Element 0 of the ID as a number. Raises for an empty ID, an ID that is
    // not an array and an array without elements.
    double GetID() const;
    // Element 0 of the ID as an exact number (see KeyNumber): a card number of
    // 19 digits stays whole, where GetID rounds it to a double. Raises as GetID.
    QVariant GetIDValue() const;
    QString GetFieldForFind() const { return m_fieldForFind; }
    // Copies ID, name and marker flag; the caption becomes other.GetCaption().
    void Assign(const TDBItem &other);

    const QVariant &ID() const { return m_id; }
    void SetID(const QVariant &ids) { m_id = ids; }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    const QString &FieldForFind() const { return m_fieldForFind; }
    void SetFieldForFind(const QString &text) { m_fieldForFind = text; }
    bool Numbered() const { return m_numbered; }
    bool Marker() const { return m_marker; }
    // The list the item was added to (none before).
    TDBItemList *OwnerList() const { return m_ownerList; }
    void SetOwnerList(TDBItemList *list) { m_ownerList = list; }

private:
    void Init(const QVariant &ids, const QString &name);
    // Element 0 of the ID; raises as GetID for an ID without one.
    QVariant FirstIdElement() const;

    TDBItemList *m_ownerList = nullptr;
    bool m_numbered = false;
    QString m_caption;
    QString m_fieldForFind;
    bool m_marker = false;
    QVariant m_id;
    QString m_name;
};

// The width of a text field that holds a card number: 19 digits and a sign.
inline constexpr int kCardNumberWidth = 20;

// A key value as an exact number: integers (also whole doubles below 2^53 and
// texts of a whole number) as qint64, so that keys of up to 19 digits such as
// card numbers never pass through a double; other numbers as double; dates as
// their day number. A null variant for a null or empty value; *ok false (and
// a null variant) for a value that is not a number.
QVariant KeyNumber(const QVariant &value, bool *ok = nullptr);
// A key number as text in the invariant form: integers with every digit,
// other numbers with "." as the decimal separator.
QString KeyNumberText(const QVariant &number);

// Builds a new item from the fields of a data set's current row.
using TDBItemCreation = std::function<std::unique_ptr<TDBItem>(const QList<TField *> &fields)>;

// --- TDBItemList -------------------------------------------------------------------

class TDBItemList {
public:
    TDBItemList();
    virtual ~TDBItemList();
    TDBItemList(const TDBItemList &) = delete;
    TDBItemList &operator=(const TDBItemList &) = delete;

    // Appends the item when ItemExists(item) is false: the list takes it (item
    // becomes empty) and sets its owner list; true. Otherwise the item stays
    // the caller's; false.
    bool Add(std::unique_ptr<TDBItem> &item);
    // The same for an item the caller gives away: the added item, or nullptr
    // when it was a duplicate (and is freed).
    TDBItem *Add(std::unique_ptr<TDBItem> &&item);

    // True when a listed item has an equal ID: arrays of the same length whose
    // elements are equal index by index (numbers by value, texts by text);
    // non-array IDs equal as values. Items of different lengths differ.
    virtual bool ItemExists(const TDBItem &item);
    // Frees all items and clears AllSelected; the current item and
    // KeyFieldNames stay.
    virtual void Clear();

    int Count() const { return static_cast<int>(m_items.size()); }
    // Assertion failure for an index outside 0 .. Count-1.
    TDBItem *GetItem(int index) const;

    // The GetID values joined by "," with "." as the decimal separator.
    QString GetIDList() const;
    // Element `index` of every item's ID joined by ","; texts as they are,
    // other values as numbers with "." as the decimal separator.
    QString GetsParamList(int index) const;
    // The captions of the items, one a line: what a panel that shows the IDs
    // names in its tool tip.
    QString GetCaptionLines() const;
    // The translated word shown when all objects are meant.
    static QString GetAllText();

    // The current item becomes the item the callback builds from the fields.
    void SetCurrentItem(const QList<TField *> &fields, const TDBItemCreation &creation);
    TDBItem *CurrentItem() const { return m_currentItem.get(); }

    // Fills the list from every row of the data set (no duplicate test),
    // behind a progress window that can be cancelled ("user break").
    void DBItemOfDataSet(TDataSet *dataSet, const TDBItemCreation &creation);
    // Fills the list from the detail rows under every master row; with key
    // field names (comma text) each distinct key combination gives one item,
    // the first met.
    void DBItemsOfGroup(TDataSet *master, TDataSet *detail, const QString &keyFieldNames,
                        const TDBItemCreation &creation);

    TStringList *KeyFieldNames() const { return m_keyFieldNames.get(); }
    bool AllSelected() const { return m_allSelected; }
    void SetAllSelected(bool all) { m_allSelected = all; }
    const QString &KeyFieldName() const { return m_keyFieldName; }
    // The position of the sub-ID in every item's ID array; -1: none.
    int PosSubParam() const { return m_posSubParam; }
    void SetPosSubParam(int position) { m_posSubParam = position; }

protected:
    // Called for every item that joined the list (Add and the builders).
    virtual void ItemAppended(const TDBItem &item);

private:
    void Append(std::unique_ptr<TDBItem> item);

    std::unique_ptr<TStringList> m_keyFieldNames;
    std::vector<std::unique_ptr<TDBItem>> m_items;
    std::unique_ptr<TDBItem> m_currentItem;
    bool m_allSelected = false;
    QString m_keyFieldName = QStringLiteral("ID");
    int m_posSubParam = -1;
};

// --- TCardinalList -----------------------------------------------------------------

// A sorted array of unsigned 32-bit values.
class TCardinalList {
public:
    // Binary search (unsigned order): found -> index of the first occurrence;
    // not found -> the index where it would be inserted.
    bool Find(quint32 value, int &index) const;
    // Find, and insert when not found. Returns whether it was found.
    bool Add(quint32 value, int &index);
    bool Add(quint32 value)
    {
        int index = 0;
        return Add(value, index);
    }
    // Count 0, array released.
    void Clear();

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    quint32 Items(int index) const;

private:
    void Grow();

    std::unique_ptr<quint32[]> m_items;
    int m_count = 0;
    int m_capacity = 0;
};

// --- TDBItemListEx -----------------------------------------------------------------

// The key checksum: the reflected CRC-32 (polynomial EDB88320, start
// FFFFFFFF, no final inversion) over the bytes of the ID's elements.
quint32 DBItemKeyChecksum(const TDBItem &item);
quint32 Crc32NoFinalXor(const QByteArray &bytes);

class TDBItemListEx : public TDBItemList {
public:
    TDBItemListEx();
    ~TDBItemListEx() override;

    // True when a listed item with the same checksum has the same ID values
    // (element count, types and values). Asking records nothing.
    bool ItemExists(const TDBItem &item) override;
    void Clear() override;

    const TCardinalList &CRCList() const { return m_crcList; }

protected:
    void ItemAppended(const TDBItem &item) override;

private:
    TCardinalList m_crcList;
    // Positions of the listed items by checksum, to compare values on a match.
    QMultiHash<quint32, int> m_itemsByCrc;
    // The checksum of the item asked about last, for its append right after.
    const TDBItem *m_askedItem = nullptr;
    QVariant m_askedID;
    quint32 m_askedCrc = 0;
};

// Equal ID values for the duplicate test of TDBItemListEx: the same variant
// type and the same value, arrays element by element.
bool SameDBItemKey(const QVariant &a, const QVariant &b);
