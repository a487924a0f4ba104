#include "xls/BandReportBuild.h"

#include "data/ControlsOff.h"
#include "data/DataSet.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/LongWork.h"
#include "xls/BandReport.h"
#include "xls/FormulaRefs.h"
#include "xls/NumberFormat.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int ProgressStep = 100;

QString UniqueSheetName(const TWorkbook &book, const QString &base)
{
    QString name = base;
    for (int n = 1; book.FindSheet(name); ++n)
        name = base + QString::number(n);
    return name;
}

// A number inside a text: the shortest text that reads back as the same
// double, in fixed notation where that stays readable, with the decimal
// separator of the format settings.
QString NumberInText(double value)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude == 0 || (magnitude >= 1e-9 && magnitude < 1e21);
    char text[400];
    const char *end = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr
                            : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    QString number = QString::fromLatin1(text, end - text);
    if (number == u"-0")
        return QStringLiteral("0");
    number.replace(u'.', FormatSettings().DecimalSeparator);
    number.replace(u'e', u'E');
    return number;
}

} // namespace

bool TEXLReportBuild::Run()
{
    if (m_report.IsEmpty())
        return false;
    LoadTemplate();
    m_report.OnBeforeBuild(&m_report);
    m_data = m_report.DataSet();
    CollectBands();
    ScanBandTexts();
    CheckRowsFit();
    // Titles show the first record's fields, summaries the last one's.
    if (m_data && m_data->Active())
        m_data->First();
    for (TEXLReportBand *band : m_titles)
        WriteBand(band, &m_totals);
    if (m_data && m_data->Active())
        WalkRecords();
    m_spanFrom = 1;
    for (TEXLReportBand *band : m_summaries)
        WriteBand(band, &m_totals);
    m_spanFrom = 0;
    Finish();
    return true;
}

// --- set-up ---

void TEXLReportBuild::LoadTemplate()
{
    const QString path = m_report.Template();
    if (path.isEmpty())
        throw EBandReportError(QStringLiteral("TEXLReport.Build: no template workbook is set"));
    if (!QFileInfo::exists(path))
        throw EBandReportError(QStringLiteral("TEXLReport.Build: template workbook \"%1\" not found").arg(path));
    m_report.m_book = TWorkbook::Load(path);
    TWorkbook &book = *m_report.m_book;
    m_tpl = m_report.TemplSheet().isEmpty() ? book.Sheet(0) : book.SheetByName(m_report.TemplSheet());
    m_sheetName = m_tpl->Name();
    // Only the template sheet is needed; the other sheets of the workbook go.
    for (int i = book.SheetCount() - 1; i >= 0; --i)
        if (book.Sheet(i) != m_tpl)
            book.DeleteSheet(i);
    m_rep = book.AddSheet(UniqueSheetName(book, QStringLiteral("Report")));
    int lastBandColumn = 0;
    for (int i = 0; i < m_report.Bands().Count(); ++i)
        lastBandColumn = std::max(lastBandColumn, m_report.Bands().Items(i)->CellRange().col2);
    CopyColumnLayout(*m_tpl, *m_rep, std::max(m_tpl->ColumnCount(), lastBandColumn));
    m_report.m_templateSheet = m_tpl;
    m_report.m_reportSheet = m_rep;
}

void TEXLReportBuild::CopyColumnLayout(const TWorksheet &from, TWorksheet &to, int lastColumn) const
{
    to.SetDefaultColumnWidth(from.DefaultColumnWidth());
    to.SetDefaultRowHeight(from.DefaultRowHeight());
    to.SetPageSetup(from.PageSetup());
    for (int col = 1; col <= lastColumn; ++col) {
        if (from.ColumnHidden(col))
            to.SetColumnHidden(col, true);
        else if (from.HasCustomWidth(col))
            to.SetColumnWidth(col, from.ColumnWidth(col));
    }
}

