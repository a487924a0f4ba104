// Band and sheet operations of the report module, used by the reports'
// build handlers.

#include "EXLBaseReport.h"
#include "uEXLMyCellsParser.h"
#include "uEXLOperation.h"

#include "data/Field.h"
#include "vcl/Dialogs.h"
#include "xls/CellAddress.h"
#include "xls/Worksheet.h"

#include <QRegularExpression>
#include <QStringList>

// --- bands ---

TEXLReportBand *TEXLBaseReportDM::FindBand(const QString &name) const
{
    // Requires ExlReport to be assigned: the builder pointer is used without a check, here and in
    // the other band operations.
    return ExlReport->Bands().FindBand(name);
}

TEXLReportBand *TEXLBaseReportDM::FindBandByType(int bandType, int n) const
{
    return ExlReport->Bands().FindBandByType(bandType, n);
}

void TEXLBaseReportDM::DeleteGroup(const QString &name)
{
    // A missing band stops at the assertion before anything is deleted.
    TEXLReportBand *band = FindBand(name);
    QEL_ASSERT(band, QStringLiteral("TEXLBaseReportDM.DeleteGroup: \"") + name + QStringLiteral("\" is not exists"));
    // The footer's name is read before the group band is deleted, because the band object is gone
    // after the next line.
    const QString footer = band->FooterBand();
    ExlReport->Bands().Delete(ExlReport->Bands().IndexOf(band));
    if (!footer.isEmpty())
        ExlReport->Bands().Delete(footer);
}

void TEXLBaseReportDM::DeleteBand(const QString &name)
{
    TEXLReportBand *band = FindBand(name);
    QEL_ASSERT(band, u'"' + name + QStringLiteral("\" band is not found\r\n"));
    ExlReport->Bands().Delete(ExlReport->Bands().IndexOf(band));
}

// Maps a template row of the summary band to its row in the built sheet. The summary band's last
// row lines up with the sheet's last built row, RowCount. Any other band type, or a call before
// DoAfterBuild has set Built, shows a message and returns -1.
int TEXLBaseReportDM::GetRowInReport(int row, const TEXLReportBand *band) const
{
    QEL_ASSERT(band, QStringLiteral("TEXLBaseReportDM.GetRowInReport: ABand = nil"));
    if (band->BandType() != xlrbtSummary) {
        ShowMessage(QStringLiteral("TEXLBaseReportDM.GetRowInReport: Implementation while only for BandType = xlrbtSummary"));
        return -1;
    }
    if (!Built) {
        ShowMessage(QStringLiteral(
            "TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild"));
        return -1;
    }
    // With RowCount 40, a band whose LastRow is 13 and row 12, the result is 40 + 12 - 13 = 39.
    return RowCount + row - band->LastRow();
}

// --- sheets ---

TWorksheet &TEXLBaseReportDM::ReportSheetOrFail(const char *method) const
{
    // Throws when there is no builder or the builder has no report sheet yet. The method name goes
    // into the message, so the failing operation can be told apart.
    TWorksheet *sheet = ExlReport ? ExlReport->ReportSheet() : nullptr;
    if (!sheet)
        throw Exception(QStringLiteral("TEXLBaseReportDM.%1: the report has no built sheet").arg(QLatin1String(method)));
    return *sheet;
}

void TEXLBaseReportDM::WriteBoth(int row, int col, const QVariant &value)
{
    // The template sheet is written first when it exists. When the report sheet is missing, the
    // template keeps the value and the call still throws.
    if (TWorksheet *tpl = ExlReport->TemplateSheet())
        tpl->SetValue(row, col, value);
    ReportSheetOrFail("WriteBoth").SetValue(row, col, value);
}

void TEXLBaseReportDM::AutoFitRow(int row)
{
    ReportSheetOrFail("AutoFitRow").AutoFitRows(row, row);
}

void TEXLBaseReportDM::AutoFitColumn(const QString &letters)
{
    // Uses the global ::ColumnNumber, not this class's ColumnIndex.
    const int col = ::ColumnNumber(letters);
    ReportSheetOrFail("AutoFitColumn").AutoFitColumns(col, col);
}

