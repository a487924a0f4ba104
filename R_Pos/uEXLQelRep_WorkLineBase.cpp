/*
 * Shared base for the work-line reports. CreateComponents builds the report and two cursor
 * procedures, one per point of service and one per group; subclasses then call DefineFields and
 * AddSheetBands. DataModuleCreate registers Load as the count step. Load runs the procedure chosen
 * by FGroupMode once and hands each row to the subclass's AppendRow. At build time, amount totals
 * are blanked unless FSumAmount is set, and rows queued in m_hideAfterBuild are hidden once the
 * sheet is done.
 */
#include "uEXLQelRep_WorkLineBase.h"

#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

void TEXLQelRep_WorkLineBase::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());
    const auto function = [this](const char *name, const char *text) {
        auto *proc = new TOraStoredProc(this);
        proc->SetName(QLatin1String(name));
        proc->SetSession(MainSession);
        proc->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.") + QLatin1String(text));
        return proc;
    };
    SP_GET_INTPOS_BLNS_WORKLINE = function("SP_GET_INTPOS_BLNS_WORKLINE", "GET_INTPOS_BLNS_WORKLINE");
    SP_GET_GROUPINTPOS_BLNS_WORKLINE = function("SP_GET_GROUPINTPOS_BLNS_WORKLINE", "GET_GROUPINTPOS_BLNS_WORKLINE");
}

void TEXLQelRep_WorkLineBase::AddSheetBands(const QString &sheet, const QString &lastCol, const QList<QPair<int, int>> &headerRows,
                                            const QList<QPair<int, int>> &footerRows, int titleLast, int detailRow,
                                            QPair<int, int> summary)
{
    // For example, range(10, 11) with lastCol "M" gives "A10:M11".
    const auto range = [&lastCol](int first, int last) { return QStringLiteral("A%1:%2%3").arg(first).arg(lastCol).arg(last); };
    m_sheet = sheet;
    ExlRep->SetTemplSheet(sheet);
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), range(1, titleLast));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), range(detailRow, detailRow));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), range(summary.first, summary.second));
    // Footers from the innermost level out, headers from the outermost in.
    // A work line is told apart by its number: work lines of one point of service can share a name.
    static const char *const kFields[] = {"ID_GROUP", "POS", "ID_WORKLINE", "ID_SERVICE"};
    // Level N becomes GroupFooterN. With footerRows {{25,26},{22,23},{20,20}}, GroupFooter3 is
    // added first at A20:M20, then GroupFooter2 at A22:M23 and GroupFooter1 at A25:M26.
    for (int level = int(footerRows.size()); level >= 1; --level) {
        const auto &[first, last] = footerRows.at(level - 1);
        bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter%1").arg(level), range(first, last))->SetGroupNumber(level);
    }
    // Level N breaks on kFields[N-1], so at most four header levels are possible. Each header
    // names GroupFooterN, so the footer list needs at least as many entries.
    for (int level = 1; level <= int(headerRows.size()); ++level) {
        const auto &[first, last] = headerRows.at(level - 1);
        TEXLReportBand *band = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader%1").arg(level), range(first, last));
        band->SetGroupNumber(level);
        band->SetGroupField(QLatin1String(kFields[level - 1]));
        band->SetFooterBand(QStringLiteral("GroupFooter%1").arg(level));
    }
}

void TEXLQelRep_WorkLineBase::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnSetCellValue =
        TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(this, &TEXLQelRep_WorkLineBase::ExlRepSetCellValue);
    SetCountDataProc([this] { Load(); });
}

void TEXLQelRep_WorkLineBase::Init()
{
    // The sheet recorded by AddSheetBands is applied after the base Init, so AddSheetBands must
    // have run before Init.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(m_sheet);
}