void TEXLReportBuild::CollectBands()
{
    const TEXLReportBands &bands = m_report.Bands();
    std::vector<TLevel> levels;
    for (int i = 0; i < bands.Count(); ++i) {
        TEXLReportBand *band = bands.Items(i);
        switch (band->BandType()) {
        case xlrbtTitle: m_titles.push_back(band); break;
        case xlrbtDetail: m_details.push_back(band); break;
        case xlrbtSummary: m_summaries.push_back(band); break;
        case xlrbtGroupHeader: {
            TLevel level;
            level.header = band;
            level.footer = band->FooterBand().isEmpty() ? nullptr : bands.FindBand(band->FooterBand());
            if (m_data && !band->GroupField().isEmpty()) {
                level.field = m_data->FindField(band->GroupField());
                if (!level.field)
                    throw EBandReportError(QStringLiteral("TEXLReport.Build: group field \"%1\" of band %2 is not found")
                                               .arg(band->GroupField(), band->Name()));
            }
            levels.push_back(level);
            break;
        }
        default: break;   // footers are written through their headers
        }
    }
    std::stable_sort(levels.begin(), levels.end(), [](const TLevel &a, const TLevel &b) {
        return a.header->GroupNumber() < b.header->GroupNumber();
    });
    m_levels = std::move(levels);
    m_detailCopies.assign(m_details.size(), {});
}

// Parses every band's cell texts once, so that every sum is counted from the
// first record on.
void TEXLReportBuild::ScanBandTexts()
{
    const TEXLReportBands &bands = m_report.Bands();
    for (int i = 0; i < bands.Count(); ++i) {
        const TEXLReportBand *band = bands.Items(i);
        if (!band->HasRange())
            continue;
        const TCellRange &r = band->CellRange();
        for (int row = r.row1; row <= std::min(r.row2, m_tpl->RowCount()); ++row)
            for (int col = r.col1; col <= r.col2; ++col)
                if (m_tpl->Kind(row, col) == TCellKind::Text)
                    RecipeFor(m_tpl->Formula(row, col));
    }
}

const TBandCellRecipe *TEXLReportBuild::RecipeFor(const QString &text)
{
    if (!text.contains(m_report.FieldSign()))
        return nullptr;
    auto found = m_recipes.constFind(text);
    if (found == m_recipes.constEnd()) {
        auto recipe = std::make_shared<TBandCellRecipe>(
            ParseBandCellText(text, m_report.FieldSign(), m_data, [this](TField *field) { return SumSlot(field); }));
        found = m_recipes.insert(text, recipe);
    }
    return found.value()->HasReferences() ? found.value().get() : nullptr;
}

int TEXLReportBuild::SumSlot(TField *field)
{
    const auto at = std::find(m_sumFields.begin(), m_sumFields.end(), field);
    if (at != m_sumFields.end())
        return int(at - m_sumFields.begin());
    // A sum met for the first time during the walk counts from here on.
    m_sumFields.push_back(field);
    m_totals.emplace_back();
    for (TLevel &level : m_levels)
        level.sums.emplace_back();
    return int(m_sumFields.size()) - 1;
}

// --- the sheet's size ---

// The rows the report takes: the titles and summaries once, the details once
// per record, and every group level's header and footer once per group, as
// the walk over the records opens and closes them.
void TEXLReportBuild::CheckRowsFit() const
{
    if (!m_data || !m_data->Active())
        return;
    const auto rowsOf = [](const TEXLReportBand *band) -> qint64 {
        return band && band->HasRange() ? band->CellRange().RowCount() : 0;
    };
    qint64 perRecord = 0;
    for (const TEXLReportBand *band : m_details)
        perRecord += rowsOf(band);
    qint64 rows = perRecord * qint64(std::max(0, m_data->RecordCount()));
    for (const TEXLReportBand *band : m_titles)
        rows += rowsOf(band);
    for (const TEXLReportBand *band : m_summaries)
        rows += rowsOf(band);
    const std::vector<qint64> groups = GroupCounts();
    for (size_t i = 0; i < m_levels.size(); ++i)
        rows += groups[i] * (rowsOf(m_levels[i].header) + rowsOf(m_levels[i].footer));
    if (rows > XlsMaxRows)
        ThrowTooLarge(rows);
}

