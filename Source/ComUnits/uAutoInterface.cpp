#include "uAutoInterface.h"

#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "xls/Worksheet.h"

namespace {

void checkRange(const TExcelRange &range, const char *operation)
{
    QEL_ASSERT(range.Sheet, QStringLiteral("uAutoInterface.%1: Range = nil").arg(QLatin1String(operation)));
}

// The value as the workbook takes it.
QVariant automationValue(const QVariant &value)
{
    switch (VarType(value)) {
    case varCurrency:
        return value.value<TCurrency>().ToDouble();
    case varString:
        return VarToStr(value);
    default:
        return value;
    }
}

void writeValue(const TExcelRange &range, const QVariant &value)
{
    if (VarIsEmpty(value))
        return;
    const QVariant cellValue = automationValue(value);
    for (int row = range.Range.row1; row <= range.Range.row2; ++row) {
        for (int col = range.Range.col1; col <= range.Range.col2; ++col)
            range.Sheet->SetValue(row, col, cellValue);
    }
}

// One text of an array's elements, each followed by a line feed; an empty
// element takes line i of the whole array's text form (null without one).
QString arrayText(const QVariant &value)
{
    const QVariantList elements = VarArrayElements(value);
    const QStringList lines = VarToStr(value).split(QLatin1Char('\n'));
    QString text;
    for (int i = 0; i < elements.size(); ++i) {
        QVariant element = elements.at(i);
        if (VarIsEmpty(element))
            element = i < lines.size() ? QVariant(lines.at(i)) : Null();
        text += VarToStr(element) + QLatin1Char('\n');
    }
    if (text.size() > 1)
        text.chop(1);
    return text;
}

} // namespace

TExcelRange::TExcelRange(TWorksheet *sheet, const QString &a1) : Sheet(sheet), Range(ParseRange(a1)) {}

void AutoFitRows(const TExcelRange &range)
{
    checkRange(range, "AutoFitRows");
    range.Sheet->AutoFitRows(range.Range.row1, range.Range.row2);
}

void AutoFitColumns(const TExcelRange &range)
{
    checkRange(range, "AutoFitColumns");
    range.Sheet->AutoFitColumns(range.Range.col1, range.Range.col2);
}

void DeleteRows(const TExcelRange &range)
{
    checkRange(range, "DeleteRows");
    range.Sheet->DeleteRows(range.Range.row1, range.Range.RowCount());
}

void PutVariantToRange(const TExcelRange &range, const QVariant &value)
{
    checkRange(range, "PutVariantToRange");
    if (VarIsArray(value)) {
        writeValue(range, arrayText(value));
        return;
    }
    writeValue(range, value);
}

void SwitchOffExcelOption(IExcelApplication *application)
{
    if (!application || !application->CutCopyMode())
        return;
    if (!application->SetCutCopyMode(false))
        throw EOleError(QStringLiteral("SwitchOffExcelOption: the application refused to switch CutCopyMode off"));
}
