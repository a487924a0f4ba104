// The band report builder: bands and dictionary lists, cell texts, and whole
// builds checked cell by cell against a template made here.

#include "data/ClientDataSet.h"
#include "rtl/FormatSettings.h"
#include "rtl/TempFolder.h"
#include "xls/BandReport.h"
#include "xls/BandReportCellText.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"
#include "rtl/testing/UserBreak.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// --- the template ---------------------------------------------------------
TPageSetup TemplatePage()
{
    return {TPageOrientation::Landscape, 9, true, 1, 0, 1, 2, {}};
}

// Row 1-2 title, row 3 outside every band, row 4 region header, row 5 city
// header, row 6 detail, row 7 city footer, row 8 region footer, row 9 summary.
void FillTemplate(TWorksheet &s)
{
    s.SetValue(1, 1, QStringLiteral("#Title"));
    s.Merge(QStringLiteral("A1:C1"));
    s.SetRowHeight(1, 30);
    s.SetValue(2, 1, QStringLiteral("Period: #DT1 - #Missing"));
    s.SetValue(2, 2, QStringLiteral("#Other.X"));
    s.SetValue(2, 3, QStringLiteral("#SUM(Other.X)"));
    s.SetValue(3, 1, QStringLiteral("ignored row"));
    s.Merge(QStringLiteral("A3:B4"));   // crosses a band edge: never copied
    s.SetValue(4, 3, QStringLiteral("Region: #DS.REGION"));
    s.SetValue(4, 4, QStringLiteral("#DS.REGION"));
    s.SetValue(5, 1, QStringLiteral("#ds.city"));
    s.SetValue(6, 1, QStringLiteral("#DS.NAME"));
    s.SetValue(6, 2, QStringLiteral("#DS.AMOUNT"));
    s.SetFormula(6, 3, QStringLiteral("=B6*2+$B$1"));
    s.SetValue(6, 4, QStringLiteral("#DS.DATEOF"));
    s.SetValue(6, 5, QStringLiteral("x #DS.AMOUNT kg"));
    s.SetNumberFormat(QStringLiteral("B6"), QStringLiteral("0.00"));
    s.SetValue(7, 1, QStringLiteral("city total"));
    s.SetValue(7, 2, QStringLiteral("#SUM(DS.AMOUNT)"));
    s.SetFormula(7, 3, QStringLiteral("=B7+1"));
    s.SetValue(8, 1, QStringLiteral("Total #DS.REGION"));
    s.SetValue(8, 2, QStringLiteral("#SUM(DS.AMOUNT)"));
    s.SetValue(9, 1, QStringLiteral("Grand"));
    s.SetValue(9, 2, QStringLiteral("#SUM(DS.AMOUNT)"));
    s.SetValue(9, 3, QStringLiteral("#resTotal"));
    s.Merge(QStringLiteral("C9:D9"));
    s.SetColumnWidth(2, 20);
    s.SetColumnHidden(5, false);
    s.SetPageSetup(TemplatePage());
}

QString WriteTemplate(const QTemporaryDir &dir)
{
    TWorkbook book;
    FillTemplate(*book.AddSheet(QStringLiteral("Rep")));
    book.AddSheet(QStringLiteral("Other"))->SetValue(1, 1, QStringLiteral("other sheet"));
    const QString path = dir.filePath(QStringLiteral("Tpl.xlsx"));
    book.SaveToFile(path);
    return path;
}

struct TRow {
    const char *region;
    const char *city;
    const char *name;
    QVariant amount;
};

std::unique_ptr<TClientDataSet> MakeData(std::initializer_list<TRow> rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("DS"));
    ds->FieldDefs().Add(QStringLiteral("REGION"), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("CITY"), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
    ds->CreateDataSet();
    int day = 1;
    for (const TRow &r : rows)
        ds->AppendRecord({QString::fromUtf8(r.region), QString::fromUtf8(r.city), QString::fromUtf8(r.name), r.amount,
                          QDate(2024, 1, day++)});
    ds->First();
    return ds;
}

// Two regions; the city Bergen appears in both, so the outer change alone
// must close and reopen the inner group.
std::unique_ptr<TClientDataSet> SampleData()
{
    return MakeData({{"N", "Oslo", "a", 1},
                     {"N", "Oslo", "b", 2},
                     {"N", "Bergen", "c", 4},
                     {"S", "Bergen", "d", 8},
                     {"S", "Bergen", "e", QVariant()},
                     {"S", "Bergen", "f", 16}});
}

class BandReportBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_report.SetTemplate(WriteTemplate(m_dir));
        m_report.SetTemplSheet(QStringLiteral("rep"));
        m_data = SampleData();
        m_report.SetDataSet(m_data.get());
        m_report.Dictionary().Add(QStringLiteral("Title"), QStringLiteral("title text"));
        m_report.Dictionary().Add(QStringLiteral("DT1"), QStringLiteral("01.01.2024"));
        m_report.Dictionary().Add(QStringLiteral("resTotal"), QStringLiteral("Total"));
        TEXLReportBands &b = m_report.Bands();
        // Added out of type order on purpose: the list sorts them.
        b.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A9:E9"));
        b.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A6:E6"));
        b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A8:E8"))->SetGroupNumber(1);
        b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A7:E7"))->SetGroupNumber(2);
        TEXLReportBand *h2 = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A5:E5"));
        h2->SetGroupNumber(2);
        h2->SetGroupField(QStringLiteral("CITY"));
        h2->SetFooterBand(QStringLiteral("GroupFooter2"));
        TEXLReportBand *h1 = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A4:E4"));
        h1->SetGroupNumber(1);
        h1->SetGroupField(QStringLiteral("region"));
        h1->SetFooterBand(QStringLiteral("GroupFooter1"));
        b.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:E2"));
    }

    TWorksheet &Sheet() { return *m_report.ReportSheet(); }
    QVariant At(int row, int col) { return Sheet().Value(row, col); }
    QString Text(int row, int col) { return Sheet().Formula(row, col); }

    QTemporaryDir m_dir;
    TEXLReport m_report;
    std::unique_ptr<TClientDataSet> m_data;
};

