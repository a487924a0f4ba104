/*
 * Runs the report window for points of service and their groups: it lists them, lets the user mark
 * them, and holds the report parameters in one page per report. CreateComponents builds the list
 * queries, the two list tabs and every parameter page. FormCreate sets up the item lists and the
 * currency text. The first FormShow opens the queries and binds controls to parameters. Several
 * pages show the same parameter: a control writes it through ControlChanged, and MirrorParam
 * copies each new value back to every control of that parameter, with m_mirroring keeping those
 * copies from writing again. Switching between the point and group tabs sets the ISGroup
 * parameter, the main query, the belonging filter and which reports can be run.
 */
#include "uFrm_Pos.h"

#include "uBaseFormSettings.h"
#include "uComDBFormCalls.h"
#include "uFieldTable.h"
#include "uItemID.h"
#include "uParamPageControls.h"
#include "uParams.h"
#include "uQelPOS_ComRepParams.h"
#include "uQel_ComDataModule.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlFactory.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/SelectAllTool.h"
#include "vcl/ReadingTabOrder.h"
#include "vcl/StdCtrls.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The position of an entry is its report index. page(i), EntryIndex, UsesServices and
// UpdateReportAvailability all rely on this order. The first string is the identifier EntryIndex
// compares with a report object's Name, the second is the page caption, and the third is a longer
// text.
const TReportDecl kCatalogue[kPosReportCount] = {
    {"CC11DCA3-1DB2-485F-A148-1A5F82476C26", "Отчет агента", "Отчет агента (по группам ТО)"},
    {"70E55863-C423-4495-A5A2-48CD8B3601D7", "Оборот по обслуживанию", "Отчет по обслуживаниям на ТО"},
    {"7AC8FB8F-6E21-464C-94B4-BB7B787FDBC3", "Оборот по обслуживанию (итоги)", "Оборот по обслуживанию на ТО"},
    {"C1E03E90-37E1-46AC-9427-3A933F3B54EF", "Оборот по обслуживанию у эмитентов",
     "Оборот по обслуживанию-2: Оборот по обслуживанию с группировкой по эмитентам"},
    {"8C4674BE-BC75-4F5E-A1DF-40815E2CAFD0", "Оборот по клиентам", "Отчет по обслуживаниям клиентов на ТО"},
    {"EBE6A495-B08C-482C-9C3A-5C39F821C404", "Оборот по картам", "Отчет по обслуженным на ТО картам"},
    {"C721F473-3A02-44A8-9FB5-C3FFEAD3C598", "Транзакции карт",
     "Отчет по транзакциям карт, обслуженных на ТО и выбранных с учетом показателей:  1) кол-во обслуживаний от n-раз "
     "в заданном временном интервале (календарном)(например, календарный час: с 13.00 до 13.59, c 14.00 до 14.59 и "
     "т.д);  2) кол-во услуги; 3) стоимость со скидкой (уплачено)"},
    {"F0148BAF-C8C6-450A-822F-49EA9DC5753C", "Оборот по услугам", "Отчет по услугам ТО"},
    {"FACC1D1D-5807-428B-B2A0-809F71B597C7", "Оборот по ценам", "Отчет по ценам ТО"},
    {"704CEA98-694E-4236-ABD3-F657697FC0EF", "Оборот по сменам на терминалах",
     "Отчет по обслуживаниям на ТО с детализацией по сменам на терминалах"},
    {"52EBA914-0BD1-4E25-B244-90457BC914B3", "Отчет по скидкам", "Отчет по скидкам"},
    {"699C4820-18DC-4512-B055-874306CCDE96", "Оборот по бонусам", "Оборот по бонусам"},
    {"6268DD24-4F32-490A-A8BD-BE77B59C59FC", "Списанные бонусы", "Списанные бонусы"},
    {"736266D1-85F5-44A0-AD40-6DBDAE2BB492", "Отчет по скидкам-2", "Отчет по скидкам-2"},
    {"B6A7E659-9B96-40F7-9D58-27708C143B0D", "Акт сдачи-приема услуг", "Акт сдачи-приема услуг"},
    {"1F2ECAA3-5983-4D2A-8EEC-13DD3E3A2D8A", "Оборот по ценам в разрезе типов скидок",
     "Оборот по ценам в разрезе типов скидок"},
    {"2CC9FF8F-8846-4C60-BCA5-F8B09C8B6308", "Транзакции карт - 2", "Транзакции карт - 2"},
};

// The fields of the point-of-service list in the order of its columns: the
// mark first, then the names; the hidden ones keep their places.
constexpr TFieldDecl kPosFields[] = {
    {"ID", ftFloat, 0, fkData, nullptr, false},
    {"EMITENT_ID", ftFloat, 0, fkData, nullptr, false},
    {"FILIAL_ID", ftFloat, 0, fkData, nullptr, false},
    {"RCHECK", ftFixedChar, 1, fkData, "В отчет", true},
    {"NAME", ftString, 40, fkData, nullptr, false},
    {"FULLNAME", ftString, 165, fkData, "[ Эмитент, Филиал, ТО] Название", true},
    {"ADDRESS", ftString, 100, fkData, "Адрес", true},
    {"FIELD_FOR_FIND", ftString, 50, fkData, nullptr, false},
    {"POS_DEPARTMENT", ftFloat, 0, fkData, nullptr, false},
    {"ROWID_QUERY", ftString, 18, fkData, nullptr, false},
    {"caption", ftString, 165, fkCalculated, nullptr, false},
    {"DISCOUNT_PERSENT", ftFloat, 0, fkData, nullptr, false},
    {"DISCOUNT_TYPE", ftFloat, 0, fkData, nullptr, false},
    {"DiscountTypeStr", ftString, 30, fkCalculated, "Cкидка по договору", true},
    {"MYEMITENT", ftFloat, 0, fkData, nullptr, false},
};

// The fields of the group list.
constexpr TFieldDecl kGroupFields[] = {
    {"ID", ftFloat, 0, fkData, nullptr, false},
    {"NAME", ftString, 40, fkData, nullptr, false},
    {"RCHECK", ftFixedChar, 1, fkData, "В отчет", true},
    {"FULLNAME", ftString, 83, fkData, "[№ Группы ТО] Название", true},
    {"ID_FIRM", ftFloat, 0, fkData, nullptr, false},
    {"FIRM_NAME", ftString, 40, fkData, nullptr, false},
    {"FULLFIRM_NAME", ftString, 83, fkData, "[№ Фирмы] Название", true},
    {"FIRM_INN", ftString, 30, fkData, "ИНН", true},
    {"FIRM_KPP", ftString, 30, fkData, "КПП", true},
    {"FIRM_OKPO", ftString, 10, fkData, "ОКПО", true},
    {"Caption", ftString, 100, fkCalculated, nullptr, false},
    {"FIELD_FOR_FIND", ftString, 50, fkData, nullptr, false},
    {"ROWID_QUERY", ftString, 18, fkData, nullptr, false},
    {"DOGOVOR", ftString, 40, fkData, "Договор", true},
    {"FIRM_ADDRES", ftString, 100, fkData, "Адрес фирмы", true},
    {"DESCRIPTION", ftString, 100, fkData, nullptr, false},
    {"MANAGER", ftString, 200, fkData, nullptr, false},
    {"MNG_JOB", ftString, 200, fkData, nullptr, false},
    {"MNG_DGVR", ftString, 200, fkData, nullptr, false},
    {"MNG_JOB_RP", ftString, 200, fkData, nullptr, false},
    {"MANAGER_RP", ftString, 200, fkData, nullptr, false},
    {"AGENT_PERCENT", ftFloat, 0, fkData, nullptr, false},
    {"AGENT", ftString, 10, fkCalculated, "П.А.В.", true},
};

// The fields of a group's members.
constexpr TFieldDecl kMemberFields[] = {
    {"FULLNAME", ftString, 165, fkData, "[ Эмитент, Филиал, ТО] Название", true},
    {"ID_GROUP", ftFloat, 0, fkData, nullptr, false},
    {"ID_EMITENT", ftFloat, 0, fkData, nullptr, false},
    {"ID_FILIAL", ftFloat, 0, fkData, nullptr, false},
    {"ID_POS", ftFloat, 0, fkData, nullptr, false},
    {"NAME", ftString, 40, fkData, nullptr, false},
    {"ADDRESS", ftString, 100, fkData, "Адрес", true},
    {"FIELD_FOR_FIND", ftString, 50, fkData, nullptr, false},
    {"DISCOUNT_PERSENT", ftFloat, 0, fkData, nullptr, false},
    {"DISCOUNT_TYPE", ftFloat, 0, fkData, nullptr, false},
    {"MYEMITENT", ftFloat, 0, fkData, nullptr, false},
    {"DiscountTypeStr", ftString, 30, fkCalculated, "Скидка по договору", true},
};

// The service list is offered for these entries (9 and 14 send it too).
bool UsesServices(int entry)
{
    // The cases are report page indices. Entry 4, for example, falls to the default, so the
    // service box stays hidden for it.
    switch (entry) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 9: case 10: case 13: case 14:
        return true;
    default:
        return false;
    }
}

