#pragma once
// A dBase IV table writer in the manner of the table component the export
// modules drive: point it at a folder and a file name, copy the field
// definitions in, create the table, open it, and for each row append a record,
// set its fields and post it; close the table to finish the file.
//
// The file is written in the same folder without a name (or under a hidden
// temporary one), flushed, and takes its final name only when Close succeeds.
// Destroying a table that was not closed (an export that failed half-way)
// removes it, so a failed export never leaves a partial file under the final
// name, and a file already there keeps its old content.
//
// Text values pass through OnTranslate (the export modules' OEM conversion)
// and are then written in the table's code page; the header's language-driver
// byte names that page. Every value that does not fit its column raises
// EDbfError naming the field and the record; numbers are never cut, texts
// longer than a character column are cut to its width, as dBase does.
//
// An export module's loop, in short:
//   dbf.SetFilePath(folder); dbf.SetTableName(name); dbf.SetTableLevel(4);
//   dbf.SetCodePage(inOem ? TCodePage::Cp866 : TCodePage::Windows1251);
//   dbf.FieldDefs().Add(...) for each column; dbf.CreateTable(); dbf.Open();
//   per row: dbf.Append(); dbf.Fields(i)->SetAsFloat(...) or SetAsString(...);
//   dbf.Post(); and at the end dbf.Close().

#include "dbf/DbfFieldDefs.h"
#include "dbf/DbfValue.h"
#include "rtl/CodePage.h"
#include "rtl/Event.h"
#include "rtl/Exception.h"
#include "rtl/SafeFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// Errors of the table: "TDbf.CreateTable: ...", "TDbf.SetAsFloat: field ...".
QEL_EXCEPTION_CLASS(EDbfError, Exception);

class TDbf;
class TDbfTableFile;

// The header's language-driver byte for a code page: 0x26 for CP866, 0xC9 for
// Windows-1251; 0 for a page a dBase IV table does not carry.
quint8 DbfLanguageDriverId(TCodePage page);

// One column of an open table. Setters write into the record being appended.
class TDbfField {
public:
    const QString &FieldName() const { return m_def.Name(); }
    TDbfFieldType DataType() const { return m_def.DataType(); }
    int Size() const { return m_def.Size(); }
    int Precision() const { return m_def.Precision(); }
    char NativeFieldType() const { return m_nativeType; }

    // Text: a character column takes it through OnTranslate and the code page
    // (cut to the width); a number, date or logical column reads it (number
    // texts as FormatDbfNumberText, dates as ParseDbfDateText, logicals as
    // T/Y/1/True or F/N/0/False). Empty text leaves the field blank.
    void SetAsString(const QString &value);
    // The same for a text not held in a QString (a view of a data set's
    // stored text): into a character column without a translation handler
    // the characters are written as they are, with no copy.
    void SetAsText(QStringView value);
    // Numbers: into a number column, or as text into a character column.
    void SetAsFloat(double value);
    void SetAsInteger(qint64 value);
    // Dates, into a date column only; a null date leaves the field blank.
    void SetAsDateTime(const QDateTime &value);
    void SetAsDate(const QDate &value);
    // T or F, into a logical column only.
    void SetAsBoolean(bool value);
    // Blank: the field's null.
    void Clear();

private:
    friend class TDbf;
    TDbfField(TDbf *table, const TDbfFieldDef &def, int offset);

    char *slot(const char *method) const;
    [[noreturn]] void fail(const char *method, const QString &what) const;
    [[noreturn]] void failValue(const char *method, TDbfValueResult result, const QString &shown) const;
    void writeText(const char *method, const QString &text, bool translate);
    // Writes characters already translated, in the table's code page, cut to the width.
    void writeChars(const char *method, QStringView text);

    TDbf *m_table;
    TDbfFieldDef m_def;
    int m_offset;
    char m_nativeType;
};

class TDbf {
public:
    TDbf();
    ~TDbf();
    TDbf(const TDbf &) = delete;
    TDbf &operator=(const TDbf &) = delete;

    // The folder of the file.
    const QString &FilePath() const { return m_filePath; }
    void SetFilePath(const QString &folder) { m_filePath = folder; }
    // The file's name with its extension (no folder part).
    const QString &TableName() const { return m_tableName; }
    void SetTableName(const QString &name) { m_tableName = name; }
    // The folder and the name joined.
    QString FullFileName() const;
    // With a chooser the table is a new file and replaces nothing: Close gives
    // it the table's name only while nothing exists under it, else the name
    // (a full path in the same folder) the chooser answers, asked again while
    // names are taken; TableName then holds the name taken. A name that cannot
    // be taken fails Close with the reason. Without one (the default) Close
    // replaces a file of the table's name.
    void SetNextNewName(TNameChooser next) { m_nextNewName = std::move(next); }
    // 4 (dBase IV), the only level this writer makes.
    void SetTableLevel(int level) { m_tableLevel = level; }
    // The code page texts are written in: Windows-1251 (the default) or CP866.
    TCodePage CodePage() const { return m_codePage; }
    void SetCodePage(TCodePage page) { m_codePage = page; }

    // The definitions CreateTable builds the columns from.
    TDbfFieldDefs &FieldDefs() { return m_fieldDefs; }
    const TDbfFieldDefs &FieldDefs() const { return m_fieldDefs; }

    // Called for every non-empty text stored in a character column, with the
    // text, the text to store (set to the same text before the call) and true
    // for the direction into the file. The table then writes the result in
    // its code page.
    TEvent<TDbf *, const QString &, QString &, bool> OnTranslate;

    // Checks the definitions and starts a new file (under its temporary name)
    // with the header; a table already created or open is refused.
    void CreateTable();
    // Opens the created table for appending.
    void Open();
    bool Active() const;
    // Starts a blank record; a record not yet posted is posted first.
    void Append();
    // Writes the record being appended.
    void Post();
    // Finishes the file (end marker, record count, date of the last update)
    // and gives it its final name. A record not posted is dropped. Does
    // nothing when the table is neither created nor open.
    void Close();

    // Records posted so far.
    quint32 RecordCount() const { return m_recordCount; }
    // The columns of the created or open table, in order; they belong to the
    // table and go away when it is closed.
    int FieldCount() const { return int(m_fields.size()); }
    TDbfField *Fields(int index) const;
    // The column of that name (without case); EDbfError when absent.
    TDbfField *FieldByName(const QString &name) const;
    // The column of that name, nullptr when absent.
    TDbfField *FindField(const QString &name) const;

private:
    friend class TDbfField;
    enum class State { Closed, Created, Active, Appending };

    void checkDefinitions() const;
    std::vector<char> header(QDate lastUpdate) const;
    void flushBuffer(const char *method);
    [[noreturn]] void failWriting(const char *method);
    int encodedChar(char16_t c);
    void reset();

    QString m_filePath;
    QString m_tableName;
    int m_tableLevel = 4;
    TCodePage m_codePage = TCodePage::Windows1251;
    TDbfFieldDefs m_fieldDefs;

    State m_state = State::Closed;
    TCodePage m_fileCodePage = TCodePage::Windows1251;
    std::vector<std::unique_ptr<TDbfField>> m_fields;
    int m_recordLength = 0;
    std::vector<char> m_buffer; // bytes not yet written, then the record being appended
    std::size_t m_used = 0;
    std::vector<qint16> m_charMap;
    quint32 m_recordCount = 0;
    std::unique_ptr<TDbfTableFile> m_file;
    TNameChooser m_nextNewName;
};