// How many groups of each level the walk will open: a level opens anew at
// the first record and whenever its field or the field of a level above it
// changes (a level without a field opens with the level above).
std::vector<qint64> TEXLReportBuild::GroupCounts() const
{
    std::vector<qint64> counts(m_levels.size(), 0);
    if (m_levels.empty())
        return counts;
    TControlsOff controlsOff(m_data);
    m_data->First();
    const size_t levelCount = m_levels.size();
    std::vector<QVariant> values(levelCount);
    size_t openFrom = 0;
    while (!m_data->Eof()) {
        for (size_t i = openFrom; i < levelCount; ++i) {
            values[i] = m_levels[i].field ? m_levels[i].field->AsVariant() : QVariant();
            ++counts[i];
        }
        m_data->Next();
        openFrom = levelCount;
        for (size_t i = 0; i < levelCount && !m_data->Eof(); ++i) {
            if (m_levels[i].field && m_levels[i].field->AsVariant() != values[i]) {
                openFrom = i;
                break;
            }
        }
    }
    m_data->First();
    return counts;
}

void TEXLReportBuild::ThrowTooLarge(qint64 rowsNeeded) const
{
    throw EReportTooLarge(QStringLiteral("TEXLReport.Build: the report needs %1 rows, more than the %2 rows of a sheet")
                              .arg(rowsNeeded)
                              .arg(XlsMaxRows),
                          rowsNeeded);
}

// --- the walk over the records ---

void TEXLReportBuild::WalkRecords()
{
    TControlsOff controlsOff(m_data);
    m_data->First();
    const int total = m_data->RecordCount();
    if (m_data->Eof() || total == 0)
        return;
    Progress(0, total);
    const int levelCount = int(m_levels.size());
    int openFrom = 0;
    for (int done = 1;; ++done) {
        for (int i = openFrom; i < levelCount; ++i)
            m_levels[size_t(i)].value = m_levels[size_t(i)].field ? m_levels[size_t(i)].field->AsVariant() : QVariant();
        OpenGroups(openFrom);
        AddToSums();
        for (TEXLReportBand *band : m_details)
            WriteBand(band, &m_totals);
        if (done % ProgressStep == 0)
            Progress(done, total);
        else if ((done & 15) == 0)
            LongWorkBeat(); // a record's bands may take long (many merged areas): the windows paint between
        m_data->Next();
        if (m_data->Eof()) {
            // The last record stays current for the last footers.
            CloseGroups(0);
            Progress(total, total);
            return;
        }
        openFrom = levelCount;
        for (int i = 0; i < levelCount; ++i) {
            const TLevel &level = m_levels[size_t(i)];
            if (level.field && level.field->AsVariant() != level.value) {
                openFrom = i;
                break;
            }
        }
        if (openFrom < levelCount) {
            // The closing group's last record is current while its footers are written.
            m_data->Prior();
            CloseGroups(openFrom);
            m_data->Next();
        }
    }
}

void TEXLReportBuild::OpenGroups(int from)
{
    for (size_t i = size_t(from); i < m_levels.size(); ++i) {
        TLevel &level = m_levels[i];
        for (TDecimalSum &sum : level.sums)
            sum.Clear();
        level.openRow = m_nextRow;
        WriteBand(level.header, &m_totals);
    }
}

void TEXLReportBuild::CloseGroups(int downTo)
{
    for (int i = int(m_levels.size()) - 1; i >= downTo; --i) {
        TLevel &level = m_levels[size_t(i)];
        if (level.footer) {
            m_spanFrom = level.openRow;
            WriteBand(level.footer, &level.sums);
            m_spanFrom = 0;
        }
    }
}

void TEXLReportBuild::AddToSums()
{
    for (size_t slot = 0; slot < m_sumFields.size(); ++slot) {
        const TField *field = m_sumFields[slot];
        if (field->IsNull())
            continue;
        const TDecimalTerm term = TDecimalTerm::Of(field->AsFloat());
        m_totals[slot].Add(term);
        for (TLevel &level : m_levels)
            level.sums[slot].Add(term);
    }
}

void TEXLReportBuild::Progress(int done, int total)
{
    bool cancel = false;
    m_report.OnProgress(&m_report, done, total, cancel);
    if (cancel)
        throw ETerminated(QStringLiteral("user break"));
}

// --- writing one band ---