// A group box of controls stacked at its top, as high as they need.
void FitGroupBox(TGroupBox *box)
{
    // The 24 pixels are for the caption and frame; each child adds its height plus 2. Two children
    // 21 high give 24 + 23 + 23 = 70. Null children are skipped, and a box without children stays
    // 24 high.
    int height = 24;
    for (const QPointer<TControl> &child : box->ControlList())
        if (child)
            height += child->Height() + 2;
    box->SetHeight(height);
}

} // namespace

const TReportDecl *PosReportCatalogue()
{
    // The table has kPosReportCount entries, in the order described above.
    return kCatalogue;
}

TFrm_Pos::TFrm_Pos(const QString &accessMode, THostCallback *hostCallback, const char *serviceId, const char *iconName)
    : TDecoratedMainBaseForm_QEL(accessMode, hostCallback, serviceId, iconName)
{
}

TFrm_Pos::~TFrm_Pos() = default;

// --- form resource ------------------------------------------------------------------------------

void TFrm_Pos::CreateComponents()
{
    // The base comes first because it creates the controls used below, such as TabSheet1,
    // pnlRepParams and the select and invert buttons.
    TDecoratedMainBaseForm_QEL::CreateComponents();
    CreateItemLists();
    CreateParamPages();
    AdoptParamPages(PosParamPages);
    CreateEditActions();
    // These handlers wrap the base's select and invert so that report availability is checked
    // again after them.
    SelBtn->OnClick = TNotifyEvent(this, [this](QObject *) { SelectAllReports(); });
    InvertBtn->OnClick = TNotifyEvent(this, [this](QObject *) { InvertReports(); });
    // The run action may be absent, and then no handler is set.
    if (actRunReports)
        actRunReports->OnExecute = TNotifyEvent(this, &TFrm_Pos::actRunReportsExecute);
}

void TFrm_Pos::CreateItemLists()
{
    // The outer joins keep every point in the list. RCHECK is '+' when the marking table has a row
    // for this service, query name and point, and '-' otherwise.
    OraQuery1->SetSQL({QStringLiteral("SELECT P.POS_DEPARTMENT, P.ID, P.EMITENT_ID, P.FILIAL_ID, P.NAME, P.ADDRESS,"),
                       QStringLiteral("       P.FIELD_FOR_FIND, P.FULLNAME,"),
                       QStringLiteral("       DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, P.ROWID_QUERY,"),
                       QStringLiteral("       P.DISCOUNT_PERSENT, P.DISCOUNT_TYPE, P.MYEMITENT"),
                       QStringLiteral("  FROM &Shema.v_qel_pos P, &Shema.X$ORDER_LINES_REPORT X"),
                       QStringLiteral(" WHERE X.GUID_SERVICE(+) = &GUID_SERVICE AND X.NAME_QUERY(+) = &NAME_QUERY"),
                       QStringLiteral("   AND X.ROWID_QUERY(+) = P.ROWID_QUERY"),
                       QStringLiteral("&ORDER &FIELD")});
    // GUID_SERVICE and NAME_QUERY are declared here without a value.
    OraQuery1->MacroByName(QStringLiteral("GUID_SERVICE"));
    OraQuery1->MacroByName(QStringLiteral("NAME_QUERY"));
    // ORDER and FIELD together give ORDER BY P.ID.
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("P.ID"));
    // The persistent fields include the calculated ones (caption and DiscountTypeStr), which
    // OraQuery1CalcFields fills.
    AddFields(OraQuery1, kPosFields);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, &TFrm_Pos::OraQuery1CalcFields);

    V_POSGROUP = new TOraQuery(this);
    V_POSGROUP->SetName(QStringLiteral("V_POSGROUP"));
    // Marks groups the same way the point query marks points, ordered by group ID.
    V_POSGROUP->SetSQL({QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, GRP.*"),
                        QStringLiteral("  FROM &Shema.V_QEL_POSGROUP GRP, &Shema.X$ORDER_LINES_REPORT X"),
                        QStringLiteral(" WHERE X.GUID_SERVICE(+) = &GUID_SERVICE AND X.NAME_QUERY(+) = &NAME_QUERY"),
                        QStringLiteral("   AND X.ROWID_QUERY(+) = GRP.ROWID_QUERY"),
                        QStringLiteral(" ORDER BY GRP.ID")});
    V_POSGROUP->MacroByName(QStringLiteral("GUID_SERVICE"));
    V_POSGROUP->MacroByName(QStringLiteral("NAME_QUERY"));
    V_POSGROUP->OnCalcFields = TEvent<TDataSet *>(this, &TFrm_Pos::V_POSGROUPCalcFields);
    // After each scroll, the firm strip follows the current group.
    V_POSGROUP->AfterScroll = TEvent<TDataSet *>(this, &TFrm_Pos::V_POSGROUPAfterScroll);
    AddFields(V_POSGROUP, kGroupFields);

    V_POSGROUPITEM = new TOraQuery(this);
    V_POSGROUPITEM->SetName(QStringLiteral("V_POSGROUPITEM"));
    // :ID takes the current group's ID through the master source set below, so the member list
    // always shows the current group.
    V_POSGROUPITEM->SetSQL({QStringLiteral("SELECT FULLNAME, ID_GROUP, ID_EMITENT, ID_FILIAL, ID_POS, NAME, ADDRESS,"),
                            QStringLiteral("       FIELD_FOR_FIND, DISCOUNT_PERSENT, DISCOUNT_TYPE, MYEMITENT"),
                            QStringLiteral("  FROM &Shema.v_qel_posgroupitem"), QStringLiteral(" WHERE ID_GROUP = :ID"),
                            QStringLiteral(" ORDER BY ID_POS")});
    V_POSGROUPITEM->OnCalcFields = TEvent<TDataSet *>(this, &TFrm_Pos::V_POSGROUPITEMCalcFields);
    AddFields(V_POSGROUPITEM, kMemberFields);

    oqCards = new TOraQuery(this);
    oqCards->SetName(QStringLiteral("oqCards"));
    // Gives the distinct card numbers of the items in every subgroup of one card supergroup,
    // :p_id_group.
    oqCards->SetSQL({QStringLiteral("SELECT DISTINCT I.NAME AS gr_number"),
                     QStringLiteral("  FROM &Shema.V_QEL_CARD_SUBGROUP_ITEMS I, &Shema.V_QEL_CARD_SUBGROUP S"),
                     QStringLiteral(" WHERE S.ID_SUBGROUP = I.ID_SUBGROUP AND S.ID_SUPERGROUP = :p_id_group")});

    DS_TempReport = new TClientDataSet(this);
    DS_TempReport->SetName(QStringLiteral("DS_TempReport"));
    opQelPosPack = new TOraPackage(this);
    opQelPosPack->SetName(QStringLiteral("opQelPosPack"));
    // The parameter package gives the currency text in FormCreate.
    opQelPosPack->SetPackageName(QStringLiteral("XXX.QEL_POS_PACK"));
    opParamPack = new TOraPackage(this);
    opParamPack->SetName(QStringLiteral("opParamPack"));
    opParamPack->SetPackageName(QStringLiteral("XXX.QEL_PARAM_PACK"));

    // The objects page's tab names what it lists (the base leaves it blank).
    TabSheet1->SetCaption(QStringLiteral("Точки обслуживания"));
    // The two tabs choose the mode: points or groups. Its OnChange calls PageControlItemsChange,
    // which switches the mode.
    PageControlItems = new TPageControl(this, TabSheet1);
    PageControlItems->setObjectName(QStringLiteral("PageControlItems"));
    PageControlItems->SetAlign(alClient);
    TS_POS = new TTabSheet(this);
    TS_POS->setObjectName(QStringLiteral("TS_POS"));
    TS_POS->SetCaption(QStringLiteral("ТО"));
    TS_POS->SetPageControl(PageControlItems);
    TS_GRPOS = new TTabSheet(this);
    TS_GRPOS->setObjectName(QStringLiteral("TS_GRPOS"));
    TS_GRPOS->SetCaption(QStringLiteral("Группы ТО"));
    TS_GRPOS->SetPageControl(PageControlItems);
    PageControlItems->OnChange = TNotifyEvent(this, &TFrm_Pos::PageControlItemsChange);

    rgPOSBelonging = MakeControl<TRadioGroup>(this, TS_POS, "rgPOSBelonging", QStringLiteral("Принадлежность"));
    rgPOSBelonging->SetColumns(3);
    rgPOSBelonging->SetItemsList({QStringLiteral("Свои"), QStringLiteral("Чужие"), QStringLiteral("Все")});
    // Index 2 is the third choice, which leaves the list unfiltered by belonging.
    rgPOSBelonging->SetItemIndex(2);
    rgPOSBelonging->OnClick = TNotifyEvent(this, &TFrm_Pos::rgPOSBelongingClick);
    // Its three choices stand in one row: the group is as high as its title,
    // frame and that row (a radio button's row is 20 high), not the default
    // height of a radio group, which left an empty band across the list page.
    const QMargins frame = rgPOSBelonging->Widget()->contentsMargins();
    rgPOSBelonging->SetHeight(frame.top() + frame.bottom() + 24);

    // The helper writes the new buttons into ToolButton1 to ToolButton3 through the given
    // pointers, so they exist before the handlers below are set.
    ToolBarPos = MarkToolBar(TS_POS, "ToolBarPos", {&ToolButton1, &ToolButton2, &ToolButton3}, {"ToolButton1", "ToolButton2", "ToolButton3"});
    ToolButton1->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton1Click);
    ToolButton2->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton2Click);
    ToolButton3->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton3Click);

    dsPos = new TDataSource(this);
    dsPos->SetDataSet(OraQuery1);
    DBGridPos = new TDBGrid(this, TS_POS);
    DBGridPos->setObjectName(QStringLiteral("DBGridPos"));
    DBGridPos->SetHint(QStringLiteral("Точки обслуживания"));
    DBGridPos->SetAlign(alClient);
    DBGridPos->SetDataSource(dsPos);
    SetSelectAllTool(DBGridPos, ToolButton1);

    // The firm strip gets its caption in FormCreate, then after each group scroll.
    Pan_FirmInfo = MakeControl<TPanel>(this, TS_GRPOS, "Pan_FirmInfo", QString());
    ToolBarGrPos = MarkToolBar(TS_GRPOS, "ToolBarGrPos", {&ToolButton6, &ToolButton7, &ToolButton9}, {"ToolButton6", "ToolButton7", "ToolButton9"});
    ToolButton6->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton6Click);
    ToolButton7->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton7Click);
    ToolButton9->OnClick = TNotifyEvent(this, &TFrm_Pos::ToolButton9Click);
    dsGroups = new TDataSource(this);
    dsGroups->SetDataSet(V_POSGROUP);
    DBGridGR_POS = new TDBGrid(this, TS_GRPOS);
    DBGridGR_POS->setObjectName(QStringLiteral("DBGridGR_POS"));
    DBGridGR_POS->SetHint(QStringLiteral("Группы ТО"));
    DBGridGR_POS->SetAlign(alClient);
    DBGridGR_POS->SetDataSource(dsGroups);
    SetSelectAllTool(DBGridGR_POS, ToolButton6);
    dsGroupItems = new TDataSource(this);
    dsGroupItems->SetDataSet(V_POSGROUPITEM);
    // Links the member query to the group list, so the :ID parameter follows the current group.
    V_POSGROUPITEM->SetMasterSource(dsGroups);
    DBGridGR_POS_Item = new TDBGrid(this, TS_GRPOS);
    DBGridGR_POS_Item->setObjectName(QStringLiteral("DBGridGR_POS_Item"));
    DBGridGR_POS_Item->SetHint(QStringLiteral("ТО группы"));
    // The member grid is docked at the bottom and the splitter above it. The group grid fills the
    // rest.
    DBGridGR_POS_Item->SetAlign(alBottom);
    DBGridGR_POS_Item->SetDataSource(dsGroupItems);
    // The members of the group take two fifths of the page at any window
    // size, a maximised window included; the bar between the lists moves it.
    auto *splitter = new TSplitter(this, TS_GRPOS);
    splitter->setObjectName(QStringLiteral("SplitterGR_POS"));
    splitter->SetAlign(alBottom);
    splitter->SetHeight(4);
    TS_GRPOS->OnResize = TNotifyEvent(this, [this](QObject *) {
        constexpr int fewestPixels = 80;
        // A page 600 high gives the member grid 240 pixels; at 150 the two fifths would be 60, so
        // the floor of 80 applies.
        DBGridGR_POS_Item->SetHeight(std::max(fewestPixels, TS_GRPOS->ClientHeight() * 2 / 5));
    });
}

