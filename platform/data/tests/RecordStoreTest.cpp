#include "data/RecordStore.h"
#include "rtl/LongWork.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using Kind = TRecordStore::Kind;

TEST(RecordStore, KeepsEveryKindAndNulls)
{
    TRecordStore store;
    store.Reset({Kind::Int32, Kind::Int64, Kind::Double, Kind::Bool, Kind::Text, Kind::Bytes, Kind::Date, Kind::Time,
                 Kind::DateTime, Kind::Variant});
    const QVariantList values = {-5,
                                 qlonglong(1) << 40,
                                 2.5,
                                 true,
                                 QStringLiteral("Привет"),
                                 QByteArray("\x00\xff\x80", 3),
                                 QDate(1899, 12, 30),
                                 QTime(23, 59, 59, 999),
                                 QDateTime(QDate(2024, 2, 29), QTime(12, 30)),
                                 QStringLiteral("any")};
    for (int slot = 0; slot < 130; ++slot) { // more than two words of the null bitmap
        const std::uint32_t s = store.AddSlot();
        if (s % 2 == 0) {
            for (int column = 0; column < values.size(); ++column)
                store.Set(s, column, values[column]);
        }
    }
    for (std::uint32_t slot = 0; slot < store.SlotCount(); ++slot) {
        for (int column = 0; column < values.size(); ++column) {
            if (slot % 2 == 0)
                ASSERT_EQ(store.Get(slot, column), values[column]) << slot << " " << column;
            else
                ASSERT_TRUE(store.IsNull(slot, column));
        }
    }
    store.Set(4, 4, QString(""));
    EXPECT_FALSE(store.IsNull(4, 4));
    EXPECT_EQ(store.Get(4, 4), QVariant(QString("")));
    store.MarkDeleted(4);
    EXPECT_TRUE(store.IsDeleted(4));
    EXPECT_FALSE(store.IsDeleted(6));
}

// Slots added many at once are the slots added one by one: null in every
// column, not deleted, and the store goes on as before, whatever the place of
// the first and the last new slot in the words of the null bitmaps.
TEST(RecordStore, SlotsAddedAtOnceEqualSlotsAddedOneByOne)
{
    const std::vector<Kind> kinds = {Kind::Int32, Kind::Int64, Kind::Double, Kind::Bool, Kind::Text,
                                     Kind::Bytes, Kind::Date,  Kind::Time,   Kind::DateTime, Kind::Variant};
    const QVariantList values = {7, qlonglong(1) << 40, 2.5, true, QStringLiteral("Привет"), QByteArray("ab"),
                                 QDate(2024, 1, 2), QTime(1, 2, 3), QDateTime(QDate(2024, 2, 29), QTime(12, 30)),
                                 QStringLiteral("any")};
    const std::uint32_t befores[] = {0, 10, 63, 64, 70};
    const std::uint32_t counts[] = {0, 1, 53, 54, 64, 65, 200};
    for (const std::uint32_t before : befores) {
        for (const std::uint32_t count : counts) {
            SCOPED_TRACE(testing::Message() << before << " slots, then " << count);
            TRecordStore bulk;
            TRecordStore single;
            bulk.Reset(kinds);
            single.Reset(kinds);
            for (std::uint32_t i = 0; i < before; ++i) {
                bulk.Set(bulk.AddSlot(), int(i % kinds.size()), values[int(i % kinds.size())]);
                single.Set(single.AddSlot(), int(i % kinds.size()), values[int(i % kinds.size())]);
            }
            EXPECT_EQ(bulk.AddSlots(count), before);
            for (std::uint32_t i = 0; i < count; ++i)
                single.AddSlot();
            // One more each way, and a value in every third slot.
            bulk.AddSlot();
            single.AddSlot();
            ASSERT_EQ(bulk.SlotCount(), single.SlotCount());
            for (std::uint32_t slot = before; slot < bulk.SlotCount(); slot += 3) {
                bulk.Set(slot, int(slot % kinds.size()), values[int(slot % kinds.size())]);
                single.Set(slot, int(slot % kinds.size()), values[int(slot % kinds.size())]);
            }
            for (std::uint32_t slot = 0; slot < bulk.SlotCount(); ++slot) {
                ASSERT_FALSE(bulk.IsDeleted(slot)) << slot;
                for (int column = 0; column < int(kinds.size()); ++column) {
                    ASSERT_EQ(bulk.IsNull(slot, column), single.IsNull(slot, column)) << slot << " " << column;
                    ASSERT_EQ(bulk.Get(slot, column), single.Get(slot, column)) << slot << " " << column;
                }
            }
            bulk.MarkDeleted(bulk.SlotCount() - 1);
            EXPECT_TRUE(bulk.IsDeleted(bulk.SlotCount() - 1));
        }
    }
}