void TEXLReportBuild::WriteBand(TEXLReportBand *band, const TSums *sums)
{
    // A handler may have deleted the band or cleared its range meanwhile.
    if (m_report.Bands().IndexOf(band) < 0 || !band->HasRange())
        return;
    const TCellRange range = band->CellRange();
    // A handler may have widened a band since the count before the build.
    if (qint64(m_nextRow) + range.RowCount() - 1 > XlsMaxRows)
        ThrowTooLarge(qint64(m_nextRow) + range.RowCount() - 1);
    const int dRows = m_nextRow - range.row1;
    if (band->BandType() == xlrbtDetail) {
        const auto at = std::find(m_details.begin(), m_details.end(), band);
        if (at != m_details.end())
            m_detailCopies[size_t(at - m_details.begin())].push_back(m_nextRow);
    }
    const bool keepValues = m_report.OnSetCellValue.Assigned() || m_report.OnFormatCell.Assigned();
    // Without cell events a band is copied and filled in one pass; with them
    // every cell is copied first, so the handlers see the whole band.
    if (keepValues)
        CopyBandCells(*band, dRows, keepValues);
    else
        CopyBandRows(range, dRows);
    CopyBandMerges(range, dRows);
    std::vector<int> &map = m_report.m_rowInReport;
    if (int(map.size()) <= range.row2)
        map.resize(size_t(range.row2) + 1, -1);
    for (int row = range.row1; row <= range.row2; ++row)
        map[size_t(row)] = row + dRows;
    NotePageRows(range, dRows);

    const int extentBefore = m_rep->RowCount();
    if (!keepValues)
        WriteBandCellsAtOnce(range, dRows, sums);
    else
        FillBandCells(band, dRows, sums);
    for (int row = m_nextRow; row < m_nextRow + range.RowCount(); ++row)
        m_rep->CompactRow(row);
    m_nextRow += range.RowCount();
    m_lastCol = std::max(m_lastCol, range.col2);
    // Rows of the report deleted by a handler pull the next band up.
    const int extentAfter = m_rep->RowCount();
    if (extentAfter < extentBefore)
        m_nextRow = std::max(1, m_nextRow - (extentBefore - extentAfter));
}

// The template's heading rows and page breaks move with the band copies: the
// heading rows print from their first copy, and a break before a band's first
// row starts every copy of the band but the first on a new page (a break
// inside a band comes with every copy).
void TEXLReportBuild::NotePageRows(const TCellRange &range, int dRows)
{
    if (int(m_firstCopyRow.size()) <= range.row2)
        m_firstCopyRow.resize(size_t(range.row2) + 1, 0);
    const bool firstCopy = m_firstCopyRow[size_t(range.row1)] == 0;
    for (int row = range.row1; row <= range.row2; ++row)
        if (m_firstCopyRow[size_t(row)] == 0)
            m_firstCopyRow[size_t(row)] = row + dRows;
    for (const int row : m_tpl->PageSetup().rowBreaks) {
        if (row < range.row1 || row > range.row2 || (row == range.row1 && firstCopy))
            continue;
        if (row + dRows > 1 && (m_rowBreaks.empty() || m_rowBreaks.back() < row + dRows))
            m_rowBreaks.push_back(row + dRows);
    }
}

void TEXLReportBuild::PlacePageRows()
{
    TPageSetup page = m_tpl->PageSetup();
    const auto firstCopy = [this](int row) {
        return row > 0 && row < int(m_firstCopyRow.size()) ? m_firstCopyRow[size_t(row)] : 0;
    };
    const int first = firstCopy(page.repeatFirstRow);
    const int last = firstCopy(page.repeatLastRow);
    // Heading rows that no band wrote, or that its copies tore apart, print nowhere.
    if (first > 0 && last - first == page.repeatLastRow - page.repeatFirstRow) {
        page.repeatFirstRow = first;
        page.repeatLastRow = last;
    } else {
        page.repeatFirstRow = page.repeatLastRow = 0;
    }
    page.rowBreaks = m_rowBreaks;
    m_rep->SetPageSetup(page);
}

