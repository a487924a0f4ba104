#include "ora/OraColumnValues.h"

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