void TEXLBaseReportDM::DeleteRow(int row)
{
    ReportSheetOrFail("DeleteRow").DeleteRows(row);
    // The report sheet always loses the row. The template loses it only while Built is unset, that
    // is, before DoAfterBuild has run.
    if (!Built)
        if (TWorksheet *tpl = ExlReport->TemplateSheet())
            tpl->DeleteRows(row);
}

// Handles only one or two letters, in either case. "C" gives 3 and "AB" gives 1*26 + 2 = 28. The
// result is capped at 256, so "IW" (9*26 + 23 = 257) gives 256. Any other length or a non-letter
// gives 0.
int TEXLBaseReportDM::ColumnIndex(const QString &letters)
{
    const QString s = letters.toUpper();
    if (s.size() == 1 && s.at(0).isLetter())
        return s.at(0).unicode() - 64;
    if (s.size() == 2 && s.at(0).isLetter() && s.at(1).isLetter())
        return std::min(256, (s.at(0).unicode() - 64) * 26 + s.at(1).unicode() - 64);
    return 0;
}

// A multiple of 26 ends in "Z" and borrows one from the leading letter. 26 gives d 0, hence "Z";
// 27 gives "AA"; 52 gives d 1, hence "AZ"; 702 gives "ZZ".
QString TEXLBaseReportDM::ColumnLetters(int col)
{
    int d = col / 26;
    if (col % 26 == 0)
        --d;
    QString result;
    if (d > 0)
        result += QChar(64 + d);
    result += col % 26 == 0 ? QChar(u'Z') : QChar(64 + col % 26);
    return result;
}

// "$" goes before the letters for an absolute column and between letters and number for an
// absolute row: (5, 28, true, true) gives "$AB$5". The text is cut to nine characters.
QString TEXLBaseReportDM::CellReference(int row, int col, bool absCol, bool absRow)
{
    QString ref = ColumnLetters(col);
    if (absCol)
        ref.prepend(u'$');
    if (absRow)
        ref += u'$';
    return (ref + QString::number(row)).left(9);
}

// Kinds other than amount, currency and cost give an empty format. Two digits give "#,##0.00" and
// zero digits give "#,##0".
QString TEXLBaseReportDM::NumberFormatOf(int kind) const
{
    int digits = 0;
    switch (kind) {
    case nfkAmount: digits = DigitsAmount; break;
    case nfkCurrency: digits = DigitsCurrency; break;
    case nfkCost: digits = DigitsCost; break;
    default: return QString();
    }
    // Stored in the invariant form; a viewer shows its own separators. The
    // texts of 0 to 7 digits are made once: reports format cell by cell.
    static thread_local QString made[8];
    const bool keep = digits >= 0 && digits < 8;
    // An empty slot means not yet made. Every format made is non-empty, so a filled slot is always
    // reused. Digit counts outside 0 to 7 are built anew on each call.
    if (keep && !made[digits].isEmpty())
        return made[digits];
    QString format = QStringLiteral("#,##0");
    if (digits > 0)
        format += u'.' + QString(digits, u'0');
    if (keep)
        made[digits] = format;
    return format;
}

int TEXLBaseReportDM::TemplateFormatKind(const QString &format)
{
    // The code needs a point and at least one zero after it. "#,##0.00" leaves the group empty and
    // is the cost kind. "#,##0.00#" captures "#" and is the amount kind. "#,##0" does not match
    // and is general.
    static const QRegularExpression code(QStringLiteral("^#,##0\\.0+(#*)$"));
    const QRegularExpressionMatch match = code.match(format);
    if (!match.hasMatch())
        return nfkGeneral;
    return match.capturedLength(1) > 0 ? nfkAmount : nfkCost;
}

// Every template cell is classified first and formatted afterwards, one SetNumberFormat call per
// kind. The currency digits never reach the template here, since TemplateFormatKind never answers
// nfkCurrency.
void TEXLBaseReportDM::ApplyDigitFormats(TWorksheet &templateSheet) const
{
    TRangeList amounts;
    TRangeList costs;
    for (int row = 1; row <= templateSheet.RowCount(); ++row)
        for (int col = 1; col <= templateSheet.ColumnCount(); ++col) {
            const int kind = TemplateFormatKind(templateSheet.NumberFormat(row, col));
            if (kind == nfkAmount)
                amounts.push_back(TCellRange::Cell(row, col));
            else if (kind == nfkCost)
                costs.push_back(TCellRange::Cell(row, col));
        }
    if (!amounts.empty())
        templateSheet.SetNumberFormat(amounts, NumberFormatOf(nfkAmount));
    if (!costs.empty())
        templateSheet.SetNumberFormat(costs, NumberFormatOf(nfkCost));
}

