#include "udmexlByDiscount2.h"

#include "uEXLOperation.h"
#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/ControlsOff.h"
#include "data/DataSetFilterKeeper.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int kServiceNameSize = 20;
constexpr int kFirstPercentCol = 5; // E
constexpr int kHeadRow = 7;
constexpr int kDetailRow = 12;
constexpr int kFooterRow = 15;
constexpr int kSummaryRow = 17;

// Excel's edge, line and weight constants.
constexpr int kEdgeLeft = 7;
constexpr int kEdgeTop = 8;
constexpr int kEdgeBottom = 9;
constexpr int kEdgeRight = 10;
constexpr int kContinuous = 1;
constexpr int kThin = 2;
constexpr int kMedium = -4138;

// L(x): the letters of sheet column x + 5 (L(0) is E).
QString L(int x)
{
    return ColumnToStr(x + kFirstPercentCol);
}

QString Cell(int x, int row)
{
    return L(x) + QString::number(row);
}

} // namespace

void TdmexlByDiscount2::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    DefineFields();

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("ReportByDiscount2"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:F7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A12:F12"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A17:F28"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A15:F15"))->SetGroupNumber(1);
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:F10"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());
    ExlRep->Dictionary().Add(QStringLiteral("RoundPercent"), QStringLiteral("2"));

    ospReportByDiscount2 = new TOraStoredProc(this);
    ospReportByDiscount2->SetName(QStringLiteral("ospReportByDiscount2"));
    ospReportByDiscount2->SetSession(MainSession);
    ospReportByDiscount2->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_DISCOUNT_BALANSE"));
}

void TdmexlByDiscount2::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TdmexlByDiscount2::ExlRepBeforeBuild);
}

void TdmexlByDiscount2::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("ReportByDiscount2"));
}

void TdmexlByDiscount2::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TdmexlByDiscount2::GetMainProc()
{
    return ospReportByDiscount2;
}

QString TdmexlByDiscount2::PercentKey(double percent, int round)
{
    return FormatFloat(QStringLiteral("000.") + QString(round, u'0'), percent);
}

QString TdmexlByDiscount2::PercentHeading(const QString &key, int round)
{
    return FormatFloat(QStringLiteral("##0.") + QString(round, u'0'), StrToFloat(key)) + u'%';
}

// The data set's fields for the current percents: the object and service, then
// a SUMPRICE_k and DISCOUNT_k pair per percent.
void TdmexlByDiscount2::DefineFields()
{
    DS->Close();
    DS->ClearFields();
    DS->FieldDefs().Clear();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("ID"), ftFloat);
    defs.Add(QStringLiteral("POS_FULLNAME"), ftString, 120);
    defs.Add(QStringLiteral("EMITENT_ID"), ftFloat);
    defs.Add(QStringLiteral("FILIAL_ID"), ftFloat);
    defs.Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
    defs.Add(QStringLiteral("SERVICE_ID"), ftInteger);
    defs.Add(QStringLiteral("SERVICE_NAME"), ftString, kServiceNameSize);
    for (int k = 1; k <= FPercentCount; ++k) {
        defs.Add(QStringLiteral("SUMPRICE_%1").arg(k), ftFloat);
        defs.Add(QStringLiteral("DISCOUNT_%1").arg(k), ftFloat);
    }
}

// The percents are collected first from every object of the list, marked or
// not; the counted objects keep their cursor rows, and the data set is laid out
// and filled from them afterwards. A percent met only at an object that is not
// counted gets a column that stays empty.
void TdmexlByDiscount2::Prepare()
{
    FRound = RepParam(QStringLiteral("DSCNTRound"))->GetAsInteger();
    FKeyZeros = QString(std::max(FRound, 0), u'0');
    FPercents.clear();
    FPercentCount = 0;
    m_rows.clear();
    CollectListPercents();
    DefineFields();
    TEXLBaseQelRep_POS::Prepare();
    std::sort(FPercents.begin(), FPercents.end());
    FPercentCount = int(FPercents.size());
    DefineFields();
    DS->CreateDataSet();
    FillFromRows();
    m_rows.clear();
}

void TdmexlByDiscount2::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    AddFieldToDict(QStringLiteral("RoundPercent"), QString::number(FRound));
}

