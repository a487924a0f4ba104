/*
 * Builds the Excel report of the condition dialog's results. CreateComponents lays out a client
 * data set whose ten columns mirror the values AddResultRow appends, and the template bands that
 * group them. DataModuleCreate makes that report the base's report and hands the base AddResultRow
 * as its item factory. Prepare drops the bands that the CardGroups and CardDetail choice does not
 * use and empties DS, and BeforeBuild and DoAfterBuild adjust the sheet for the same choice.
 * RunMetricsReport sets the options, runs Prepare and Show, and frees the report on every exit.
 */
#include "uEXLQel_Metrics_SelObject.h"

#include "uComFunctions.h"
#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "vcl/Forms.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <QScopeGuard>

namespace {
constexpr int kWhereEntries = 9;
const QString kSheet = QStringLiteral("Metrics_SelObject");
} // namespace

QStringList WhereSelectEntries(const QStringList &lines)
{
    QStringList entries;
    for (int i = 0; i < kWhereEntries; ++i)
        entries << lines.value(i);
    if (lines.size() > kWhereEntries)
        entries[kWhereEntries - 1] = lines.mid(kWhereEntries - 1).join(QStringLiteral("; "));
    return entries;
}

TEXLQel_Metrics_SelObject::TEXLQel_Metrics_SelObject(QObject *owner, const QStringList *lines, TDataSet *dataSet,
                                                     const QString &shema, TOraSession *session)
    : TEXLBaseQvComReport_Qel(owner, dataSet, shema, session), m_lines(lines)
{
}

void TEXLQel_Metrics_SelObject::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    DS = new TClientDataSet(this);
    DS->SetName(QStringLiteral("DS"));
    // These ten fields are in the same order as the values AddResultRow appends, so the two lists
    // must change together.
    DS->FieldDefs().Add(QStringLiteral("GROUP_NAME_1"), ftString, 50);
    DS->FieldDefs().Add(QStringLiteral("GROUP_NAME_2"), ftString, 50);
    DS->FieldDefs().Add(QStringLiteral("OBJECT"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("CARD_COUNT"), ftInteger);
    for (const char *name : {"TRN_COUNT", "COUNT_TYPE_SERVICE", "SUM_AMOUNT", "SUM_BEFORE_SUMPRICE", "SUM_DISCOUNT",
                             "SUM_AFTER_SUMPRICE"})
        DS->FieldDefs().Add(QLatin1String(name), ftFloat);
    DS->CreateDataSet();

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplSheet(kSheet);
    ExlRep->SetDataSet(DS);
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:P15"));
    // Each group header names its footer by text, so the footer bands added below must keep
    // exactly these names and group numbers.
    TEXLReportBand *group1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A19:P19"));
    group1->SetGroupNumber(1);
    group1->SetGroupField(QStringLiteral("GROUP_NAME_1"));
    group1->SetFooterBand(QStringLiteral("GroupFooter1 - GH1"));
    TEXLReportBand *group2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A20:P20"));
    group2->SetGroupNumber(2);
    group2->SetGroupField(QStringLiteral("GROUP_NAME_2"));
    group2->SetFooterBand(QStringLiteral("GroupFooter2 - GH2"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A22:P22"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2 - GH2"), QStringLiteral("A24:P24"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1 - GH1"), QStringLiteral("A25:P25"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A28:P40"));
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, [this](TEXLReport *report) { BeforeBuild(report); });
}

void TEXLQel_Metrics_SelObject::DataModuleCreate()
{
    TEXLBaseQvComReport_Qel::DataModuleCreate();
    ExlReport = ExlRep;
    SetCountByItems(true);
    // The first data set argument is ignored; each call yields the item that AddResultRow builds.
    prCreateClientItem = [this](TDataSet *, TDataSet *data) { return AddResultRow(data); };
}

void TEXLQel_Metrics_SelObject::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    // The template workbooks are .xlsx files of the same stem.
    SetTemplateName(ChangeFileExt(QStringLiteral("QEL_OthersRep.xls"), QStringLiteral(".xlsx")));
    AddFieldToDict(QStringLiteral("DateCaption"), QString());
    // The sheet is set again after the base Init, so this is the template sheet in force.
    ExlRep->SetTemplSheet(kSheet);
}

void TEXLQel_Metrics_SelObject::AddCaptionGroups()
{
    TEXLBaseQvComReport_Qel::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F1Eu);
}

void TEXLQel_Metrics_SelObject::AddLegendFlags()
{
    LegendFlags = ReportXZ.LegendMaskB;
}

void TEXLQel_Metrics_SelObject::ReadOptions()
{
    AddFieldToDict(QStringLiteral("SELECT_OBJECT"), ReportXZ.ObjectCaption);
    // With no lines all nine WhereSelect entries are still written, each one empty.
    const QStringList entries = WhereSelectEntries(m_lines ? *m_lines : QStringList());
    for (int i = 0; i < entries.size(); ++i)
        AddFieldToDict(QStringLiteral("WhereSelect%1").arg(i + 1), entries.at(i));
}

