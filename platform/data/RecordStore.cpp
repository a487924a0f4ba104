#include "data/RecordStore.h"

#include "rtl/DateTime.h"
#include "rtl/LongWork.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <bit>

namespace {

constexpr std::uint64_t kLengthMask = 0xFFFFFF;
constexpr std::size_t kRecentTexts = 4096;   // texts remembered per column for sharing
constexpr std::size_t kFewRecentTexts = 64;  // the same while the store holds few records
constexpr std::int64_t kMsPerDay = 86400000;
// Slots from which growing the columns beats between them.
constexpr std::uint32_t kLargeGrowth = 65536;
// Texts of this many slots tell what a column fill's texts will take in all.
constexpr std::uint32_t kProjectTextsFrom = 1024;

// Compares without case: ASCII letters folded directly, other characters
// through Unicode case folding.
int compareFolded(QStringView x, QStringView y)
{
    const qsizetype n = std::min(x.size(), y.size());
    const char16_t *p = x.utf16();
    const char16_t *q = y.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t a = p[i];
        char16_t b = q[i];
        if (a == b)
            continue;
        if (a < 128 && b < 128) {
            if (a >= 'A' && a <= 'Z')
                a = char16_t(a + 32);
            if (b >= 'A' && b <= 'Z')
                b = char16_t(b + 32);
        } else {
            a = QChar::toCaseFolded(a);
            b = QChar::toCaseFolded(b);
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TRecordStore::Kind TRecordStore::KindOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return Kind::Text;
    case ftBlob:
        return Kind::Bytes;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return Kind::Int32;
    case ftLargeint:
        return Kind::Int64;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return Kind::Double;
    case ftBoolean:
        return Kind::Bool;
    case ftDate:
        return Kind::Date;
    case ftTime:
        return Kind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return Kind::DateTime;
    case ftUnknown:
        break;
    }
    return Kind::Variant;
}

void TRecordStore::Reset(const std::vector<Kind> &kinds)
{
    m_columns.clear();
    m_columns.resize(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        m_columns[i].kind = kinds[i];
    m_deleted.clear();
    m_slots = 0;
    m_room = 0;
    ++m_generation;
}

void TRecordStore::Clear()
{
    std::vector<Kind> kinds;
    for (const Column &c : m_columns)
        kinds.push_back(c.kind);
    Reset(kinds);
}

std::uint32_t TRecordStore::AddSlot()
{
    // Every column grows here at once, not each at its own push: a large
    // store grows column by column with beats between (see Reserve).
    if (m_slots >= m_room)
        Reserve(std::max<std::uint32_t>(64, m_room * 2));
    const std::uint32_t slot = m_slots++;
    if ((slot & 63) == 0) {
        m_deleted.push_back(0);
        for (Column &c : m_columns)
            c.nulls.push_back(0);
    }
    for (Column &c : m_columns) {
        setBit(c.nulls, slot, true);
        resizeValues(c, slot + 1);
    }
    return slot;
}

std::uint32_t TRecordStore::AddSlots(std::uint32_t count)
{
    const std::uint32_t first = m_slots;
    if (count == 0)
        return first;
    Reserve(std::max(m_room, first + count));
    const std::uint32_t last = first + count;
    const std::size_t words = (std::size_t(last) + 63) / 64;
    m_deleted.resize(words, 0);
    const bool large = count >= kLargeGrowth;
    for (Column &c : m_columns) {
        if (large)
            LongWorkBeat();
        c.nulls.resize(words, 0);
        for (std::uint32_t slot = first; slot < last && (slot & 63) != 0; ++slot)
            setBit(c.nulls, slot, true);
        const std::size_t whole = (std::size_t(first) + 63) / 64;
        std::fill(c.nulls.begin() + std::ptrdiff_t(std::min(whole, words)), c.nulls.end(), ~std::uint64_t(0));
        if (const std::uint32_t tail = last & 63; tail != 0 && whole < words)
            c.nulls.back() = (std::uint64_t(1) << tail) - 1;
        resizeValues(c, last);
    }
    m_slots = last;
    return first;
}

void TRecordStore::resizeValues(Column &c, std::uint32_t size)
{
    switch (c.kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time:
        c.i32.resize(size, 0);
        break;
    case Kind::Int64:
        c.i64.resize(size, 0);
        break;
    case Kind::DateTime:
        c.i64.resize(size, 0);
        c.moments.resize(size);
        break;
    case Kind::Double:
        c.dbl.resize(size, 0.0);
        break;
    case Kind::Bool:
        c.u8.resize(size, 0);
        break;
    case Kind::Text:
    case Kind::Bytes:
        c.refs.resize(size, 0);
        break;
    case Kind::Variant:
        c.var.resize(size);
        break;
    }
}

void TRecordStore::Reserve(std::uint32_t slotCount)
{
    if (slotCount <= m_room)
        return;
    m_room = slotCount;
    // Moving many thousand records of every column at once is long work: the
    // windows go on painting between the columns.
    const bool large = slotCount >= kLargeGrowth;
    const std::size_t words = (std::size_t(slotCount) + 63) / 64;
    m_deleted.reserve(words);
    for (Column &c : m_columns) {
        if (large)
            LongWorkBeat();
        c.nulls.reserve(words);
        switch (c.kind) {
        case Kind::Int32:
        case Kind::Date:
        case Kind::Time:
            c.i32.reserve(slotCount);
            break;
        case Kind::Int64:
            c.i64.reserve(slotCount);
            break;
        case Kind::DateTime:
            c.i64.reserve(slotCount);
            c.moments.reserve(slotCount);
            break;
        case Kind::Double:
            c.dbl.reserve(slotCount);
            break;
        case Kind::Bool:
            c.u8.reserve(slotCount);
            break;
        case Kind::Text:
        case Kind::Bytes:
            c.refs.reserve(slotCount);
            break;
        case Kind::Variant:
            c.var.reserve(slotCount);
            break;
        }
    }
}

void TRecordStore::MarkDeleted(std::uint32_t slot)
{
    setBit(m_deleted, slot, true);
    for (Column &c : m_columns) {
        if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
            if (!bit(c.nulls, slot))
                addGarbage(c, GetText(slot, int(&c - m_columns.data())).size());
            c.refs[slot] = 0;
        } else if (c.kind == Kind::Variant) {
            c.var[slot] = QVariant();
        } else if (c.kind == Kind::DateTime) {
            c.moments[slot] = QDateTime();
        }
        setBit(c.nulls, slot, true);
    }
}

QVariant TRecordStore::Get(std::uint32_t slot, int column) const
{
    const Column &c = m_columns[column];
    if (bit(c.nulls, slot))
        return QVariant();
    switch (c.kind) {
    case Kind::Int32:
        return QVariant(int(c.i32[slot]));
    case Kind::Int64:
        return QVariant(qlonglong(c.i64[slot]));
    case Kind::Double:
        return QVariant(c.dbl[slot]);
    case Kind::Bool:
        return QVariant(bool(c.u8[slot]));
    case Kind::Text:
        return QVariant(GetString(slot, column));
    case Kind::Bytes: {
        const QStringView text = GetText(slot, column);
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[i] = char(text[i].unicode());
        return QVariant(bytes);
    }
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(c.i32[slot]));
    case Kind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(c.i32[slot]));
    case Kind::DateTime: {
        const QDateTime &moment = c.moments[slot];
        return QVariant(moment.isValid() ? moment : MsToDateTime(c.i64[slot]));
    }
    case Kind::Variant:
        return c.var[slot];
    }
    return QVariant();
}

