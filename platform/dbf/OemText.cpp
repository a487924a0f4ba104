#include "dbf/OemText.h"

namespace {

// Windows-1251 characters missing from CP866, and what the DOS page shows.
char16_t plainForm(char16_t c)
{
    switch (c) {
    case u'\u00AB': // «
    case u'\u00BB': // »
    case u'\u201C': // “
    case u'\u201D': // ”
    case u'\u201E': // „
        return u'"';
    case u'\u2018': // ‘
    case u'\u2019': // ’
    case u'\u201A': // ‚
        return u'\'';
    case u'\u2013': // –
    case u'\u2014': // —
        return u'-';
    default:
        return c;
    }
}

} // namespace

QString CharToOem(const QString &text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t c = result.at(i).unicode();
        if (c < 0x80)
            continue;
        const char16_t plain = plainForm(c);
        if (plain != c)
            result[i] = QChar(plain);
    }
    return result;
}