TEST_F(BandReportBuildTest, TwoGroupLevelsFooterSumsAndSummaryCellByCell)
{
    ASSERT_TRUE(m_report.Build());
    // Expected column A and B of every report row.
    const std::vector<std::pair<QVariant, QVariant>> expected = {
        {QStringLiteral("title text"), QVariant()},
        {QStringLiteral("Period: 01.01.2024 - #Missing"), QStringLiteral("#Other.X")},
        {QVariant(), QVariant()},                       // region header N (text in column C)
        {QStringLiteral("Oslo"), QVariant()},
        {QStringLiteral("a"), 1.0},
        {QStringLiteral("b"), 2.0},
        {QStringLiteral("city total"), 3.0},
        {QStringLiteral("Bergen"), QVariant()},
        {QStringLiteral("c"), 4.0},
        {QStringLiteral("city total"), 4.0},
        {QStringLiteral("Total N"), 7.0},
        {QVariant(), QVariant()},                       // region header S
        {QStringLiteral("Bergen"), QVariant()},
        {QStringLiteral("d"), 8.0},
        {QStringLiteral("e"), QVariant()},
        {QStringLiteral("f"), 16.0},
        {QStringLiteral("city total"), 24.0},
        {QStringLiteral("Total S"), 24.0},
        {QStringLiteral("Grand"), 31.0},
    };
    ASSERT_EQ(m_report.RowCount(), int(expected.size()));
    EXPECT_EQ(m_report.ColCount(), 5);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "report row " << i + 1);
        EXPECT_EQ(At(int(i) + 1, 1), expected[i].first);
        EXPECT_EQ(At(int(i) + 1, 2), expected[i].second);
    }
    EXPECT_EQ(Sheet().RowCount(), int(expected.size()));
    EXPECT_EQ(At(3, 3), QVariant(QStringLiteral("Region: N")));
    EXPECT_EQ(At(3, 4), QVariant(QStringLiteral("N")));
    EXPECT_EQ(At(12, 3), QVariant(QStringLiteral("Region: S")));
    // Another data set's references stay as written.
    EXPECT_EQ(Text(2, 3), QStringLiteral("#SUM(Other.X)"));
    // Typed when alone, text when mixed; null alone gives an empty cell.
    EXPECT_EQ(At(5, 4).toDateTime().date(), QDate(2024, 1, 1));
    EXPECT_EQ(At(5, 5), QVariant(QStringLiteral("x 1 kg")));
    EXPECT_EQ(At(15, 5), QVariant(QStringLiteral("x  kg")));
    EXPECT_EQ(Sheet().NumberFormat(5, 2), QStringLiteral("0.00"));
    // Formulas: relative references follow the row, absolute ones stay.
    EXPECT_EQ(Text(5, 3), QStringLiteral("=B5*2+$B$1"));
    EXPECT_EQ(Text(16, 3), QStringLiteral("=B16*2+$B$1"));
    EXPECT_EQ(Text(7, 3), QStringLiteral("=B7+1"));
    EXPECT_EQ(Text(17, 3), QStringLiteral("=B17+1"));
    // Summary dictionary text, merges inside bands only, heights and widths.
    EXPECT_EQ(At(19, 3), QVariant(QStringLiteral("Total")));
    std::vector<TCellRange> merges = Sheet().MergedRanges();
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0], ParseRange(QStringLiteral("A1:C1")));
    EXPECT_EQ(merges[1], ParseRange(QStringLiteral("C19:D19")));
    EXPECT_DOUBLE_EQ(Sheet().RowHeight(1), 30);
    EXPECT_DOUBLE_EQ(Sheet().ColumnWidth(2), 20);
    // The row outside every band is not written; template row 6 last went to row 16.
    for (int row = 1; row <= Sheet().RowCount(); ++row)
        EXPECT_NE(At(row, 1), QVariant(QStringLiteral("ignored row")));
    EXPECT_EQ(m_report.RowInReport(6), 16);
    EXPECT_EQ(m_report.RowInReport(3), -1);
    // Only the report sheet remains, under the template sheet's name.
    ASSERT_EQ(m_report.Workbook()->SheetCount(), 1);
    EXPECT_EQ(Sheet().Name(), QStringLiteral("Rep"));
    EXPECT_EQ(m_report.TemplateSheet(), nullptr);
}

// Decimal amounts that cancel total 0, not the binary noise of their sum;
// sums are told to the precision of their terms.
TEST_F(BandReportBuildTest, FooterSumsOfDecimalsCarryNoBinaryNoise)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("DS"));
    for (const char *name : {"REGION", "CITY", "NAME"})
        ds->FieldDefs().Add(QLatin1String(name), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
    ds->CreateDataSet();
    for (const double amount : {10.1, 20.2, -30.3})
        ds->AppendRecord({QStringLiteral("N"), QStringLiteral("Oslo"), QStringLiteral("a"), amount, QDate(2024, 1, 1)});
    ds->AppendRecord({QStringLiteral("N"), QStringLiteral("Bergen"), QStringLiteral("b"), 0.1, QDate(2024, 1, 2)});
    ds->AppendRecord({QStringLiteral("N"), QStringLiteral("Bergen"), QStringLiteral("c"), 0.2, QDate(2024, 1, 3)});
    ds->First();
    m_report.SetDataSet(ds.get());
    ASSERT_TRUE(m_report.Build());
    // Rows: title (2), region header, Oslo header, 3 lines, Oslo total (8),
    // Bergen header, 2 lines, Bergen total (12), region total, summary.
    EXPECT_EQ(At(8, 1), QVariant(QStringLiteral("city total")));
    EXPECT_EQ(At(8, 2).toDouble(), 0.0);
    EXPECT_EQ(At(12, 2).toDouble(), 0.3);
    EXPECT_EQ(At(13, 2).toDouble(), 0.3);
    EXPECT_EQ(At(14, 2).toDouble(), 0.3);
}