// A tool bar over a list with the buttons that mark all rows, unmark them and
// invert the marks.
TToolBar *TFrm_Pos::MarkToolBar(TWinControl *parent, const char *name, std::array<TToolButton **, 3> buttons,
                                std::array<const char *, 3> names)
{
    // The buttons take image indices 9, 10 and 11, and hints for mark all, unmark and invert, in
    // that order.
    auto *bar = new TToolBar(this, parent);
    bar->setObjectName(QLatin1String(name));
    bar->SetAlign(alTop);
    const std::array<const TResString *, 3> hints = {&rstr_to_SelectAll, &rstr_to_Unselect, &rstr_to_InvertSelect};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto *button = new TToolButton(this, bar);
        button->setObjectName(QLatin1String(names[i]));
        button->SetHint(ResStr(*hints[i]));
        button->SetImageIndex(9 + static_cast<int>(i));
        *buttons[i] = button;
    }
    return bar;
}

// Each handler acts on the marks of its grid's records; 1 to 3 serve the point grid, 6, 7 and 9
// the group grid.
void TFrm_Pos::ToolButton1Click(QObject *) { CheckAllRecords(DBGridPos); }
void TFrm_Pos::ToolButton2Click(QObject *) { UnCheckAllRecords(DBGridPos); }
void TFrm_Pos::ToolButton3Click(QObject *) { InvertCheckRecords(DBGridPos); }
void TFrm_Pos::ToolButton6Click(QObject *) { CheckAllRecords(DBGridGR_POS); }
void TFrm_Pos::ToolButton7Click(QObject *) { UnCheckAllRecords(DBGridGR_POS); }
void TFrm_Pos::ToolButton9Click(QObject *) { InvertCheckRecords(DBGridGR_POS); }

