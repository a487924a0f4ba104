#pragma once
// Reads .xlsx / .xlsm workbooks: what this layer writes, and workbooks saved
// by Excel, LibreOffice or openpyxl. Cells (shared and inline strings,
// numbers, Booleans, errors, formulas, dates by their number format), styles
// (number formats, fonts, fills, borders, alignment), merged areas, column
// widths, row heights and hidden rows and columns. Shared formulas become
// plain formulas of their own; calcChain.xml and anything else the model does
// not hold are dropped. A damaged or foreign file raises EWorkbookError
// naming the file and what is wrong.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class TWorkbook;
class TWorksheet;
struct zip;
namespace pugi {
class xml_document;
class xml_node;
}

class TXlsxReader {
public:
    explicit TXlsxReader(const QString &fileName);
    ~TXlsxReader();
    TXlsxReader(const TXlsxReader &) = delete;
    TXlsxReader &operator=(const TXlsxReader &) = delete;

    std::unique_ptr<TWorkbook> Read();

private:
    struct TStyles;
    [[noreturn]] void Fail(const QString &what) const;
    QByteArray Entry(const QString &name, bool required);
    void Parse(const QString &name, const QByteArray &data, pugi::xml_document &doc) const;
    void ReadWorkbook(TWorkbook &book);
    void ReadSharedStrings(const QString &name);
    void ReadStyles(const QString &name, const QString &themeName, TWorkbook &book);
    void ReadSheet(const QString &name, TWorksheet &sheet);
    void ReadCell(const pugi::xml_node &cell, int row, int col, TWorksheet &sheet);

    QString m_fileName;
    struct zip *m_zip = nullptr;
    std::vector<QString> m_strings;
    std::vector<int> m_xfStyles;        // cellXfs index -> style index
    std::vector<bool> m_xfDates;        // cellXfs index -> shows dates
    bool m_date1904 = false;
    struct TSharedFormula {
        int row = 0;
        int col = 0;
        QString text;
    };
    QHash<QString, TSharedFormula> m_shared;
};