struct TFloatRow {
    const char *region;
    const char *city;
    double amount;
};

// The sample's fields with a floating-point amount.
std::unique_ptr<TClientDataSet> FloatData(std::initializer_list<TFloatRow> rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("DS"));
    for (const char *name : {"REGION", "CITY", "NAME"})
        ds->FieldDefs().Add(QLatin1String(name), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
    ds->CreateDataSet();
    for (const TFloatRow &r : rows)
        ds->AppendRecord({QString::fromUtf8(r.region), QString::fromUtf8(r.city), QStringLiteral("x"), r.amount,
                          QDate(2024, 1, 1)});
    ds->First();
    return ds;
}

// The sample template with the city footer's sum inside a text (D7) and the
// summary's sum (B9) in a money format.
QString WriteSumsTemplate(const QTemporaryDir &dir)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Rep"));
    FillTemplate(*sheet);
    sheet->SetValue(7, 4, QStringLiteral("sum #SUM(DS.AMOUNT) rub"));
    sheet->SetNumberFormat(QStringLiteral("B9"), QStringLiteral("#,##0.00"));
    const QString path = dir.filePath(QStringLiteral("Sums.xlsx"));
    book.SaveToFile(path);
    return path;
}

// A sum is the exact sum of its own terms: a whole number of 13 digits and an
// amount of 12,345,678,901.23 keep every digit, in a cell and inside a text,
// and a group after a large one keeps its kopecks. Both writing paths agree.
TEST_F(BandReportBuildTest, SumsKeepEveryDigitOfTheirTerms)
{
    m_report.SetTemplate(WriteSumsTemplate(m_dir));
    auto ds = FloatData({{"N", "Oslo", 12345678901.23},
                         {"N", "Bergen", 5000.11},
                         {"N", "Bergen", 6627.33},
                         {"S", "Moscow", 1234567890127.0}});
    m_report.SetDataSet(ds.get());
    const QString point = FormatSettings().DecimalSeparator;
    for (const bool events : {false, true}) {
        SCOPED_TRACE(events ? "cell events" : "one pass");
        if (events)
            m_report.OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
                &m_report, [](TEXLReport *, TEXLReportBand *, int, int, QVariant &) {});
        ds->First();
        ASSERT_TRUE(m_report.Build());
        // Rows: title (2), N, Oslo, a line, Oslo total (6), Bergen, 2 lines,
        // Bergen total (10), N total (11), S, Moscow, a line, Moscow total
        // (15), S total (16), summary (17).
        ASSERT_EQ(m_report.RowCount(), 17);
        EXPECT_EQ(At(6, 2).toDouble(), 12345678901.23);
        EXPECT_EQ(At(6, 4), QVariant(QStringLiteral("sum 12345678901") + point + QStringLiteral("23 rub")));
        EXPECT_EQ(At(10, 2).toDouble(), 11627.44);
        EXPECT_EQ(At(10, 4), QVariant(QStringLiteral("sum 11627") + point + QStringLiteral("44 rub")));
        EXPECT_EQ(At(11, 2).toDouble(), 12345690528.67);
        EXPECT_EQ(At(14, 2).toDouble(), 1234567890127.0);
        EXPECT_EQ(At(15, 2).toDouble(), 1234567890127.0);
        EXPECT_EQ(At(15, 4), QVariant(QStringLiteral("sum 1234567890127 rub")));
        EXPECT_EQ(At(16, 2).toDouble(), 1234567890127.0);
        EXPECT_EQ(At(17, 2).toDouble(), 1246913580655.67);
    }
}

// A sum is rounded to its column's scale: the decimals its cell's format
// shows, else the most decimals of its own terms, at most 6, so the noise of
// computed terms goes and real decimals stay.
TEST_F(BandReportBuildTest, SumsTakeTheScaleOfTheirColumnOrTheirTerms)
{
    m_report.SetTemplate(WriteSumsTemplate(m_dir));
    auto ds = FloatData({{"N", "Oslo", 1.0 / 3},
                         {"N", "Oslo", 1.0 / 3},
                         {"N", "Oslo", 1.0 / 3},
                         {"N", "Bergen", 1.125},
                         {"N", "Bergen", 2.25},
                         {"N", "Bergen", 0.0001}});
    m_report.SetDataSet(ds.get());
    ASSERT_TRUE(m_report.Build());
    // Rows: title (2), N, Oslo, 3 lines, Oslo total (8), Bergen, 3 lines,
    // Bergen total (13), N total (14), summary (15).
    ASSERT_EQ(m_report.RowCount(), 15);
    EXPECT_EQ(At(8, 2).toDouble(), 1.0);
    EXPECT_EQ(At(13, 2).toDouble(), 3.3751);
    EXPECT_EQ(At(14, 2).toDouble(), 4.3751);
    // "#,##0.00" shows two decimals; the total keeps the four its terms carry:
    // a format never changes a stored value.
    EXPECT_EQ(At(15, 2).toDouble(), 4.3751);
}

