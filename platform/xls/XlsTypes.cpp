#include "xls/XlsTypes.h"

namespace {

const char16_t *const ErrorTexts[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!", u"#NAME?", u"#NUM!", u"#N/A"};

} // namespace

QString ErrorText(TXlsError error)
{
    const int index = int(error);
    return index >= 0 && index < int(std::size(ErrorTexts)) ? QString::fromUtf16(ErrorTexts[index]) : QString();
}

bool ErrorFromText(const QString &text, TXlsError *error)
{
    for (int i = 0; i < int(std::size(ErrorTexts)); ++i)
        if (text.compare(QString::fromUtf16(ErrorTexts[i]), Qt::CaseInsensitive) == 0) {
            *error = TXlsError(i);
            return true;
        }
    return false;
}
