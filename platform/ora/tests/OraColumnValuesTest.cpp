#include "ora/OraColumnValues.h"
#include "rtl/testing/HugePageAdvice.h"

#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

// Every value a column keeps comes back as the row form holds it, with its
// type; texts are decoded from UTF-8 (also past the 16-million-character
// mark, where a length no longer fits beside the offset).
TEST(OraColumnValues, ValuesComeBackAsTheyWereAppended)
{
    const QString longText(0x1000010, u'ж');
    const QVariantList values = {
        QVariant(),
        QVariant(qlonglong(-9007199254740993LL)),
        QVariant(2.5),
        QVariant(QStringLiteral("Мойка")),
        QVariant(QString("")),
        QVariant(QStringLiteral("Мойка")),
        QVariant(QByteArray("\x00\x7f\xff", 3)),
        QVariant(QDateTime(QDate(2026, 11, 1), QTime(10, 20, 30))),
        QVariant(longText),
        QVariant(QStringLiteral("after")),
    };
    TOraColumnValues column;
    for (const QVariant &v : values) column.Append(v);
    ASSERT_EQ(column.Size(), values.size());
    for (int r = 0; r < values.size(); ++r) {
        SCOPED_TRACE(r);
        const QVariant got = column.ValueAt(r);
        EXPECT_EQ(got.typeId(), values[r].typeId());
        EXPECT_TRUE(got == values[r]);
    }
    const QByteArray utf8 = QStringLiteral("АИ-95 «Евро»").toUtf8();
    column.AppendUtf8(utf8.constData(), utf8.size());
    EXPECT_EQ(column.ValueAt(column.Size() - 1).toString(), QStringLiteral("АИ-95 «Евро»"));
}

// Conversions of a column once its type is known: a text turned into a moment
// is no longer read, and the characters go once no text is left.
TEST(OraColumnValues, ConvertedTextsAreLetGoOf)
{
    TOraColumnValues column;
    column.Append(QStringLiteral("2026-11-01"));
    column.Append(QVariant(qlonglong(3)));
    const QDateTime day(QDate(2026, 11, 1), QTime(0, 0));
    column.SetDateTime(0, day);
    column.SetFloat(1, 3.0);
    column.DropUnusedTexts();
    EXPECT_EQ(column.ValueAt(0), QVariant(day));
    EXPECT_EQ(column.ValueAt(1).typeId(), QMetaType::Double);
    EXPECT_EQ(column.KindAt(0), TOraColumnValues::Kind::DateTime);
}

// A column's buffer grows past the size from which its room is mapped (and
// moved, not copied, as it grows) and back: every step keeps what a vector
// doing the same keeps.
TEST(OraColumnBuffer, GrowsAndShrinksAsAVectorDoes)
{
    TOraColumnBuffer<char16_t> buffer;
    std::vector<char16_t> want;
    const auto same = [&](const char *step) {
        ASSERT_EQ(buffer.size(), want.size()) << step;
        ASSERT_TRUE(std::equal(want.begin(), want.end(), buffer.begin())) << step;
    };
    for (int i = 0; i < 400000; ++i) { // 800 KB: mapped from 256 KB on
        buffer.push_back(char16_t(i * 7));
        want.push_back(char16_t(i * 7));
    }
    same("pushed");
    const unsigned char bytes[] = {0x41, 0xE9, 0xFF};
    buffer.append(bytes, bytes + 3);
    want.insert(want.end(), bytes, bytes + 3);
    same("widened");
    buffer.insert(5, {u'x', u'y'});
    want.insert(want.begin() + 5, {u'x', u'y'});
    same("inserted");
    buffer.resize(want.size() + 70000);
    want.resize(want.size() + 70000);
    same("resized up");
    buffer.reserve(3000000);
    same("reserved");
    TOraColumnBuffer<char16_t> copy = buffer;
    buffer.resize(100);
    want.resize(100);
    same("resized down");
    buffer.assign(20, u'z');
    want.assign(20, u'z');
    same("assigned");
    ASSERT_EQ(copy.size(), 470005u);
    EXPECT_EQ(copy[5], u'x');
    EXPECT_EQ(copy[6], u'y');
    EXPECT_EQ(copy[470004], char16_t(0));
    TOraColumnBuffer<char16_t> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved[399999 + 5], char16_t(0xFF));
    moved.release();
    EXPECT_TRUE(moved.empty());
    moved.push_back(u'a');
    EXPECT_EQ(moved[0], u'a');
}

