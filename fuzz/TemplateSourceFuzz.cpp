// Template sources: the input is the text of one sheet's source.

#include "FuzzSupport.h"

#include "xls/TemplateSource.h"
#include "xls/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGuarded([&] {
        TWorkbook book;
        ReadTemplateSource(FuzzText(data, size), *book.AddSheet(QStringLiteral("Sheet")), QStringLiteral("fuzz.sheet"));
    });
    return 0;
}