// A moment reads back as the local moment of its day and time, whatever form
// it was set in; one set in local time is that very moment; a rewritten or
// cleared slot forgets the old one.
TEST(RecordStore, MomentsReadBackAsLocalMomentsOfTheirDayAndTime)
{
    TRecordStore store;
    store.Reset({Kind::DateTime});
    const QDate day(2024, 3, 31);
    const QDateTime local(day, QTime(12, 30, 15, 250));
    const QDateTime utc(day, QTime(12, 30, 15, 250), Qt::UTC);
    const struct {
        QVariant set;
        QVariant read;
    } cases[] = {
        {local, local},
        {utc, local},
        {QDate(2024, 3, 31), QDateTime(day, QTime(0, 0))},
        {QVariant(), QVariant()},
    };
    for (const auto &c : cases) {
        const std::uint32_t slot = store.AddSlot();
        store.Set(slot, 0, c.set);
        EXPECT_EQ(store.Get(slot, 0), c.read) << slot;
        EXPECT_EQ(store.IsNull(slot, 0), c.read.isNull());
        if (c.read.isNull())
            continue;
        EXPECT_EQ(store.Get(slot, 0).toDateTime().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(store.GetInt(slot, 0), TRecordStore::DateTimeToMs(c.read.toDateTime()));
    }
    store.Set(0, 0, QDateTime(day, QTime(8, 0), Qt::UTC));
    EXPECT_EQ(store.Get(0, 0), QVariant(QDateTime(day, QTime(8, 0))));
    store.Set(0, 0, QVariant());
    EXPECT_TRUE(store.Get(0, 0).isNull());
}

TEST(RecordStore, LongTextsAndRewrittenTextsStayIntact)
{
    TRecordStore store;
    store.Reset({Kind::Text});
    const std::uint32_t a = store.AddSlot();
    const std::uint32_t b = store.AddSlot();
    // Longer than the 24-bit length of a text reference.
    const QString huge(0x1000005, QLatin1Char('x'));
    store.Set(a, 0, huge);
    store.Set(b, 0, QStringLiteral("keep"));
    EXPECT_EQ(store.GetText(a, 0).size(), huge.size());
    // Rewriting a text many times leaves garbage that is compacted away.
    const QString line(600, QLatin1Char('y'));
    for (int i = 0; i < 4000; ++i)
        store.Set(a, 0, line + QString::number(i));
    EXPECT_EQ(store.Get(a, 0).toString(), line + QStringLiteral("3999"));
    EXPECT_EQ(store.Get(b, 0).toString(), QLatin1String("keep"));
    EXPECT_LT(store.MemoryBytes(), std::size_t(8) << 20);
}

// Equal texts share their characters; reads handed out from the last text
// read stay right through rewrites, deletions and compaction.
TEST(RecordStore, SharedTextsStayRightThroughRewritesAndCompaction)
{
    TRecordStore store;
    store.Reset({Kind::Text});
    const QStringList cities = {QStringLiteral("Омск"), QStringLiteral("Тверь"), QStringLiteral("Омск2")};
    constexpr int rows = 3000;
    for (int i = 0; i < rows; ++i)
        store.Set(store.AddSlot(), 0, cities[i % 3]);
    EXPECT_EQ(store.GetText(0, 0).data(), store.GetText(2997, 0).data());   // one copy of the characters
    EXPECT_EQ(store.Get(0, 0).toString(), cities[0]);
    EXPECT_EQ(store.Get(3, 0).toString(), cities[0]);
    store.Set(3, 0, QStringLiteral("Тула"));   // a shared text rewritten in one row only
    EXPECT_EQ(store.Get(3, 0).toString(), QStringLiteral("Тула"));
    EXPECT_EQ(store.Get(0, 0).toString(), cities[0]);
    EXPECT_EQ(store.Get(6, 0).toString(), cities[0]);
    // Enough rewrites to compact the characters: offsets move under the texts read last.
    const QString line(700, QLatin1Char('y'));
    for (int i = 0; i < 4000; ++i)
        store.Set(1, 0, line + QString::number(i));
    for (int i = 0; i < rows; ++i) {
        const QString expected = i == 1 ? line + QStringLiteral("3999") : i == 3 ? QStringLiteral("Тула") : cities[i % 3];
        ASSERT_EQ(store.Get(std::uint32_t(i), 0).toString(), expected) << i;
        ASSERT_EQ(store.GetText(std::uint32_t(i), 0), expected) << i;
    }
    EXPECT_EQ(store.Compare(0, 6, 0, false), 0);
    EXPECT_NE(store.Compare(0, 2, 0, false), 0);
}

// The table that finds equal texts grows with the store: a store of a few
// records (a cursor per object of a report) keeps a small one, and texts
// stored while it grew are still found and shared afterwards.
TEST(RecordStore, TheTableOfRecentTextsGrowsWithTheStore)
{
    TRecordStore small;
    small.Reset({Kind::Text});
    for (int i = 0; i < 5; ++i)
        small.Set(small.AddSlot(), 0, QStringLiteral("text %1").arg(i));
    EXPECT_LT(small.MemoryBytes(), std::size_t(4096));

    TRecordStore large;
    large.Reset({Kind::Text});
    const QStringList texts = {QStringLiteral("АИ-95"), QStringLiteral("ДТ"), QStringLiteral("Мойка")};
    for (int i = 0; i < 10000; ++i)
        large.Set(large.AddSlot(), 0, texts[i % texts.size()]);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(large.GetText(std::uint32_t(i), 0).data(), large.GetText(std::uint32_t(9996 + i), 0).data()) << i;
}

// A mark column holds two shared texts; rewriting its rows over and over lets
// go of far more characters than the column ever held, and must neither
// fail nor lose a mark.
TEST(RecordStore, ManyRewritesOfSharedTextsKeepTheStoreWhole)
{
    TRecordStore store;
    store.Reset({Kind::Text, Kind::Text});
    constexpr std::uint32_t rows = 100000;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint32_t slot = store.AddSlot();
        store.Set(slot, 0, QStringLiteral("-"));
        store.Set(slot, 1, QStringLiteral("name %1").arg(i));
    }
    for (int round = 0; round < 12; ++round) {
        const QString mark = round % 2 == 0 ? QStringLiteral("+") : QStringLiteral("-");
        for (std::uint32_t i = 0; i < rows; ++i)
            store.Set(i, 0, mark);
    }
    store.Set(7, 0, QStringLiteral("+"));
    for (std::uint32_t i = 0; i < rows; ++i)
        ASSERT_EQ(store.GetText(i, 0), i == 7 ? QStringLiteral("+") : QStringLiteral("-")) << i;
    EXPECT_EQ(store.Get(rows - 1, 1).toString(), QStringLiteral("name %1").arg(rows - 1));
    EXPECT_LT(store.MemoryBytes(), std::size_t(16) << 20);
}