void TFrm_Pos::CreateParamPages()
{
    // The pages are placed in the report parameter panel; AdoptParamPages then takes them over.
    PosParamPages = new TPageControl(this, pnlRepParams);
    PosParamPages->setObjectName(QStringLiteral("ParamPageControlPos"));
    PosParamPages->SetAlign(alClient);
    const QString ibs = QStringLiteral("Учитывать товарные транзакции");
    const QString sumAmount = QStringLiteral("Общий итог по количеству");
    const QString srvTotal = QStringLiteral("Общий итог по услугам");
    const QString srvDetail = QStringLiteral("Детализация по услугам");
    const QString allPos = QStringLiteral("Отображать все ТО");
    const QString bonuses = QStringLiteral("Показывать бонусы");
    const QString address = QStringLiteral("адрес ТО");
    const QStringList byCard{QStringLiteral("по гр. номеру карты"), QStringLiteral("по типу услуги")};
    // Creates page index and titles it with catalogue entry index, so the page order matches the
    // catalogue.
    const auto page = [this](int index) {
        return AddParamPage(this, PosParamPages, index, QString::fromUtf8(kCatalogue[index].Caption));
    };

    TGroupBox *p = page(0);
    auto *agentCaption = MakeControl<TLabel>(this, p, "lblPercent0", QStringLiteral("Процент агентского вознаграждения"));
    EdAgentPercent0 = MakePercentEdit(this, p, "EdAgentPercent0");
    // The label's focus control lets its accelerator move to the edit.
    agentCaption->SetFocusControl(EdAgentPercent0);
    chkUseIBSTrn = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn", ibs);

    p = page(1);
    RG_CRD1 = MakeControl<TRadioGroup>(this, p, "RG_CRD1", QStringLiteral("Карты"));
    chkSumAmount1 = MakeControl<TCheckBox>(this, p, "chkSumAmount1", sumAmount);
    chkSrvTotal1 = MakeControl<TCheckBox>(this, p, "chkSrvTotal1", srvTotal);
    // The all-points boxes of pages 1, 2, 4, 5 and 7 share the AllowNullPOS parameter through
    // BindParameters.
    chkAllowNullPOS1 = MakeControl<TCheckBox>(this, p, "chkAllowNullPOS1", QStringLiteral("все ТО"));
    chbShowPercDiscount = MakeControl<TCheckBox>(this, p, "chbShowPercDiscount", QStringLiteral("скидку по договору"));
    chbTurnOverByServicingShowPOSAddress = MakeControl<TCheckBox>(this, p, "chbTurnOverByServicingShowPOSAddress", address);
    MakeControl<TLabel>(this, p, "lblPercent1", QStringLiteral("Диапазон типа скидки"));
    nedPercentFrom = MakeAmountEdit(this, p, "nedPercentFrom", 0);
    // Both range edits start at the full range, 0 to 100; the shared key filter limits what they
    // take.
    nedPercentTo = MakeAmountEdit(this, p, "nedPercentTo", 100);
    chkUseIBSTrn1 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn1", ibs);

    p = page(2);
    RG_CRD2 = MakeControl<TRadioGroup>(this, p, "RG_CRD2", QStringLiteral("Карты"));
    MakeControl<TLabel>(this, p, "lblPercent2", QStringLiteral("Диапазон типа скидки"));
    nedPercentFromTotal = MakeAmountEdit(this, p, "nedPercentFromTotal", 0);
    nedPercentToTotal = MakeAmountEdit(this, p, "nedPercentToTotal", 100);
    chkSumAmount2 = MakeControl<TCheckBox>(this, p, "chkSumAmount2", sumAmount);
    chkDetailOfPos2 = MakeControl<TCheckBox>(this, p, "chkDetailOfPos2", QStringLiteral("Детализация по ТО"));
    // Checked by default, but enabled only in group mode by SetIS_Group and
    // PageControlItemsChange.
    chkDetailOfPos2->SetChecked(true);
    chkAllowNullPOS2 = MakeControl<TCheckBox>(this, p, "chkAllowNullPOS2", allPos);

    p = page(3);
    chkBnsDetail3 = MakeControl<TCheckBox>(this, p, "chkBnsDetail3", bonuses);
    chkUseIBSTrn3 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn3", ibs);

    p = page(4);
    // A picker shows its list, not its caption: the label over it says what it picks.
    auto *clientCaption = MakeControl<TLabel>(this, p, "lblClient4", QStringLiteral("Отдельно по клиентам"));
    EditPan_Client = MakeControl<TEditPanel>(this, p, "EditPan_Client", QStringLiteral("Отдельно по клиентам"));
    clientCaption->SetFocusControl(EditPan_Client);
    EditPan_Client->SetDeleteButton(true);
    SBut_ClientAll = MakeControl<TSpeedButton>(this, p, "SBut_ClientAll", ResStr(rstrAll));
    chkTotalOfNotSelClient4 =
        MakeControl<TCheckBox>(this, p, "chkTotalOfNotSelClient4", QStringLiteral("Обобщенно по невыбранным клиентам эмитента"));
    // Stays disabled until the client panel's text is something other than the all text.
    chkTotalOfNotSelClient4->SetEnabled(false);
    chkSrvDetail4 = MakeControl<TCheckBox>(this, p, "chkSrvDetail4", srvDetail);
    chkAllowNullPOS4 = MakeControl<TCheckBox>(this, p, "chkAllowNullPOS4", allPos);
    chkClientInfo4 = MakeControl<TCheckBox>(this, p, "chkClientInfo4", QStringLiteral("Доп.инф-ция по клиенту"));
    chkCountOfTrn = MakeControl<TCheckBox>(this, p, "chkCountOfTrn", QStringLiteral("Количество обслуживаний"));

    p = page(5);
    rgrOrdBy5 = MakeControl<TRadioGroup>(this, p, "rgrOrdBy5", QStringLiteral("Сортировка"));
    rgrOrdBy5->SetItemsList(byCard);
    rgrOrdBy5->SetItemIndex(0);
    RG_CRD5 = MakeControl<TRadioGroup>(this, p, "RG_CRD5", QStringLiteral("Карты"));
    chkAllowNullPOS5 = MakeControl<TCheckBox>(this, p, "chkAllowNullPOS5", allPos);
    chkUseIBSTrn5 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn5", ibs);

    p = page(6);
    auto *intervalCaption = MakeControl<TLabel>(this, p, "lblTypeInterval6", QStringLiteral("Временной интервал"));
    ComBoxTypeInterval6 = MakeControl<TComboBox>(this, p, "ComBoxTypeInterval6");
    intervalCaption->SetFocusControl(ComBoxTypeInterval6);
    ComBoxTypeInterval6->SetStyle(csDropDownList);
    TGroupBox *g = MakeControl<TGroupBox>(this, p, "GroupBoxTrnCount6", QString());
    chkTrnCount6 = MakeControl<TCheckBox>(this, g, "chkTrnCount6", QStringLiteral("Кол-во обслуживаний"));
    // Takes counts from 1 to 999999999.
    sedtTrnCount6 = MakeSpinEdit(this, g, "sedtTrnCount6", 1, 999999999, 2);
    // Sized after its children exist, since the height is summed from them.
    FitGroupBox(g);
    g = MakeControl<TGroupBox>(this, p, "GroupBoxAmount6", QString());
    chkAmount6 = MakeControl<TCheckBox>(this, g, "chkAmount6", QStringLiteral("Кол-во услуги"));
    numedtAmount6 = MakeAmountEdit(this, g, "numedtAmount6", 50);
    FitGroupBox(g);
    g = MakeControl<TGroupBox>(this, p, "GroupBoxAfterSumPrice6", QString());
    chkAfterSumprice6 = MakeControl<TCheckBox>(this, g, "chkAfterSumprice6", QStringLiteral("Стоимость со скидкой"));
    numedtAfterSumPrice6 = MakeAmountEdit(this, g, "numedtAfterSumPrice6", 500);
    FitGroupBox(g);
    rgrOrdBy6 = MakeControl<TRadioGroup>(this, p, "rgrOrdBy6", QStringLiteral("Сортировка"));
    // The first sort choice is shared with the card page; the second sorts by date.
    rgrOrdBy6->SetItemsList({byCard.at(0), QStringLiteral("по дате")});
    rgrOrdBy6->SetItemIndex(0);
    chkBnsDetail6 = MakeControl<TCheckBox>(this, p, "chkBnsDetail6", bonuses);
    chkUseIBSTrn6 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn6", ibs);

    p = page(7);
    RG_CRD7 = MakeControl<TRadioGroup>(this, p, "RG_CRD7", QStringLiteral("Карты"));
    chkSrvTotal7 = MakeControl<TCheckBox>(this, p, "chkSrvTotal7", srvTotal);
    chkSumAmount7 = MakeControl<TCheckBox>(this, p, "chkSumAmount7", sumAmount);
    chkAllowNullPOS7 = MakeControl<TCheckBox>(this, p, "chkAllowNullPOS7", allPos);
    chbTurnOverByServiceShowPOSAddress = MakeControl<TCheckBox>(this, p, "chbTurnOverByServiceShowPOSAddress", address);
    chkUseIBSTrn7 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn7", ibs);

    p = page(8);
    chkSrvTotal8 = MakeControl<TCheckBox>(this, p, "chkSrvTotal8", srvTotal);
    chkUseIBSTrn8 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn8", ibs);

    p = page(9);
    chkSumAmount9 = MakeControl<TCheckBox>(this, p, "chkSumAmount9", sumAmount);
    chkSrvDetail9 = MakeControl<TCheckBox>(this, p, "chkSrvDetail9", srvDetail);
    chkWorkLineTotal9 = MakeControl<TCheckBox>(this, p, "chkWorkLineTotal9", QStringLiteral("Показывать только итоги"));
    // Checked by default, so this report starts with totals only.
    chkWorkLineTotal9->SetChecked(true);

    p = page(10);
    chkSumAmount10 = MakeControl<TCheckBox>(this, p, "chkSumAmount10", sumAmount);
    chkSrvDetail10 = MakeControl<TCheckBox>(this, p, "chkSrvDetail10", srvDetail);
    MakeControl<TLabel>(this, p, "lblRound10", QStringLiteral("% скидки, знаков после запятой"));
    sedtDscntRound10 = MakeSpinEdit(this, p, "sedtDscntRound10", 0, 5, 1);

    p = page(11);
    chkCrdDetail11 = MakeControl<TCheckBox>(this, p, "chkCrdDetail11", QStringLiteral("Детализация по картам"));
    p = page(12);
    chkDiscount = MakeControl<TCheckBox>(this, p, "chkDiscount", QStringLiteral("Выделить списание по отмене"));
    p = page(13);
    MakeControl<TLabel>(this, p, "lblRound13", QStringLiteral("% скидки, знаков после запятой"));
    sedtDscntRound13 = MakeSpinEdit(this, p, "sedtDscntRound13", 0, 5, 1);

    p = page(14);
    MakeControl<TLabel>(this, p, "lblForming", QStringLiteral("Дата формирования:"));
    dtForming = MakeControl<TDateTimePicker>(this, p, "dtForming");
    chkAgentUseBasePrice = MakeControl<TCheckBox>(this, p, "chkAgentUseBasePrice",
                                           QStringLiteral("Агентское вознаграждение рассчитывать по базовой цене"));
    chkSingleGroup_1 = MakeControl<TCheckBox>(this, p, "chkSingleGroup_1", QStringLiteral("Для каждой группы ТО отдельный отчет"));
    // The clients' choice and the emitent's are two groups of their own: one
    // radio button of each is on at once.
    g = MakeControl<TGroupBox>(this, p, "grpActClients", QStringLiteral("Клиенты"));
    rbtnAllClientsForReport = MakeControl<TRadioButton>(this, g, "rbtnAllClientsForReport", QStringLiteral("Все"));
    rbtnAllClientsForReport->SetChecked(true);
    rbtnSelectClients = MakeControl<TRadioButton>(this, g, "rbtnSelectClients", QStringLiteral("Выбрать"));
    edpnlClients = MakeControl<TEditPanel>(this, g, "edpnlClients", QString());
    rbtnSelectCardGroups = MakeControl<TRadioButton>(this, g, "rbtnSelectCardGroups", QStringLiteral("Группы карт"));
    edpnlClientsGroups = MakeControl<TEditPanel>(this, g, "edpnlClientsGroups", QString());
    // Both panels stay disabled until their radio button is chosen; ClientChoiceClick turns them
    // on.
    edpnlClients->SetEnabled(false);
    edpnlClientsGroups->SetEnabled(false);
    FitGroupBox(g);
    chkIncludeOtherClient = MakeControl<TCheckBox>(this, p, "chkIncludeOtherClient", QStringLiteral("Включить чужих клиентов"));
    chkIncludeOtherClient->SetChecked(true);
    g = MakeControl<TGroupBox>(this, p, "grpActEmitent", QStringLiteral("Эмитент"));
    RadioButtonAll = MakeControl<TRadioButton>(this, g, "RadioButtonAll", QStringLiteral("Все"));
    RadioButtonAll->SetChecked(true);
    RadioButtonConfrm = MakeControl<TRadioButton>(this, g, "RadioButtonConfrm", QStringLiteral("Выбрать"));
    EditPanelEmit = MakeControl<TEditPanel>(this, g, "EditPanelEmit", QString());
    // Enabled only while the choose button is on; RadioButtonAllClick handles it.
    EditPanelEmit->SetEnabled(false);
    FitGroupBox(g);
    MakeControl<TLabel>(this, p, "lblPercent14", QStringLiteral("Процент агентского вознаграждения"));
    EditPercent = MakePercentEdit(this, p, "EditPercent");

    p = page(15);
    MakeControl<TLabel>(this, p, "lblPercent15", QStringLiteral("Диапазон типа скидки"));
    nedPercentFromDsc = MakeAmountEdit(this, p, "nedPercentFromDsc", 0);
    nedPercentToDsc = MakeAmountEdit(this, p, "nedPercentToDsc", 100);

    p = page(16);
    rgGroupType = MakeControl<TRadioGroup>(this, p, "rgGroupType", QStringLiteral("Группировать"));
    rgGroupType->SetItemsList({QStringLiteral("по картам"), QStringLiteral("по ТО")});
    rgGroupType->SetItemIndex(0);
    MakeControl<TLabel>(this, p, "lblCnt16", QStringLiteral("Кол-во обслуживаний"));
    seCnt_Dif = MakeSpinEdit(this, p, "seCnt_Dif", 1, 999999999, 2);

    // One service box serves every report that takes services. It sits at the bottom of the
    // parameter panel, and ReportListClicked shows or hides it.
    GB_Service = MakeControl<TGroupBox>(this, pnlRepParams, "GB_Service", QStringLiteral("Учитывать услуги"));
    GB_Service->SetAlign(alBottom);
    EditPan_SrvList = MakeControl<TEditPanel>(this, GB_Service, "EditPan_SrvList", QString());
    EditPan_SrvList->SetDeleteButton(true);

    EditPan_Client->OnClick = TNotifyEvent(this, &TFrm_Pos::EditPan_ClientClick);
    EditPan_Client->OnDeleteClick = TEvent<QObject *, bool &>(this, &TFrm_Pos::EditPan_ClientDeleteClick);
    SBut_ClientAll->OnClick = TNotifyEvent(this, &TFrm_Pos::actClientAllExecute);
    EditPan_SrvList->OnClick = TNotifyEvent(this, &TFrm_Pos::EditPan_SrvListClick);
    EditPan_SrvList->OnDeleteClick = TEvent<QObject *, bool &>(this, &TFrm_Pos::EditPan_SrvListDeleteClick);
    edpnlClients->OnClick = TNotifyEvent(this, &TFrm_Pos::edpnlClientsClick);
    edpnlClientsGroups->OnClick = TNotifyEvent(this, &TFrm_Pos::edpnlClientsGroupsClick);
    EditPanelEmit->OnClick = TNotifyEvent(this, &TFrm_Pos::EditPanelEmitClick);
    // All three client choices share one handler that enables the matching panel.
    for (TRadioButton *button : {rbtnAllClientsForReport, rbtnSelectClients, rbtnSelectCardGroups})
        button->OnClick = TNotifyEvent(this, &TFrm_Pos::ClientChoiceClick);
    for (TRadioButton *button : {RadioButtonAll, RadioButtonConfrm})
        button->OnClick = TNotifyEvent(this, &TFrm_Pos::RadioButtonAllClick);
    // All four spin edits share one exit check, which keeps each one within its own range.
    for (TSpinEdit *spin : {sedtTrnCount6, sedtDscntRound10, sedtDscntRound13, seCnt_Dif})
        spin->OnExit = TNotifyEvent(this, &TFrm_Pos::sedtTrnCount6Exit);
    for (TCheckBox *box : {chkTrnCount6, chkAmount6, chkAfterSumprice6})
        box->OnClick = TNotifyEvent(this, &TFrm_Pos::IntChkBx_SetEnableOfClick);
    // All six discount-type range edits share the key filter.
    for (TNumberEdit *edit :
         {nedPercentFrom, nedPercentTo, nedPercentFromTotal, nedPercentToTotal, nedPercentFromDsc, nedPercentToDsc})
        edit->OnKeyPress = TKeyPressEvent(this, &TFrm_Pos::nedPercentFromTotalKeyPress);
}

