#include "xls/Workbook.h"

#include "xls/FormulaRefs.h"
#include "xls/XlsxReader.h"
#include "xls/XlsxWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Texts are stored in blocks of this many characters; a longer text has a
// block of its own.
constexpr size_t kPoolBlockChars = 32768;

} // namespace

const char16_t *TStringPool::Store(QStringView text)
{
    const size_t size = size_t(text.size());
    const size_t need = size + 2;
    char16_t *at = nullptr;
    if (need > kPoolBlockChars / 4) {
        m_blocks.push_back(std::make_unique<char16_t[]>(need));
        at = m_blocks.back().get();
    } else {
        if (need > m_blockFree) {
            m_blocks.push_back(std::make_unique<char16_t[]>(kPoolBlockChars));
            m_blockNext = m_blocks.back().get();
            m_blockFree = kPoolBlockChars;
        }
        at = m_blockNext;
        m_blockNext += need;
        m_blockFree -= need;
    }
    at[0] = char16_t(size & 0xFFFF);
    at[1] = char16_t(size >> 16);
    std::copy(text.utf16(), text.utf16() + size, at + 2);
    return at + 2;
}

uint32_t TStringPool::Add(QStringView text)
{
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return found.value();
    const uint32_t index = Append(text);
    m_index.insert(At(index), index);
    return index;
}

uint32_t TStringPool::Append(QStringView text)
{
    m_texts.push_back(Store(text));
    return uint32_t(m_texts.size() - 1);
}

QStringView TStringPool::At(uint32_t index) const
{
    const char16_t *text = m_texts[index];
    return QStringView(text, qsizetype(text[-2]) | (qsizetype(text[-1]) << 16));
}

TWorkbook::TWorkbook() = default;
TWorkbook::~TWorkbook() = default;

std::unique_ptr<TWorkbook> TWorkbook::Load(const QString &fileName)
{
    return TXlsxReader(fileName).Read();
}

void TWorkbook::SaveToFile(const QString &fileName) const
{
    TXlsxWriter(*this).Write(fileName);
    m_fileName = fileName;
}

TWorksheet *TWorkbook::Sheet(int index) const
{
    QEL_ASSERT(index >= 0 && index < SheetCount(),
               QStringLiteral("TWorkbook.Sheet: sheet index %1 out of range").arg(index));
    return m_sheets[size_t(index)].get();
}

TWorksheet *TWorkbook::FindSheet(const QString &name) const
{
    for (const auto &sheet : m_sheets)
        if (sheet->Name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    return nullptr;
}

TWorksheet *TWorkbook::SheetByName(const QString &name) const
{
    if (TWorksheet *sheet = FindSheet(name))
        return sheet;
    const QString file = m_fileName.isEmpty() ? QStringLiteral("(unsaved workbook)") : m_fileName;
    throw EWorkbookError(QStringLiteral("TWorkbook.SheetByName: %1: there is no sheet \"%2\"").arg(file, name));
}

int TWorkbook::IndexOf(const TWorksheet *sheet) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == sheet)
            return int(i);
    return -1;
}

QString TWorkbook::SheetNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("a sheet name cannot be empty");
    if (name.size() > XlsMaxSheetNameLength)
        return QStringLiteral("sheet name \"%1\" is longer than %2 characters").arg(name).arg(XlsMaxSheetNameLength);
    for (QChar ch : name)
        if (QStringView(u"[]:*?/\\").contains(ch))
            return QStringLiteral("sheet name \"%1\" contains the character %2").arg(name, ch);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("sheet name \"%1\" begins or ends with an apostrophe").arg(name);
    return {};
}

void TWorkbook::CheckSheetName(const QString &name, const TWorksheet *except) const
{
    const QString problem = SheetNameProblem(name);
    if (!problem.isEmpty())
        throw EWorkbookError(QStringLiteral("TWorkbook.CheckSheetName: ") + problem);
    const TWorksheet *existing = FindSheet(name);
    if (existing && existing != except)
        throw EWorkbookError(
            QStringLiteral("TWorkbook.CheckSheetName: the workbook already has a sheet \"%1\"").arg(existing->Name()));
}

TWorksheet *TWorkbook::AddSheet(const QString &name)
{
    CheckSheetName(name);
    m_sheets.push_back(std::make_unique<TWorksheet>(this, name));
    return m_sheets.back().get();
}

void TWorkbook::DeleteSheet(int index)
{
    QEL_ASSERT(index >= 0 && index < SheetCount(),
               QStringLiteral("TWorkbook.DeleteSheet: sheet index %1 out of range").arg(index));
    m_sheets.erase(m_sheets.begin() + index);
}

void TWorkbook::AdjustFormulas(const TStructureChange &change)
{
    for (const auto &sheet : m_sheets) {
        if (sheet->m_formulaCount == 0)
            continue;
        const bool own = sheet->Name().compare(change.sheet, Qt::CaseInsensitive) == 0;
        // Packed rows hold no formulas: only open rows' cells are looked at.
        for (std::vector<TWorksheet::TCellData> &cells : sheet->m_openRows)
            for (TWorksheet::TCellData &cell : cells) {
                if (cell.kind != TCellKind::Formula)
                    continue;
                const QString formula = m_strings.At(cell.index).toString();
                if (!own && !formula.contains(u'!'))
                    continue;
                const QString adjusted = AdjustFormula(formula, sheet->Name(), change);
                if (adjusted != formula)
                    cell.index = m_strings.Add(adjusted);
            }
    }
}

namespace {

// The 1900 calendar of the file format counts 1900 as a leap year: 1 is
// 1 January 1900, 59 is 28 February, 60 the day that never was (29
// February) and 61 is 1 March. From 1 March on the count is continuous from
// 30 December 1899; before it, from 31 December 1899. Values below 1 are
// times of day and keep 30 December 1899 as their date, as the run time's
// date numbers do.
const QDate SerialBase(1899, 12, 30);
const QDate EarlySerialBase(1899, 12, 31);
const QDate FirstDay(1900, 1, 1);
const QDate FirstContinuousDay(1900, 3, 1);
constexpr double FirstContinuousSerial = 61;
constexpr double NonExistentDaySerial = 60;

qint64 SerialDays(const QDate &date)
{
    if (date >= FirstDay && date < FirstContinuousDay)
        return EarlySerialBase.daysTo(date);
    return SerialBase.daysTo(date);
}

QDate SerialDate(double days)
{
    if (days >= FirstContinuousSerial || days < 1)
        return SerialBase.addDays(qint64(days));
    // The non-existent 29 February 1900 reads as the 28th, as other readers take it.
    if (days >= NonExistentDaySerial)
        return QDate(1900, 2, 28);
    return EarlySerialBase.addDays(qint64(days));
}

} // namespace

double DateTimeToSerial(const QDateTime &value)
{
    return double(SerialDays(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

double DateToSerial(const QDate &value)
{
    return double(SerialDays(value));
}

QDateTime SerialToDateTime(double serial)
{
    double days = std::floor(serial);
    qint64 msecs = qint64(std::llround((serial - days) * 86400000.0));
    if (msecs >= 86400000) {
        days += 1;
        msecs = 0;
    }
    return QDateTime(SerialDate(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