// A value reaches its cell as the data set holds it: the built report's
// detail cells, saved and read back, equal the same values written straight
// into a sheet and saved, and the values themselves.
TEST_F(BandReportBuildTest, TheBuilderAndADirectWriteGiveEqualCells)
{
    const double values[] = {716.93, 12345678901.23, 1234567890127.0, 123456789012345.0, 523915.89, -0.05};
    auto ds = FloatData({{"N", "Oslo", values[0]},
                         {"N", "Oslo", values[1]},
                         {"N", "Oslo", values[2]},
                         {"N", "Oslo", values[3]},
                         {"N", "Oslo", values[4]},
                         {"N", "Oslo", values[5]}});
    m_report.SetDataSet(ds.get());
    ASSERT_TRUE(m_report.Build());
    const QString built = m_dir.filePath(QStringLiteral("built.xlsx"));
    m_report.Workbook()->SaveToFile(built);
    TWorkbook direct;
    TWorksheet *sheet = direct.AddSheet(QStringLiteral("Direct"));
    for (size_t i = 0; i < std::size(values); ++i)
        sheet->SetValue(int(i) + 1, 2, values[i]);
    const QString written = m_dir.filePath(QStringLiteral("direct.xlsx"));
    direct.SaveToFile(written);
    const std::unique_ptr<TWorkbook> a = TWorkbook::Load(built);
    const std::unique_ptr<TWorkbook> b = TWorkbook::Load(written);
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        const QVariant fromBuild = a->Sheet(0)->Value(5 + int(i), 2);   // the lines from row 5
        const QVariant fromDirect = b->Sheet(0)->Value(1 + int(i), 2);
        EXPECT_EQ(fromBuild, fromDirect);
        EXPECT_EQ(fromBuild.toDouble(), values[i]);
    }
}

// A footer or summary formula over the detail band's template rows spans the
// rows the detail band took (a footer: those of its own group), as a
// spreadsheet widens a range when rows are inserted into it; a reference to
// the band's own row moves with it. Both writing paths agree.
TEST_F(BandReportBuildTest, FooterAndSummaryFormulasSpanTheDetailRows)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Rep"));
    FillTemplate(*sheet);
    sheet->SetFormula(7, 4, QStringLiteral("=SUM(B6)"));
    sheet->SetFormula(8, 3, QStringLiteral("=SUM($B$6:$B$6)"));
    sheet->SetFormula(8, 5, QStringLiteral("=B8+1"));
    sheet->SetFormula(9, 5, QStringLiteral("=ROWS(A6:A6)"));
    const QString path = m_dir.filePath(QStringLiteral("Spans.xlsx"));
    book.SaveToFile(path);
    struct TCase {
        int Row, Col;
        const char *Formula;
    };
    const TCase cases[] = {{7, 4, "=SUM(B5:B6)"},         {10, 4, "=SUM(B9)"},          {17, 4, "=SUM(B14:B16)"},
                           {11, 3, "=SUM($B$5:$B$9)"},    {18, 3, "=SUM($B$14:$B$16)"}, {11, 5, "=B11+1"},
                           {19, 5, "=ROWS(A5:A16)"}};
    for (const bool events : {false, true}) {
        SCOPED_TRACE(events ? "cell events" : "one pass");
        m_report.SetTemplate(path);
        if (events)
            m_report.OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
                &m_report, [](TEXLReport *, TEXLReportBand *, int, int, QVariant &) {});
        m_data->First();
        ASSERT_TRUE(m_report.Build());
        for (const TCase &c : cases)
            EXPECT_EQ(Text(c.Row, c.Col), QLatin1String(c.Formula)) << c.Row << "," << c.Col;
    }
}

// Without cell events a band is copied and filled in one pass; with a
// handler that changes nothing, cell by cell: both write the same sheet
// (kinds, values, formulas, formats, merges).
TEST_F(BandReportBuildTest, OnePassAndCellEventPathsWriteTheSameSheet)
{
    ASSERT_TRUE(m_report.Build());
    TEXLReport withEvents;
    withEvents.SetTemplate(m_report.Template());
    withEvents.SetTemplSheet(m_report.TemplSheet());
    withEvents.SetDataSet(m_data.get());
    for (const QString &name : {QStringLiteral("Title"), QStringLiteral("DT1"), QStringLiteral("resTotal")})
        withEvents.Dictionary().Add(name, m_report.Dictionary().Find(name)->Text());
    for (int i = 0; i < m_report.Bands().Count(); ++i) {
        const TEXLReportBand *from = m_report.Bands().Items(i);
        TEXLReportBand *band = withEvents.Bands().Add(from->BandType(), from->Name(), RangeName(from->CellRange()));
        band->SetGroupNumber(from->GroupNumber());
        band->SetGroupField(from->GroupField());
        band->SetFooterBand(from->FooterBand());
    }
    withEvents.OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int,
                                     TWorksheet *>(&withEvents, [](TEXLReport *, TEXLReportBand *, const QVariant &,
                                                                   const TCellRef &, int, int, int, TWorksheet *) {});
    ASSERT_TRUE(withEvents.Build());
    const TWorksheet &a = *m_report.Workbook()->Sheet(0);
    const TWorksheet &b = *withEvents.Workbook()->Sheet(0);
    ASSERT_EQ(a.RowCount(), b.RowCount());
    ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
    for (int row = 1; row <= a.RowCount(); ++row)
        for (int col = 1; col <= a.ColumnCount(); ++col) {
            SCOPED_TRACE(CellName(row, col).toStdString());
            EXPECT_EQ(a.Kind(row, col), b.Kind(row, col));
            EXPECT_EQ(a.Value(row, col), b.Value(row, col));
            EXPECT_EQ(a.Formula(row, col), b.Formula(row, col));
            EXPECT_EQ(a.Style(row, col), b.Style(row, col));
        }
    EXPECT_EQ(a.MergedRanges(), b.MergedRanges());
}