// --- creation and showing -----------------------------------------------------------------------

void TFrm_Pos::FormCreate(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormCreate(sender);
    // Hands the catalogue to the base as the report items.
    SetExlReportItems(kCatalogue, kPosReportCount);
    FClientList = std::make_unique<TDBItemList>();
    FServiceList = std::make_unique<TDBItemList>();
    // -1 means no emitent chosen; RadioButtonAllClick sets it back to -1.
    FEmitentID = -1;
    Pan_FirmInfo->SetCaption(ResStr(rstrFirms));
    Pan_FirmInfo->SetHint(ResStr(rstr_FirmInformation));
    RepParamsCreate(this);
    NameField = QStringLiteral("FULLNAME");
    // If the currency cannot be read, the text stays empty. The two currency discount kinds then
    // show the value with no unit.
    try {
        opParamPack->SetSession(GetSession());
        FCurrencyMeasure = opParamPack->GetVariable(QStringLiteral("CURRENCY_MEASURE")).toString();
    } catch (const std::exception &) {
        FCurrencyMeasure.clear();
    }
    FActClientList = std::make_unique<TDBItemList>();
    // The act's client and card-group lists start with everything selected.
    FActClientList->SetAllSelected(true);
    FActCardGroupList = std::make_unique<TDBItemList>();
    FActCardGroupList->SetAllSelected(true);
    // The window is never smaller than 1000 by 720, but keeps a larger size.
    SetWidth(std::max(Width(), 1000));
    SetHeight(std::max(Height(), 720));
}

void TFrm_Pos::AfterCreate()
{
    TDecoratedMainBaseForm_QEL::AfterCreate();
}

void TFrm_Pos::FormShow(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormShow(sender);
    // The list of objects (points of service or their groups) heads the report list.
    SetParamPageControl(PageControlItems);
    MainPageControl->SetActivePageIndex(0);
    // The catalogue's second report is selected first.
    SelectReportItem(1);
    // Only closed queries are opened, so showing the window again does not requery open ones.
    for (TOraQuery *query : {V_POSGROUP, V_POSGROUPITEM, OraQuery1})
        if (!query->Active())
            query->Open();
    dtForming->SetDateTime(QDateTime::currentDateTime());
    EditPan_SrvList->SetEmptyText(ResStr(rstrAll));
    EditPan_Client->SetEmptyText(ResStr(rstrAll));
    EditPan_Client->OnTextChange = TNotifyEvent(this, &TFrm_Pos::EditPan_ClientTextChange);
    // This setup runs only on the first show. FillCardScopes runs before BindParameters, because
    // the AllowCRDType default set there is mirrored to the radio groups, which need their items
    // first.
    if (!m_bound) {
        for (TDBGrid *grid : {DBGridGR_POS, DBGridGR_POS_Item})
            HookCellDrawing(grid);
        // Called with the box as sender, so each group box starts enabled or disabled to match its
        // box.
        for (TCheckBox *box : {chkTrnCount6, chkAmount6, chkAfterSumprice6})
            IntChkBx_SetEnableOfClick(box);
        FillIntervals();
        FillCardScopes();
        BindParameters();
        m_bound = true;
    }
    SetCurrentDataSet(OraQuery1);
    UpdateReportAvailability();
    // The amount and cost limits of the card-transaction page show the
    // decimals the server gives amounts and costs.
    numedtAmount6->SetDecimals(GetDigitsAfterPointAmount());
    numedtAmount6->SetDisplayFormat(GetAmountFormat());
    numedtAfterSumPrice6->SetDecimals(GetDigitsAfterPointCost());
    numedtAfterSumPrice6->SetDisplayFormat(GetCostFormat());
    // Tab goes through the window as a user reads it.
    SetReadingTabOrder(Widget());
}

void TFrm_Pos::FormDestroy(QObject *sender)
{
    // The page controls change their page while their sheets are freed.
    SetParamPageControl(nullptr);
    PageControlItems->OnChange = {};
    TDecoratedMainBaseForm_QEL::FormDestroy(sender);
    // The lists are freed after the base's destroy, so they exist while the base tears down.
    FClientList.reset();
    FServiceList.reset();
    FActClientList.reset();
    FActCardGroupList.reset();
}

