#pragma once
// A workbook: its sheets, the style table and the string pool they share,
// and loading from and saving to .xlsx / .xlsm files.

#include "xls/CellStyle.h"
#include "xls/Worksheet.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Texts of cells and formulas. Each text is kept once: its characters side by
// side with the others' in blocks that never move, and an 8-byte entry, so
// that a report of a million texts holds little more than their characters.
class TStringPool {
public:
    TStringPool() = default;
    TStringPool(const TStringPool &) = delete;
    TStringPool &operator=(const TStringPool &) = delete;

    // The index of the text, added when it is new.
    uint32_t Add(QStringView text);
    // A new entry for the text, without looking for an equal one (texts that
    // are mostly new, such as the values of a built report); an equal text
    // may then have several indices.
    uint32_t Append(QStringView text);
    // The text; it stays valid as long as the pool.
    QStringView At(uint32_t index) const;
    int Count() const { return int(m_texts.size()); }

private:
    const char16_t *Store(QStringView text);

    // Each text's characters, after their count in two characters.
    std::vector<const char16_t *> m_texts;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_blockNext = nullptr;   // the next free character of the block for short texts
    size_t m_blockFree = 0;            // characters left there
    QHash<QStringView, uint32_t> m_index;
};

class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    // Reads an .xlsx / .xlsm file (see XlsxReader.h). Errors name the file.
    static std::unique_ptr<TWorkbook> Load(const QString &fileName);
    // Writes the workbook; a name ending in ".xlsm" gives the macro-enabled kind.
    void SaveToFile(const QString &fileName) const;
    // The file the workbook was loaded from or last saved to.
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) const { m_fileName = fileName; }

    int SheetCount() const { return int(m_sheets.size()); }
    TWorksheet *Sheet(int index) const;
    // Sheet by name, letter case ignored; nullptr when absent.
    TWorksheet *FindSheet(const QString &name) const;
    // As FindSheet, but a missing sheet raises EWorkbookError naming the file and the sheet.
    TWorksheet *SheetByName(const QString &name) const;
    int IndexOf(const TWorksheet *sheet) const;
    TWorksheet *AddSheet(const QString &name);
    void DeleteSheet(int index);

    // Sheet names: 1 to 31 characters, none of [ ] : * ? / \, no apostrophe
    // at either end, unique without regard to case. Raises EWorkbookError
    // saying what is wrong; `except` is a sheet whose own name may be reused.
    void CheckSheetName(const QString &name, const TWorksheet *except = nullptr) const;
    static QString SheetNameProblem(const QString &name);

    TStyleTable &Styles() { return m_styles; }
    const TStyleTable &Styles() const { return m_styles; }
    TStringPool &Strings() { return m_strings; }
    const TStringPool &Strings() const { return m_strings; }

    // A locale tag such as "[$-419]" that the file gives every date and time
    // format without a tag of its own, so that month and day names show in
    // the report's language whatever the viewer's locale. Empty: none.
    const QString &DateFormatLocale() const { return m_dateFormatLocale; }
    void SetDateFormatLocale(const QString &tag) { m_dateFormatLocale = tag; }

    // Moves formula references on every sheet after a change of structure.
    void AdjustFormulas(const struct TStructureChange &change);

private:
    std::vector<std::unique_ptr<TWorksheet>> m_sheets;
    TStyleTable m_styles;
    TStringPool m_strings;
    mutable QString m_fileName;
    QString m_dateFormatLocale;
};

// Day numbers as the file format keeps dates, in its 1900 calendar: 1 is
// 1 January 1900, 60 the 29 February 1900 that spreadsheets count (read as
// the 28th), 61 is 1 March 1900 and on from there; the time of day is the
// fraction, and a value below 1 is a time of day alone.
double DateTimeToSerial(const QDateTime &value);
double DateToSerial(const QDate &value);
QDateTime SerialToDateTime(double serial);
