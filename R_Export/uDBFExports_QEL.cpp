/*
 * Writes the rows of an export procedure's cursor into a new dBase IV table whose columns come
 * from the field definitions in DS. Prepare describes the table with NewTable, opens the procedure
 * for the period, and checks with CheckWholeNumbersFit that each whole number fits its column.
 * Only then does it create, fill through WriteRecords and close the table, which m_outDbf holds
 * only while it is being written. Texts go into the OEM page through OutDbfTranslate when
 * FInOemCoding is set, and a text the page cannot hold ends the export through RefuseText with
 * EDbfTextRefused. Each subclass supplies only its procedure name.
 */
#include "uDBFExports_QEL.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "dbf/Dbf.h"
#include "dbf/OemText.h"
#include "ora/OraStoredProc.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "rtl/LongWork.h"
#include "vcl/Forms.h"
#include "xls/BandReport.h"

#include <vector>

namespace {

// Maps a data-set field type to the table's field type. Every type ExportFieldDataType produces
// has its own case except ftString, which falls to the default; any other type, ftSmallint and
// ftWord included, also becomes a string column.
TDbfFieldType DbfType(TFieldType type)
{
    switch (type) {
    case ftInteger:
        return TDbfFieldType::Integer;
    case ftLargeint:
        return TDbfFieldType::Largeint;
    case ftCurrency:
        return TDbfFieldType::Currency;
    case ftFloat:
        return TDbfFieldType::Float;
    case ftDate:
        return TDbfFieldType::Date;
    default:
        return TDbfFieldType::String;
    }
}

// Tested on the cursor's column type, not on the table's. It decides which columns
// CheckWholeNumbersFit checks and which columns WriteRecords writes as integers.
bool IsWholeNumberField(TFieldType type)
{
    return type == ftInteger || type == ftLargeint || type == ftSmallint || type == ftWord;
}

// The first character of the text that the code page cannot hold, with its
// code ("é (U+00E9)"); empty when every character fits.
QString FirstMissingCharacter(const QString &text, TCodePage page)
{
    // Steps by code point: a high surrogate with a unit after it is tested and reported together
    // with that unit, so a character outside the basic plane is named whole. A high surrogate at
    // the very end is tested alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (CanEncode(character, page))
            continue;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // Only the bracket part is upper-cased, because toUpper binds to it before the
        // concatenation. Example: é has code 0xE9, padded to four hex digits and upper-cased,
        // giving "é (U+00E9)".
        return character + QStringLiteral(" (U+%1)").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    }
    return QString();
}

} // namespace

// The message carries the method prefix, while UserText keeps the bare text for the run's result
// list.
EDbfTextRefused::EDbfTextRefused(const QString &userText)
    : Exception(QStringLiteral("TDBFExport_QEL.WriteRecords: ") + userText), m_userText(userText)
{
}

// Compares with its own class name regardless of case, then asks the base, so a check against this
// name or any ancestor's name succeeds.
bool EDbfTextRefused::inheritsFrom(const QString &name) const
{
    return name.compare(className(), Qt::CaseInsensitive) == 0 || Exception::inheritsFrom(name);
}

TDBFExport_QEL::TDBFExport_QEL(QObject *owner, const QString &schema, TOraSession *session)
    : TEXLBaseExport_QEL(owner, schema, session)
{
}

// A table not closed goes with the module, unfinished: its temporary file is removed.
TDBFExport_QEL::~TDBFExport_QEL() = default;

// Adds, after the base components, the report component and the stored procedure. The procedure is
// bound to MainSession and named by a fixed prefix plus the subclass's ExportProcName.
void TDBFExport_QEL::CreateComponents()
{
    TEXLBaseExport_QEL::CreateComponents();
    EXLRep = new TEXLReport(this);
    EXLRep->SetName(QStringLiteral("EXLRep"));
    ExportProc = new TOraStoredProc(this);
    ExportProc->SetName(QStringLiteral("ExportProc"));
    ExportProc->SetSession(MainSession);
    ExportProc->SetStoredProcName(QStringLiteral("xxxx.") + ExportProcName());
}

void TDBFExport_QEL::Init()
{
    // ExlReport is set before the base Init runs so the base sees this module's report.
    // FUseLargeint is set after it because the base Init sets it to false; with true, a layout "N"
    // column without a comma becomes a 64-bit integer.
    ExlReport = EXLRep;
    TEXLBaseExport_QEL::Init();
    FUseLargeint = true;
}

TCustomOraQuery *TDBFExport_QEL::GetMainProc()
{
    return ExportProc;
}

// The table and the direction are ignored. NewTable installs this hook only when FInOemCoding is
// set, so in the table's use every text goes through CharToOem.
void TDBFExport_QEL::OutDbfTranslate(TDbf *, const QString &source, QString &dest, bool)
{
    dest = FInOemCoding ? CharToOem(source) : source;
}