// A column of a large result grows into rooms of huge pages (fewer faults as
// it is written), from its first mapped room on: its values stay as a vector
// keeps them through the first huge room (copied) and the later ones (moved).
TEST(OraColumnBuffer, ALargeRoomAsksForHugePages)
{
    TOraColumnBuffer<std::uint64_t> buffer;
    std::vector<std::uint64_t> want;
    for (std::uint64_t i = 0; i < 700000; ++i) { // 5.6 MB
        buffer.push_back(i * 40503);
        want.push_back(i * 40503);
        if (i == 40000) {
            if (const std::optional<bool> asked = AskedForHugePages(buffer.data())) {
                EXPECT_TRUE(*asked) << "320 KB, the first mapped room";
            }
        }
        if (i == 200000) {
            if (const std::optional<bool> asked = AskedForHugePages(buffer.data())) {
                EXPECT_TRUE(*asked) << "1.6 MB";
            }
        }
    }
    ASSERT_TRUE(std::equal(want.begin(), want.end(), buffer.begin(), buffer.end()));
    if (const std::optional<bool> asked = AskedForHugePages(buffer.data())) {
        EXPECT_TRUE(*asked) << "5.6 MB";
    }
}

// A complete column gives back the memory of its room past its values (the
// last huge page written into is backed whole) and keeps its values; it can
// still grow.
TEST(OraColumnBuffer, ACompleteColumnGivesBackItsEmptyRoom)
{
    TOraColumnBuffer<std::uint64_t> buffer;
    constexpr std::uint64_t count = 300000; // 2.4 MB in a room of 4 MB
    for (std::uint64_t i = 0; i < count; ++i)
        buffer.push_back(i * 3);
    buffer.giveBackRoom();
    if (const std::optional<qint64> resident = ResidentKiB(buffer.data())) {
        EXPECT_LE(*resident, qint64(count * 8 / 1024 + 4));
    }
    for (std::uint64_t i = 0; i < count; ++i)
        ASSERT_EQ(buffer[i], i * 3) << i;
    buffer.push_back(7);
    EXPECT_EQ(buffer.back(), 7u);
    EXPECT_EQ(buffer.size(), count + 1);
}

// UTF-8 texts decode as Qt's decoder decodes them, whether short sequences
// only (Latin, Cyrillic) or longer, broken or with a byte-order mark.
TEST(OraColumnValues, Utf8DecodesAsQtDoes)
{
    const QByteArray texts[] = {
        "", "plain", "\xD0\x9C\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB0 95", // Мойка 95
        "\xE2\x84\x96 1",                                            // № 1: three bytes
        "\xF0\x9F\x98\x80!",                                         // four bytes
        "\xEF\xBB\xBF" "bom", "a\x80" "b", "end\xD0", "\xC0\x80", "\xC1\xBF", "\xD0\x41", "\xF5\x80\x80\x80",
        "\xED\xA0\x80", "mixed \xD0\xAF \xE2\x82\xAC \xC3\xA9"};
    TOraColumnValues column;
    for (const QByteArray &text : texts)
        column.AppendUtf8(text.constData(), text.size());
    for (qsizetype i = 0; i < qsizetype(std::size(texts)); ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString want = decoder.decode(texts[i]);
        EXPECT_EQ(column.TextAt(i).toString(), want) << texts[i].toHex().toStdString();
    }
}