void TEXLQelRep_WorkLineBase::DefineFields(std::initializer_list<TFieldDef> own)
{
    static const TFieldDef kLine[] = {{"POS", ftFloat, 0, true},
                                      {"POS_FULLNAME", ftString, 500, false},
                                      {"TERMINAL", ftFloat, 0, true},
                                      {"ID_WORKLINE", ftFloat, 0, true},
                                      {"WORKLINE_NAME", ftString, 100, true},
                                      {"AMOUNT", ftFloat, 0, false},
                                      {"BEFORE_SUMPRICE", ftFloat, 0, false},
                                      {"DISCOUNT", ftFloat, 0, false},
                                      {"AFTER_SUMPRICE", ftFloat, 0, false},
                                      {"ID_SERVICE", ftFloat, 0, false},
                                      {"SERVICE", ftString, 100, false}};
    static const TFieldDef kGroup[] = {{"ID_GROUP", ftInteger, 0, false}, {"GRPOS_FULLNAME", ftString, 500, false}};
    // Required comes from the defs, so in kLine it is POS, TERMINAL, ID_WORKLINE and
    // WORKLINE_NAME.
    const auto add = [this](const TFieldDef &def) {
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size, def.Required);
    };
    // DS gets the eleven kLine fields, then the caller's own, then the two group fields. For the
    // detail report that is 11 + 5 + 2 = 18 fields, which its AppendRow must match by position.
    for (const TFieldDef &def : kLine)
        add(def);
    for (const TFieldDef &def : own)
        add(def);
    for (const TFieldDef &def : kGroup)
        add(def);
}

QVariantList TEXLQelRep_WorkLineBase::LineValues(TOraStoredProc *cursor)
{
    QVariantList values;
    // These are nine values, stopping before ID_SERVICE. The service pair comes from the subclass,
    // because the totals cursor may not have it.
    for (const char *name : {"POS", "POS_FULLNAME", "TERMINAL", "ID_WORKLINE", "WORKLINE_NAME", "AMOUNT",
                             "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"})
        values << cursor->FieldByName(QLatin1String(name))->Value();
    return values;
}

void TEXLQelRep_WorkLineBase::SetAmountFormat(TWorksheet *sheet, const QString &amountCol, int reportRow,
                                              const QVariant &marker)
{
    sheet->SetNumberFormat(amountCol + QString::number(reportRow),
                           NumberFormatOf(marker.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_WorkLineBase::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_WorkLineBase::GetMainProc()
{
    // FGroupMode picks the group procedure, and Load runs whichever is returned here.
    return FGroupMode ? SP_GET_GROUPINTPOS_BLNS_WORKLINE : SP_GET_INTPOS_BLNS_WORKLINE;
}

void TEXLQelRep_WorkLineBase::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FSrvDetail = RepParam(QStringLiteral("SRVDetail"))->GetAsBoolean();
    // MasterData is looked up after the base ReadOptions. Outside group mode the ID_GROUP level is
    // removed, but only while its header still exists, so a repeated call does nothing more.
    MasterData = FindBand(QStringLiteral("MasterData"));
    if (!FGroupMode && FindBand(QStringLiteral("GroupHeader1")))
        DeleteGroup(QStringLiteral("GroupHeader1"));
}

QVariantList TEXLQelRep_WorkLineBase::GroupValues(TOraStoredProc *cursor)
{
    TField *const group = cursor->FindField(QStringLiteral("ID_GROUP"));
    // Without an ID_GROUP field the row still gets both group columns, so it keeps the length
    // DefineFields set.
    if (!group)
        return {0, QString()};
    return {group->Value(), cursor->FieldByName(QStringLiteral("GRPOS_FULLNAME"))->AsString()};
}

void TEXLQelRep_WorkLineBase::Load()
{
    auto *proc = static_cast<TOraStoredProc *>(GetMainProc());
    // The cursor is closed first so that one left open by an earlier run reopens with fresh
    // parameters. The parameters are set between Prepare and Open.
    proc->Close();
    proc->Prepare();
    proc->ParamByName(QStringLiteral("IS_TOTALS")).SetValue(IsTotals());
    proc->ParamByName(QStringLiteral("IS_DETAILSERVICE")).SetValue(FSrvDetail ? 1 : 0);
    proc->Open();
    for (proc->First(); !proc->Eof(); proc->Next())
        AppendRow(proc);
    proc->Close();
}

void TEXLQelRep_WorkLineBase::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow, QVariant &value)
{
    // With amount totals requested, the value is left as is. Otherwise any cell that
    // AmountTotalCells lists for this template row and column is set to null and stays empty.
    if (FSumAmount)
        return;
    for (const auto &[row, column] : AmountTotalCells())
        if (row == templateRow && column == col)
            value = QVariant();
}

void TEXLQelRep_WorkLineBase::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // The rows are hidden only after the base step, because they were written after the cell that
    // queued them. The list is then cleared so the next build starts empty.
    for (const int row : std::as_const(m_hideAfterBuild))
        sheet->SetRowHeight(row, 0);
    m_hideAfterBuild.clear();
}