std::unique_ptr<TDbf> TDBFExport_QEL::NewTable()
{
    auto dbf = std::make_unique<TDbf>();
    // The handler changes only texts written in the OEM page: for the other
    // page the table writes the texts as they are, without the detour.
    if (FInOemCoding)
        dbf->OnTranslate = TEvent<TDbf *, const QString &, QString &, bool>(this, &TDBFExport_QEL::OutDbfTranslate);
    // FExportFolder ends with a separator when not empty, so plain concatenation gives the full
    // path, which is then split into the table's folder and name.
    const QString fileName = FExportFolder + FExportFileName;
    dbf->SetFilePath(ExtractFilePath(fileName));
    dbf->SetTableName(ExtractFileName(fileName));
    // Level 4 gives the dBase IV format. The chooser is passed on as it is, empty when an existing
    // file may be replaced.
    dbf->SetTableLevel(4);
    dbf->SetNextNewName(FNextNewName);
    dbf->SetCodePage(FInOemCoding ? TCodePage::Cp866 : TCodePage::Windows1251);
    // One table column per DS definition, in layout order. Only text columns pass the layout
    // length; every other column passes size 0.
    for (const TFieldDef &def : DS->FieldDefs())
        dbf->FieldDefs().Add(def.Name(), DbfType(def.DataType()), def.DataType() == ftString ? def.Size() : 0);
    return dbf;
}

void TDBFExport_QEL::Prepare()
{
    // The base Prepare fills DS from the layout, so NewTable must come after it.
    TEXLBaseExport_QEL::Prepare();
    Screen()->SetCursor(crDefault);
    // The table is described before the cursor opens but created only after the checks, so an
    // empty cursor or a too-wide number leaves no file.
    std::unique_ptr<TDbf> dbf = NewTable();

    ExportProc->Close();
    ExportProc->Prepare();
    ExportProc->ParamByName(QStringLiteral("P_DATE_OF_START")).SetAsDateTime(DT1());
    ExportProc->ParamByName(QStringLiteral("P_DATE_OF_END")).SetAsDateTime(DT2());
    ExportProc->Open();
    // No rows: no file. The cleared name tells the window to record "no data".
    if (ExportProc->IsEmpty()) {
        ExportProc->Close();
        FExportFileName.clear();
        return;
    }
    CheckWholeNumbersFit(*dbf);
    m_outDbf = std::move(dbf);
    try {
        m_outDbf->CreateTable();
        m_outDbf->Open();
        WriteRecords(*m_outDbf);
        m_outDbf->Close();
        // Read back after the close because, with the new-name chooser, the table may have taken a
        // name other than the one FExportFileName held.
        FExportFileName = m_outDbf->TableName();
        // Released right after the close, so OutDbf is null again outside the writing.
        m_outDbf.reset();
        ExportProc->Close();
    } catch (...) {
        // Never finish a failed table: its temporary file goes, an older file stays.
        m_outDbf.reset();
        ExportProc->Close();
        throw;
    }
}

// Gathers the table's number columns without decimals whose cursor column has a whole-number type.
// It then scans every row and compares the number's decimal length with the column width. Example:
// a 19-digit card number in a column of width 16 is refused before the table is created.
void TDBFExport_QEL::CheckWholeNumbersFit(const TDbf &dbf)
{
    struct TColumn {
        const TField *Source;
        QString Name;
        int Width;
    };
    std::vector<TColumn> columns;
    for (const TDbfFieldDef &def : dbf.FieldDefs()) {
        const TField *source = ExportProc->FindField(def.Name());
        if (def.NativeFieldType() == 'N' && def.Precision() == 0 && source && IsWholeNumberField(source->DataType()))
            columns.push_back({source, def.Name(), def.Size()});
    }
    if (columns.empty())
        return;
    // CARD_NUM, when the cursor has it and it is not null, names the row in the message.
    const TField *card = ExportProc->FindField(QStringLiteral("CARD_NUM"));
    for (ExportProc->First(); !ExportProc->Eof(); ExportProc->Next()) {
        for (const TColumn &column : columns) {
            if (column.Source->IsNull())
                continue;
            const QString value = QString::number(column.Source->AsLargeInt());
            if (value.size() <= column.Width)
                continue;
            // When the number that is too wide is itself the card number, or no card number is at
            // hand, the shorter message is used; otherwise the message names both values.
            const QString cardNumber = card && !card->IsNull() ? QString::number(card->AsLargeInt()) : value;
            const QString text = cardNumber == value
                                     ? Format(ResStr(rstr_fmt_CardNumberTooWide), {value, column.Name, column.Width})
                                     : Format(ResStr(rstr_fmt_CardValueTooWide),
                                              {value, cardNumber, column.Name, column.Width});
            // Rewinds before raising, as the normal end of the scan does.
            ExportProc->First();
            throw Exception(QStringLiteral("TDBFExport_QEL.Prepare: ") + text);
        }
    }
    // Leaves the cursor on its first row, where WriteRecords starts anyway.
    ExportProc->First();
}

