#include "rtl/CodePage.h"

#include "rtl/Exception.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString CodePageName(TCodePage page)
{
    switch (page) {
    case TCodePage::Utf8:
        return QStringLiteral("UTF-8");
    case TCodePage::Windows1251:
        return QStringLiteral("windows-1251");
    case TCodePage::Cp866:
        return QStringLiteral("IBM866");
    }
    return QStringLiteral("UTF-8");
}

namespace {

QStringEncoder encoderFor(TCodePage page)
{
    QStringEncoder encoder(CodePageName(page).toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        throw Exception(QStringLiteral("EncodeText: code page %1 is not available").arg(CodePageName(page)));
    return encoder;
}

// One character (a code point, surrogate pairs kept whole) encoded alone.
bool encodesCleanly(QStringEncoder &encoder, QStringView ch, QByteArray *out)
{
    encoder.resetState();
    const QByteArray bytes = encoder.encode(ch);
    if (encoder.hasError()) {
        encoder.resetState();
        return false;
    }
    // ICU-backed encoders substitute instead of flagging an error: a '?' or
    // SUB byte for anything but a real '?' means the page lacks the character.
    if ((bytes == "?" || bytes == "\x1a") && ch != u"?" && ch != u"\x1a")
        return false;
    *out += bytes;
    return true;
}

} // namespace

QByteArray EncodeText(const QString &text, TCodePage page, QString *unmappable)
{
    if (unmappable)
        unmappable->clear();
    if (page == TCodePage::Utf8)
        return text.toUtf8();
    QStringEncoder encoder = encoderFor(page);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        const qsizetype len = (c.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        if (!encodesCleanly(encoder, ch, &out)) {
            out += '?';
            if (unmappable)
                unmappable->append(ch);
        }
        i += len - 1;
    }
    return out;
}

QString DecodeText(const QByteArray &bytes, TCodePage page)
{
    if (page == TCodePage::Utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(CodePageName(page).toLatin1().constData());
    if (!decoder.isValid())
        throw Exception(QStringLiteral("DecodeText: code page %1 is not available").arg(CodePageName(page)));
    return decoder.decode(bytes);
}

bool CanEncode(const QString &text, TCodePage page)
{
    QString missing;
    EncodeText(text, page, &missing);
    return missing.isEmpty();
}