void TEXLBaseReportDM::SetNumberFormat(const QVariant &cell1, const QVariant &cell2, int kind)
{
    try {
        // "B3" and "D3" become "B3:D3". An empty or invalid cell2 leaves cell1 alone, as FillRange
        // passes it.
        QString ranges = cell1.toString();
        if (cell2.isValid() && !cell2.toString().isEmpty())
            ranges += u':' + cell2.toString();
        const QString format = NumberFormatOf(kind);
        // Both sheets take the format when present, so a template laid out later shows it too.
        if (TWorksheet *tpl = ExlReport->TemplateSheet())
            tpl->SetNumberFormat(ranges, format);
        if (TWorksheet *sheet = ExlReport->ReportSheet())
            sheet->SetNumberFormat(ranges, format);
    } catch (...) {
        // A format is a decoration: a bad range leaves the cells as they are.
    }
}

void TEXLBaseReportDM::SetRangeValue(const QString &range, const QVariant &value, bool byColumns)
{
    const TCellRange r = ParseRange(range);
    // A single value goes only to the range's top-left cell.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        WriteBoth(r.row1, r.col1, value);
        return;
    }
    // List items are written in order, stepping through the range by columns or by rows. Writing
    // stops when the step functions report the range used up, or when the items run out.
    const QVariantList items = value.toList();
    int col = r.col1;
    int row = r.row1;
    for (const QVariant &item : items) {
        WriteBoth(row, col, item);
        const bool more = byColumns ? AdvanceInColumns(col, row, r.row1, r.row2, r.col2)
                                     : AdvanceInRows(col, row, r.col1, r.row2, r.col2);
        if (!more)
            break;
    }
}

// --- filling a range from a data set ---

void TEXLBaseReportDM::SetCellsOfParser(const QString &range, const TMyCellsParser &parser)
{
    const TCellRange r = ParseRange(range);
    // The range must have exactly one column per parser item. Item i goes to column col1 + i on
    // every row of the range.
    QEL_ASSERT(r.ColumnCount() == parser.Count(),
               QStringLiteral("TEXLBaseReportDM.SetCellsOfParser: CellsCount in ARange and ItemCount in ACellsParser is "
                              "not equally\r\nARange = ")
                   + range + QStringLiteral(" Columns.Count = ") + QString::number(r.ColumnCount()) + QStringLiteral("\r\n")
                   + QStringLiteral("ACellsParser.ColumnsCount = ") + QString::number(parser.Count())
                   + QStringLiteral("\r\n"));
    for (int row = r.row1; row <= r.row2; ++row) {
        for (int i = 0; i < parser.Count(); ++i) {
            const QVariant value = parser.Items(i)->GetValue();
            // An invalid value leaves the cell as it stands, on both sheets.
            if (!value.isValid())
                continue;
            WriteBoth(row, r.col1 + i, value);
        }
    }
}

void TEXLBaseReportDM::FrameRange(const TCellRange &range, bool autoFit)
{
    TWorksheet &sheet = ReportSheetOrFail("FrameRange");
    if (autoFit)
        sheet.AutoFitRows(range.row1, range.row2);
    // The top and bottom edges of the filled block take the style, weight and colour of the
    // borders read as left and right from the first row's end cells.
    const TExcelBorder left = sheet.Border(range.row1, range.col1, 7);
    const TExcelBorder right = sheet.Border(range.row1, range.col2, 10);
    const TRangeList top{TCellRange(range.row1, range.col1, range.row1, range.col2)};
    const TRangeList bottom{TCellRange(range.row2, range.col1, range.row2, range.col2)};
    sheet.SetBorder(top, 8, left.lineStyle, left.weight);
    sheet.SetBorderColor(top, 8, left.color);
    sheet.SetBorder(bottom, 9, right.lineStyle, right.weight);
    sheet.SetBorderColor(bottom, 9, right.color);
}

