#pragma once
// Text to and from bytes in the code pages the system meets: Windows-1251
// (the ANSI page), CP866 (the OEM page) and UTF-8.

#include <QByteArray>
#include <QString>

enum class TCodePage { Utf8, Windows1251, Cp866 };

// The page's name as Qt's converters know it ("windows-1251", "IBM866", "UTF-8").
QString CodePageName(TCodePage page);

// Encodes text. When `unmappable` is given, it receives the characters the page
// cannot hold (empty when all fit); without it such characters become '?'.
QByteArray EncodeText(const QString &text, TCodePage page, QString *unmappable = nullptr);

// Decodes bytes of the page.
QString DecodeText(const QByteArray &bytes, TCodePage page);

// True when every character of the text can be written in the page.
bool CanEncode(const QString &text, TCodePage page);