void TRecordStore::Set(std::uint32_t slot, int column, const QVariant &value)
{
    Column &c = m_columns[column];
    const bool wasText = (c.kind == Kind::Text || c.kind == Kind::Bytes) && !bit(c.nulls, slot);
    if (wasText) {
        addGarbage(c, GetText(slot, column).size());
        c.refs[slot] = 0;
    }
    if (value.isNull()) {
        setBit(c.nulls, slot, true);
        if (c.kind == Kind::Variant)
            c.var[slot] = QVariant();
        return;
    }
    setBit(c.nulls, slot, false);
    switch (c.kind) {
    case Kind::Int32:
        SetInt(slot, column, value.toInt());
        break;
    case Kind::Int64:
        SetInt(slot, column, value.toLongLong());
        break;
    case Kind::Double:
        SetDouble(slot, column, value.toDouble());
        break;
    case Kind::Bool:
        c.u8[slot] = value.toBool() ? 1 : 0;
        break;
    case Kind::Text: {
        SetText(slot, column, value.toString());
        break;
    }
    case Kind::Bytes: {
        // One byte a character, so the text machinery keeps the bytes too.
        const QByteArray bytes = value.toByteArray();
        std::vector<char16_t> wide(std::size_t(bytes.size()));
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = char16_t(static_cast<unsigned char>(bytes[qsizetype(i)]));
        setText(c, slot, wide.data(), wide.size());
        break;
    }
    case Kind::Date:
        c.i32[slot] = std::int32_t(value.toDate().toJulianDay());
        break;
    case Kind::Time:
        c.i32[slot] = value.toTime().msecsSinceStartOfDay();
        break;
    case Kind::DateTime:
        SetDateTime(slot, column, value.toDateTime());
        break;
    case Kind::Variant:
        c.var[slot] = value;
        break;
    }
    if (c.garbage > (1u << 20) && c.garbage > c.chars.size() / 2)
        compactText(c);
}