TEST_F(BandReportBuildTest, BandListKeepsTypeOrderAndDeletedBandsAreNotWritten)
{
    const TEXLReportBands &b = m_report.Bands();
    const QStringList order = {"Title", "GroupHeader2", "GroupHeader1", "Detail", "GroupFooter1", "GroupFooter2",
                               "Summary"};
    ASSERT_EQ(b.Count(), order.size());
    for (int i = 0; i < b.Count(); ++i)
        EXPECT_EQ(b.Items(i)->Name(), order[i]);
    EXPECT_EQ(b.FindBandByType(xlrbtGroupHeader, 2)->Name(), QStringLiteral("GroupHeader1"));
    EXPECT_EQ(b.FindBandByType(xlrbtGroupHeader, 3), nullptr);
    EXPECT_EQ(b.FindBand(QStringLiteral("detail")), nullptr);   // names compare exactly

    // Without the city header its footer is never written; the region level
    // stays, its footer sharing the city footer's template row.
    ASSERT_TRUE(m_report.Bands().Delete(QStringLiteral("GroupHeader2")));
    m_report.Bands().Delete(m_report.Bands().IndexOf(m_report.Bands().FindBand(QStringLiteral("Title"))));
    m_report.Bands().FindBand(QStringLiteral("GroupFooter1"))->SetRange(QStringLiteral("A7:E7"));
    ASSERT_TRUE(m_report.Build());
    const QStringList columnA = {"", "a", "b", "c", "city total", "", "d", "e", "f", "city total", "Grand"};
    ASSERT_EQ(m_report.RowCount(), columnA.size());
    for (int i = 0; i < columnA.size(); ++i)
        EXPECT_EQ(Text(i + 1, 1), columnA[i]) << "row " << i + 1;
    EXPECT_EQ(At(5, 2), QVariant(7.0));
    EXPECT_EQ(Text(5, 3), QStringLiteral("=B5+1"));
    EXPECT_EQ(At(10, 2), QVariant(24.0));
}

TEST_F(BandReportBuildTest, EventsSeeEveryCellInOrderAndMayReplaceValues)
{
    QStringList log;
    int setCalls = 0;
    m_report.OnBeforeBuild = TEvent<TEXLReport *>(this, [&](TEXLReport *r) {
        log << QStringLiteral("before:%1").arg(r->ReportSheet()->RowCount());
    });
    m_report.OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, [&](TEXLReport *, TEXLReportBand *band, int col, int tRow, QVariant &value) {
            ++setCalls;
            if (band->Name() == QLatin1String("Detail") && col == 1 && value == QVariant(QStringLiteral("b")))
                value = QStringLiteral("B!");
            if (tRow == 7 && col == 4)   // empty in the template
                value = 99;
        });
    m_report.OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int,
                                   TWorksheet *>(
        this, [&](TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col, int row,
                  int tRow, TWorksheet *sheet) {
            EXPECT_EQ(cell.row, row);
            EXPECT_EQ(cell.col, col);
            if (col == 1) {   // written before the format event
                EXPECT_EQ(sheet->Value(row, col), value);
            }
            if (band->Name() == QLatin1String("Detail") && col == 1)
                log << QStringLiteral("fmt:%1:%2:%3").arg(tRow).arg(row).arg(value.toString());
        });
    m_report.OnGetDictValue = TEvent<TEXLReport *, const QString &, QVariant &, bool &>(
        this, [&](TEXLReport *, const QString &name, QVariant &value, bool &supplied) {
            if (name == QLatin1String("Title")) {
                value = QStringLiteral("from the event");
                supplied = true;
            }
        });
    m_report.OnAfterBuild = TEvent<TEXLReport *, TWorksheet *, int, int>(
        this, [&](TEXLReport *r, TWorksheet *sheet, int cols, int rows) {
            EXPECT_EQ(sheet, r->ReportSheet());
            EXPECT_NE(r->TemplateSheet(), nullptr);
            log << QStringLiteral("after:%1:%2").arg(cols).arg(rows);
        });
    ASSERT_TRUE(m_report.Build());
    EXPECT_EQ(setCalls, 19 * 5);   // every cell of every written row
    EXPECT_EQ(log.first(), QStringLiteral("before:0"));
    EXPECT_EQ(log.last(), QStringLiteral("after:5:19"));
    EXPECT_TRUE(log.contains(QStringLiteral("fmt:6:6:B!")));
    EXPECT_EQ(At(6, 1), QVariant(QStringLiteral("B!")));
    EXPECT_EQ(At(7, 4), QVariant(99.0));
    EXPECT_EQ(At(1, 1), QVariant(QStringLiteral("from the event")));
    EXPECT_EQ(At(2, 1), QVariant(QStringLiteral("Period: 01.01.2024 - #Missing")));
}

// A module widens the layout before the build (a column inserted on both
// sheets, bands widened), drops template rows, and deletes report rows while
// the build runs; the template changes reach every later band copy.
TEST_F(BandReportBuildTest, HandlersReshapeBothSheetsDuringTheBuild)
{
    m_report.OnBeforeBuild = TEvent<TEXLReport *>(this, [&](TEXLReport *r) {
        for (TWorksheet *s : {r->TemplateSheet(), r->ReportSheet()}) {
            s->InsertColumns(3);
            s->DeleteRows(3);   // the row outside every band
        }
        r->TemplateSheet()->SetValue(5, 3, QStringLiteral("#DS.CITY"));
        const QStringList ranges = {"A1:F2", "A4:F4", "A3:F3", "A5:F5", "A7:F7", "A6:F6", "A8:F8"};
        for (int i = 0; i < r->Bands().Count(); ++i)
            r->Bands().Items(i)->SetRange(ranges[i]);
    });
    m_report.OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int,
                                   TWorksheet *>(
        this, [&](TEXLReport *r, TEXLReportBand *band, const QVariant &, const TCellRef &, int col, int row, int,
                  TWorksheet *sheet) {
            if (band->Name() == QLatin1String("GroupFooter2") && col == 6)
                sheet->DeleteRows(row);   // the city totals go
            if (band->Name() == QLatin1String("Detail") && row == 5 && col == 1)
                r->TemplateSheet()->SetValue(5, 1, QStringLiteral("*#DS.NAME"));   // reaches later copies
        });
    ASSERT_TRUE(m_report.Build());
    const QStringList columnA = {"title text", "Period: 01.01.2024 - #Missing", "", "Oslo", "a", "*b", "Bergen",
                                 "*c", "Total N", "", "Bergen", "*d", "*e", "*f", "Total S", "Grand"};
    ASSERT_EQ(m_report.RowCount(), columnA.size());
    for (int i = 0; i < columnA.size(); ++i)
        EXPECT_EQ(Text(i + 1, 1), columnA[i]) << "row " << i + 1;
    EXPECT_EQ(Text(5, 3), QStringLiteral("Oslo"));        // the inserted column's reference
    EXPECT_EQ(Text(5, 4), QStringLiteral("=B5*2+$B$1"));  // moved right with its column
    EXPECT_EQ(Text(16, 2), QStringLiteral("31"));
    EXPECT_EQ(Text(16, 4), QStringLiteral("Total"));      // moved right with its column
    EXPECT_EQ(m_report.ColCount(), 6);
}