void TDBFExport_QEL::WriteRecords(TDbf &dbf)
{
    // How each table column is written, and from which cursor column, found
    // once: a missing one raises the data set's "field not found" error before
    // any record is written. A number column fed by a whole-number cursor
    // column takes the integer itself: the same bytes as its text, without
    // spelling and reading it back for every record.
    enum class TWrite { Float, Date, Integer, Text };
    struct TColumn {
        const TField *Source;
        TDbfField *Target;
        TWrite How;
    };
    std::vector<TColumn> columns;
    columns.reserve(size_t(dbf.FieldCount()));
    for (int i = 0; i < dbf.FieldCount(); ++i) {
        TDbfField *target = dbf.Fields(i);
        const TField *source = ExportProc->FieldByName(target->FieldName());
        TWrite how = TWrite::Text;
        // Type checks come first, so only a number column not typed Currency, Float or Date can
        // reach the integer case.
        if (target->DataType() == TDbfFieldType::Currency || target->DataType() == TDbfFieldType::Float)
            how = TWrite::Float;
        else if (target->DataType() == TDbfFieldType::Date)
            how = TWrite::Date;
        else if (target->NativeFieldType() == 'N' && IsWholeNumberField(source->DataType()))
            how = TWrite::Integer;
        columns.push_back({source, target, how});
    }

    using TKind = TDataSet::TStoredValue::TKind;
    int written = 0;
    for (ExportProc->First(); !ExportProc->Eof(); ExportProc->Next()) {
        // A long table is long work: the windows paint, and a cancel ends it unfinished.
        if ((++written & 4095) == 0) LongWorkCheckpoint();
        // Appended and posted once per cursor row. A null value skips the assignment, so that
        // field of the new record stays unset.
        dbf.Append();
        for (const TColumn &column : columns) {
            // The stored value as it is where it needs no conversion, the
            // field's own reads otherwise.
            const TDataSet::TStoredValue stored = ExportProc->StoredValue(column.Source);
            if (stored.Kind == TKind::Null)
                continue;
            switch (column.How) {
            case TWrite::Float:
                if (stored.Kind == TKind::Float)
                    column.Target->SetAsFloat(stored.Float);
                else
                    column.Target->SetAsFloat(column.Source->AsFloat());
                break;
            case TWrite::Date:
                if (stored.Kind == TKind::JulianDay)
                    column.Target->SetAsDate(QDate::fromJulianDay(stored.Integer));
                else
                    column.Target->SetAsDateTime(column.Source->AsDateTime());
                break;
            case TWrite::Integer:
                if (stored.Kind == TKind::Integer)
                    column.Target->SetAsInteger(stored.Integer);
                else
                    column.Target->SetAsInteger(column.Source->AsLargeInt());
                break;
            case TWrite::Text:
                try {
                    if (stored.Kind == TKind::Text)
                        column.Target->SetAsText(stored.Text);
                    else
                        column.Target->SetAsString(column.Source->AsString());
                } catch (const EDbfError &) {
                    // Only a character column's write error is treated as a refused text. The same
                    // error on any other text column is raised unchanged.
                    if (column.Target->NativeFieldType() != 'C')
                        throw;
                    // RefuseText never returns, so the break is reached only after a successful
                    // write.
                    RefuseText(*column.Target, *column.Source);
                }
                break;
            }
        }
        dbf.Post();
    }
}

// Rebuilds a readable reason from the source value rather than from the error that was caught.
void TDBFExport_QEL::RefuseText(const TDbfField &target, const TField &source) const
{
    const TCodePage page = FInOemCoding ? TCodePage::Cp866 : TCodePage::Windows1251;
    const QString text = source.AsString();
    // In OEM mode the text is converted first, so the page check sees what the table tried to
    // write. If no single character fails, the whole text is shown instead.
    QString character = FirstMissingCharacter(FInOemCoding ? CharToOem(text) : text, page);
    if (character.isEmpty())
        character = text;
    // The client by name and number where the cursor has them, else by the
    // record's place in the table.
    const TField *name = ExportProc->FindField(QStringLiteral("CLIENT"));
    const TField *number = ExportProc->FindField(QStringLiteral("CLIENT_ID"));
    QString client;
    if (name && !name->IsNull())
        client = u'"' + name->AsString() + QStringLiteral("\" ");
    if (number && !number->IsNull())
        client += u'(' + RusEng(QStringLiteral("№ "), QStringLiteral("No. ")) + number->AsString() + u')';
    else
        client += u'(' + RusEng(QStringLiteral("запись "), QStringLiteral("record ")) + QString::number(ExportProc->RecNo()) + u')';
    throw EDbfTextRefused(Format(ResStr(rstr_fmtmsg_DbfTextRefused),
                                 {client, target.FieldName(), character, CodePageName(page)}));
}
