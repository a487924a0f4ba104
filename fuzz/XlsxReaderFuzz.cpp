// The .xlsx reader: the input is the workbook file.

#include "FuzzSupport.h"

#include "xls/Workbook.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("qel-fuzz-%1.xlsx").arg(qint64(::getpid())));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    FuzzGuarded([&] {
        const auto book = TWorkbook::Load(path);
        // What was read can be written again.
        book->SaveToFile(path + QStringLiteral(".out.xlsx"));
    });
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".out.xlsx"));
    return 0;
}
