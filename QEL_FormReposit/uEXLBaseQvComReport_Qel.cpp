/*
 * Binds the common report module to the parameters module and turns a report's option bits into
 * legend lines in the dictionary. DataModuleCreate takes the parameters module and the
 * template-folder parameter. Init registers the legend fields and routes the cursor's open hooks
 * to SetItemParams and FillItemData. Prepare reads the options before the base prepares.
 * FillLegend first lets the report set LegendFlags through AddLegendFlags, then writes the lines
 * that LegendLines builds from those flags.
 */
#include "uEXLBaseQvComReport_Qel.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"

namespace {

const QString kTemplateFolderParam = QStringLiteral("COM_SETTINGS&RepTmpltFldr");

} // namespace

TEXLBaseQvComReport_Qel::~TEXLBaseQvComReport_Qel() = default;

void TEXLBaseQvComReport_Qel::DataModuleCreate()
{
    // Both ParamDM and the template-folder parameter are taken before the base creation step, so
    // GetParam and GetTemplateFolder already have them if that step reaches them.
    ParamDM = RequireLibParamDM(Session(), Schema(), QStringLiteral("TEXLBaseQvComReport_Qel.DataModuleCreate"));
    // This is null when the module has no parameter set or no such parameter, and the guarded
    // pointer also turns null if the parameter is destroyed.
    TemplateFolderParam = ParamDM->GetParams() ? ParamDM->GetParams()->FindParam(kTemplateFolderParam) : nullptr;
    TEXLBaseFenmarReport::DataModuleCreate();
    CountDataCallback = [this] { CountData(); };
}

void TEXLBaseQvComReport_Qel::Init()
{
    TEXLBaseFenmarReport::Init();
    // The twelve legend fields are in the dictionary, empty, from Init on, before any legend is
    // filled.
    for (int line = 1; line <= LegendFieldCount; ++line)
        AddFieldToDict(LegendFieldName(line), QString());
    BeforeOpen = [this](TDBItem *item, TCustomOraQuery *) { SetItemParams(item); };
    AfterOpen = [this](TDBItem *item, TCustomOraQuery *) { return FillItemData(item); };
}

void TEXLBaseQvComReport_Qel::Prepare()
{
    ReadOptions();
    TEXLBaseFenmarReport::Prepare();
}

QString TEXLBaseQvComReport_Qel::LegendFieldName(int line)
{
    return QStringLiteral("SummaryDataInfo") + QString::number(line);
}

QStringList TEXLBaseQvComReport_Qel::LegendLines()
{
    QStringList lines;
    if (!LegendFlags)
        return lines;
    const auto has = [this](int bit) { return (LegendFlags & (1u << bit)) != 0; };
    // Any flag at all puts the note heading first; the lines then follow a fixed order that is not
    // bit order, with bit 13 placed right after bit 0.
    lines << ResStr(rrstrNote);
    if (has(0))
        lines << ResStr(Mark != 0 ? rrstr_smb_SignsOfValues5 : rrstr_smb_SignsOfValues6);
    if (has(13))
        lines << ResStr(rrstr_fieldBonusMinusPlus);
    if (has(1))
        lines << ResStr(rrstr_smb_DscntAsOperationPart);
    if (has(2))
        lines << ResStr(rrstr_smb_TotalDatasOfPOSInGroup);
    // 0x0FF8 covers bits 3 to 11, so the symbols heading appears only when a symbol line follows
    // it; lgPOS|lgClient, for example, gives note, heading, POS, Client.
    if (LegendFlags & 0x0FF8)
        lines << ResStr(rrstrSymbols);
    const TResString *symbols[] = {&rrstr_smb_Emitent, &rrstr_smb_FilialOfEmitent, &rrstr_smb_POSGroup,
                                   &rrstr_smb_POS,     &rrstr_smb_Client,          &rrstr_smb_Personal,
                                   &rrstr_smb_EmitentGroup, &rrstr_smb_POSOfTerminal};
    for (int bit = 3; bit <= 10; ++bit) {
        if (has(bit))
            lines << ResStr(*symbols[bit - 3]);
    }
    if (has(11))
        lines << ResStr(rrstr_smb_CardGroup) << ResStr(rrstr_SubGroupCardNumberName);
    if (has(12)) {
        QStringList own;
        GetLegendLines(own);
        lines << own;
    }
    return lines;
}

// Lines past the twelfth go on into "SummaryDataInfo13" and up; fields a
// previous Prepare wrote and this one does not are emptied.
void TEXLBaseQvComReport_Qel::FillLegend()
{
    TEXLBaseFenmarReport::FillLegend();
    AddLegendFlags();
    const QStringList lines = LegendLines();
    // With 14 fields from a previous run and 3 lines now, fields 1 to 3 are written, 4 to 14 are
    // emptied and the count stays 14.
    const int fields = std::max<int>(m_legendFields, int(lines.size()));
    for (int line = 1; line <= fields; ++line)
        AddFieldToDict(LegendFieldName(line), line <= lines.size() ? lines.at(line - 1) : QString());
    m_legendFields = fields;
}

void TEXLBaseQvComReport_Qel::GetTemplateFolder(QString &folder)
{
    // A found parameter wins even when its value is empty.
    if (TemplateFolderParam) {
        folder = TemplateFolderParam->GetAsString();
        return;
    }
    TEXLBaseFenmarReport::GetTemplateFolder(folder);
}

std::unique_ptr<TDBItem> TEXLBaseQvComReport_Qel::CreateClientItem(TDataSet *master, TDataSet *data)
{
    QEL_ASSERT(static_cast<bool>(prCreateClientItem),
               QStringLiteral("TEXLBaseQvComReport_Qel.CreateClientItem: prCreateClientItem = nil!!"));
    return prCreateClientItem(master, data);
}

TMyParam *TEXLBaseQvComReport_Qel::GetParam(const QString &name) const
{
    return ParamDM->ParamByName(name);
}

QString TEXLBaseQvComReport_Qel::MainServiceCaption(TOraStoredProc *mainService)
{
    mainService->Close();
    mainService->Prepare();
    mainService->Open();
    QString caption;
    // For name Water and unit m3 the caption is Water (m3); the procedure is closed again once it
    // has been read.
    if (!mainService->IsEmpty())
        caption = mainService->FieldByName(QStringLiteral("NAZVANIE_USLUGI"))->AsString() + QStringLiteral(" (")
                  + mainService->FieldByName(QStringLiteral("ED_IZMERENIYA"))->AsString() + u')';
    mainService->Close();
    return caption;
}
