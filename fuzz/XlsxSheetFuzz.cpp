// The .xlsx reader's sheet part: the input is the XML of one worksheet,
// packed with fixed workbook, style and shared-string parts, so that fuzzing
// reaches the cells, rows, columns and merged areas past the zip container.

#include "FuzzSupport.h"

#include "xls/Workbook.h"

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <zip.h>

namespace {

const char Rels[] =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const char WorkbookRels[] =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const char Workbook[] =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Three cell formats: index 1 uses the custom format 164, and index 2 uses built-in format 4. This
// lets style indexes 0–2 in the fuzzed sheet resolve to real styles.
const char Styles[] =
    "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy\"/></numFmts><fonts><font><sz val=\"11\"/></font>"
    "</fonts><fills><fill/></fills><borders><border/></borders><cellXfs><xf/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"4\"/></cellXfs></styleSheet>";
// Two shared strings, one plain and one as a rich-text run, so string cells with index 0 or 1
// resolve.
const char Strings[] =
    "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>one</t></si><si><r><t>two</t></r></si></sst>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("qel-fuzz-sheet-%1.xlsx").arg(qint64(::getpid())));
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive)
            std::abort();
        // The fuzz bytes go in as sheet1.xml unchanged. The fixed parts use sizeof - 1 to leave
        // out their terminating NUL.
        const std::pair<const char *, std::pair<const void *, size_t>> entries[] = {
            {"_rels/.rels", {Rels, sizeof Rels - 1}},
            {"xl/_rels/workbook.xml.rels", {WorkbookRels, sizeof WorkbookRels - 1}},
            {"xl/workbook.xml", {Workbook, sizeof Workbook - 1}},
            {"xl/styles.xml", {Styles, sizeof Styles - 1}},
            {"xl/sharedStrings.xml", {Strings, sizeof Strings - 1}},
            {"xl/worksheets/sheet1.xml", {data, size}}};
        for (const auto &[name, bytes] : entries)
            zip_file_add(archive, name, zip_source_buffer(archive, bytes.first, bytes.second, 0), 0);
        // Every entry is stored uncompressed, so loading does no inflating and the time goes to
        // the sheet XML.
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
            zip_set_file_compression(archive, zip_uint64_t(i), ZIP_CM_STORE, 0);
        // The buffers, including the fuzz input, are read when the archive is closed. A failure
        // aborts, since no input could then be tested.
        if (zip_close(archive) != 0)
            std::abort();
    }
    FuzzGuarded([&] {
        const auto book = TWorkbook::Load(path);
        // Saving what was loaded runs the writer on every sheet the reader accepted.
        book->SaveToFile(path + QStringLiteral(".out.xlsx"));
    });
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".out.xlsx"));
    return 0;
}
