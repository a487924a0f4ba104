/*
 * Checks that TWorkbook saves a workbook as an xlsx zip and loads it back with its values,
 * formulas, number formats, cell styles, borders, merges, column and row sizes and page setup
 * intact. The fixture gives each test its own temporary directory, builds a shared two-sheet
 * sample in Fill, and reads a saved file's [Content_Types].xml straight through libzip. Other
 * tests write damaged or hand-built zips and check that Load reports both the file and the fault
 * in an EWorkbookError. They also check that Load expands shared formulas and drops the calc
 * chain, and that numbers keep their dot decimal point under a comma locale. Cells are addressed
 * as row, then column, both counted from 1.
 */
#include "xls/Workbook.h"

#include <QFile>

#include <clocale>
#include <string>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

class XlsxFileTest : public ::testing::Test {
protected:
    // Created anew for each test and removed with its contents when the fixture is destroyed, so
    // files written by one test never reach another.
    QTemporaryDir dir;
    // Joins a Latin-1 file name onto the temporary directory; the file need not exist yet.
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Builds the sample that several tests save: on the first sheet, A1 holds styled text merged
    // over A1:C1, and A2 to G2 hold one value of each kind; the second sheet's formula refers to
    // the first sheet by its quoted name.
    static void Fill(TWorkbook &book)
    {
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Отчёт"));
        sheet->SetValue(1, 1, QStringLiteral("Итого по картам"));
        sheet->SetValue(2, 1, 1234.56);
        sheet->SetValue(2, 2, true);
        sheet->SetValue(2, 3, QDate(2024, 2, 29));
        // An error value; the reader hands it back as the formula text #DIV/0!, as the round trip
        // test expects.
        sheet->SetValue(2, 4, QVariant::fromValue(TXlsError::Div0));
        sheet->SetFormula(2, 5, QStringLiteral("=SUM(A2:A3)"));
        // The leading and trailing spaces here, and the line break in the next cell, must survive
        // the save unchanged.
        sheet->SetValue(2, 6, QStringLiteral(" lead and trail "));
        sheet->SetValue(2, 7, QStringLiteral("line\nbreak"));
        // The format is set by cell name while values take row and column numbers; A2 is (2, 1).
        sheet->SetNumberFormat(QStringLiteral("A2"), QStringLiteral("#,##0.00"));
        sheet->ChangeStyle({ParseRange(QStringLiteral("A1"))}, [](TCellStyle &s) {
            s.fontName = QStringLiteral("Arial");
            s.fontSize = 14;
            s.bold = true;
            s.fontColor = MakeColor(0xFF0000);
            s.fillColor = MakeColor(0xDDEEFF);
            s.hAlign = THAlign::Center;
            s.vAlign = TVAlign::Center;
            s.wrap = true;
        });
        // The top edge covers A2 and B2 but the left edge covers only A2, so B2's left edge must
        // come back with no line.
        sheet->SetBorder(QStringLiteral("A2:B2"), xlEdgeTop, xlContinuous, xlMedium);
        sheet->SetBorder(QStringLiteral("A2"), xlEdgeLeft, xlContinuous, xlThin);
        sheet->Merge(QStringLiteral("A1:C1"));
        sheet->SetColumnWidth(1, 12.5);
        // A width of 0 here, and a height of 0 below, are read back as a hidden column 8 and a
        // hidden row 5.
        sheet->SetColumnWidth(8, 0);
        sheet->SetRowHeight(1, 30.75);
        sheet->SetRowHeight(5, 0);
        TWorksheet *second = book.AddSheet(QStringLiteral("Second"));
        // The quoted non-Latin sheet name in this formula must load back character for character.
        second->SetFormula(1, 1, QStringLiteral("='Отчёт'!A2*2"));
    }

    // Returns the raw bytes of the package's [Content_Types].xml, or an empty array when the zip
    // cannot be opened or has no such entry, so a failed open reads as a missing content type.
    static QByteArray ContentTypes(const QString &path)
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive)
            return {};
        QByteArray data;
        // Reads in 4 KiB pieces until zip_fread returns 0 at the end or a negative value on error.
        if (zip_file_t *file = zip_fopen(archive, "[Content_Types].xml", 0)) {
            char buffer[4096];
            zip_int64_t got;
            while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
                data.append(buffer, qsizetype(got));
            zip_fclose(file);
        }
        // zip_discard closes the archive without writing anything back to the file.
        zip_discard(archive);
        return data;
    }
};

} // namespace