// A data text that looks like a formula is shown as it is, never calculated;
// only a template formula cell takes a replaced formula.
// The built sheet prints as its template: orientation, paper, fitting and heading rows.
TEST_F(BandReportBuildTest, TheReportSheetPrintsAsTheTemplate)
{
    ASSERT_TRUE(m_report.Build());
    EXPECT_TRUE(Sheet().PageSetup() == TemplatePage());
}

// Heading rows inside a group header print from the header's first copy; a
// break before a band's first row starts each later copy of the band on a new
// page. Both reach the saved workbook.
TEST_F(BandReportBuildTest, HeadingRowsAndPageBreaksFollowTheBandCopies)
{
    {
        const std::unique_ptr<TWorkbook> book = TWorkbook::Load(m_report.Template());
        TPageSetup page = TemplatePage();
        page.repeatFirstRow = page.repeatLastRow = 5;   // the city header
        page.rowBreaks = {4, 6};                        // the region header, the detail
        book->SheetByName(QStringLiteral("Rep"))->SetPageSetup(page);
        book->SaveToFile(m_report.Template());
    }
    ASSERT_TRUE(m_report.Build());
    const TPageSetup &page = Sheet().PageSetup();
    EXPECT_EQ(page.repeatFirstRow, 4);
    EXPECT_EQ(page.repeatLastRow, 4);
    // Region S at 12; details at 5, 6, 9, 14, 15, 16 (the first one stays).
    EXPECT_EQ(page.rowBreaks, (std::vector<int>{6, 9, 12, 14, 15, 16}));
    const QString saved = m_dir.filePath(QStringLiteral("paged.xlsx"));
    m_report.Workbook()->SaveToFile(saved);
    const std::unique_ptr<TWorkbook> back = TWorkbook::Load(saved);
    EXPECT_TRUE(back->Sheet(0)->PageSetup() == page);
}

TEST_F(BandReportBuildTest, TextsBeginningWithEqualsStayText)
{
    auto data = MakeData({{"N", "=1+1", "=HYPERLINK(\"x\")", 1}});
    m_report.SetDataSet(data.get());
    m_report.OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, [&](TEXLReport *, TEXLReportBand *, int col, int tRow, QVariant &value) {
            if (tRow == 6 && col == 3)
                value = QStringLiteral("=B5*3");
            if (tRow == 6 && col == 5)
                value = QStringLiteral("=A1");
        });
    ASSERT_TRUE(m_report.Build());
    EXPECT_EQ(Sheet().Kind(4, 1), TCellKind::Text);
    EXPECT_EQ(At(4, 1), QVariant(QStringLiteral("=1+1")));
    EXPECT_EQ(Sheet().Kind(5, 1), TCellKind::Text);
    EXPECT_EQ(Sheet().Kind(5, 3), TCellKind::Formula);
    EXPECT_EQ(Text(5, 3), QStringLiteral("=B5*3"));
    EXPECT_EQ(Sheet().Kind(5, 5), TCellKind::Text);
    EXPECT_EQ(Sheet().FormulaCount(), 2);   // the detail's and the city footer's
}

TEST_F(BandReportBuildTest, EmptyDataSetBuildsNothing)
{
    auto empty = MakeData({});
    m_report.SetDataSet(empty.get());
    bool called = false;
    m_report.OnBeforeBuild = TEvent<TEXLReport *>(this, [&](TEXLReport *) { called = true; });
    EXPECT_TRUE(m_report.IsEmpty());
    EXPECT_FALSE(m_report.Build());
    EXPECT_FALSE(m_report.Show());
    EXPECT_FALSE(called);
    EXPECT_EQ(m_report.Workbook(), nullptr);
    m_report.SetDataSet(nullptr);
    EXPECT_FALSE(m_report.Build());
}

TEST_F(BandReportBuildTest, CancelledBuildRaisesUserBreakAndLeavesNoWorkbook)
{
    m_report.OnProgress = TEvent<TEXLReport *, int, int, bool &>(
        this, [](TEXLReport *, int done, int total, bool &cancel) {
            EXPECT_EQ(total, 6);
            cancel = done == 0;
        });
    ASSERT_TRUE(EndsWithUserBreak([&] { m_report.Build(); }));
    EXPECT_EQ(m_report.Workbook(), nullptr);
    EXPECT_FALSE(m_report.Building());
    EXPECT_THROW(m_report.SaveAs(m_dir.filePath(QStringLiteral("x.xlsx"))), EBandReportError);
}

