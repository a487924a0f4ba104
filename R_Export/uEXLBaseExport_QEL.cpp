/*
 * Turns an export's layout rows into the field definitions of DS. Prepare opens oqStruct for
 * FReportGuid and adds one definition per row with TO_EXPORT = 1, in FIELD_POS order; a layout
 * without rows or without marked rows is refused, with the export's title and GUID in the error.
 * It then runs the base Prepare and creates DS, whose definitions subclasses read to build their
 * table.
 */
#include "uEXLBaseExport_QEL.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "rtl/Exception.h"

TEXLBaseExport_QEL::TEXLBaseExport_QEL(QObject *owner, const QString &schema, TOraSession *session)
    : TEXLBaseQvComReport_Qel(owner, nullptr, schema, session)
{
}

TEXLBaseExport_QEL::~TEXLBaseExport_QEL() = default;

void TEXLBaseExport_QEL::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    oqStruct = new TOraQuery(this);
    oqStruct->SetName(QStringLiteral("oqStruct"));
    oqStruct->SetSession(MainSession);
    // &shema, &ORDER and &FIELD are macros. ORDER and FIELD are filled right below to sort by
    // FIELD_POS, which fixes the column order of the table.
    oqStruct->SetSQL({QStringLiteral("SELECT VED.*"), QStringLiteral("FROM   &shema.V_VDQEL_EXPORT_DATA VED"),
                      QStringLiteral("WHERE  VED.GUID_REPORT = :GUID"), QStringLiteral("&ORDER &FIELD")});
    oqStruct->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    oqStruct->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("FIELD_POS"));
    DS = new TClientDataSet(this);
    DS->SetName(QStringLiteral("DS"));
}

void TEXLBaseExport_QEL::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    // Subclasses that want 64-bit integers set it again after calling this Init.
    FUseLargeint = false;
}

TFieldType TEXLBaseExport_QEL::ExportFieldDataType(const QString &fieldType, const QString &fieldLength) const
{
    const QString type = fieldType.trimmed();
    if (type == QLatin1String("N")) {
        // Examples: "10" has no comma and gives an integer type; "10,2" gives currency since 2 <
        // 3; "10,4" gives float; "10,x" fails the number test and gives float.
        const int comma = fieldLength.indexOf(u',');
        if (comma < 0)
            return FUseLargeint ? ftLargeint : ftInteger;
        bool ok = false;
        const int after = fieldLength.mid(comma + 1).trimmed().toInt(&ok);
        return ok && after < 3 ? ftCurrency : ftFloat;
    }
    if (type == QLatin1String("D"))
        return ftDate;
    return ftString;
}

void TEXLBaseExport_QEL::AddExportFieldDef(TFieldType dataType, const QString &name, int size)
{
    DS->FieldDefs().Add(name, dataType, size);
}

void TEXLBaseExport_QEL::RefuseLayout(const QString &what) const
{
    throw Exception(QStringLiteral("TEXLBaseExport_QEL.Prepare: the export \"%1\" (%2) %3")
                        .arg(GetTitle(), FReportGuid, what));
}

void TEXLBaseExport_QEL::Prepare()
{
    oqStruct->Close();
    oqStruct->ParamByName(QStringLiteral("GUID")).SetAsString(FReportGuid);
    oqStruct->Open();
    if (oqStruct->IsEmpty())
        RefuseLayout(QStringLiteral("has no layout rows"));

    DS->Close();
    DS->FieldDefs().Clear();
    for (oqStruct->First(); !oqStruct->Eof(); oqStruct->Next()) {
        if (oqStruct->FieldByName(QStringLiteral("TO_EXPORT"))->AsInteger() != 1)
            continue;
        const QString name = oqStruct->FieldByName(QStringLiteral("FIELD_NAME"))->AsString().trimmed();
        const QString type = oqStruct->FieldByName(QStringLiteral("FIELD_TYPE"))->AsString().trimmed();
        const QString length = oqStruct->FieldByName(QStringLiteral("FIELD_LENGTH"))->AsString();
        int size = 0;
        // "N" and "D" rows keep size 0. Any other type takes its length from the part before a
        // comma, e.g. "40,0" gives 40. A length that is not a number stops Prepare.
        if (type != QLatin1String("N") && type != QLatin1String("D")) {
            bool ok = false;
            size = length.section(u',', 0, 0).trimmed().toInt(&ok);
            if (!ok)
                throw Exception(QStringLiteral("TEXLBaseExport_QEL.Prepare: field %1: the length \"%2\" is not a number")
                                    .arg(name, length));
        }
        AddExportFieldDef(ExportFieldDataType(type, length), name, size);
    }
    if (DS->FieldDefs().IsEmpty())
        RefuseLayout(QStringLiteral("has no column marked for export"));

    // The base Prepare runs only after DS holds at least one definition; DS is created from them
    // last.
    TEXLBaseQvComReport_Qel::Prepare();
    DS->CreateDataSet();
}
