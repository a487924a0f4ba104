#include "uDBFExports_QEL.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "dbf/Dbf.h"
#include "dbf/OemText.h"
#include "ora/OraStoredProc.h"
#include "rtl/HostPaths.h"
#include "vcl/Forms.h"
#include "xls/BandReport.h"

#include <vector>

namespace {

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

} // namespace

TDBFExport_QEL::TDBFExport_QEL(QObject *owner, const QString &schema, TOraSession *session)
    : TEXLBaseExport_QEL(owner, schema, session)
{
}

// A table not closed goes with the module, unfinished: its temporary file is removed.
TDBFExport_QEL::~TDBFExport_QEL() = default;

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
    ExlReport = EXLRep;
    TEXLBaseExport_QEL::Init();
    FUseLargeint = true;
}

TCustomOraQuery *TDBFExport_QEL::GetMainProc()
{
    return ExportProc;
}

void TDBFExport_QEL::OutDbfTranslate(TDbf *, const QString &source, QString &dest, bool)
{
    dest = FInOemCoding ? CharToOem(source) : source;
}

std::unique_ptr<TDbf> TDBFExport_QEL::NewTable()
{
    auto dbf = std::make_unique<TDbf>();
    dbf->OnTranslate = TEvent<TDbf *, const QString &, QString &, bool>(this, &TDBFExport_QEL::OutDbfTranslate);
    const QString fileName = FExportFolder + FExportFileName;
    dbf->SetFilePath(ExtractFilePath(fileName));
    dbf->SetTableName(ExtractFileName(fileName));
    dbf->SetTableLevel(4);
    dbf->SetCodePage(FInOemCoding ? TCodePage::Cp866 : TCodePage::Windows1251);
    for (const TFieldDef &def : DS->FieldDefs())
        dbf->FieldDefs().Add(def.Name(), DbfType(def.DataType()), def.DataType() == ftString ? def.Size() : 0);
    return dbf;
}

void TDBFExport_QEL::Prepare()
{
    TEXLBaseExport_QEL::Prepare();
    Screen()->SetCursor(crDefault);
    std::unique_ptr<TDbf> dbf = NewTable();

    ExportProc->Close();
    ExportProc->Prepare();
    ExportProc->ParamByName(QStringLiteral("P_DATE_OF_START")).SetAsDateTime(DT1());
    ExportProc->ParamByName(QStringLiteral("P_DATE_OF_END")).SetAsDateTime(DT2());
    ExportProc->Open();
    if (ExportProc->IsEmpty()) {
        ExportProc->Close();
        FExportFileName.clear();
        return;
    }
    m_outDbf = std::move(dbf);
    try {
        m_outDbf->CreateTable();
        m_outDbf->Open();
        WriteRecords(*m_outDbf);
        m_outDbf->Close();
        m_outDbf.reset();
        ExportProc->Close();
    } catch (...) {
        // Never finish a failed table: its temporary file goes, an older file stays.
        m_outDbf.reset();
        ExportProc->Close();
        throw;
    }
}

void TDBFExport_QEL::WriteRecords(TDbf &dbf)
{
    // The cursor column of each table column, found once: a missing one raises
    // the data set's "field not found" error before any record is written.
    std::vector<TField *> sources;
    sources.reserve(size_t(dbf.FieldCount()));
    for (int i = 0; i < dbf.FieldCount(); ++i)
        sources.push_back(ExportProc->FieldByName(dbf.Fields(i)->FieldName()));

    for (ExportProc->First(); !ExportProc->Eof(); ExportProc->Next()) {
        dbf.Append();
        for (int i = 0; i < dbf.FieldCount(); ++i) {
            const TField *source = sources[size_t(i)];
            if (source->IsNull())
                continue;
            TDbfField *target = dbf.Fields(i);
            switch (target->DataType()) {
            case TDbfFieldType::Currency:
            case TDbfFieldType::Float:
                target->SetAsFloat(source->AsFloat());
                break;
            case TDbfFieldType::Date:
                target->SetAsDateTime(source->AsDateTime());
                break;
            default:
                target->SetAsString(source->AsString());
                break;
            }
        }
        dbf.Post();
    }
}
