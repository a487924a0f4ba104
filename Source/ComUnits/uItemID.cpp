#include "uItemID.h"

#include "uComFunctions.h"

#include "Dastrel/Progress.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QPointer>

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

const QString kDBItemCreateWhere = QStringLiteral("TDBItem.Create(const mas: Variant): ");

// Repaint and progress step every this many rows.
constexpr int kProgressEvery = 100;

bool IsAbsent(const QVariant &v) { return VarIsNull(v) || VarIsEmpty(v); }

bool IsTextVariant(const QVariant &v)
{
    const int type = VarType(v);
    return type == varOleStr || type == varString;
}

// Equality of two key values as the plain list compares them: numbers by
// value whatever their type, texts by text, dates by moment.
bool KeyValuesEqual(const QVariant &a, const QVariant &b)
{
    if (VarIsArray(a) || VarIsArray(b))
        return false; // nested arrays are not key values
    if (IsAbsent(a) || IsAbsent(b))
        return IsAbsent(a) && IsAbsent(b);
    if (VarIsNumeric(a) && VarIsNumeric(b)) {
        const QVariant x = KeyNumber(a);
        const QVariant y = KeyNumber(b);
        if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong)
            return x.toLongLong() == y.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (IsTextVariant(a) && IsTextVariant(b))
        return VarToStr(a) == VarToStr(b);
    if (VarType(a) == varDate && VarType(b) == varDate)
        return VarToDateTime(a) == VarToDateTime(b);
    if (VarType(a) == varBoolean && VarType(b) == varBoolean)
        return a.toBool() == b.toBool();
    if (VarType(a) != VarType(b))
        return false;
    return a == b;
}