void TRecordStore::SetInt(std::uint32_t slot, int column, std::int64_t value)
{
    Column &c = m_columns[column];
    setBit(c.nulls, slot, false);
    if (c.kind == Kind::Int32)
        c.i32[slot] = std::int32_t(value);
    else
        c.i64[slot] = value;
}

void TRecordStore::SetDouble(std::uint32_t slot, int column, double value)
{
    Column &c = m_columns[column];
    setBit(c.nulls, slot, false);
    c.dbl[slot] = value;
}

void TRecordStore::SetText(std::uint32_t slot, int column, QStringView text)
{
    Column &c = m_columns[column];
    setBit(c.nulls, slot, false);
    setText(c, slot, text.utf16(), std::size_t(text.size()));
}

void TRecordStore::SetDateTime(std::uint32_t slot, int column, const QDateTime &value)
{
    Column &c = m_columns[column];
    setBit(c.nulls, slot, false);
    c.i64[slot] = DateTimeToMs(value);
    c.moments[slot] = value.timeSpec() == Qt::LocalTime ? value : QDateTime();
}

void TRecordStore::setText(Column &c, std::uint32_t slot, const char16_t *data, std::size_t length)
{
    std::uint64_t *known = nullptr;
    if (length > 0 && length < kLengthMask) {
        // The table grows with the store: many small results (a cursor per
        // object of a report) would each clear a table of full size.
        const std::size_t wanted = std::clamp(std::bit_ceil(std::size_t(m_slots)), kFewRecentTexts, kRecentTexts);
        if (c.recent.size() < wanted)
            growRecent(c, wanted);
        known = &c.recent[qHash(QStringView(data, qsizetype(length))) % c.recent.size()];
        if (*known != 0 && (*known & kLengthMask) == length
            && std::equal(data, data + length, c.chars.data() + (*known >> 24))) {
            c.refs[slot] = *known;
            return;
        }
    }
    growChars(c, slot, length >= kLengthMask ? length + 2 : length);
    const std::uint64_t offset = c.chars.size();
    if (length >= kLengthMask) {
        c.chars.push_back(char16_t(length & 0xFFFF));
        c.chars.push_back(char16_t((length >> 16) & 0xFFFF));
        c.refs[slot] = (offset << 24) | kLengthMask;
    } else {
        c.refs[slot] = (offset << 24) | std::uint64_t(length);
    }
    c.chars.insert(c.chars.end(), data, data + length);
    if (known)
        *known = c.refs[slot];
}

void TRecordStore::growChars(Column &c, std::uint32_t slot, std::size_t more)
{
    const std::size_t need = c.chars.size() + more;
    if (need <= c.chars.capacity())
        return;
    std::size_t wanted = std::max(need, c.chars.capacity() * 2);
    // A column filled slot after slot (a fetched result, a bulk append) grows
    // at once to what its texts so far come to over every slot the store has
    // room for, instead of doubling, copying all it holds, a dozen times.
    if (slot >= kProjectTextsFrom && slot < m_room) {
        const std::size_t perSlot = c.chars.size() / (std::size_t(slot) + 1) + 1;
        const std::size_t projected = perSlot * m_room + perSlot * m_room / 8;
        wanted = std::clamp(projected, wanted, std::max(wanted, c.chars.capacity() * 8));
    }
    c.chars.reserve(wanted);
}

void TRecordStore::growRecent(Column &c, std::size_t size)
{
    // The texts remembered so far stay remembered.
    std::vector<std::uint64_t> old(size, 0);
    std::swap(old, c.recent);
    for (const std::uint64_t ref : old) {
        if (ref == 0)
            continue;
        const QStringView text(c.chars.data() + (ref >> 24), qsizetype(ref & kLengthMask));
        c.recent[qHash(text) % size] = ref;
    }
}

void TRecordStore::addGarbage(Column &c, std::size_t length)
{
    // Equal texts share their characters, so the text a slot lets go of may
    // still be read through other slots: the count is an upper bound, and
    // never more than the characters there are.
    c.garbage = std::min(c.garbage + length, c.chars.size());
}

