#pragma once
// The compact record store behind every data set: one vector per column with
// values of one width, a null bitmap per column, and all texts of a column in
// one character buffer. A record lives in a slot that never moves, so a slot
// number is a stable record identity; deleted slots are only marked.

#include "data/DB.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <vector>

class TRecordStore {
public:
    // How a column keeps its values.
    enum class Kind : std::uint8_t { Int32, Int64, Double, Bool, Text, Bytes, Date, Time, DateTime, Variant };
    static Kind KindOf(TFieldType type);

    // Drops all records and sets the column layout.
    void Reset(const std::vector<Kind> &kinds);
    // Drops all records, keeps the layout; old bookmarks become invalid.
    void Clear();

    int ColumnCount() const { return int(m_columns.size()); }
    Kind ColumnKind(int column) const { return m_columns[column].kind; }
    std::uint32_t SlotCount() const { return m_slots; }
    std::uint32_t Generation() const { return m_generation; }

    // A new slot with every value null.
    std::uint32_t AddSlot();
    // `count` new slots with every value null, as many AddSlot calls make,
    // each column grown once; gives the first.
    std::uint32_t AddSlots(std::uint32_t count);
    // Room for `slotCount` slots in all without growing again; a large store
    // beats the long work between its columns.
    void Reserve(std::uint32_t slotCount);
    void MarkDeleted(std::uint32_t slot);
    bool IsDeleted(std::uint32_t slot) const { return bit(m_deleted, slot); }

    // Values are expected in the column's own form (see ToStoreValue).
    QVariant Get(std::uint32_t slot, int column) const;
    void Set(std::uint32_t slot, int column, const QVariant &value);
    bool IsNull(std::uint32_t slot, int column) const { return bit(m_columns[column].nulls, slot); }
    // Typed writes into a slot that holds null (a fill of new slots), the
    // value in the column's own form: what Set stores for the same value.
    void SetInt(std::uint32_t slot, int column, std::int64_t value);  // Int32 (in its range), Int64
    void SetDouble(std::uint32_t slot, int column, double value);     // Double
    void SetText(std::uint32_t slot, int column, QStringView text);   // Text
    void SetDateTime(std::uint32_t slot, int column, const QDateTime &value); // DateTime

    // Typed reads for comparing and summing (no null check).
    std::int64_t GetInt(std::uint32_t slot, int column) const;  // Int32/Int64/Bool/Date/Time/DateTime
    double GetDouble(std::uint32_t slot, int column) const;     // any numeric kind
    QStringView GetText(std::uint32_t slot, int column) const;  // Text and Bytes
    // A text of a Text column as a string of its own (equal texts read one
    // after another share it).
    QString GetString(std::uint32_t slot, int column) const;

    // -1, 0, 1 for two slots of one column; nulls first. Texts compare without
    // case first; unless caseInsensitive, lower case then precedes upper case.
    int Compare(std::uint32_t a, std::uint32_t b, int column, bool caseInsensitive) const;

    // Bytes held by the store (vectors' capacity and text buffers).
    std::size_t MemoryBytes() const;

    // Date-time values are kept as milliseconds from the start of the Julian day 0.
    static std::int64_t DateTimeToMs(const QDateTime &value);
    static QDateTime MsToDateTime(std::int64_t ms);

private:
    template <typename T>
    using TValues = std::vector<T>;
    struct Column {
        Kind kind = Kind::Variant;
        TValues<std::uint64_t> nulls;   // bit set: null
        TValues<std::int32_t> i32;      // Int32, Date (Julian day), Time (ms of the day)
        TValues<std::int64_t> i64;      // Int64, DateTime (ms)
        // DateTime: the local moment as it was set, handed back as it is
        // (building a local moment from its fields asks the system's time
        // zone each time); invalid when the value was set in another form.
        TValues<QDateTime> moments;
        TValues<double> dbl;            // Double
        TValues<std::uint8_t> u8;       // Bool
        TValues<std::uint64_t> refs;    // Text, Bytes: offset << 24 | length
        TValues<char16_t> chars;        // Text, Bytes
        std::size_t garbage = 0;            // at most this many characters no longer referenced
        std::vector<QVariant> var;          // Variant
        // Text, Bytes: equal texts share their characters. `recent` maps a
        // hash of a text to the reference of a text stored before, so a
        // column of a few distinct texts keeps each once.
        std::vector<std::uint64_t> recent;
        // The text read last and its reference, handed out again while the
        // next reads find the same reference (a walk in the order of a text
        // column reads runs of equal texts) without looking at the characters.
        mutable std::uint64_t lastRef = ~std::uint64_t(0);
        mutable QString lastText;
    };
    static bool bit(const TValues<std::uint64_t> &bits, std::uint32_t i)
    {
        return (bits[i >> 6] >> (i & 63)) & 1u;
    }
    static void setBit(TValues<std::uint64_t> &bits, std::uint32_t i, bool on)
    {
        if (on)
            bits[i >> 6] |= (std::uint64_t(1) << (i & 63));
        else
            bits[i >> 6] &= ~(std::uint64_t(1) << (i & 63));
    }
    void setText(Column &c, std::uint32_t slot, const char16_t *data, std::size_t length);
    // Room for `more` characters of a text set into `slot`.
    void growChars(Column &c, std::uint32_t slot, std::size_t more);
    // Makes the table of recent texts `size` long, keeping what it remembers.
    void growRecent(Column &c, std::size_t size);
    static void addGarbage(Column &c, std::size_t length);
    void compactText(Column &c);
    // Sizes the column's values to `size` slots, new ones zero (null by their bits).
    static void resizeValues(Column &c, std::uint32_t size);

    std::vector<Column> m_columns;
    TValues<std::uint64_t> m_deleted;
    std::uint32_t m_slots = 0;
    // Slots every column has room for.
    std::uint32_t m_room = 0;
    std::uint32_t m_generation = 1;
};