void TFrm_Pos::FillCardScopes()
{
    for (TRadioGroup *group : {RG_CRD1, RG_CRD2, RG_CRD5, RG_CRD7}) {
        // Each group's items carry the scope codes as objects; the handler passes the selected
        // object to AllowCRDType.
        FillScopeItems(group);
        group->OnClick = TNotifyEvent(this, [this, group](QObject *) {
            // Index -1 (nothing selected) writes nothing.
            if (group->ItemIndex() >= 0)
                ControlChanged(QStringLiteral("AllowCRDType"), group->Items()->Objects(group->ItemIndex()));
        });
    }
}

void TFrm_Pos::FillIntervals()
{
    // Each interval's code is attached to its item, so ControlValue returns the code, not the
    // text. The whole-period choice has an empty code.
    const QList<QPair<const TResString *, const char *>> intervals = {
        {&rstr_AllPeriod, ""},       {&rstrYar, "YAR"},     {&rstrMonth, "MONTH"},   {&rstr_Day, "DAY"},
        {&rstr_Hour, "HOUR"},        {&rstr_TenMinutes, "TEN_MINUTE"}, {&rstr_Minute, "MINUTE"}, {&rstr_Shift, "SHIFT"}};
    ComBoxTypeInterval6->Items()->Clear();
    for (const auto &[text, code] : intervals)
        ComBoxTypeInterval6->Items()->AddObject(ResStr(*text), QString::fromLatin1(code));
    // Index 3 is the day interval, the fourth in the list.
    ComBoxTypeInterval6->SetItemIndex(3);
}

// --- parameters and their controls --------------------------------------------------------------

namespace {

struct TBinding {
    const char *Param;
    QList<QObject *> Controls;
};

} // namespace

void TFrm_Pos::BindParameters()
{
    // Each parameter lists every check box that shows it; a click on any of them writes the shared
    // parameter.
    const QList<TBinding> checks = {
        {"SUMAmount", {chkSumAmount1, chkSumAmount2, chkSumAmount7, chkSumAmount9, chkSumAmount10}},
        {"SRVTotal", {chkSrvTotal1, chkSrvTotal7, chkSrvTotal8}},
        {"SRVDetail", {chkSrvDetail4, chkSrvDetail9, chkSrvDetail10}},
        {"AllowNullPOS", {chkAllowNullPOS1, chkAllowNullPOS2, chkAllowNullPOS4, chkAllowNullPOS5, chkAllowNullPOS7}},
        {"BNSDetail", {chkBnsDetail3, chkBnsDetail6}},
        {"ShowPercentDiscount", {chbShowPercDiscount}}};
    for (const TBinding &binding : checks) {
        const QString name = QLatin1String(binding.Param);
        for (QObject *control : binding.Controls) {
            // The cast holds because only check boxes are listed above.
            auto *box = static_cast<TCheckBox *>(control);
            box->OnClick = TNotifyEvent(this, [this, name, box](QObject *) { ControlChanged(name, box->Checked()); });
        }
    }
    // Both agent percent edits share one parameter, as do the two discount rounding spins below.
    for (TNumberEdit *edit : {EdAgentPercent0, EditPercent})
        edit->OnChange = TNotifyEvent(this, [this, edit](QObject *) { ControlChanged(QStringLiteral("AgentPercent"), edit->Value()); });
    for (TSpinEdit *edit : {sedtDscntRound10, sedtDscntRound13})
        edit->OnChange = TNotifyEvent(this, [this, edit](QObject *) { ControlChanged(QStringLiteral("DSCNTRound"), edit->Value()); });
    TMyParams *params = Params();
    for (int i = 0; i < params->Count(); ++i) {
        TMyParam *param = params->Items(i);
        // After any parameter is set, MirrorParam copies its value to the parameter's controls.
        param->OnAfterSetParam = TNotifyEvent(this, [this, param](QObject *) { MirrorParam(param); });
    }
    // The window starts in point mode.
    SetIS_Group(false);
    // The defaults are set after the hooks above, so the mirror sets every control to them.
    for (const char *name : {"SRVTotal", "SRVDetail", "SUMAmount", "AllowNullPOS", "BNSDetail", "ShowPercentDiscount"})
        params->ParamByName(QLatin1String(name))->SetAsBoolean(false);
    params->ParamByName(QStringLiteral("AllowCRDType"))->SetAsString(TQel_DataModule::GetScopeCode(QStringLiteral("ALL_EM")));
    params->ParamByName(QStringLiteral("AgentPercent"))->SetAsFloat(0.4);
    params->ParamByName(QStringLiteral("DSCNTRound"))->SetAsInteger(1);
}

// A control writes its parameter only when the value differs, so that the
// mirror update of the other controls does not come back.
void TFrm_Pos::ControlChanged(const QString &paramName, const QVariant &value)
{
    // While MirrorParam sets controls, their change handlers fire; the flag drops those writes so
    // no loop arises.
    if (!m_mirroring)
        WriteParamValue(Params()->ParamByName(paramName), value);
}

void TFrm_Pos::MirrorParam(TMyParam *param)
{
    // The flag stays set while the controls change, so their handlers write nothing.
    m_mirroring = true;
    const QString name = param->Name();
    const QVariant value = param->GetValue();
    const auto setChecks = [&value](std::initializer_list<TCheckBox *> boxes) { SetBoxesChecked(boxes, value.toBool()); };
    if (name == QLatin1String("SUMAmount"))
        setChecks({chkSumAmount1, chkSumAmount2, chkSumAmount7, chkSumAmount9, chkSumAmount10});
    else if (name == QLatin1String("SRVTotal"))
        setChecks({chkSrvTotal1, chkSrvTotal7, chkSrvTotal8});
    else if (name == QLatin1String("SRVDetail"))
        setChecks({chkSrvDetail4, chkSrvDetail9, chkSrvDetail10});
    else if (name == QLatin1String("AllowNullPOS"))
        setChecks({chkAllowNullPOS1, chkAllowNullPOS2, chkAllowNullPOS4, chkAllowNullPOS5, chkAllowNullPOS7});
    else if (name == QLatin1String("BNSDetail"))
        setChecks({chkBnsDetail3, chkBnsDetail6});
    else if (name == QLatin1String("ShowPercentDiscount"))
        setChecks({chbShowPercDiscount});
    else if (name == QLatin1String("AllowCRDType")) {
        // The radio groups select the item for the scope code; the index comes from
        // ScopeItemIndex.
        for (TRadioGroup *group : {RG_CRD1, RG_CRD2, RG_CRD5, RG_CRD7})
            group->SetItemIndex(ScopeItemIndex(group, value.toString()));
    } else if (name == QLatin1String("AgentPercent")) {
        // An edit that already shows the value is left alone, so no extra change event fires.
        for (TNumberEdit *edit : {EdAgentPercent0, EditPercent})
            if (edit->Value() != value.toDouble())
                edit->SetValue(value.toDouble());
    } else if (name == QLatin1String("DSCNTRound")) {
        for (TSpinEdit *edit : {sedtDscntRound10, sedtDscntRound13})
            if (edit->Value() != value.toInt())
                edit->SetValue(value.toInt());
    }
    // A parameter not named above changes no control.
    m_mirroring = false;
}

// --- mode ---------------------------------------------------------------------------------------

bool TFrm_Pos::CheckBoxChecked(const QString &name)
{
    // A missing box counts as unchecked.
    const TCheckBox *box = findChild<TCheckBox *>(name);
    return box && box->Checked();
}

QVariant TFrm_Pos::ControlValue(const QString &name)
{
    // The types are tried in order. A combo gives the object of its selected item (for example an
    // interval code) or an invalid value when nothing is selected; a radio group gives its index.
    if (auto *combo = findChild<TComboBox *>(name))
        return combo->ItemIndex() >= 0 ? combo->Items()->Objects(combo->ItemIndex()) : QVariant();
    if (auto *spin = findChild<TSpinEdit *>(name))
        return spin->Value();
    if (auto *number = findChild<TNumberEdit *>(name))
        return number->Value();
    if (auto *radio = findChild<TRadioGroup *>(name))
        return radio->ItemIndex();
    // A name that matches none of these types gives an invalid QVariant.
    return {};
}

bool TFrm_Pos::GetIS_Group()
{
    const bool byTab = PageControlItems->ActivePage() == TS_GRPOS;
    const bool byParam = Params()->ParamByName(QStringLiteral("ISGroup"))->GetAsBoolean();
    // The tab and the ISGroup parameter must agree; the assertion reports any mode switch that
    // changed only one of them.
    QEL_ASSERT(byTab == byParam, QStringLiteral("TFrm_Pos.GetIS_Group: vIS_Group1<>vIS_Group2 не верный переход в(из) "
                                                "группу ТО(проверьте исходники)!!!"));
    return byTab;
}

void TFrm_Pos::SetIS_Group(bool group)
{
    TTabSheet *wanted = group ? TS_GRPOS : TS_POS;
    // A switch of tab goes through the change handler, which sets the parameter and everything
    // that depends on the mode.
    if (PageControlItems->ActivePage() != wanted) {
        PageControlItems->SetActivePage(wanted);
        PageControlItemsChange(PageControlItems);
        return;
    }
    // The tab is already right, so only the parameter and the detail box are set.
    Params()->ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(group);
    chkDetailOfPos2->SetEnabled(group);
}

