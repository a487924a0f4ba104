#include "rtl/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePageTest, CyrillicRoundTripsThroughAnsiAndOemPages)
{
    const QString text = QString::fromUtf8("Карта №5 ёЁ");
    const QByteArray ansi = EncodeText(text, TCodePage::Windows1251);
    EXPECT_EQ(ansi.at(0), char(0xCA)); // К in Windows-1251
    EXPECT_EQ(DecodeText(ansi, TCodePage::Windows1251), text);

    const QString oemText = QString::fromUtf8("Карта ёЁ");
    const QByteArray oem = EncodeText(oemText, TCodePage::Cp866);
    EXPECT_EQ(oem.at(0), char(0x8A)); // К in CP866
    EXPECT_EQ(DecodeText(oem, TCodePage::Cp866), oemText);
}

TEST(CodePageTest, ReportsCharactersThePageCannotHold)
{
    QString missing;
    const QByteArray bytes = EncodeText(QString::fromUtf8("a€b✓"), TCodePage::Cp866, &missing);
    EXPECT_EQ(missing, QString::fromUtf8("€✓"));
    EXPECT_EQ(bytes, QByteArray("a?b?"));
    EXPECT_TRUE(CanEncode(QString::fromUtf8("Привет?"), TCodePage::Cp866));
    EXPECT_TRUE(CanEncode(QString::fromUtf8("№"), TCodePage::Cp866)); // 0xFC in CP866
    EXPECT_FALSE(CanEncode(QString::fromUtf8("ґ"), TCodePage::Cp866));
    EXPECT_TRUE(CanEncode(QString::fromUtf8("№"), TCodePage::Windows1251));
}
