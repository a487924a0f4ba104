// Helper of the openpyxl interoperability test:
//   xls_interop write OUT.xlsx      writes the reference workbook
//   xls_interop dump IN.xlsx        prints what the reader takes from a file
//   xls_interop roundtrip IN OUT    reads a file and writes it again

#include "xls/Workbook.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void WriteReference(const QString &path)
{
    TWorkbook book;
    // The sheet name and the first cell use non-ASCII text, so both have to survive being written
    // and read by another program.
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Отчёт"));
    sheet->SetValue(1, 1, QStringLiteral("Итого"));
    sheet->SetValue(2, 1, 1234.56);
    sheet->SetValue(3, 1, -0.5);
    sheet->SetValue(2, 2, true);
    sheet->SetValue(2, 3, QDate(2024, 2, 29));
    // Dates before 1 March 1900 in the file format's 1900 calendar.
    sheet->SetValue(3, 3, QDate(1900, 1, 1));
    sheet->SetValue(4, 3, QDate(1900, 2, 28));
    // 1 March 1900 is the first date past that range, so these three dates fall on both sides of
    // its end.
    sheet->SetValue(5, 3, QDate(1900, 3, 1));
    // Row comes first, then column: this is A4, summing A2 and A3 (1234.56 + -0.5 = 1234.06 when
    // evaluated). The dump prints the formula text, not a result.
    sheet->SetFormula(4, 1, QStringLiteral("=SUM(A2:A3)"));
    sheet->SetNumberFormat(QStringLiteral("A2:A4"), QStringLiteral("#,##0.00"));
    sheet->Merge(QStringLiteral("A1:C1"));
    sheet->SetColumnWidth(1, 12.5);
    // Column D gets width 0. The dump checks ColumnHidden before HasCustomWidth, so a reader that
    // turns this into a hidden column prints a hiddencol line instead of a width.
    sheet->SetColumnWidth(4, 0);
    sheet->SetRowHeight(1, 20.25);
    sheet->SetBorder(QStringLiteral("A2"), xlEdgeTop, xlContinuous, xlMedium);
    TPageSetup page;
    page.orientation = TPageOrientation::Landscape;
    page.paperSize = 9;
    page.fitToPage = true;
    page.fitToWidth = 1;
    // With fit on, the dump prints this as "fit 1x0", and the repeated rows below as "rows 1:2".
    page.fitToHeight = 0;
    page.repeatFirstRow = 1;
    page.repeatLastRow = 2;
    sheet->SetPageSetup(page);
    book.SaveToFile(path);
}

// Renders a read value as text so that results from different writers compare as strings.
// Date-times come out in ISO form and doubles with up to 15 significant digits (-0.5 stays "-0.5",
// 1234.56 stays "1234.56"). Booleans become TRUE or FALSE, and anything else goes through
// QVariant::toString.
QString Show(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

// Prints one tab-separated line per fact: for each row, its non-empty cells and then its hidden or
// custom-height state. After the rows come columns, page setup and merges, then a second pass over
// the used area for bold, fill and top-border styles.
void Dump(const QString &path)
{
    const auto book = TWorkbook::Load(path);
    QTextStream out(stdout);
    for (int s = 0; s < book->SheetCount(); ++s) {
        const TWorksheet *sheet = book->Sheet(s);
        const QString name = sheet->Name();
        for (int r = 1; r <= sheet->RowCount(); ++r) {
            for (int c = 1; c <= sheet->ColumnCount(); ++c) {
                const TCellKind kind = sheet->Kind(r, c);
                if (kind == TCellKind::Empty)
                    continue;
                const QString text = kind == TCellKind::Formula || kind == TCellKind::Error
                                         ? sheet->Formula(r, c) : Show(sheet->Value(r, c));
                // Fields are: cell, sheet!address, numeric kind, text, number format. Newlines in
                // the text are written as \n so each record stays on one line.
                out << "cell\t" << name << '!' << CellName(r, c) << '\t' << int(kind) << '\t'
                    << QString(text).replace(u'\n', QStringLiteral("\\n")) << '\t' << sheet->NumberFormat(r, c) << '\n';
            }
            if (sheet->RowHidden(r))
                out << "hiddenrow\t" << name << '!' << r << '\n';
            else if (sheet->HasCustomHeight(r))
                out << "height\t" << name << '!' << r << '\t' << sheet->RowHeight(r) << '\n';
        }
        // Only columns 1 to 30 (A to AD) are checked, and as with rows a hidden state is printed
        // in place of any custom size.
        for (int c = 1; c <= 30; ++c) {
            if (sheet->ColumnHidden(c))
                out << "hiddencol\t" << name << '!' << ColumnLetters(c) << '\n';
            else if (sheet->HasCustomWidth(c))
                out << "width\t" << name << '!' << ColumnLetters(c) << '\t' << sheet->ColumnWidth(c) << '\n';
        }
        const TPageSetup &page = sheet->PageSetup();
        // Printed only when some field differs from a default TPageSetup. The fit part shows width
        // x height, or "no" when fit is off.
        if (page != TPageSetup())
            out << "page\t" << name << '\t'
                << (page.orientation == TPageOrientation::Landscape  ? "landscape"
                    : page.orientation == TPageOrientation::Portrait ? "portrait"
                                                                     : "default")
                << "\tpaper " << page.paperSize << "\tfit "
                << (page.fitToPage ? QStringLiteral("%1x%2").arg(page.fitToWidth).arg(page.fitToHeight) : QStringLiteral("no"))
                << "\trows " << page.repeatFirstRow << ':' << page.repeatLastRow << '\n';
        for (const TCellRange &merge : sheet->MergedRanges())
            out << "merge\t" << name << '!' << RangeName(merge) << '\n';
        for (int r = 1; r <= sheet->RowCount(); ++r)
            for (int c = 1; c <= sheet->ColumnCount(); ++c) {
                const TCellStyle &style = sheet->Style(r, c);
                if (style.bold)
                    out << "bold\t" << name << '!' << CellName(r, c) << '\n';
                if (style.fillColor != ColorAuto)
                    out << "fill\t" << name << '!' << CellName(r, c) << '\t'
                        << QString::number(style.fillColor & 0xFFFFFF, 16).rightJustified(6, u'0').toUpper() << '\n';
                const TExcelBorder top = sheet->Border(r, c, xlEdgeTop);
                if (top.lineStyle != xlLineStyleNone)
                    out << "top\t" << name << '!' << CellName(r, c) << '\t' << top.weight << '\n';
            }
    }
}

} // namespace

// Exits 0 on success and 2 for an unknown command or wrong argument count (args[0] is the program,
// so write and dump need three entries and roundtrip four). Exits 1, with the message on stderr,
// when a std::exception escapes.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == u"write")
            WriteReference(args[2]);
        else if (args.size() == 3 && args[1] == u"dump")
            Dump(args[2]);
        else if (args.size() == 4 && args[1] == u"roundtrip")
            TWorkbook::Load(args[2])->SaveToFile(args[3]);
        else {
            std::fprintf(stderr, "usage: xls_interop write OUT | dump IN | roundtrip IN OUT\n");
            return 2;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