bool IdsEqual(const QVariant &listed, const QVariant &added)
{
    if (VarIsArray(listed) != VarIsArray(added))
        return false;
    if (!VarIsArray(listed))
        return KeyValuesEqual(listed, added);
    const QVariantList a = VarArrayElements(listed);
    const QVariantList b = VarArrayElements(added);
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!KeyValuesEqual(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// A number as the lists send it: "." as the decimal separator.
QString InvariantNumber(double value) { return FloatToStr(value, InvariantNumberSettings()); }

// Doubles hold every whole number up to 2^53 exactly.
constexpr double kExactDoubleLimit = 9007199254740992.0;

constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> kCrcTable = MakeCrcTable();

// The progress window of a list builder; released with the object.
class TLoadingProgress {
public:
    explicit TLoadingProgress(const char *assertText)
    {
        GetIProgressEx(m_progress, ResStr(rstrLoading), LoadingText(), 0, 5);
        QEL_ASSERT(m_progress, QString::fromLatin1(assertText));
    }
    static QString LoadingText() { return ResStr(rstr_act_DataLoading) + QStringLiteral("..."); }

    // One step; a cancelled window is released and "user break" raised.
    void Step(const QPointer<TCustomForm> &form)
    {
        if (form)
            form->Repaint();
        if (!m_progress->Step(LoadingText())) {
            m_progress = nullptr;
            RaiseUserBreak();
        }
    }
    void Finish(int count)
    {
        m_progress->Restart(ResStr(rstr_act_DataCounting), count);
        m_progress->SetPosition(count);
    }

private:
    TInterfacePtr<IProgress_001> m_progress;
};

// Puts a data set back on its bookmark (when still valid) and enables its
// controls again, also when the loop failed.
class TDataSetPlaceKeeper {
public:
    explicit TDataSetPlaceKeeper(TDataSet *dataSet, bool disableControls)
        : m_dataSet(dataSet), m_bookmark(dataSet->GetBookmark()), m_controls(disableControls)
    {
        if (m_controls)
            m_dataSet->DisableControls();
    }
    ~TDataSetPlaceKeeper()
    {
        if (!m_dataSet)
            return;
        try {
            if (!m_bookmark.IsNull() && m_dataSet->BookmarkValid(m_bookmark))
                m_dataSet->GotoBookmark(m_bookmark);
        } catch (const std::exception &) {
            // Going back is a courtesy; the data set stays where it is.
        }
        m_dataSet->FreeBookmark(m_bookmark);
        if (m_controls)
            m_dataSet->EnableControls();
    }
    TDataSetPlaceKeeper(const TDataSetPlaceKeeper &) = delete;
    TDataSetPlaceKeeper &operator=(const TDataSetPlaceKeeper &) = delete;

private:
    QPointer<TDataSet> m_dataSet;
    TBookmark m_bookmark;
    bool m_controls;
};

} // namespace

// --- TDBItem -----------------------------------------------------------------------

TDBItem::TDBItem()
{
    Init(VarArrayOf({VarDouble(-1)}), QString());
    m_numbered = true;
    m_marker = true;
}

TDBItem::TDBItem(double id, const QString &name)
{
    Init(VarArrayOf({VarDouble(id)}), name);
    m_numbered = true;
}

TDBItem::TDBItem(const QVariant &ids, const QString &name) { Init(ids, name); }

TDBItem::TDBItem(const QVariant &ids, const QString &caption, const QString &name) : m_caption(caption)
{
    Init(ids, name);
}

TDBItem::TDBItem(const QVariant &ids, const QString &fieldForFind, const QString &caption, const QString &name)
    : m_caption(caption), m_fieldForFind(fieldForFind)
{
    Init(ids, name);
}

TDBItem::~TDBItem() = default;

void TDBItem::Init(const QVariant &ids, const QString &name)
{
    if (!VarIsArray(ids))
        ShowMessage(kDBItemCreateWhere + QStringLiteral("\r mas is not an array"));
    m_id = ids;
    m_name = name;
}

QVariant KeyNumber(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (IsAbsent(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Char:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        return value.toDouble();
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    default:
        break;
    }
    if (VarType(value) == varDate)
        return DateTimeToDouble(VarToDateTime(value));
    if (IsTextVariant(value)) {
        const QString text = VarToStr(value).trimmed();
        bool whole = false;
        const qint64 number = text.toLongLong(&whole);
        if (whole)
            return number;
    }
    bool isNumber = false;
    const double number = IsTextVariant(value) ? QLocale::c().toDouble(VarToStr(value).trimmed(), &isNumber)
                                               : value.toDouble(&isNumber);
    if (!isNumber) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    if (std::floor(number) == number && std::fabs(number) <= kExactDoubleLimit)
        return qint64(number);
    return number;
}

QString KeyNumberText(const QVariant &number)
{
    if (number.typeId() == QMetaType::LongLong)
        return QString::number(number.toLongLong());
    return InvariantNumber(number.toDouble());
}

QVariant TDBItem::GetIDValue() const
{
    const QVariant first = FirstIdElement();
    bool ok = false;
    const QVariant value = KeyNumber(first, &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("TDBItem.GetIDValue: \"%1\" is not a number").arg(VarToStr(first)));
    return value.isNull() ? QVariant(qint64(0)) : value;
}

QVariant TDBItem::FirstIdElement() const
{
    if (VarIsEmpty(m_id))
        throw Exception(QStringLiteral("TDBItem.GetID: \rVarIsEmpty"));
    if (!VarIsArray(m_id))
        throw Exception(QStringLiteral("TDBItem.GetID: Param is not array"));
    const QVariantList elements = VarArrayElements(m_id);
    if (elements.isEmpty())
        throw Exception(QStringLiteral("TDBItem.GetID: no elements in array"));
    return elements.first();
}

double TDBItem::GetID() const
{
    const QVariant first = FirstIdElement();
    if (VarType(first) == varDate)
        return DateTimeToDouble(VarToDateTime(first));
    bool ok = false;
    const double value = first.toDouble(&ok);
    if (!ok && !IsAbsent(first))
        throw EConvertError(QStringLiteral("TDBItem.GetID: \"%1\" is not a number").arg(VarToStr(first)));
    return value;
}

QString TDBItem::GetCaption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    if (m_numbered)
        return QStringLiteral("[") + KeyNumberText(GetIDValue()) + QStringLiteral("] ") + m_name;
    return m_name;
}

QString TDBItem::GetFullText() const
{
    QString inner;
    if (VarIsArray(m_id)) {
        for (const QVariant &element : VarArrayElements(m_id))
            inner += VarToStr(element) + QLatin1Char(' ');
    } else {
        inner = VarToStr(m_id);
    }
    return QStringLiteral("[") + inner + QStringLiteral("] ") + m_name;
}

void TDBItem::Assign(const TDBItem &other)
{
    m_id = other.m_id;
    m_name = other.m_name;
    m_marker = other.m_marker;
    m_caption = other.GetCaption();
}

// --- TDBItemList -------------------------------------------------------------------

TDBItemList::TDBItemList() : m_keyFieldNames(std::make_unique<TStringList>()) {}

TDBItemList::~TDBItemList() = default;

bool TDBItemList::Add(std::unique_ptr<TDBItem> &item)
{
    QEL_ASSERT(item, QStringLiteral("TDBItemList.Add: item = nil"));
    if (ItemExists(*item))
        return false;
    Append(std::move(item));
    return true;
}

TDBItem *TDBItemList::Add(std::unique_ptr<TDBItem> &&item)
{
    std::unique_ptr<TDBItem> own = std::move(item);
    if (!Add(own))
        return nullptr;
    return m_items.back().get();
}

void TDBItemList::Append(std::unique_ptr<TDBItem> item)
{
    item->SetOwnerList(this);
    m_items.push_back(std::move(item));
    ItemAppended(*m_items.back());
}

void TDBItemList::ItemAppended(const TDBItem &) {}

bool TDBItemList::ItemExists(const TDBItem &item)
{
    for (const auto &listed : m_items) {
        if (IdsEqual(listed->ID(), item.ID()))
            return true;
    }
    return false;
}

void TDBItemList::Clear()
{
    m_items.clear();
    m_allSelected = false;
}

TDBItem *TDBItemList::GetItem(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TDBItemList.GetItem: index %1 out of 0..%2").arg(index).arg(Count() - 1));
    return m_items[static_cast<size_t>(index)].get();
}

QString TDBItemList::GetIDList() const
{
    QStringList parts;
    parts.reserve(Count());
    for (const auto &item : m_items)
        parts << KeyNumberText(item->GetIDValue());
    return parts.join(QLatin1Char(','));
}

QString TDBItemList::GetCaptionLines() const
{
    QStringList lines;
    lines.reserve(Count());
    for (const auto &item : m_items)
        lines << item->GetCaption();
    return lines.join(QLatin1Char('\n'));
}

QString TDBItemList::GetsParamList(int index) const
{
    QStringList parts;
    parts.reserve(Count());
    for (const auto &item : m_items) {
        QEL_ASSERT(VarIsArray(item->ID()), QStringLiteral("TDBItemList.GetsParamList: Param is not VarArray"));
        const QVariantList elements = VarArrayElements(item->ID());
        QEL_ASSERT(index >= 0 && index < elements.size(),
                   QStringLiteral("TDBItemList.GetsParamList: Incorrect index ind = %1\n").arg(index));
        const QVariant &element = elements.at(index);
        if (IsTextVariant(element)) {
            parts << VarToStr(element);
            continue;
        }
        bool ok = false;
        const QVariant value = KeyNumber(element, &ok);
        if (!ok || value.isNull())
            throw EConvertError(QStringLiteral("TDBItemList.GetsParamList: element %1 \"%2\" is not a number")
                                    .arg(index)
                                    .arg(VarToStr(element)));
        parts << KeyNumberText(value);
    }
    return parts.join(QLatin1Char(','));
}

QString TDBItemList::GetAllText() { return ResStr(rstrAll); }

void TDBItemList::SetCurrentItem(const QList<TField *> &fields, const TDBItemCreation &creation)
{
    std::unique_ptr<TDBItem> item = creation(fields);
    if (item)
        item->SetOwnerList(this);
    m_currentItem = std::move(item);
}

void TDBItemList::DBItemOfDataSet(TDataSet *dataSet, const TDBItemCreation &creation)
{
    QEL_ASSERT(dataSet, QStringLiteral("TDBItem.DBItemOfDataSet: AInDataSet = nil"));
    QEL_ASSERT(creation, QStringLiteral("TDBItem.DBItemOfDataSet: ADBItemCreation = nil"));
    TLoadingProgress progress("TDBItemList.DBItemOfDataSet: FIProgress is not created");
    const QPointer<TCustomForm> form = GetActiveForm();
    {
        SetCurrentItem(dataSet->Fields(), creation);
        TDataSetPlaceKeeper place(dataSet, true);
        dataSet->First();
        int rows = 0;
        while (!dataSet->Eof()) {
            std::unique_ptr<TDBItem> item = creation(dataSet->Fields());
            if (item)
                Append(std::move(item));
            dataSet->Next();
            if (++rows % kProgressEvery == 0)
                progress.Step(form);
        }
    }
    progress.Finish(Count());
}

void TDBItemList::DBItemsOfGroup(TDataSet *master, TDataSet *detail, const QString &keyFieldNames,
                                 const TDBItemCreation &creation)
{
    QEL_ASSERT(master, QStringLiteral("TDBItem.DBItemsOfGroup: AMasterDataSet = nil"));
    QEL_ASSERT(detail, QStringLiteral("TDBItem.DBItemsOfGroup: ADetailDataSet = nil"));
    QEL_ASSERT(creation, QStringLiteral("TDBItem.DBItemsOfGroup: ADBItemCreation = nil"));
    TLoadingProgress progress("uComFunctions.DBItemOfDataSet: FIProgress is not created");
    const QPointer<TCustomForm> form = GetActiveForm();
    {
        TDataSetPlaceKeeper masterPlace(master, false);
        TDataSetPlaceKeeper detailPlace(detail, false);
        SetCurrentItem(detail->Fields(), creation);

        // The keys already met, refused by a unique index.
        TClientDataSet seen;
        seen.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        QStringList keys;
        for (const QString &raw : keyFieldNames.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = raw.trimmed();
            if (name.isEmpty())
                continue;
            const TField *field = detail->FindField(name);
            QEL_ASSERT(field, QStringLiteral("TDBItem.DBItemsOfGroup: field %1.%2 = nil").arg(detail->Name(), name));
            seen.FieldDefs().Add(name, field->DataType(), field->Size());
            keys << name;
        }
        if (!keys.isEmpty())
            seen.AddIndex(QStringLiteral("Unique_Index"), keys.join(QLatin1Char(';')), ixUnique);
        seen.CreateDataSet();
        if (!keys.isEmpty())
            seen.SetIndexName(QStringLiteral("Unique_Index"));

        int visited = 0;
        for (master->First(); !master->Eof(); master->Next()) {
            for (detail->First(); !detail->Eof(); detail->Next()) {
                ++visited;
                try {
                    seen.Append();
                    seen.FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
                    for (const QString &key : keys)
                        seen.FieldByName(key)->SetAsVariant(detail->FieldByName(key)->AsVariant());
                    seen.Post();
                    std::unique_ptr<TDBItem> item = creation(detail->Fields());
                    if (item)
                        Append(std::move(item));
                } catch (const std::exception &) {
                    // A key seen before (or a row that cannot be taken): no item.
                    seen.Cancel();
                }
            }
            if (visited >= kProgressEvery) {
                progress.Step(form);
                visited -= kProgressEvery;
            }
        }
    }
    progress.Finish(Count());
}

// --- TCardinalList -----------------------------------------------------------------

bool TCardinalList::Find(quint32 value, int &index) const
{
    int low = 0;
    int high = m_count - 1;
    bool found = false;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const quint32 current = m_items[middle];
        if (current < value) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (current == value)
                found = true;
        }
    }
    index = low;
    return found;
}