void TEXLReportBuild::CopyBandCells(const TEXLReportBand &band, int dRows, bool keepValues)
{
    const TCellRange &range = band.CellRange();
    m_scratch.assign(size_t(range.RowCount()) * size_t(range.ColumnCount()), TScratchCell());
    size_t index = 0;
    for (int tRow = range.row1; tRow <= range.row2; ++tRow) {
        const int row = tRow + dRows;
        if (m_tpl->RowHidden(tRow))
            m_rep->SetRowHidden(row, true);
        else if (m_tpl->HasCustomHeight(tRow))
            m_rep->SetRowHeight(row, m_tpl->RowHeight(tRow));
        // Every cell of the band's width is written below: the row takes its
        // width at once instead of growing cell by cell.
        m_rep->CheckCell(row, range.col2, "SetStyleIndex");
        m_rep->CellFor(row, range.col2);
        for (int col = range.col1; col <= range.col2; ++col, ++index) {
            TScratchCell &cell = m_scratch[index];
            // The template cell is read once (a packed row is unpacked for
            // each read); its style is one of the book's, the place checked
            // above for the row's last column.
            const TWorksheet::TCellData *from = m_tpl->CellAt(tRow, col);
            const TCellKind kind = from ? from->kind : TCellKind::Empty;
            const uint32_t textIndex = from ? from->index : 0;
            cell.style = from ? from->style : uint32_t(m_tpl->ColumnStyleIndex(col));
            m_rep->CellFor(row, col).style = cell.style;
            switch (kind) {
            case TCellKind::Empty:
                break;
            case TCellKind::Text: {
                // The recipe is looked up by the text's pool index: no text is
                // read or hashed for the cells of every record.
                cell.recipe = RecipeOfTemplateText(textIndex);
                if (cell.recipe)
                    break;
                const QString text = m_tpl->Workbook()->Strings().At(textIndex).toString();
                m_rep->SetText(row, col, text);
                if (keepValues)
                    cell.value = text;
                break;
            }
            case TCellKind::Formula: {
                const QString formula = BandFormula(tRow, col, dRows);
                m_rep->SetFormula(row, col, formula);
                cell.formula = true;
                if (keepValues)
                    cell.value = formula;
                break;
            }
            default: {
                const QVariant value = m_tpl->Value(tRow, col);
                m_rep->SetValue(row, col, value);
                if (keepValues)
                    cell.value = value;
                break;
            }
            }
        }
    }
}

void TEXLReportBuild::CopyBandRows(const TCellRange &range, int dRows)
{
    for (int tRow = range.row1; tRow <= range.row2; ++tRow) {
        if (m_tpl->RowHidden(tRow))
            m_rep->SetRowHidden(tRow + dRows, true);
        else if (m_tpl->HasCustomHeight(tRow))
            m_rep->SetRowHeight(tRow + dRows, m_tpl->RowHeight(tRow));
    }
}

// The cells of a band copy, written as CopyBandCells and FillBandCells write
// them when no cell event is assigned: formats, texts and values of the
// template, formulas moved with the band, and the values of the references.
void TEXLReportBuild::WriteBandCellsAtOnce(const TCellRange &range, int dRows, const TSums *sums)
{
    m_rep->CheckCell(range.row2 + dRows, range.col2, "SetValue");
    for (int tRow = range.row1; tRow <= range.row2; ++tRow) {
        const int row = tRow + dRows;
        m_rep->CellFor(row, range.col2);   // the row's width at once
        for (int col = range.col1; col <= range.col2; ++col) {
            // A dictionary handler run by Evaluate may change either sheet:
            // no cell reference is kept across it.
            const TWorksheet::TCellData *from = m_tpl->CellAt(tRow, col);
            const TCellKind kind = from ? from->kind : TCellKind::Empty;
            const uint32_t index = from ? from->index : 0;
            m_rep->CellFor(row, col).style = from ? from->style : uint32_t(m_tpl->ColumnStyleIndex(col));
            switch (kind) {
            case TCellKind::Empty:
                break;
            case TCellKind::Text:
                if (const TBandCellRecipe *recipe = RecipeOfTemplateText(index)) {
                    const QVariant value = Evaluate(*recipe, sums, ScaleOfStyle(from->style));
                    if (value.typeId() == QMetaType::QString)
                        StoreText(row, col, value.toString());
                    else
                        m_rep->SetValue(row, col, value);
                } else {
                    TWorksheet::TCellData &to = m_rep->CellFor(row, col);
                    m_rep->SetCellKind(to, TCellKind::Text);
                    to.index = index;   // the same text of the same pool
                }
                break;
            case TCellKind::Formula:
                m_rep->SetFormula(row, col, BandFormula(tRow, col, dRows));
                break;
            default:
                m_rep->SetValue(row, col, m_tpl->Value(tRow, col));
                break;
            }
        }
    }
}

