// The dictionary of the report module: the standard fields, the formatted
// entries and their dispatch, the start and the end of a build and the
// formula hooks.

#include "EXLBaseReport.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "rtl/DateTime.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

void TEXLBaseReportDM::AddFieldToDict(TEXLReport *report, const QString &fieldName, const QString &text)
{
    QEL_ASSERT(report, QStringLiteral("TEXLBaseReportDM.AddFieldToDict: exlRep = nil\r\n"));
    QEL_ASSERT(!fieldName.isEmpty(), QStringLiteral("TEXLBaseReportDM.AddFieldToDict: FieldName is not defined\r\n"));
    TEXLDictField *field = report->Dictionary().Find(fieldName);
    if (!field)
        field = report->Dictionary().Add(fieldName);
    field->SetText(text);
}

void TEXLBaseReportDM::DelFieldToDict(TEXLReport *report, const QString &fieldName)
{
    QEL_ASSERT(report, QStringLiteral("TEXLBaseReportDM.DelFieldToDict: exlRep = nil\r\n"));
    QEL_ASSERT(!fieldName.isEmpty(), QStringLiteral("TEXLBaseReportDM.DelFieldToDict: FieldName is not defined\r\n"));
    TEXLDictField *field = report->Dictionary().Find(fieldName);
    if (!field)
        return;
    // A formatted entry that goes leaves the dispatch lists too.
    const qsizetype at = m_formatEntries.indexOf(field);
    if (at >= 0) {
        m_formatEntries.removeAt(at);
        m_formatFields.removeAt(at);
    }
    report->Dictionary().Delete(fieldName);
}

void TEXLBaseReportDM::FillDict()
{
    BeforeFillDict();
    AddFieldToDict(QStringLiteral("Title"), m_title);
    AddFieldToDict(QStringLiteral("DT1"), FormatDateTime(DateTimeFormat, DT1()));
    AddFieldToDict(QStringLiteral("DT2"), FormatDateTime(DateTimeFormat, DT2()));
    const QString buildTime = FormatDateTime(DateTimeFormat, BuildTimeKnown ? BuildTime : Now());
    AddFieldToDict(QStringLiteral("DTReport"), buildTime);
    QString caption;
    GetDateCaption(caption);
    AddFieldToDict(QStringLiteral("DateCaption"), caption);
    PrepareFormatEntries();
    StampFormedCaption(buildTime);
    m_prepared = true;
}

// The footer caption "Сформировано" names the date and time of the build after it.
void TEXLBaseReportDM::StampFormedCaption(const QString &buildTime)
{
    TEXLDictField *formed = ExlReport->Dictionary().Find(DictPrefix + QStringLiteral("Formed"));
    if (!formed || formed->Text().isEmpty())
        return;
    QString text = formed->Text();
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon >= 0)
        text.truncate(colon);
    formed->SetText(text + QStringLiteral(": ") + buildTime);
}

void TEXLBaseReportDM::PrepareFormatEntries()
{
    AddCaptionGroups();
    // Made anew at each fill, so that a second FillDict keeps one entry per field.
    m_formatEntries.clear();
    m_formatFields.clear();
    const QString prefix = DictPrefix + FormatPrefix;
    TEXLReportDictionary &dict = ExlReport->Dictionary();
    for (int i = 0; i < dict.Count(); ++i) {
        TEXLDictField *entry = dict.Items(i);
        if (!entry->Name().startsWith(prefix, Qt::CaseSensitive) || !entry->Text().contains(u'%'))
            continue;
        TField *field = nullptr;
        FindFormatField(entry, field);
        if (field) {
            m_formatEntries.append(entry);
            m_formatFields.append(field);
        }
        if (!m_dispatchInstalled) {
            m_savedDictValue = ExlReport->OnGetDictValue;
            ExlReport->OnGetDictValue =
                TEvent<TEXLReport *, const QString &, QVariant &, bool &>(this, &TEXLBaseReportDM::FormatDispatch);
            m_dispatchInstalled = true;
        }
    }
}

void TEXLBaseReportDM::FormatDispatch(TEXLReport *report, const QString &fieldName, QVariant &value, bool &supplied)
{
    for (qsizetype i = 0; i < m_formatEntries.size(); ++i) {
        if (m_formatEntries.at(i)->Name() != fieldName)
            continue;
        if (m_formatFields.at(i)) {
            FormatFieldValue(m_formatEntries.at(i), m_formatFields.at(i), value);
            supplied = true;
        }
        break;
    }
    if (m_savedDictValue)
        m_savedDictValue(report, fieldName, value, supplied);
}

void TEXLBaseReportDM::FormatFieldValue(TEXLDictField *entry, TField *field, QVariant &value)
{
    // The entry's text is a caption, not a format pattern: the value goes into
    // its first "%s" and every other character stays as it stands.
    QString text = entry->Text();
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, field->AsString());
    value = text;
}

void TEXLBaseReportDM::FindFormatField(TEXLDictField *, TField *&field)
{
    field = nullptr;
}

// Before the module's own handler: the template's money and quantity cells
// take the formats of the server's digit settings (the module's
// SetNumberFormat calls come after and have the last word), and a Russian
// report's dates carry their locale, so that a month heading reads in Russian
// whatever the viewer's language.
void TEXLBaseReportDM::OnBuilderBeforeBuild(TEXLReport *report)
{
    if (TWorksheet *tpl = report->TemplateSheet()) {
        tpl->Workbook()->SetDateFormatLocale(IsUserLangRussian() ? QStringLiteral("[$-419]") : QString());
        if (DigitsFromServer)
            ApplyDigitFormats(*tpl);
    }
    if (m_savedBeforeBuild)
        m_savedBeforeBuild(report);
}

void TEXLBaseReportDM::OnBuilderAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    DoAfterBuild(report, sheet, colCount, rowCount);
}

void TEXLBaseReportDM::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    RowCount = rowCount;
    ColCount = colCount;
    Built = true;
    if (m_savedAfterBuild)
        m_savedAfterBuild(report, sheet, colCount, rowCount);
    // The workbook model has no clipboard mode and no selection: nothing to
    // switch off and no cell to select.
    BuildTimeKnown = true;
    BuildTime = Now();
}

void TEXLBaseReportDM::DetectFormulaLocale(TEXLReport *)
{
    // Formulas are kept in the invariant form the file format uses.
    LocalIfName = QStringLiteral("IF");
}

void TEXLBaseReportDM::LocalizeFormula(QString &value)
{
    if (!value.contains(QStringLiteral("IF("), Qt::CaseInsensitive))
        return;
    value.replace(u';', u',');
    value.replace(QStringLiteral("IF("), LocalIfName + u'(', Qt::CaseInsensitive);
}