bool TCardinalList::Add(quint32 value, int &index)
{
    if (Find(value, index))
        return true;
    if (m_count == m_capacity)
        Grow();
    std::copy_backward(m_items.get() + index, m_items.get() + m_count, m_items.get() + m_count + 1);
    m_items[index] = value;
    ++m_count;
    return false;
}

void TCardinalList::Grow()
{
    int delta = 4;
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    const int capacity = m_capacity + delta;
    auto items = std::make_unique<quint32[]>(static_cast<size_t>(capacity));
    for (int i = 0; i < m_count; ++i)
        items[i] = m_items[i];
    m_items = std::move(items);
    m_capacity = capacity;
}

void TCardinalList::Clear()
{
    m_items.reset();
    m_count = 0;
    m_capacity = 0;
}

quint32 TCardinalList::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < m_count,
               QStringLiteral("TCardinalList.Items: index %1 out of 0..%2").arg(index).arg(m_count - 1));
    return m_items[index];
}

// --- TDBItemListEx -----------------------------------------------------------------

quint32 Crc32NoFinalXor(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = kCrcTable[(crc ^ static_cast<quint8>(byte)) & 0xFFu] ^ (crc >> 8);
    return crc;
}

quint32 DBItemKeyChecksum(const TDBItem &item)
{
    QByteArray bytes;
    try {
        // The elements' bytes one after the other; nested arrays, nulls and
        // objects give nothing.
        bytes = VariantBytes(item.ID());
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Error - ") + UserLangErrorText(QString::fromUtf8(e.what())));
        throw;
    }
    return Crc32NoFinalXor(bytes);
}