void TEXLBaseReportDM::FillRange(TDataSet *dataSet, const QString &range, bool autoFit, const QString &nameField,
                                 const QString &amountField, const QString &key)
{
    TWorksheet &sheet = ReportSheetOrFail("FillRangeFromDataSet");
    const TCellRange tpl = ParseRange(range);
    TMyCellsParser parser;
    int nameCol = 0;
    int amountCol = 0;
    const QString prefix = u'#' + dataSet->Name() + u'.';
    // Amount and name columns are looked up by the "#<data set>.<field>" tags in the template
    // block. A column not found stays 0, which later skips the key formatting.
    parser.ReadRangeFindColumns(dataSet->parent(), sheet, tpl, amountCol, nameCol,
                                amountField.isEmpty() ? QString() : prefix + amountField,
                                nameField.isEmpty() ? QString() : prefix + nameField);
    const int height = tpl.RowCount();
    TCellRange block = tpl;
    const auto insertBlockCopy = [&] {
        block.row1 += height;
        block.row2 += height;
        sheet.InsertCopiedRows(tpl.row1, tpl.row2, block.row1);
    };
    // Each record is filled into a fresh copy of the template block below the previous one. With
    // template rows 5-6 and three records, the blocks fill rows 7-8, 9-10 and 11-12. The block is
    // filled before Eof is tested, so one block is always written.
    insertBlockCopy();
    dataSet->First();
    while (true) {
        SetCellsOfParser(RangeName(block), parser);
        dataSet->Next();
        if (dataSet->Eof())
            break;
        insertBlockCopy();
    }
    // Dropping the template rows shifts the blocks up by its height. The framed area in the
    // example is rows 5-10.
    sheet.DeleteRows(tpl.row1, height);
    const TCellRange framed(tpl.row1, tpl.col1, block.row2 - height, tpl.col2);
    FrameRange(framed, autoFit);
    if (key.isEmpty() || nameCol <= 0 || amountCol <= 0)
        return;
    // Rows of the key name take the amount digits, every other row the cost digits.
    for (int row = framed.row1; row <= framed.row2; ++row) {
        const QString cell = CellReference(row, amountCol, false, false);
        // A row whose name cell reads the key takes the amount digits, and every other row takes
        // the cost digits.
        SetNumberFormat(cell, QVariant(), sheet.Formula(row, nameCol) == key ? nfkAmount : nfkCost);
    }
}

void TEXLBaseReportDM::FillRangeFromDataSet(TDataSet *dataSet, const QString &range, bool autoFit)
{
    FillRange(dataSet, range, autoFit, QString(), QString(), QString());
}

void TEXLBaseReportDM::FillRangeFromDataSetEx(TDataSet *dataSet, const QString &range, bool autoFit)
{
    const auto firstOf = [dataSet](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (dataSet->FindField(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        return QString();
    };
    // The first field present in each list is used, so the order of the names decides between
    // candidates.
    const QString nameField =
        firstOf({"SERVICE", "SERVICE_NAME", "NAME_SERVICE", "CURRENCY", "CURRENCY_NAME", "account_name", "NAME"});
    const QString idField = firstOf({"SERVICE_ID", "ID_SERVICE", "ID_CURRENCY", "CURRENCY_ID", "ID", "id_account"});
    QString key;
    if (!nameField.isEmpty() && !idField.isEmpty() && !dataSet->IsEmpty()) {
        dataSet->DisableControls();
        // The key is the name on the record whose id field is "1". The cursor then returns to the
        // kept bookmark, or to the first record when the bookmark is no longer valid. Controls are
        // disabled meanwhile.
        const TBookmark kept = dataSet->GetBookmark();
        if (dataSet->Locate(idField, QStringLiteral("1")))
            key = dataSet->FieldByName(nameField)->AsString();
        if (dataSet->BookmarkValid(kept))
            dataSet->GotoBookmark(kept);
        else
            dataSet->First();
        dataSet->EnableControls();
    }
    if (key.isEmpty()) {
        FillRangeFromDataSet(dataSet, range, autoFit);
        return;
    }
    // Without an AMOUNT field the amount column stays 0, and FillRange fills and frames without
    // the per-row formats.
    FillRange(dataSet, range, autoFit, nameField, dataSet->FindField(QStringLiteral("AMOUNT")) ? QStringLiteral("AMOUNT") : QString(), key);
}