// Typed writes into new slots keep what Set keeps for the same values: the
// same numbers and moments, and equal texts sharing their characters alike.
TEST(RecordStore, TypedWritesKeepWhatSetKeeps)
{
    using K = TRecordStore::Kind;
    const std::vector<K> kinds{K::Int32, K::Int64, K::Double, K::Text, K::DateTime};
    TRecordStore bySet, typed;
    bySet.Reset(kinds);
    typed.Reset(kinds);
    const QDateTime local(QDate(2026, 11, 2), QTime(8, 15, 0, 5));
    const QDateTime utc(QDate(2026, 11, 2), QTime(8, 15), Qt::UTC);
    const QString texts[] = {QStringLiteral("Мойка"), QString(""), QStringLiteral("АИ-95"), QString(20000000, u'x')};
    for (std::uint32_t i = 0; i < 300; ++i) {
        const std::uint32_t a = bySet.AddSlot();
        const std::uint32_t b = typed.AddSlot();
        const QString &text = texts[i % 3 + (i == 7 ? 1 : 0)];
        const QDateTime &moment = i % 2 ? local.addSecs(i) : utc;
        bySet.Set(a, 0, int(i) - 150);
        bySet.Set(a, 1, qlonglong(i) << 40);
        bySet.Set(a, 2, i * 0.5);
        bySet.Set(a, 3, i == 299 ? texts[3] : text);
        bySet.Set(a, 4, moment);
        typed.SetInt(b, 0, int(i) - 150);
        typed.SetInt(b, 1, qlonglong(i) << 40);
        typed.SetDouble(b, 2, i * 0.5);
        typed.SetText(b, 3, i == 299 ? texts[3] : text);
        typed.SetDateTime(b, 4, moment);
    }
    EXPECT_EQ(typed.MemoryBytes(), bySet.MemoryBytes());
    for (std::uint32_t i = 0; i < 300; ++i)
        for (int c = 0; c < int(kinds.size()); ++c) {
            ASSERT_EQ(typed.IsNull(i, c), bySet.IsNull(i, c)) << i << " " << c;
            ASSERT_TRUE(typed.Get(i, c) == bySet.Get(i, c)) << i << " " << c;
            ASSERT_EQ(typed.Get(i, c).toDateTime().timeSpec(), bySet.Get(i, c).toDateTime().timeSpec()) << i;
        }
}