bool SameDBItemKey(const QVariant &a, const QVariant &b)
{
    if (VarType(a) != VarType(b))
        return false;
    if (VarIsArray(a)) {
        const QVariantList x = VarArrayElements(a);
        const QVariantList y = VarArrayElements(b);
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!SameDBItemKey(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    if (IsAbsent(a))
        return true;
    if (IsTextVariant(a))
        return VarToStr(a) == VarToStr(b);
    if (VarType(a) == varUnknown)
        return a == b;
    return VariantBytes(a) == VariantBytes(b);
}

TDBItemListEx::TDBItemListEx() = default;

TDBItemListEx::~TDBItemListEx() = default;

bool TDBItemListEx::ItemExists(const TDBItem &item)
{
    const quint32 crc = DBItemKeyChecksum(item);
    m_askedItem = &item;
    m_askedID = item.ID();
    m_askedCrc = crc;
    int index = 0;
    if (!m_crcList.Find(crc, index))
        return false;
    const auto range = m_itemsByCrc.equal_range(crc);
    for (auto it = range.first; it != range.second; ++it) {
        if (SameDBItemKey(GetItem(it.value())->ID(), item.ID()))
            return true;
    }
    return false;
}

void TDBItemListEx::ItemAppended(const TDBItem &item)
{
    // An item is asked about just before it is added: its checksum is made
    // once, unless its ID changed in between.
    const bool asked = m_askedItem == &item && m_askedID == item.ID();
    const quint32 crc = asked ? m_askedCrc : DBItemKeyChecksum(item);
    m_askedItem = nullptr;
    m_askedID.clear();
    m_crcList.Add(crc);
    m_itemsByCrc.insert(crc, Count() - 1);
}

void TDBItemListEx::Clear()
{
    TDBItemList::Clear();
    m_crcList.Clear();
    m_itemsByCrc.clear();
}