void TEXLQel_Metrics_SelObject::Prepare()
{
    TEXLBaseQvComReport_Qel::Prepare();
    // Without card groups all four group bands go; with groups but no detail only GroupHeader2
    // goes and both footers stay.
    if (!CardGroups) {
        for (const char *band : {"GroupFooter1 - GH1", "GroupFooter2 - GH2", "GroupHeader1", "GroupHeader2"})
            DeleteBand(QLatin1String(band));
    } else if (!CardDetail) {
        DeleteBand(QStringLiteral("GroupHeader2"));
    }
    // Recreating DS drops the rows of an earlier Prepare before CountDataCallback runs.
    DS->Close();
    DS->CreateDataSet();
    DS->Open();
    CountDataCallback();
    Screen()->SetCursor(crDefault);
}

// One report row per marked result row, whether or not the item list takes
// the item (two objects of one name both appear).
std::unique_ptr<TDBItem> TEXLQel_Metrics_SelObject::AddResultRow(TDataSet *data)
{
    const auto field = [data](const char *name) { return data->FieldByName(QLatin1String(name)); };
    std::unique_ptr<TDBItem> item;
    // Without groups, or with detail, the item is keyed by the row's Caption and labelled with
    // LabelText before it; otherwise it is keyed and labelled by SUBGROUPNAME. The key's first
    // element fills the OBJECT column.
    if (!CardGroups || CardDetail) {
        const QString caption = field("Caption")->AsString();
        item = std::make_unique<TDBItem>(QVariant(QVariantList{caption}), ReportXZ.LabelText + caption);
    } else {
        const QString subGroup = field("SUBGROUPNAME")->AsString();
        item = std::make_unique<TDBItem>(QVariant(QVariantList{subGroup}), subGroup);
    }
    DS->AppendRecord({field("GROUPNAME")->AsVariant(), field("SUBGROUPNAME")->AsVariant(),
                      item->ID().toList().value(0), field("CARD_COUNT")->AsVariant(), field("TRN_CARD")->AsVariant(),
                      field("COUNT_TYPE_SERVICE")->AsVariant(), field("SUM_AMOUNT")->AsVariant(),
                      field("SUM_BEFORE_SUMPRICE")->AsVariant(), field("SUM_DISCOUNT")->AsVariant(),
                      field("SUM_AFTER_SUMPRISE")->AsVariant()});
    return item;
}

void TEXLQel_Metrics_SelObject::BeforeBuild(TEXLReport *report)
{
    // Only with groups and no detail, cell (15, 6) of both the template and the report sheet gets
    // the sub-group caption; a sheet that is not present is skipped.
    if (CardGroups && !CardDetail) {
        for (TWorksheet *sheet : {report->TemplateSheet(), report->ReportSheet()})
            if (sheet)
                sheet->SetValue(15, 6, ResStr(rstr_CardsSubGroups));
    }
    SetNumberFormat(QStringLiteral("J22"), QStringLiteral("J28"), nfkAmount);
    SetNumberFormat(QStringLiteral("K22"), QStringLiteral("M28"), nfkCost);
}

void TEXLQel_Metrics_SelObject::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQvComReport_Qel::DoAfterBuild(report, sheet, colCount, rowCount);
    // Zero width hides a column: columns 4 and 5 without groups, and only column 5 with groups but
    // no detail, in the same cases in which Prepare drops bands.
    if (!CardGroups) {
        sheet->SetColumnWidth(4, 0);
        sheet->SetColumnWidth(5, 0);
    } else if (!CardDetail) {
        sheet->SetColumnWidth(5, 0);
    }
}

void RunMetricsReport(QObject *owner, const QStringList &lines, TDataSet *result, TOraSession *session,
                      const QString &shema, const TReportXZ &texts, bool cardGroups, bool cardDetail,
                      const QDateTime &begin, const QDateTime &end)
{
    auto *report = Create<TEXLQel_Metrics_SelObject>(owner, &lines, result, shema, session);
    // The report holds a pointer to lines; this guard calls Free on every exit, normal or thrown,
    // while lines is still alive.
    auto release = qScopeGuard([report] { report->Free(); });
    try {
        report->ReportXZ = texts;
        report->CardGroups = cardGroups;
        report->CardDetail = cardDetail;
        result->DisableControls();
        {
            // The inner guard re-enables the data set's controls when Prepare ends, even by an
            // exception, and before Show runs.
            auto enable = qScopeGuard([result] { result->EnableControls(); });
            report->SetPeriod(begin, end);
            report->SetTitle(texts.ReportTitle);
            report->Prepare();
        }
        report->Show();
    } catch (const std::exception &e) {
        // Only std::exception is caught: the box names the routine and the user-language error
        // text, then the rethrow passes the failure on while the outer guard still frees the
        // report.
        MsgBox(Format(ResStr(rstr_rep_not_Formed), {QStringLiteral("uSelectXZ.GetEXLReport_Metrics_SelObject\r\n") +
                                                     UserLangErrorText(QString::fromUtf8(e.what()))}),
               QString(), mbkError);
        throw;
    }
}
