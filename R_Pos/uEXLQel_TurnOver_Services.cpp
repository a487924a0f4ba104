/*
 * Builds the turnover-by-services module on the shared service-turnover base. Layout, DefineFields
 * and Fill work as in the prices module, but each record also carries the point's address. An
 * object with an empty cursor can still get a zero line when the option for all points is on.
 * ReadOptions reads the card scope, the quantity-total and all-points options. SetItemParams
 * passes the card scope to the procedure. AdjustCellValue blanks the quantity totals when the
 * quantity total option is off.
 */
#include "uEXLQel_TurnOver_Services.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
// Column F, the quantity column; the marker formats it and AdjustCellValue blanks its totals.
constexpr int kColF = 6;
}

TEXLQelRep_TurnOver_SrvBase::TLayout TEXLQelRep_TurnOver_Services::Layout() const
{
    using T = TServiceSummaryTable;
    // Marker column 12 (L) formats quantity column 6 (F) on detail row 13, footer row 15 and
    // summary row 36, and column 5 holds the table's service names.
    return {QStringLiteral("TurnOver_Services"),
            QStringLiteral("L"),
            QStringLiteral("A1:L8"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_SERVICE_BALANSE"),
            QStringLiteral("SP_Pos_Service_Balanse"),
            12,
            kColF,
            {13, 15, 36},
            5,
            {{T::skName, QString()},
             {T::skSum, QStringLiteral("AMOUNT"), true},
             {T::skSum, QStringLiteral("BEFORE_SUMPRICE")},
             {T::skSum, QStringLiteral("DISCOUNT")},
             {T::skSum, QStringLiteral("AFTER_SUMPRICE")}}};
}

void TEXLQelRep_TurnOver_Services::DefineFields()
{
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order must match the twelve values that Fill passes to AppendRecord, which fills fields
    // by position.
    const TDef defs[] = {{"ID", ftInteger, 0},           {"POS_FULLNAME", ftString, 120}, {"ID_SERVICE", ftString, 100},
                         {"SERVICE", ftString, 400},     {"AMOUNT", ftFloat, 0},          {"BEFORE_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},       {"AFTER_SUMPRICE", ftFloat, 0},  {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0},    {"FIELD_FOR_FIND", ftString, 100}, {"ADDRESS", ftString, 255}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
}

void TEXLQelRep_TurnOver_Services::ReadOptions()
{
    // The base reads the shared options first; the module's own options follow.
    TEXLQelRep_TurnOver_SrvBase::ReadOptions();
    FAllowCRDType = RepParam(QStringLiteral("AllowCRDType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FAllowNullPOS = RepParam(QStringLiteral("AllowNullPOS"))->GetAsBoolean();
    // Unlike the prices module, this caption goes through ResStr and is translated.
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStr(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
}

void TEXLQelRep_TurnOver_Services::SetItemParams(TDBItem *item)
{
    TEXLQelRep_TurnOver_SrvBase::SetItemParams(item);
    // The chosen card scope goes to the procedure as a string code.
    SetProcParam(QStringLiteral("PTYPECRD"), FAllowCRDType);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

void TEXLQelRep_TurnOver_Services::Fill(TDBItem *item)
{
    const int emitent = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"));
    const int filial = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"));
    const QString find = Item(item, FGroupMode ? 9 : 4).toString();
    // A point's address is index 9 of its ID list; a group has no address, so the field stays
    // empty.
    const QString address = FGroupMode ? QString() : Item(item, 9).toString();
    TOraStoredProc *c = SP_Main;
    // An empty cursor gives either one placeholder record or nothing.
    if (c->IsEmpty()) {
        // With the all-points option on, a point that had no servicings still gets its header and
        // one line, with an empty service and zero amount and sums.
        if (FAllowNullPOS)
            DS->AppendRecord({Item(item, 0), item->GetCaption(), QString(), QString(), 0.0, 0.0, 0.0, 0.0, emitent, filial, find,
                              address});
        return;
    }
    // Reads a field of the cursor's current row, which the loop below moves forward.
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    for (c->First(); !c->Eof(); c->Next())
        DS->AppendRecord({Item(item, 0), item->GetCaption(), c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(),
                          f("SERVICE"), f("AMOUNT"), f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_SUMPRICE"), emitent, filial,
                          find, address});
}

void TEXLQelRep_TurnOver_Services::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Services::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Services::FormatColumns()
{
    // When addresses are off, the template cell at (10, 8) is emptied on both sheets; a sheet that
    // is null is skipped.
    for (TWorksheet *sheet : {ExlRep->TemplateSheet(), ExlRep->ReportSheet()})
        if (sheet && !FShowPOSAddress)
            sheet->SetValue(10, 8, QVariant());
    // Cost format for the three sum columns on the detail and footer rows, the table rows and
    // summary row 36.
    SetNumberFormat(QStringLiteral("G13:I15;G19:I33;G36:I36"), QVariant(), nfkCost);
}

void TEXLQelRep_TurnOver_Services::AdjustCellValue(int col, int templateRow, QVariant &value)
{
    // With the quantity total option off, column F of footer row 15 and summary row 36 is emptied.
    // Detail row 13 keeps its quantity either way.
    if (!FSumAmount && col == kColF && (templateRow == 15 || templateRow == 36))
        value = QVariant();
}