void TFrm_Pos::PageControlItemsChange(QObject *)
{
    const bool group = PageControlItems->ActivePage() == TS_GRPOS;
    Params()->ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(group);
    chkDetailOfPos2->SetEnabled(group);
    // Group mode opens the group queries when they are closed and makes the group list the main
    // query.
    if (group) {
        for (TOraQuery *query : {V_POSGROUP, V_POSGROUPITEM})
            if (!query->Active())
                query->Open();
        SetMainQuery(V_POSGROUP);
        SetCurrentDataSet(V_POSGROUP);
    } else {
        SetMainQuery(OraQuery1);
        SetCurrentDataSet(OraQuery1);
    }
    UpdateReportAvailability();
    // The contract discount option applies only to points, so group mode disables it and unchecks
    // it.
    chbShowPercDiscount->SetEnabled(!group);
    if (group)
        chbShowPercDiscount->SetChecked(false);
    // The belonging filter is applied again to the list of the new mode.
    ApplyBelonging(rgPOSBelonging->ItemIndex());
    UpdateTopPanel();
    chbTurnOverByServiceShowPOSAddress->SetEnabled(!group);
    chbTurnOverByServicingShowPOSAddress->SetEnabled(!group);
}

int TFrm_Pos::EntryIndex(int catalogueIndex) const
{
    // Maps a catalogue index to its row in the report list by the identifier; -1 when no report
    // object has it.
    const QString id = QString::fromUtf8(kCatalogue[catalogueIndex].Name);
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (const TReportObject *object = ReportObject(i); object && object->Name == id)
            return i;
    return -1;
}

void TFrm_Pos::UpdateReportAvailability()
{
    const bool group = PageControlItems->ActivePage() == TS_GRPOS;
    // A disabled report is also unchecked, so it cannot stay in a run.
    const auto set = [this](int catalogueIndex, bool enabled) {
        const int entry = EntryIndex(catalogueIndex);
        if (entry < 0)
            return;
        RepItemBox->SetItemEnabled(entry, enabled);
        if (!enabled)
            RepItemBox->SetChecked(entry, false);
    };
    set(0, group);
    set(14, group);
    set(16, !group);
}

void TFrm_Pos::SelectAllReports()
{
    // Select all can check disabled reports, so availability is applied again afterwards.
    SelBtnClick(SelBtn);
    UpdateReportAvailability();
}

void TFrm_Pos::InvertReports()
{
    InvertBtnClick(InvertBtn);
    UpdateReportAvailability();
}

void TFrm_Pos::ReportListClicked()
{
    const int entry = RepItemBox->ItemIndex();
    const TReportObject *object = entry >= 0 ? ReportObject(entry) : nullptr;
    // Only reports whose page index is listed in UsesServices show the service box; with no
    // selection it is hidden.
    GB_Service->SetVisible(object && UsesServices(object->PageIndex));
}

// --- belonging filter ---------------------------------------------------------------------------

// "Все" switches every filter of the list off, the selection filter
// included, and leaves the filter text as it is; the next belonging or
// selection choice filters again.
void TFrm_Pos::rgPOSBelongingClick(QObject *)
{
    const int choice = rgPOSBelonging->ItemIndex();
    if (choice != 2) {
        ApplyBelonging(choice);
        return;
    }
    // Clearing the kept condition keeps it out of the filter built next.
    FBelongingFilter.clear();
    TDataSet *list = PageControlItems->ActivePage() == TS_GRPOS ? static_cast<TDataSet *>(V_POSGROUPITEM)
                                                                : static_cast<TDataSet *>(OraQuery1);
    list->SetFiltered(false);
}

// The belonging condition is kept apart from the selection filter: the list's
// filter is rebuilt from both.
void TFrm_Pos::ApplyBelonging(int choice)
{
    // Choice 0 gives MYEMITENT = 1, choice 1 gives MYEMITENT = 0, and any other choice gives no
    // condition.
    FBelongingFilter = choice == 0 ? QStringLiteral("MYEMITENT = 1")
                       : choice == 1 ? QStringLiteral("MYEMITENT = 0")
                                     : QString();
    // In group mode the condition filters the member list alone, and filtering stays off when it
    // is empty.
    if (PageControlItems->ActivePage() == TS_GRPOS) {
        V_POSGROUPITEM->SetFiltered(false);
        V_POSGROUPITEM->SetFilter(FBelongingFilter);
        V_POSGROUPITEM->SetFiltered(!FBelongingFilter.isEmpty());
        return;
    }
    // The base builds the point list's filter; GetTrailingFilter adds the belonging condition to
    // it.
    ApplyFilter();
    OraQuery1->SetFiltered(!OraQuery1->Filter().isEmpty());
}

void TFrm_Pos::GetTrailingFilter(QString &term)
{
    // The condition is added only while the point query is the main query.
    term = MainQuery() == OraQuery1 ? FBelongingFilter : QString();
}

// --- calculated fields --------------------------------------------------------------------------

QString TFrm_Pos::DiscountTypeStr(double percent, int type, const QString &currency)
{
    // A zero percent gives an empty text, whatever the type.
    if (percent == 0)
        return QString();
    const QString value = FloatToStr(percent);
    // Types 0 and 1 are percentages, 2 and 3 amounts in the currency; 0 and 2 use the price
    // wording, 1 and 3 the sum wording. For example, 5 with type 2 gives 5, a space, the currency,
    // a space and the lowered price wording.
    switch (type) {
    case 0: return value + QStringLiteral("% ") + TranslateAppText(QStringLiteral("С цены")).toLower();
    case 1: return value + QStringLiteral("% ") + TranslateAppText(QStringLiteral("С суммы")).toLower();
    case 2: return value + u' ' + currency + u' ' + TranslateAppText(QStringLiteral("С цены")).toLower();
    case 3: return value + u' ' + currency + u' ' + TranslateAppText(QStringLiteral("С суммы")).toLower();
    default: return QString();
    }
}

void TFrm_Pos::OraQuery1CalcFields(TDataSet *dataSet)
{
    // The caption is copied for every record, before the type check.
    dataSet->FieldByName(QStringLiteral("caption"))->SetValue(dataSet->FieldByName(QStringLiteral("FULLNAME"))->AsString());
    const int type = dataSet->FieldByName(QStringLiteral("DISCOUNT_TYPE"))->AsInteger();
    // Outside 0 to 3 the discount text is left unset.
    if (type < 0 || type > 3)
        return;
    dataSet->FieldByName(QStringLiteral("DiscountTypeStr"))
        ->SetValue(DiscountTypeStr(dataSet->FieldByName(QStringLiteral("DISCOUNT_PERSENT"))->AsFloat(), type, FCurrencyMeasure));
}

void TFrm_Pos::V_POSGROUPITEMCalcFields(TDataSet *dataSet)
{
    // FindField lets a member list without the discount text field pass.
    TField *field = dataSet->FindField(QStringLiteral("DiscountTypeStr"));
    const int type = dataSet->FieldByName(QStringLiteral("DISCOUNT_TYPE"))->AsInteger();
    if (!field || type < 0 || type > 3)
        return;
    field->SetValue(DiscountTypeStr(dataSet->FieldByName(QStringLiteral("DISCOUNT_PERSENT"))->AsFloat(), type, FCurrencyMeasure));
}

// The firm strip shows the current group's firm (data) after a text already
// in the user's language: translation leaves it alone ("?Firm: ...").
void TFrm_Pos::SetCaptions()
{
    TDecoratedMainBaseForm_QEL::SetCaptions();
    LeaveUntranslated(Pan_FirmInfo);
}

// The firm strip over the group list names the current group's firm.
void TFrm_Pos::V_POSGROUPAfterScroll(TDataSet *dataSet)
{
    const QString firm = dataSet->FieldByName(QStringLiteral("FULLFIRM_NAME"))->AsString();
    // An empty firm name shows the no-firm text in place of the firm prefix.
    Pan_FirmInfo->SetCaption(firm.isEmpty() ? ResStr(rstrNoFrm) : ResStr(rstrFirm) + QStringLiteral(": ") + firm);
    UpdateTopPanel();
}

void TFrm_Pos::V_POSGROUPCalcFields(TDataSet *dataSet)
{
    TField *agent = dataSet->FindField(QStringLiteral("AGENT"));
    // The agent percent is shown only for groups that have a firm.
    if (agent && !dataSet->FieldByName(QStringLiteral("ID_FIRM"))->IsNull())
        agent->SetValue(dataSet->FieldByName(QStringLiteral("AGENT_PERCENT"))->AsString());
}

// --- panels -------------------------------------------------------------------------------------

void TFrm_Pos::EditPan_ClientClick(QObject *)
{
    // A cancelled picker leaves the list and the text as they were.
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetClients")(GetSession(), GetShema(), FClientList.get()))
        return;
    // Everything selected is kept as an empty list, which the panel shows as its empty text.
    if (FClientList->AllSelected())
        FClientList->Clear();
    EditPan_Client->SetText(FClientList->Count() ? FClientList->GetsParamList(0) : QString());
}