TEST_F(XlsxFileTest, WriterAndReaderRoundTrip)
{
    TWorkbook book;
    Fill(book);
    book.SaveToFile(Path("report.xlsx"));
    // The save must leave no side file with a .part suffix next to the target.
    EXPECT_FALSE(QFile::exists(Path("report.xlsx.part")));

    const auto loaded = TWorkbook::Load(Path("report.xlsx"));
    ASSERT_EQ(loaded->SheetCount(), 2);
    // The lookup spells with a lower-case first letter a sheet that was named with a capital, so
    // SheetByName is expected to ignore case.
    const TWorksheet *sheet = loaded->SheetByName(QStringLiteral("отчёт"));
    EXPECT_EQ(sheet->Value(1, 1).toString(), QStringLiteral("Итого по картам"));
    EXPECT_EQ(sheet->Value(2, 1).toDouble(), 1234.56);
    EXPECT_EQ(sheet->NumberFormat(2, 1), QStringLiteral("#,##0.00"));
    EXPECT_EQ(sheet->Value(2, 2), QVariant(true));
    EXPECT_EQ(sheet->Value(2, 3).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(sheet->Formula(2, 4), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(sheet->Formula(2, 5), QStringLiteral("=SUM(A2:A3)"));
    EXPECT_EQ(sheet->Value(2, 6).toString(), QStringLiteral(" lead and trail "));
    EXPECT_EQ(sheet->Value(2, 7).toString(), QStringLiteral("line\nbreak"));

    const TCellStyle &head = sheet->Style(1, 1);
    EXPECT_EQ(head.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(head.fontSize, 14);
    EXPECT_TRUE(head.bold);
    EXPECT_EQ(head.fontColor, MakeColor(0xFF0000));
    EXPECT_EQ(head.fillColor, MakeColor(0xDDEEFF));
    EXPECT_EQ(head.hAlign, THAlign::Center);
    EXPECT_EQ(head.vAlign, TVAlign::Center);
    EXPECT_TRUE(head.wrap);
    EXPECT_EQ(sheet->Border(2, 2, xlEdgeTop).weight, xlMedium);
    EXPECT_EQ(sheet->Border(2, 1, xlEdgeLeft).weight, xlThin);
    // B2's left edge is the same line as A2's right edge, which was never set.
    EXPECT_EQ(sheet->Border(2, 2, xlEdgeLeft).lineStyle, xlLineStyleNone);

    ASSERT_EQ(sheet->MergedRanges().size(), 1u);
    EXPECT_EQ(RangeName(sheet->MergedRanges()[0]), QStringLiteral("A1:C1"));
    // The in-memory and loaded widths must match exactly, and the next line pins that value near
    // 12.57 rather than the 12.5 asked for, so the width is already adjusted when it is set.
    EXPECT_DOUBLE_EQ(sheet->ColumnWidth(1), book.Sheet(0)->ColumnWidth(1));
    EXPECT_NEAR(sheet->ColumnWidth(1), 12.57, 0.01);
    EXPECT_TRUE(sheet->ColumnHidden(8));
    // Unhiding the zero-width column gives it the sheet's default width; sheet points at this same
    // loaded first sheet.
    loaded->Sheet(0)->SetColumnHidden(8, false);
    EXPECT_DOUBLE_EQ(sheet->ColumnWidth(8), sheet->DefaultColumnWidth());
    EXPECT_DOUBLE_EQ(sheet->RowHeight(1), 30.75);
    EXPECT_TRUE(sheet->RowHidden(5));
    EXPECT_EQ(loaded->Sheet(1)->Formula(1, 1), QStringLiteral("='Отчёт'!A2*2"));
}

// The page setup goes into the file and comes back, per sheet: a sheet
// without one stays without.
TEST_F(XlsxFileTest, PageSetupRoundTrip)
{
    TWorkbook book;
    Fill(book);
    // Any field values work here, as long as the whole struct compares equal through operator==
    // after the round trip.
    const TPageSetup page{TPageOrientation::Landscape, 9, true, 1, 0, 6, 7, {3, 40}};
    book.Sheet(0)->SetPageSetup(page);
    const TPageSetup portrait{TPageOrientation::Portrait, 0, true, 2, 3, 0, 0, {}};
    // The third sheet follows Fill's two, so indices 0 and 2 carry a setup and index 1, Second,
    // does not.
    TWorksheet *third = book.AddSheet(QStringLiteral("Third"));
    third->SetValue(1, 1, 1.0);
    third->SetPageSetup(portrait);
    book.SaveToFile(Path("paged.xlsx"));

    const auto loaded = TWorkbook::Load(Path("paged.xlsx"));
    ASSERT_EQ(loaded->SheetCount(), 3);
    EXPECT_TRUE(loaded->Sheet(0)->PageSetup() == page);
    EXPECT_TRUE(loaded->Sheet(1)->PageSetup() == TPageSetup());
    EXPECT_TRUE(loaded->Sheet(2)->PageSetup() == portrait);
}

// A workbook's date locale goes onto the date and time formats that have no
// locale of their own, so that "mmmm yyyy" names the month in the report's
// language in any viewer; number formats and tagged dates stay as they are.
TEST_F(XlsxFileTest, DateFormatsTakeTheWorkbooksDateLocale)
{
    // Each case pairs a format as set with the text expected after loading when the workbook has a
    // date locale.
    struct TCase {
        const char *Format;
        const char *Written;
    };
    const TCase cases[] = {{"mmmm yyyy", "[$-419]mmmm yyyy"},
                           {"dd.mm.yyyy hh:mm:ss", "[$-419]dd.mm.yyyy hh:mm:ss"},
                           {"[$-409]mmmm yyyy", "[$-409]mmmm yyyy"},
                           {"#,##0.00", "#,##0.00"},
                           {"0%", "0%"}};
    // The whole round trip runs twice, once with a locale tag and once with an empty locale;
    // without a locale every format must come back exactly as set.
    for (const QString &locale : {QStringLiteral("[$-419]"), QString()}) {
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Dates"));
        book.SetDateFormatLocale(locale);
        int row = 0;
        for (const TCase &c : cases) {
            // Every row holds the same number and only the format differs; rows are counted from 1
            // in the same order the check loop below uses.
            sheet->SetValue(++row, 1, 46327.0);
            sheet->SetNumberFormat(QStringLiteral("A%1").arg(row), QString::fromLatin1(c.Format));
        }
        // A QDate gets a date format of its own, dd.mm.yyyy, which also takes the locale prefix,
        // as checked after the loop.
        sheet->SetValue(++row, 1, QDate(2026, 11, 1));
        // Both passes write to the same file name, so the second save replaces the first.
        book.SaveToFile(Path("dates.xlsx"));
        const auto loaded = TWorkbook::Load(Path("dates.xlsx"));
        row = 0;
        for (const TCase &c : cases) {
            const QString expected = QString::fromLatin1(locale.isEmpty() ? c.Format : c.Written);
            EXPECT_EQ(loaded->Sheet(0)->NumberFormat(++row, 1), expected) << c.Format;
        }
        EXPECT_EQ(loaded->Sheet(0)->NumberFormat(++row, 1), locale + QStringLiteral("dd.mm.yyyy"));
        // Row 4 is the #,##0.00 case; applying a format must not change the stored value.
        EXPECT_EQ(loaded->Sheet(0)->Value(4, 1).toDouble(), 46327.0) << "the value stays as it was";
    }
}

// The package type follows the file extension: the same book saved as .xlsm declares the
// macro-enabled main content type, and saved as .xlsx declares none.
TEST_F(XlsxFileTest, MacroEnabledKindHasItsContentType)
{
    TWorkbook book;
    Fill(book);
    book.SaveToFile(Path("report.xlsm"));
    EXPECT_TRUE(ContentTypes(Path("report.xlsm")).contains("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
    book.SaveToFile(Path("report.xlsx"));
    EXPECT_FALSE(ContentTypes(Path("report.xlsx")).contains("macroEnabled"));
    EXPECT_EQ(TWorkbook::Load(Path("report.xlsm"))->SheetCount(), 2);
}

TEST_F(XlsxFileTest, DamagedAndForeignFilesGiveClearErrors)
{
    TWorkbook book;
    Fill(book);
    book.SaveToFile(Path("good.xlsx"));
    QFile good(Path("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    // Writes the bytes under the temporary directory and returns the path; the QFile closes and
    // flushes when the lambda returns, before Load reads the file.
    auto write = [&](const char *name, const QByteArray &data) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return Path(name);
    };
    // Half of a valid file, plain text and a zero-length file all fail when the zip is opened; a
    // path that was never created fails before that.
    const struct { QString path; const char *expected; } cases[] = {
        {write("truncated.xlsx", bytes.left(bytes.size() / 2)), "zip container cannot be opened"},
        {write("text.xlsx", "just some text, not a workbook"), "zip container cannot be opened"},
        {write("empty.xlsx", QByteArray()), "zip container cannot be opened"},
        {Path("missing.xlsx"), "does not exist"},
    };
    // Load must throw EWorkbookError: a normal return is recorded by ADD_FAILURE, and any other
    // exception type escapes the catch and fails the test.
    for (const auto &c : cases) {
        try {
            TWorkbook::Load(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EWorkbookError &e) {
            // Every message must name the file it came from as well as the fault.
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.message().toStdString();
        }
    }

    // A zip that is no workbook, and a workbook with a broken sheet part.
    auto makeZip = [&](const char *name, std::initializer_list<std::pair<const char *, QByteArray>> entries) {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(Path(name)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // keep holds each entry's bytes until zip_close, because zip_source_buffer with 0 as its
        // last argument neither copies nor frees the buffer, and libzip reads it only at close; a
        // QByteArray keeps its data pointer when the vector grows.
        std::vector<QByteArray> keep;
        for (const auto &[entry, data] : entries) {
            keep.push_back(data);
            zip_source_t *source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
            // ZIP_FL_OVERWRITE replaces an entry already added under the same name instead of
            // failing.
            zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE);
        }
        zip_close(archive);
        return Path(name);
    };
    // A minimal package: root relationships pointing at the workbook part, workbook relationships
    // pointing at one sheet, and a workbook that lists one sheet named S.
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray wbRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // foreign lacks the root relationships; badxml leaves A1's c element unclosed; badnumber
    // stores a comma decimal; badstyle refers to style 7 in a package with no styles part; nosheet
    // lists a sheet whose part is absent.
    const struct { QString path; const char *expected; } zips[] = {
        {makeZip("foreign.xlsx", {{"readme.txt", "hello"}}), "the part _rels/.rels is missing"},
        {makeZip("badxml.xlsx", {{"_rels/.rels", rels}, {"xl/_rels/workbook.xml.rels", wbRels}, {"xl/workbook.xml", workbook},
                                 {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"}}),
         "xl/worksheets/sheet1.xml is not well-formed XML"},
        {makeZip("badnumber.xlsx", {{"_rels/.rels", rels}, {"xl/_rels/workbook.xml.rels", wbRels}, {"xl/workbook.xml", workbook},
                                    {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row></sheetData></worksheet>"}}),
         "cell A1: \"1,5\" is not a number"},
        {makeZip("badstyle.xlsx", {{"_rels/.rels", rels}, {"xl/_rels/workbook.xml.rels", wbRels}, {"xl/workbook.xml", workbook},
                                   {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"7\"><v>1</v></c></row></sheetData></worksheet>"}}),
         "style index 7 out of range"},
        {makeZip("nosheet.xlsx", {{"_rels/.rels", rels}, {"xl/_rels/workbook.xml.rels", wbRels}, {"xl/workbook.xml", workbook}}),
         "the part xl/worksheets/sheet1.xml is missing"},
    };
    for (const auto &c : zips) {
        try {
            TWorkbook::Load(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EWorkbookError &e) {
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.message().toStdString();
        }
    }
}

TEST_F(XlsxFileTest, SharedFormulasAreExpandedAndCalcChainDropped)
{
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The sheet target is an absolute path from the package root, and the calcChain relationship
    // points at a part that is not in the zip; Load must accept both.
    const QByteArray wbRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                              "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>";
    // Every element carries an x: prefix on the main namespace, and the test expects these
    // elements to be read the same as unprefixed ones.
    const QByteArray workbook = "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>";
    // B1 is the master of a shared formula over B1:C3, and C3 refers to it only by si 0; the last
    // cell has no r attribute and follows C3, so it lands in D3 (row 3, column 4).
    const QByteArray sheetXml = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                                "<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c><x:c r=\"B1\"><x:f t=\"shared\" ref=\"B1:C3\" si=\"0\">A1*2+$A$1</x:f><x:v>3</x:v></x:c></x:row>"
                                "<x:row r=\"3\"><x:c r=\"C3\"><x:f t=\"shared\" si=\"0\"/><x:v>0</x:v></x:c><x:c><x:v>4.5</x:v></x:c></x:row>"
                                "</x:sheetData></x:worksheet>";
    int error = 0;
    const QString path = Path("shared.xlsx");
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The entries point at byte arrays that outlive zip_close, which is when libzip reads the
    // unowned buffers.
    const std::pair<const char *, const QByteArray *> entries[] = {
        {"_rels/.rels", &rels}, {"xl/_rels/workbook.xml.rels", &wbRels}, {"xl/workbook.xml", &workbook},
        {"xl/worksheets/sheet1.xml", &sheetXml}};
    for (const auto &[name, data] : entries)
        zip_file_add(archive, name, zip_source_buffer(archive, data->constData(), zip_uint64_t(data->size()), 0), 0);
    zip_close(archive);

    const auto book = TWorkbook::Load(path);
    const TWorksheet *sheet = book->SheetByName(QStringLiteral("Data"));
    EXPECT_EQ(sheet->Formula(1, 2), QStringLiteral("=A1*2+$A$1"));
    // C3 lies 2 rows below and 1 column to the right of B1, so the relative A1 shifts to B3 while
    // the absolute $A$1 stays.
    EXPECT_EQ(sheet->Formula(3, 3), QStringLiteral("=B3*2+$A$1"));
    EXPECT_EQ(sheet->Value(3, 4).toDouble(), 4.5);
    book->SaveToFile(Path("again.xlsx"));
    // The saved copy lists no calcChain part in its content types.
    EXPECT_FALSE(ContentTypes(Path("again.xlsx")).contains("calcChain"));
}

TEST_F(XlsxFileTest, NumbersStayInvariantUnderARussianLocale)
{
    // The name is copied into a std::string because the next setlocale call may overwrite the
    // buffer that the returned pointer refers to.
    const std::string previous = setlocale(LC_ALL, nullptr);
    // This locale uses a comma as its decimal separator, yet the save and load below must still
    // write and accept the file's dot form; GTEST_SKIP leaves the test when the locale is not
    // installed.
    if (!setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Лист"));
    sheet->SetValue(1, 1, 1234.56);
    sheet->SetColumnWidth(1, 12.5);
    sheet->SetRowHeight(1, 20.25);
    book.SaveToFile(Path("ru.xlsx"));
    const auto loaded = TWorkbook::Load(Path("ru.xlsx"));
    // The previous locale is restored before the checks, so later tests run under it.
    setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(loaded->Sheet(0)->Value(1, 1).toDouble(), 1234.56);
    // The same width adjustment as in the round trip test applies here: 12.5 comes back near
    // 12.57.
    EXPECT_NEAR(loaded->Sheet(0)->ColumnWidth(1), 12.57, 0.01);
    EXPECT_DOUBLE_EQ(loaded->Sheet(0)->RowHeight(1), 20.25);
}

TEST_F(XlsxFileTest, MissingSheetNamesTheFileAndTheSheet)
{
    TWorkbook book;
    Fill(book);
    book.SaveToFile(Path("book.xlsx"));
    const auto loaded = TWorkbook::Load(Path("book.xlsx"));
    try {
        // An unknown name makes SheetByName throw with the file path and the quoted sheet name in
        // the message, while FindSheet returns nullptr instead.
        loaded->SheetByName(QStringLiteral("ReportByDiscount2"));
        FAIL();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(Path("book.xlsx")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"ReportByDiscount2\"")));
    }
    EXPECT_EQ(loaded->FindSheet(QStringLiteral("nothing")), nullptr);
}

TEST_F(XlsxFileTest, SaveFailuresAreReported)
{
    TWorkbook empty;
    // A workbook with no sheets cannot be saved.
    EXPECT_THROW(empty.SaveToFile(Path("empty.xlsx")), EWorkbookError);
    TWorkbook book;
    Fill(book);
    try {
        // Saving into a folder that does not exist must throw, with the target path in the
        // message.
        book.SaveToFile(Path("no/such/folder/book.xlsx"));
        FAIL();
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no/such/folder/book.xlsx")));
    }
}