// A report that cannot fit one sheet is refused with the rows it needs,
// before a row is written or a step of progress is shown: the count takes
// every band as often as the build would write it, a group's header and
// footer once per group.
TEST_F(BandReportBuildTest, AReportLargerThanASheetIsRefusedWithTheRowsItNeeds)
{
    int progressSteps = 0;
    m_report.OnProgress = TEvent<TEXLReport *, int, int, bool &>(
        this, [&](TEXLReport *, int, int, bool &) { ++progressSteps; });
    const auto rowsNeeded = [&]() -> qint64 {
        try {
            m_report.Build();
        } catch (const EReportTooLarge &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TEXLReport.Build: "))) << e.message().toStdString();
            return e.RowsNeeded();
        }
        return 0;
    };
    // Six records of a 200,000-row detail band, two title and one summary
    // rows, a header and a footer row for each of two regions and three cities.
    m_report.Bands().FindBand(QStringLiteral("Detail"))->SetRange(QStringLiteral("A6:E200005"));
    EXPECT_EQ(rowsNeeded(), 6 * 200000 + 2 + 1 + 2 * 2 + 3 * 2);
    EXPECT_EQ(progressSteps, 0);
    EXPECT_EQ(m_report.Workbook(), nullptr);
    EXPECT_FALSE(m_report.Building());

    // Three city groups (Oslo and Bergen in region N, Bergen again in S) of a
    // 400,000-row header: every header and footer of every group counts.
    m_report.Bands().FindBand(QStringLiteral("Detail"))->SetRange(QStringLiteral("A6:E6"));
    m_report.Bands().FindBand(QStringLiteral("GroupHeader2"))->SetRange(QStringLiteral("A5:E400004"));
    EXPECT_EQ(rowsNeeded(), 2 + 1 + 6 * 1 + 2 * (1 + 1) + 3 * (400000 + 1));
    EXPECT_EQ(progressSteps, 0);
    EXPECT_EQ(m_report.Workbook(), nullptr);

    // Two region groups of a 600,000-row footer: the second crosses the last row.
    m_report.Bands().FindBand(QStringLiteral("GroupHeader2"))->SetRange(QStringLiteral("A5:E5"));
    m_report.Bands().FindBand(QStringLiteral("GroupFooter1"))->SetRange(QStringLiteral("A8:E600007"));
    EXPECT_EQ(rowsNeeded(), 2 + 1 + 6 * 1 + 2 * (1 + 600000) + 3 * (1 + 1));
    EXPECT_EQ(progressSteps, 0);
    EXPECT_EQ(m_report.Workbook(), nullptr);
}

TEST_F(BandReportBuildTest, TemplateErrorsNameTheCause)
{
    m_report.SetTemplate(m_dir.filePath(QStringLiteral("none.xlsx")));
    EXPECT_THROW(m_report.Build(), EBandReportError);
    m_report.SetTemplate(WriteTemplate(m_dir));
    m_report.Bands().FindBand(QStringLiteral("GroupHeader1"))->SetGroupField(QStringLiteral("NOPE"));
    EXPECT_THROW(m_report.Build(), EBandReportError);
    m_report.Bands().FindBand(QStringLiteral("GroupHeader1"))->SetGroupField(QStringLiteral("REGION"));
    m_report.Bands().FindBand(QStringLiteral("Detail"))->SetRange(QStringLiteral("A6:F6"));
    // A reference to a field the data set lacks is an error, not silent text.
    m_report.OnBeforeBuild = TEvent<TEXLReport *>(this, [](TEXLReport *r) {
        r->TemplateSheet()->SetValue(6, 6, QStringLiteral("#DS.NOFIELD"));
    });
    try {
        m_report.Build();
        FAIL() << "no exception";
    } catch (const EBandReportError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DS.NOFIELD"))) << e.message().toStdString();
    }
    EXPECT_THROW(m_report.Bands().Items(0)->SetRange(QStringLiteral("A1:")), EBandReportError);
}

