/*
 * Builds the turnover-by-prices module on the shared service-turnover base. Layout gives the
 * sheet, the bands' last column, the procedure and the table columns, and DefineFields declares
 * the data set that the bands read. Both FillDS_Pos and FillDS_GrPos go to Fill, which copies
 * every row of the main procedure's cursor for the current point of service or group. The base
 * calls Layout and DefineFields while it creates its components, and FormatColumns just before the
 * build.
 */
#include "uEXLQel_TurnOver_Prices.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"

TEXLQelRep_TurnOver_SrvBase::TLayout TEXLQelRep_TurnOver_Prices::Layout() const
{
    using T = TServiceSummaryTable;
    // Marker column 13 (M) sets the number format of quantity column 5 (E) on detail row 13, and
    // column 4 holds the service names of the totals table. That table has seven columns: the name
    // first, then sums and averages of the named data-set fields.
    return {QStringLiteral("TurnOver_Prices"),
            QStringLiteral("M"),
            QStringLiteral("A1:M7"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_BASEPRICE_BALANSE"),
            QStringLiteral("SP_POS_BASEPRICE_BALANSE"),
            13,
            5,
            {13},
            4,
            {{T::skName, QString()},
             {T::skSum, QStringLiteral("AMOUNT"), true},
             {T::skAvg, QStringLiteral("BASE_PRICE")},
             {T::skSum, QStringLiteral("BEFORE_SUMPRICE")},
             {T::skSum, QStringLiteral("DISCOUNT")},
             {T::skAvg, QStringLiteral("AFTER_PRICE")},
             {T::skSum, QStringLiteral("AFTER_SUMPRICE")}}};
}

void TEXLQelRep_TurnOver_Prices::DefineFields()
{
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // AppendRecord in Fill fills fields by position, so this order must match its value list:
    // thirteen fields here, thirteen values there.
    const TDef defs[] = {{"ID", ftInteger, 0},          {"POS_FULLNAME", ftString, 120}, {"ID_SERVICE", ftString, 100},
                         {"SERVICE", ftString, 400},    {"AMOUNT", ftFloat, 0},          {"BASE_PRICE", ftFloat, 0},
                         {"BEFORE_SUMPRICE", ftFloat, 0}, {"DISCOUNT", ftFloat, 0},      {"AFTER_PRICE", ftFloat, 0},
                         {"AFTER_SUMPRICE", ftFloat, 0}, {"EMITENT_ID", ftInteger, 0},   {"FILIAL_ID", ftInteger, 0},
                         {"FIELD_FOR_FIND", ftString, 100}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
}

void TEXLQelRep_TurnOver_Prices::ReadOptions()
{
    // The base reads the shared options first, among them the group mode that picks the caption
    // below.
    TEXLQelRep_TurnOver_SrvBase::ReadOptions();
    // This module shows the texts as they stand, untranslated.
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStrRu(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
}

void TEXLQelRep_TurnOver_Prices::SetItemParams(TDBItem *item)
{
    TEXLQelRep_TurnOver_SrvBase::SetItemParams(item);
    // The procedure takes the flag as a number, 1 when the option is on and 0 otherwise.
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

// One row per cursor row; an object without servicings shows nothing.
void TEXLQelRep_TurnOver_Prices::Fill(TDBItem *item)
{
    // Emitent and filial are read back from the procedure's own parameters, and a missing
    // parameter gives 0. In group mode both are always 0.
    const int emitent = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"));
    const int filial = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"));
    // The search key is at index 9 of a group's ID list and at index 4 of a point's. The group
    // header band groups on it, so each object gets a block of its own.
    const QString find = Item(item, FGroupMode ? 9 : 4).toString();
    TOraStoredProc *c = SP_Main;
    // Reads a field of the cursor's current row, which the loop below moves forward.
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    for (c->First(); !c->Eof(); c->Next())
        DS->AppendRecord({Item(item, 0), item->GetCaption(), c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(),
                          f("SERVICE"), f("AMOUNT"), f("BASE_PRICE"), f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_PRICE"),
                          f("AFTER_SUMPRICE"), emitent, filial, find});
}

void TEXLQelRep_TurnOver_Prices::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Prices::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Prices::FormatColumns()
{
    // Currency format for the two price columns on detail row 13 and on table rows 19 to 33.
    SetNumberFormat(QStringLiteral("F13;I13;F19:F33;I19:I33"), QVariant(), nfkCurrency);
    // Cost format for the sum columns on detail row 13, the rows up to the group footer (15), the
    // table rows and summary row 36.
    SetNumberFormat(QStringLiteral("G13:G15;H13:H15;J13:J15;G19:H33;J19:J33;G36;H36;J36"), QVariant(), nfkCost);
}