void TFrm_Pos::EditPan_ClientDeleteClick(QObject *, bool &allow)
{
    // The panel does not clear itself; it shows the no-clients text, and the total for clients not
    // chosen is switched on.
    allow = false;
    FClientList->Clear();
    EditPan_Client->SetText(ResStr(rstrNo));
    chkTotalOfNotSelClient4->SetChecked(true);
}

void TFrm_Pos::actClientAllExecute(QObject *)
{
    FClientList->Clear();
    // An empty text makes the panel show its empty text, set in FormShow.
    EditPan_Client->SetText(QString());
}

void TFrm_Pos::EditPan_ClientTextChange(QObject *)
{
    const QString text = EditPan_Client->DisplayText();
    const QString all = ResStr(rstrAll);
    // With all clients, the option for clients not chosen and the all button have no use, so they
    // are disabled or hidden.
    chkTotalOfNotSelClient4->SetEnabled(text != all);
    SBut_ClientAll->SetVisible(text != all);
    EditPan_Client->SetDeleteButton(text != ResStr(rstrNo));
    // Both the all text and the no-clients text empty the list; only the all text unchecks the
    // total option.
    if (text == all) {
        FClientList->Clear();
        chkTotalOfNotSelClient4->SetChecked(false);
    } else if (text == ResStr(rstrNo)) {
        FClientList->Clear();
    }
}

void TFrm_Pos::EditPan_SrvListClick(QObject *)
{
    PickServiceList(EditPan_SrvList, FServiceList.get(), GetSession(), GetShema());
}

void TFrm_Pos::EditPan_SrvListDeleteClick(QObject *, bool &allow)
{
    // Unlike the client panel, the service panel clears its own text.
    allow = true;
    FServiceList->Clear();
}

void TFrm_Pos::edpnlClientsClick(QObject *)
{
    // Choosing from the panel also chooses its radio button, even when the picker is then
    // cancelled.
    rbtnSelectClients->SetChecked(true);
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetClients")(GetSession(), GetShema(), FActClientList.get()))
        return;
    edpnlClients->SetText(FActClientList->AllSelected() ? ResStr(rstrAll) : FActClientList->GetIDList());
}

void TFrm_Pos::edpnlClientsGroupsClick(QObject *)
{
    rbtnSelectCardGroups->SetChecked(true);
    if (!ComDBForm::Call<ComDBForm::TCardGroupPicker>("GetCardGroup")(GetSession(), GetShema(), FActCardGroupList.get(),
                                                                      true, false))
        return;
    edpnlClientsGroups->SetText(FActCardGroupList->AllSelected() ? ResStr(rstrAll) : FActCardGroupList->GetIDList());
}

void TFrm_Pos::EditPanelEmitClick(QObject *)
{
    RadioButtonConfrm->SetChecked(true);
    TDBItemList list;
    // A cancel or an empty choice leaves the text and FEmitentID as they were.
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetEmitent")(GetSession(), GetShema(), &list) || list.Count() == 0)
        return;
    TDBItem *item = list.GetItem(0);
    // A list ID keeps only its first element; a single value is used as it is.
    const QVariant id = item->ID().typeId() == QMetaType::QVariantList ? item->ID().toList().value(0) : item->ID();
    EditPanelEmit->SetText(QStringLiteral("[") + id.toString() + QStringLiteral("]") + item->GetCaption());
    FEmitentID = id.toDouble();
}

void TFrm_Pos::ClientChoiceClick(QObject *)
{
    edpnlClients->SetEnabled(rbtnSelectClients->Checked());
    edpnlClientsGroups->SetEnabled(rbtnSelectCardGroups->Checked());
}

void TFrm_Pos::RadioButtonAllClick(QObject *)
{
    // The all choice clears the emitent and sets FEmitentID back to -1.
    if (RadioButtonAll->Checked()) {
        EditPanelEmit->SetText(QString());
        EditPanelEmit->SetEnabled(false);
        FEmitentID = -1;
    } else {
        EditPanelEmit->SetEnabled(true);
    }
}

// A text that is no integer keeps the edit within its range (its lowest value),
// rather than 0, which lies below the range of the counts.
void TFrm_Pos::sedtTrnCount6Exit(QObject *sender)
{
    auto *edit = qobject_cast<TSpinEdit *>(sender);
    if (!edit)
        return;
    bool ok = false;
    // Only the parse result counts: for example, text that is not a number turns sedtTrnCount6 to
    // 1 and sedtDscntRound10 to 0.
    edit->Text().trimmed().toInt(&ok);
    if (!ok)
        edit->SetValue(edit->MinValue());
}

// The group list reports with the members of each group under it.
void TFrm_Pos::GridReport()
{
    if (GetActiveGrid() != DBGridGR_POS) {
        TDecoratedMainBaseForm_QEL::GridReport();
        return;
    }
    // Any other grid reports through the base.
    GridReportMasterDetail(DBGridGR_POS, DBGridGR_POS_Item);
}

// --- grid drawing -------------------------------------------------------------------------------

TColor TFrm_Pos::CellBackground(const TCustomDBGrid *grid, TGridDrawState state)
{
    const TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    // An inactive or empty data set draws on the button face colour.
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return clBtnFace;
    return (state & gdSelected) ? clHighlight : clWindow;
}

// The group grids: the mark column stays with the base form's drawing, the
// other cells get their background here before the standard text.
void TFrm_Pos::HookCellDrawing(TDBGrid *grid)
{
    // The earlier handler is kept, so the mark column can still be drawn by it.
    const TDrawColumnCellEvent previous = grid->OnDrawColumnCell;
    grid->OnDrawColumnCell = TDrawColumnCellEvent(
        grid, [this, grid, previous](QObject *sender, QPainter *painter, const QRect &rect, int dataCol, TColumn *column,
                                     TGridDrawState state) {
            TField *field = column ? column->Field() : nullptr;
            // Without an earlier handler, the mark column is drawn here like the others.
            if (field && field->FieldName().compare(RCheckFld(), Qt::CaseInsensitive) == 0 && previous) {
                previous(sender, painter, rect, dataCol, column, state);
                return;
            }
            DBGridDrawColumnCell(grid, painter, rect, column, state);
        });
}

void TFrm_Pos::DBGridDrawColumnCell(TDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column,
                                    TGridDrawState state)
{
    if (!painter)
        return;
    // The background is painted first; a column with no field gets only that.
    painter->fillRect(rect, ColorToQColor(CellBackground(grid, state)));
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return;
    painter->setPen(ColorToQColor((state & gdSelected) ? clHighlightText : clWindowText));
    // The text is inset 2 pixels on each side, left-aligned and centred in height.
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      field->FormatDisplayText(grid->DrawingValue(field)));
}

// The discount-type ranges take digits, backspace and the decimal separator only.
void TFrm_Pos::nedPercentFromTotalKeyPress(QObject *, QChar &key)
{
    // A null key drops the press, so a minus sign or a letter cannot be typed.
    const bool accepted = (key >= u'0' && key <= u'9') || key == QChar(u'\b') || key == FormatSettings().DecimalSeparator;
    if (!accepted)
        key = QChar();
}

// The other controls of a check box's group box take part only while the box
// is enabled and checked.
void TFrm_Pos::IntChkBx_SetEnableOfClick(QObject *sender)
{
    auto *box = qobject_cast<TCheckBox *>(sender);
    TWinControl *group = box ? box->Parent() : nullptr;
    if (!group)
        return;
    // A disabled box also disables its group, whatever its check.
    const bool enabled = box->Enabled() && box->Checked();
    for (const QPointer<TControl> &child : group->ControlList())
        if (child && child != box)
            SetControlEnabled(child, enabled, true);
}

void TFrm_Pos::actSelOfMetricsExecute(QObject *)
{
    QDateTime begin = RememberedBegin();
    QDateTime end = RememberedEnd();
    const bool group = GetIS_Group();
    // The dialog matches the mode, and GetIS_Group asserts that the tab and the parameter agree.
    // It works on the group or point list, keyed on FIELD_FOR_FIND.
    ComDBForm::Call<ComDBForm::TConditionDialog>(group ? "GetGroupPosCondition" : "GetPosCondition")(
        GetSession(), GetShema(), group ? static_cast<TDataSet *>(V_POSGROUP) : OraQuery1,
        QStringLiteral("FIELD_FOR_FIND"), begin, end);
}

void TFrm_Pos::actSelPOSinGroupExecute(QObject *)
{
    // Works on the point list whichever tab is active.
    ComDBForm::Call<ComDBForm::TDataSetPicker>("GetPOSGroup")(GetSession(), GetShema(), OraQuery1);
}

void TFrm_Pos::GetNoObjectsText(QString &text)
{
    // Shown when there are no objects: the no-points text in angle brackets.
    text = QStringLiteral("< ") + ResStr(rstrNoPOS) + QStringLiteral(" >");
}