void TRecordStore::compactText(Column &c)
{
    TValues<char16_t> chars;
    chars.reserve(c.chars.size() - c.garbage);
    TValues<std::uint64_t> refs(c.refs.size(), 0);
    std::swap(refs, c.refs);
    std::swap(chars, c.chars);
    // Offsets change: what was remembered of the old characters goes.
    std::fill(c.recent.begin(), c.recent.end(), 0);
    c.lastRef = ~std::uint64_t(0);
    c.lastText.clear();
    // `refs` and `chars` now hold the old data; rebuild from them.
    for (std::uint32_t slot = 0; slot < m_slots; ++slot) {
        if (bit(c.nulls, slot))
            continue;
        const std::uint64_t ref = refs[slot];
        std::uint64_t offset = ref >> 24;
        std::uint64_t length = ref & kLengthMask;
        if (length == kLengthMask) {
            length = std::uint64_t(chars[offset]) | (std::uint64_t(chars[offset + 1]) << 16);
            offset += 2;
        }
        setText(c, slot, chars.data() + offset, length);
    }
    c.garbage = 0;
}

std::int64_t TRecordStore::GetInt(std::uint32_t slot, int column) const
{
    const Column &c = m_columns[column];
    switch (c.kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time:
        return c.i32[slot];
    case Kind::Int64:
    case Kind::DateTime:
        return c.i64[slot];
    case Kind::Bool:
        return c.u8[slot];
    case Kind::Double:
        return std::int64_t(c.dbl[slot]);
    default:
        return 0;
    }
}

double TRecordStore::GetDouble(std::uint32_t slot, int column) const
{
    const Column &c = m_columns[column];
    if (c.kind == Kind::Double)
        return c.dbl[slot];
    if (c.kind == Kind::Variant)
        return c.var[slot].toDouble();
    return double(GetInt(slot, column));
}

QString TRecordStore::GetString(std::uint32_t slot, int column) const
{
    const Column &c = m_columns[column];
    const std::uint64_t ref = c.refs[slot];
    if (ref == c.lastRef)
        return c.lastText;
    const QStringView text = GetText(slot, column);
    if (text.isEmpty())
        return text.toString();
    c.lastText = text.toString();
    c.lastRef = ref;
    return c.lastText;
}

QStringView TRecordStore::GetText(std::uint32_t slot, int column) const
{
    const Column &c = m_columns[column];
    if (bit(c.nulls, slot))
        return QStringView();
    const std::uint64_t ref = c.refs[slot];
    std::uint64_t offset = ref >> 24;
    std::uint64_t length = ref & kLengthMask;
    if (length == kLengthMask) {
        length = std::uint64_t(c.chars[offset]) | (std::uint64_t(c.chars[offset + 1]) << 16);
        offset += 2;
    }
    return QStringView(c.chars.data() + offset, qsizetype(length));
}

int TRecordStore::Compare(std::uint32_t a, std::uint32_t b, int column, bool caseInsensitive) const
{
    const Column &c = m_columns[column];
    const bool nullA = bit(c.nulls, a);
    const bool nullB = bit(c.nulls, b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (c.kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time:
        return threeWay(c.i32[a], c.i32[b]);
    case Kind::Int64:
    case Kind::DateTime:
        return threeWay(c.i64[a], c.i64[b]);
    case Kind::Double:
        return threeWay(c.dbl[a], c.dbl[b]);
    case Kind::Bool:
        return threeWay(c.u8[a], c.u8[b]);
    case Kind::Text: {
        // Letters first without case, as the user's locale sorts; for texts
        // that differ only in case, lower case comes first.
        const QStringView x = GetText(a, column);
        const QStringView y = GetText(b, column);
        int r = compareFolded(x, y);
        if (r == 0 && !caseInsensitive)
            r = -x.compare(y, Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case Kind::Bytes: {
        const int r = GetText(a, column).compare(GetText(b, column), Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case Kind::Variant: {
        const QPartialOrdering order = QVariant::compare(c.var[a], c.var[b]);
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        return 0;
    }
    }
    return 0;
}

std::size_t TRecordStore::MemoryBytes() const
{
    std::size_t bytes = m_deleted.capacity() * sizeof(std::uint64_t);
    for (const Column &c : m_columns) {
        bytes += c.nulls.capacity() * sizeof(std::uint64_t) + c.i32.capacity() * sizeof(std::int32_t)
                 + c.i64.capacity() * sizeof(std::int64_t) + c.dbl.capacity() * sizeof(double) + c.u8.capacity()
                 + c.refs.capacity() * sizeof(std::uint64_t) + c.chars.capacity() * sizeof(char16_t)
                 + c.var.capacity() * sizeof(QVariant) + c.recent.capacity() * sizeof(std::uint64_t)
                 + c.moments.capacity() * sizeof(QDateTime);
    }
    return bytes;
}

std::int64_t TRecordStore::DateTimeToMs(const QDateTime &value)
{
    return std::int64_t(value.date().toJulianDay()) * kMsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime TRecordStore::MsToDateTime(std::int64_t ms)
{
    std::int64_t day = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    return LocalDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}
