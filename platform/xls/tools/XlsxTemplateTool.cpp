// qel-xlsx-template OUTPUT.xlsx SOURCE...
// Compiles template sources, one per sheet, into a template workbook.

#include "xls/TemplateSource.h"
#include "xls/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qel-xlsx-template OUTPUT.xlsx SOURCE...\n");
        return 2;
    }
    try {
        const auto book = CompileTemplateSources(args.mid(1));
        QDir().mkpath(QFileInfo(args[0]).absolutePath());
        book->SaveToFile(args[0]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qel-xlsx-template: %s\n", e.what());
        return 1;
    }
    return 0;
}