TEST(RecordStore, ComparesWithNullsFirst)
{
    TRecordStore store;
    store.Reset({Kind::Text, Kind::Double});
    for (int i = 0; i < 4; ++i)
        store.AddSlot();
    store.Set(0, 0, QStringLiteral("b"));
    store.Set(1, 0, QStringLiteral("B"));
    store.Set(2, 0, QStringLiteral("a"));
    store.Set(0, 1, 1.5);
    store.Set(1, 1, -2.0);
    EXPECT_LT(store.Compare(3, 0, 0, false), 0);  // null first
    EXPECT_LT(store.Compare(2, 1, 0, false), 0);  // a < B
    EXPECT_LT(store.Compare(0, 1, 0, false), 0);  // b < B
    EXPECT_EQ(store.Compare(0, 1, 0, true), 0);   // without case
    EXPECT_GT(store.Compare(0, 1, 1, false), 0);
}

// A large store grows its columns one by one with a beat of the long work
// between them, not all at once in one step (the windows went without an
// event while a report's lines grew); the values stay.
TEST(RecordStore, ALargeStoreGrowsColumnByColumnWithBeats)
{
    TRecordStore store;
    const std::vector<Kind> kinds(12, Kind::Double);
    store.Reset(kinds);
    int beats = 0;
    const TLongWorkBeat kept = SetLongWorkBeat([&] { ++beats; });
    for (std::uint32_t slot = 0; slot < 70000; ++slot)
        store.SetDouble(store.AddSlot(), int(slot % 12), double(slot));
    EXPECT_GE(beats, int(kinds.size())) << "records added one by one";
    beats = 0;
    store.Reserve(200000);
    EXPECT_GE(beats, int(kinds.size())) << "room made ahead";
    SetLongWorkBeat(kept);
    EXPECT_EQ(store.GetDouble(69999, 69999 % 12), 69999.0);
    EXPECT_EQ(store.GetDouble(12, 0), 12.0);
    // A small store grows without beats.
    TRecordStore small;
    small.Reset(kinds);
    beats = 0;
    const TLongWorkBeat keptAgain = SetLongWorkBeat([&] { ++beats; });
    for (int slot = 0; slot < 1000; ++slot)
        small.AddSlot();
    SetLongWorkBeat(keptAgain);
    EXPECT_EQ(beats, 0);
}

} // namespace