TEST_F(BandReportBuildTest, SavesShowsAndPrintsThroughTheHooks)
{
    QStringList shown;
    QStringList printed;
    const TShowWorkbookHook oldShow = SetShowWorkbookHook([&](const QString &file) { shown << file; });
    const TPrintWorkbookHook oldPrint =
        SetPrintWorkbookHook([&](const QString &file, const QString &printer) { printed << file + "@" + printer; });
    m_report.SetPrintAfterBuild(true);
    m_report.SetCopies(2);
    m_report.SetPrinterName(QStringLiteral("P1"));
    const bool ok = m_report.Show();
    SetShowWorkbookHook(oldShow);
    SetPrintWorkbookHook(oldPrint);
    ASSERT_TRUE(ok);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(printed, QStringList({shown[0] + "@P1", shown[0] + "@P1"}));
    // The shown workbook is owner-only, in the private folder, with nothing beside it.
    EXPECT_EQ(QFileInfo(shown[0]).absolutePath(), PrivateTempFolder());
    EXPECT_EQ(QFileInfo(shown[0]).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(QDir(PrivateTempFolder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    QFile::remove(shown[0]);

    m_report.SetPrintAfterBuild(false);
    const QString target = m_dir.filePath(QStringLiteral("out.xlsm"));
    ASSERT_TRUE(m_report.ShowToFile(target));
    const std::unique_ptr<TWorkbook> back = TWorkbook::Load(target);
    ASSERT_EQ(back->SheetCount(), 1);
    const TWorksheet *sheet = back->Sheet(0);
    EXPECT_EQ(sheet->Name(), QStringLiteral("Rep"));
    EXPECT_EQ(sheet->Value(19, 2), QVariant(31.0));
    EXPECT_EQ(sheet->Formula(16, 3), QStringLiteral("=B16*2+$B$1"));
}

// --- cell texts ---------------------------------------------------------------

TEST(BandReportCellText, ReferencesPartsAndLiterals)
{
    auto ds = MakeData({{"N", "Oslo", "a", 1}});
    int slotCount = 0;
    const std::function<int(TField *)> slot = [&](TField *) { return slotCount++; };
    struct TCase {
        const char *text;
        QChar sign;
        int parts;
        bool alone;
    };
    const TCase cases[] = {
        {"plain text", u'#', 0, false},
        {"#Other.X", u'#', 0, false},              // another data set: no reference
        {"#SUM(Other.X) and #Other.Y", u'#', 0, false},
        {"#DS.NAME", u'#', 1, true},
        {"  #ds.name ", u'#', 1, true},             // blanks around keep the type
        {"#SUM(ds.AMOUNT)", u'#', 1, true},
        {"x #DS.AMOUNT kg", u'#', 3, false},
        {"#DS.NAME#DS.CITY", u'#', 2, false},
        {"#Title", u'#', 1, true},                  // a dictionary name
        {"# 5 #", u'#', 0, false},
        {"$DS.NAME", u'$', 1, true},                // another field sign
        {"#DS.NAME", u'$', 0, false},
        {"_DS.NAME", u'_', 1, true},                // "_" as the sign
        {"_SUM(DS.AMOUNT)", u'_', 1, true},
        {"snake_case_DS.NAME", u'_', 2, false},     // text holding "_" before a reference
        {"__DS.NAME", u'_', 2, false},
        {"_DS.NAME_", u'_', 2, false},              // NAME, then the text "_"
        {"_Other.X", u'_', 0, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        const TBandCellRecipe r = ParseBandCellText(QString::fromUtf8(c.text), c.sign, ds.get(), slot);
        EXPECT_EQ(int(r.parts.size()), c.parts);
        EXPECT_EQ(r.alone, c.alone);
    }
    EXPECT_THROW(ParseBandCellText(QStringLiteral("#DS.NOPE"), u'#', ds.get(), slot), EBandReportError);
    EXPECT_THROW(ParseBandCellText(QStringLiteral("_DS.NOPE_X"), u'_', ds.get(), slot), EBandReportError);
    const TBandCellRecipe sum = ParseBandCellText(QStringLiteral("#SUM(DS.AMOUNT)"), u'#', ds.get(), slot);
    EXPECT_EQ(sum.parts[0].kind, TBandCellPart::Sum);
    EXPECT_EQ(sum.parts[0].field, ds->FieldByName(QStringLiteral("AMOUNT")));
}

// A report whose template names its fields with "_": field names holding
// "_", texts holding "_" and the sums all come out right.
TEST(BandReportFieldSign, UnderscoreSign)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TWorkbook book;
    TWorksheet *t = book.AddSheet(QStringLiteral("Rep"));
    t->SetValue(1, 1, QStringLiteral("_Title"));
    t->SetValue(1, 2, QStringLiteral("REG_NUM"));
    t->SetValue(2, 1, QStringLiteral("_DS.CARD_NO"));
    t->SetValue(2, 2, QStringLiteral("_DS.AMOUNT"));
    t->SetValue(2, 3, QStringLiteral("card_no_DS.CARD_NO_"));
    t->SetValue(3, 2, QStringLiteral("_SUM(DS.AMOUNT)"));
    const QString path = dir.filePath(QStringLiteral("Underscore.xlsx"));
    book.SaveToFile(path);

    TClientDataSet ds;
    ds.SetName(QStringLiteral("DS"));
    ds.FieldDefs().Add(QStringLiteral("CARD_NO"), ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("C1"), 5});
    ds.AppendRecord({QStringLiteral("C2"), 7});

    TEXLReport report;
    report.SetFieldSign(u'_');
    report.SetTemplate(path);
    report.SetDataSet(&ds);
    report.Dictionary().Add(QStringLiteral("Title"), QStringLiteral("Cards"));
    report.Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:C1"));
    report.Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A2:C2"));
    report.Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A3:C3"));
    ASSERT_TRUE(report.Build());
    const TWorksheet &r = *report.Workbook()->Sheet(0);
    EXPECT_EQ(r.Value(1, 1), QVariant(QStringLiteral("Cards")));
    EXPECT_EQ(r.Value(1, 2), QVariant(QStringLiteral("REG_NUM")));
    EXPECT_EQ(r.Value(2, 1), QVariant(QStringLiteral("C1")));
    EXPECT_EQ(r.Value(2, 2), QVariant(5.0));
    EXPECT_EQ(r.Value(2, 3), QVariant(QStringLiteral("card_noC1_")));
    EXPECT_EQ(r.Value(3, 3), QVariant(QStringLiteral("card_noC2_")));
    EXPECT_EQ(r.Value(4, 2), QVariant(12.0));
}

TEST(BandReportDictionary, OrderedEntriesFoundWithoutCase)
{
    TEXLReportDictionary dict;
    dict.Add(QStringLiteral("Title"), QStringLiteral("t"));
    dict.Add(QStringLiteral("DT1"));
    dict.Add(QStringLiteral("resTotal"), QStringLiteral("Total"));
    EXPECT_EQ(dict.Count(), 3);
    EXPECT_EQ(dict.Find(QStringLiteral("restotal"))->Text(), QStringLiteral("Total"));
    EXPECT_EQ(dict.Find(QStringLiteral("none")), nullptr);
    EXPECT_THROW(dict.FieldByName(QStringLiteral("none")), EBandReportError);
    EXPECT_THROW(dict.Add(QStringLiteral("TITLE")), EAssertionFailed);
    EXPECT_TRUE(dict.Delete(QStringLiteral("dt1")));
    EXPECT_FALSE(dict.Delete(QStringLiteral("dt1")));
    dict.Delete(0);
    ASSERT_EQ(dict.Count(), 1);
    EXPECT_EQ(dict.Items(0)->Name(), QStringLiteral("resTotal"));
    // Look-ups follow the entries as they move, come back and go.
    EXPECT_EQ(dict.Find(QStringLiteral("resTotal")), dict.Items(0));
    dict.Add(QStringLiteral("Title"), QStringLiteral("again"));
    EXPECT_EQ(dict.IndexOf(QStringLiteral("TITLE")), 1);
    EXPECT_EQ(dict.Find(QStringLiteral("Title"))->Text(), QStringLiteral("again"));
    dict.Clear();
    EXPECT_EQ(dict.Find(QStringLiteral("resTotal")), nullptr);
}

} // namespace
