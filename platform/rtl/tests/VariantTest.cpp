#include "rtl/DateTime.h"
#include "rtl/Variant.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

TEST(VariantTest, TagsOfEachKind)
{
    QObject object;
    const struct {
        QVariant value;
        int tag;
    } cases[] = {
        {Null(), varNull},
        {Unassigned(), varEmpty},
        {VarShortInt(-1), varShortInt},
        {VarByte(1), varByte},
        {VarSmallint(1), varSmallint},
        {VarWord(1), varWord},
        {VarInteger(1), varInteger},
        {QVariant(1), varInteger},
        {VarLongWord(1), varLongWord},
        {VarInt64(1), varInt64},
        {QVariant(qlonglong(1)), varInt64},
        {VarUInt64(1), varUInt64},
        {VarSingle(1), varSingle},
        {VarDouble(1), varDouble},
        {QVariant(1.0), varDouble},
        {VarCurrency(TCurrency::FromUnits(1)), varCurrency},
        {VarDate(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), varDate},
        {QVariant(QDate(2026, 1, 5)), varDate},
        {VarBoolean(true), varBoolean},
        {VarOleStr(QStringLiteral("x")), varOleStr},
        {VarAnsiString(QStringLiteral("x")), varString},
        {VarArrayOf({1, 2}), varArray | varVariant},
        {QVariant::fromValue(&object), varUnknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VarType(c.value), c.tag) << c.value.typeName();
    EXPECT_TRUE(VarIsNull(QVariant()));
    EXPECT_FALSE(VarIsNull(Unassigned()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_FALSE(VarIsEmpty(QVariant()));
    EXPECT_TRUE(VarIsArray(VarArrayOf({})));
    EXPECT_FALSE(VarIsArray(QVariant(QStringLiteral("ab"))));
    EXPECT_EQ(VarArrayElements(VarArrayOf({1, QStringLiteral("a")})).size(), 2);
}

TEST(VariantTest, ByteFormIsLittleEndianAtEachWidth)
{
    const struct {
        const char *name;
        QVariant value;
        QByteArray expected;
    } cases[] = {
        {"shortint", VarShortInt(-2), bytes({0xFE})},
        {"byte", VarByte(200), bytes({0xC8})},
        {"smallint", VarSmallint(-2), bytes({0xFE, 0xFF})},
        {"word", VarWord(0x1234), bytes({0x34, 0x12})},
        {"integer", VarInteger(1), bytes({1, 0, 0, 0})},
        {"longword", VarLongWord(0xDEADBEEF), bytes({0xEF, 0xBE, 0xAD, 0xDE})},
        {"int64", VarInt64(-2), bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"uint64", VarUInt64(0x0102030405060708ULL), bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"single", VarSingle(1.0f), bytes({0, 0, 0x80, 0x3F})},
        {"double", VarDouble(1.0), bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"currency", VarCurrency(TCurrency::FromDouble(1.5)), bytes({0x98, 0x3A, 0, 0, 0, 0, 0, 0})},
        {"date", VarDate(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), bytes({0, 0, 0, 0, 0, 0, 0, 0x40})},
        {"true", VarBoolean(true), bytes({0xFF, 0xFF})},
        {"false", VarBoolean(false), bytes({0, 0})},
        {"widestring", VarOleStr(QString::fromUtf8("Aж")), bytes({0x41, 0, 0x36, 0x04})},
        {"ansistring", VarAnsiString(QString::fromUtf8("Aж")), bytes({0x41, 0xE6})},
        {"bytes", QVariant(QByteArray("\x01\x02", 2)), bytes({1, 2})},
        {"null", Null(), QByteArray()},
        {"empty", Unassigned(), QByteArray()},
        {"array", VarArrayOf({VarInteger(1), VarOleStr(QStringLiteral("A")), VarArrayOf({VarInteger(9)}), Null()}),
         bytes({1, 0, 0, 0, 0x41, 0})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VariantBytes(c.value), c.expected) << c.name;
}

TEST(VariantTest, ByteFormKeepsNoElementBoundariesAndTellsWidthsApart)
{
    EXPECT_EQ(VariantBytes(VarArrayOf({QStringLiteral("AB"), QStringLiteral("C")})),
              VariantBytes(VarArrayOf({QStringLiteral("A"), QStringLiteral("BC")})));
    EXPECT_NE(VariantBytes(VarArrayOf({VarInteger(1)})), VariantBytes(VarArrayOf({VarDouble(1)})));
}

TEST(VariantTest, OwnKindsConvertToTextAndNumbers)
{
    const TFormatSettingsScope scope(RussianFormatSettings());
    const QVariant money = VarCurrency(TCurrency::FromDouble(12.5));
    EXPECT_DOUBLE_EQ(money.toDouble(), 12.5);
    EXPECT_EQ(money, QVariant::fromValue(TCurrency::FromRaw(125000)));
    EXPECT_EQ(VarAnsiString(QStringLiteral("abc")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(VarToStr(money), QStringLiteral("12,5"));
    EXPECT_EQ(VarToStr(VarDouble(0.5)), QStringLiteral("0,5"));
    EXPECT_EQ(VarToStr(Null()), QString());
    EXPECT_EQ(VarToStr(VarBoolean(false)), QStringLiteral("False"));
    EXPECT_EQ(VarToStr(QVariant(QDate(2026, 1, 5))), QStringLiteral("05.01.2026"));
    EXPECT_EQ(VarToDateTime(VarDouble(46027.5)), QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
}