void TdmexlByDiscount2::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    ospReportByDiscount2->ParamByName(QStringLiteral("PROUND")).SetValue(FRound);
    ospReportByDiscount2->ParamByName(QStringLiteral("IS_DETAILSERVICE")).SetValue(1);
}

void TdmexlByDiscount2::AddPercentKey(const QVariant &percent)
{
    const QString key = PercentKey(percent.toDouble(), FRound);
    if (!FPercents.contains(key))
        FPercents << key;
}

// Runs the procedure for each row of the report's list, whatever its mark, and
// adds the keys of the percents it gives. During a run the list is filtered to
// its marked rows (the run loop's filter): the walk takes the filter off, and
// puts the filter and the current row back as they were, as the run loop goes
// on from them.
void TdmexlByDiscount2::CollectListPercents()
{
    TDataSet *list = DataSet.data();
    if (!list || !list->Active())
        return;
    const bool group = RepParam(QStringLiteral("ISGroup"))->GetAsBoolean();
    const auto idOf = [list](const char *name) {
        const TField *field = list->FindField(QLatin1String(name));
        return field ? field->AsFloat() : 0.0;
    };
    const TControlsOff quiet(list);
    const TBookmark kept = list->GetBookmark();
    TDataSetFilterKeeper filter(list);
    const auto restore = [&] {
        filter.Restore();
        if (list->BookmarkValid(kept))
            list->GotoBookmark(kept);
    };
    TOraStoredProc *c = ospReportByDiscount2;
    try {
        list->SetFiltered(false);
        for (list->First(); !list->Eof(); list->Next()) {
            c->Close();
            SetProcParam(QStringLiteral("PDATEOFSTART"), DT1());
            SetProcParam(QStringLiteral("PDATEOFEND"), DT2());
            SetProcParam(QStringLiteral("PID_POS"), idOf("ID"));
            SetProcParam(QStringLiteral("IS_Group"), group ? 1 : 0);
            SetProcParam(QStringLiteral("PID_POS_EMT"), idOf("EMITENT_ID"));
            SetProcParam(QStringLiteral("PID_POS_FIL"), idOf("FILIAL_ID"));
            SetProcParam(QStringLiteral("PROUND"), FRound);
            SetProcParam(QStringLiteral("IS_DETAILSERVICE"), 1);
            c->Open();
            for (; !c->Eof(); c->Next())
                AddPercentKey(c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->Value());
        }
        c->Close();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TdmexlByDiscount2::Collect(TDBItem *item)
{
    const QVariantList id = item->ID().toList();
    const auto param = [this](const char *name) {
        const TOraParam *p = ospReportByDiscount2->FindParam(QLatin1String(name));
        return p ? p->Value().toInt() : 0;
    };
    TCursorRow row;
    row.Id = id.value(0).toDouble();
    row.Caption = item->GetCaption();
    row.Emitent = FGroupMode ? 0 : param("PID_POS_EMT");
    row.Filial = FGroupMode ? 0 : param("PID_POS_FIL");
    row.Find = id.value(FGroupMode ? 9 : 4).toString();
    TOraStoredProc *c = ospReportByDiscount2;
    for (c->First(); !c->Eof(); c->Next()) {
        row.ServiceId = c->FieldByName(QStringLiteral("Service_ID"))->AsInteger();
        row.ServiceName = c->FieldByName(QStringLiteral("Service_Name"))->AsString().left(kServiceNameSize);
        row.Percent = c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->Value();
        row.SumPrice = c->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat();
        AddPercentKey(row.Percent);
        m_rows.push_back(row);
    }
}

void TdmexlByDiscount2::FillDS_Pos(TDBItem *item)
{
    Collect(item);
}

void TdmexlByDiscount2::FillDS_GrPos(TDBItem *item)
{
    Collect(item);
}

// One data set row per object and service, in the order they came; the
// turnovers of rows whose percents share a key add up in that key's column.
void TdmexlByDiscount2::FillFromRows()
{
    constexpr int kFixed = 7;
    std::vector<QVariantList> records;
    QHash<QString, int> index;
    for (const TCursorRow &row : m_rows) {
        const QString id = QString::number(row.Id.toDouble(), 'g', 17) + u'/' + QString::number(row.ServiceId);
        auto found = index.constFind(id);
        if (found == index.constEnd()) {
            QVariantList record{row.Id, row.Caption, row.Emitent, row.Filial, row.Find, row.ServiceId, row.ServiceName};
            for (int k = 0; k < 2 * FPercentCount; ++k)
                record << QVariant();
            found = index.insert(id, int(records.size()));
            records.push_back(record);
        }
        const int p = FPercents.indexOf(PercentKey(row.Percent.toDouble(), FRound));
        if (p < 0)
            continue;
        QVariantList &record = records[*found];
        QVariant &sum = record[kFixed + 2 * p];
        sum = sum.isNull() ? row.SumPrice : sum.toDouble() + row.SumPrice;
        record[kFixed + 2 * p + 1] = row.Percent;
    }
    for (const QVariantList &record : records)
        DS->AppendRecord(record);
}

void TdmexlByDiscount2::ExlRepBeforeBuild(TEXLReport *)
{
    const int n = FPercentCount;
    SetNumberFormat(QStringLiteral("E12;E15;E17"), QVariant(), nfkCost);
    for (TWorksheet *sheet : {ExlRep->ReportSheet(), ExlRep->TemplateSheet()}) {
        if (!sheet)
            continue;
        if (FGroupMode)
            sheet->SetValue(kHeadRow, 3, QStringLiteral("#resPOSGrp"));
        if (n > 0)
            sheet->InsertColumns(kFirstPercentCol + 1, n);
        for (int i = 1; i <= n + 1; ++i) {
            const QString head = Cell(i - 1, kHeadRow);
            for (const int edge : {kEdgeLeft, kEdgeTop, kEdgeBottom, kEdgeRight})
                sheet->SetBorder(head, edge, kContinuous, edge == kEdgeLeft ? kThin : kMedium);
            for (const int edge : {kEdgeLeft, kEdgeTop, kEdgeBottom, kEdgeRight})
                sheet->SetBorder(Cell(i - 1, kDetailRow), edge, kContinuous, kThin);
            sheet->SetBorder(Cell(i - 1, kFooterRow), kEdgeTop, kContinuous, kThin);
            sheet->SetBorder(Cell(i - 1, kSummaryRow), kEdgeTop, kContinuous, kMedium);
            const int col = i - 1 + kFirstPercentCol;
            sheet->SetText(kHeadRow, col, i <= n ? PercentHeading(FPercents.at(i - 1), FRound) : QStringLiteral("#resTotal"));
            // The cells of the detail, footer and summary rows go into the
            // template only: the builder writes the sheet from the template's
            // bands, and a reference or formula left on the written sheet
            // would stay, unresolved, in whatever row the build puts there.
            if (sheet != ExlRep->TemplateSheet())
                continue;
            if (i <= n) {
                sheet->SetText(kDetailRow, col, QStringLiteral("#ds.SUMPRICE_%1").arg(i));
                for (const int row : {kFooterRow, kSummaryRow})
                    sheet->SetText(row, col, QStringLiteral("#SUM(ds.SUMPRICE_%1)").arg(i));
                continue;
            }
            for (const int row : {kDetailRow, kFooterRow, kSummaryRow}) {
                if (n > 0)
                    sheet->SetFormula(row, col, QStringLiteral("=SUM(%1:%2)").arg(Cell(0, row), Cell(n - 1, row)));
                else
                    sheet->SetValue(row, col, QVariant());
            }
        }
    }
    // Every band reaches the last column, keeping its rows.
    const QString last = L(n + 3);
    const struct {
        const char *Band;
        int First;
        int Last;
    } ranges[] = {{"Title", 1, 7}, {"GroupHeader1", 10, 10}, {"MasterData", 12, 12}, {"GroupFooter1", 15, 15}, {"Summary", 17, 28}};
    for (const auto &r : ranges)
        if (TEXLReportBand *b = ExlRep->Bands().FindBand(QLatin1String(r.Band)))
            b->SetRange(QStringLiteral("A%1:%2%3").arg(r.First).arg(last).arg(r.Last));
}