const TBandCellRecipe *TEXLReportBuild::RecipeOfTemplateText(uint32_t textIndex)
{
    if (textIndex >= m_recipeOfText.size()) {
        const size_t size = std::max(size_t(textIndex) + 1, size_t(m_tpl->Workbook()->Strings().Count()));
        m_recipeOfText.resize(size, nullptr);
        m_recipeKnown.resize(size, false);
    }
    if (!m_recipeKnown[textIndex]) {
        m_recipeOfText[textIndex] = RecipeFor(m_tpl->Workbook()->Strings().At(textIndex).toString());
        m_recipeKnown[textIndex] = true;
    }
    return m_recipeOfText[textIndex];
}

// A text value of the report: a repeated one shares the pool entry written
// lately, a new one is appended. Texts stay texts, as SetText keeps them.
void TEXLReportBuild::StoreText(int row, int col, const QString &text)
{
    if (text.isEmpty() || text.size() > XlsMaxTextLength) {
        m_rep->SetText(row, col, text);
        return;
    }
    constexpr size_t kRecent = 4096;
    if (m_recentTexts.empty())
        m_recentTexts.resize(kRecent);
    TStringPool &pool = m_rep->Workbook()->Strings();
    TRecentText &recent = m_recentTexts[qHash(text) % kRecent];
    if (!recent.used || pool.At(recent.index) != text) {
        recent.index = pool.Append(text);
        recent.used = true;
    }
    TWorksheet::TCellData &cell = m_rep->CellFor(row, col);
    m_rep->SetCellKind(cell, TCellKind::Text);
    cell.index = recent.index;
}

void TEXLReportBuild::CopyBandMerges(const TCellRange &range, int dRows)
{
    for (const TCellRange &merge : m_tpl->MergedRanges())
        if (range.ContainsRange(merge))
            m_rep->Merge(TCellRange(merge.row1 + dRows, merge.col1, merge.row2 + dRows, merge.col2));
}

void TEXLReportBuild::FillBandCells(TEXLReportBand *band, int dRows, const TSums *sums)
{
    const TCellRange range = band->CellRange();
    const bool setEvent = m_report.OnSetCellValue.Assigned();
    const bool formatEvent = m_report.OnFormatCell.Assigned();
    size_t index = 0;
    for (int tRow = range.row1; tRow <= range.row2; ++tRow) {
        const int row = tRow + dRows;
        for (int col = range.col1; col <= range.col2; ++col, ++index) {
            TScratchCell &cell = m_scratch[index];
            if (!cell.recipe && !setEvent && !formatEvent)
                continue;
            bool write = cell.recipe != nullptr;
            if (cell.recipe)
                cell.value = Evaluate(*cell.recipe, sums, ScaleOfStyle(cell.style));
            if (setEvent) {
                QVariant value = cell.value;
                m_report.OnSetCellValue(&m_report, band, col, tRow, value);
                if (value.typeId() != cell.value.typeId() || value != cell.value) {
                    cell.value = value;
                    write = true;
                }
            }
            if (write)
                WriteValue(row, col, cell);
            if (formatEvent)
                m_report.OnFormatCell(&m_report, band, cell.value, TCellRef{row, col}, col, row, tRow, m_rep);
        }
    }
}

QString TEXLReportBuild::BandFormula(int tRow, int col, int dRows) const
{
    const QString formula = m_tpl->Formula(tRow, col);
    if (m_spanFrom <= 0)
        return ShiftFormula(formula, dRows, 0);
    // A reference of the formula's own sheet whose rows lie within a detail
    // band's template rows spans that band's copies (those from m_spanFrom on);
    // with no copy the rows are gone (#REF!). Any other reference moves with
    // the band.
    return RewriteFormulaRefs(formula, [&](TFormulaRef &ref) {
        const bool hasRows = ref.kind == TFormulaRefKind::Cell || ref.kind == TFormulaRefKind::Area
                             || ref.kind == TFormulaRefKind::Rows;
        if (hasRows && ref.sheet.isEmpty()) {
            const int last = ref.row2;
            for (size_t i = 0; i < m_details.size(); ++i) {
                const TEXLReportBand *detail = m_details[i];
                if (!detail->HasRange())
                    continue;
                const TCellRange &band = detail->CellRange();
                if (ref.row1 < band.row1 || last > band.row2)
                    continue;
                const std::vector<int> &copies = m_detailCopies[i];
                const auto first = std::lower_bound(copies.begin(), copies.end(), m_spanFrom);
                if (first == copies.end())
                    return false;
                const int row1 = *first + (ref.row1 - band.row1);
                const int row2 = copies.back() + (last - band.row1);
                if (ref.kind == TFormulaRefKind::Cell && row2 != row1)
                    ref.kind = TFormulaRefKind::Area;
                ref.row1 = row1;
                ref.row2 = row2;
                return true;
            }
        }
        const auto shift = [dRows](int &row, bool absolute) {
            if (absolute || row == 0)
                return true;
            row += dRows;
            return row >= 1 && row <= XlsMaxRows;
        };
        return shift(ref.row1, ref.absRow1) && shift(ref.row2, ref.absRow2);
    });
}

// Texts stay texts: a field value or a handler's text beginning with "=" must
// not turn into a formula. Only a formula cell of the template takes a
// replaced formula text as a formula.
void TEXLReportBuild::WriteValue(int row, int col, const TScratchCell &cell)
{
    if (cell.value.typeId() != QMetaType::QString) {
        m_rep->SetValue(row, col, cell.value);
        return;
    }
    const QString text = cell.value.toString();
    if (cell.formula && text.startsWith(u'='))
        m_rep->SetFormula(row, col, text);
    else
        StoreText(row, col, text);
}

// --- values of references ---

QVariant TEXLReportBuild::Evaluate(const TBandCellRecipe &recipe, const TSums *sums, int scale)
{
    if (recipe.alone)
        return PartValue(recipe.parts.front(), sums, scale);
    QString text;
    for (const TBandCellPart &part : recipe.parts) {
        if (part.kind == TBandCellPart::Literal) {
            text += part.text;
            continue;
        }
        if (part.kind == TBandCellPart::Field) {
            text += part.field->AsString();   // empty for a null value
            continue;
        }
        const QVariant value = PartValue(part, sums, scale);
        if (value.typeId() == QMetaType::Double)
            text += NumberInText(value.toDouble());
        else
            text += value.toString();
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant TEXLReportBuild::PartValue(const TBandCellPart &part, const TSums *sums, int scale)
{
    switch (part.kind) {
    case TBandCellPart::Field: {
        QVariant value = part.field->AsVariant();
        return value.isNull() ? QVariant() : value;
    }
    case TBandCellPart::Sum: {
        // The exact sum of the total's own terms, rounded to the scale of its
        // column: the cell's format's, or more where its terms carry more
        // decimals (litres of 3 decimals under a format of 2 keep their third:
        // a format never changes a stored value); terms' decimals count up to 6.
        if (!sums || size_t(part.sumSlot) >= sums->size())
            return 0.0;
        const TDecimalSum &sum = (*sums)[size_t(part.sumSlot)];
        constexpr int kMostTermDecimals = 6;
        return sum.Rounded(std::max(scale, std::min(sum.Decimals(), kMostTermDecimals)));
    }
    case TBandCellPart::Dict:
        return DictValue(part.text);
    case TBandCellPart::Literal:
        break;
    }
    return part.text;
}

int TEXLReportBuild::ScaleOfStyle(uint32_t style)
{
    if (style >= m_scaleOfStyle.size())
        m_scaleOfStyle.resize(size_t(style) + 1, -2);
    int &scale = m_scaleOfStyle[style];
    if (scale == -2)
        scale = FormatDecimals(m_tpl->Workbook()->Styles().At(int(style)).numberFormat);
    return scale;
}

QVariant TEXLReportBuild::DictValue(const QString &name)
{
    const TEXLDictField *entry = m_report.Dictionary().Find(name);
    if (!entry)
        return QString(m_report.FieldSign() + name);
    QVariant value;
    bool supplied = false;
    m_report.OnGetDictValue(&m_report, entry->Name(), value, supplied);
    return supplied ? value : QVariant(entry->Text());
}

// --- the end ---

void TEXLReportBuild::Finish()
{
    m_report.m_rowCount = m_nextRow - 1;
    m_report.m_colCount = m_lastCol;
    PlacePageRows();
    m_report.OnAfterBuild(&m_report, m_rep, m_report.m_colCount, m_report.m_rowCount);
    TWorkbook &book = *m_report.m_book;
    const int templateIndex = book.IndexOf(m_tpl);
    m_report.m_templateSheet = nullptr;
    if (templateIndex >= 0)
        book.DeleteSheet(templateIndex);
    m_rep->SetName(m_sheetName);
}
