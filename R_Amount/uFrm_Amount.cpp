/*
 * A reporting window over a client list. A filtered Oracle query of clients, with a mark column,
 * feeds a grid, two detail memos and a navigator, and twelve parameter pages, one per catalogue
 * report, hold each report's options. FormShow opens the query, applies the radio filters, binds
 * three shared boolean parameters and fits texts to the language; the idle update keeps the client
 * actions and the client-information entries in step. Check boxes on several pages that share a
 * parameter are kept alike through MirrorParam, guarded against feedback by m_mirroring. The
 * pickers fill item lists held as members, the e-mail action edits a client's addresses and stores
 * them through a package procedure, and GetObjectsDataSet copies clients into an in-memory table
 * for the reports.
 */
#include "uFrm_Amount.h"

#include "uComDBFormCalls.h"
#include "uFieldTable.h"
#include "uBaseFormSettings.h"
#include "uFrmEmailList.h"
#include "uItemID.h"
#include "uParamPageControls.h"
#include "uParams.h"
#include "uQelAmnt_ComRepParams.h"
#include "uRunProgress.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/Format.h"
#include "vcl/ActnList.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlFactory.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SelectAllTool.h"
#include "vcl/StdCtrls.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The filter panel's border on both sides of the record count.

// The background of a client cell: the button face over an empty list, the
// highlight when selected, beige for a client out of work, else the window
// colour.
TColor ClientCellBrush(const TCustomDBGrid *grid, TGridDrawState state)
{
    // An empty grid draws its cells on the button face, and a row value is read only when rows
    // exist.
    if (!TBaseForm::GridHasRows(grid))
        return clBtnFace;
    if (state & gdSelected)
        return clHighlight;
    const QVariant inWork = TBaseForm::DrawnRowValue(grid, QStringLiteral("IN_WORK"));
    // A null IN_WORK counts as in work; only a value of 0 chooses the out-of-work colour.
    return !inWork.isNull() && inWork.toInt() == 0 ? static_cast<TColor>(12504529) : clWindow;
}

// The fields of the client list: the mark, then the "[number] name" caption
// and the contacts; the hidden ones keep their places.
constexpr TFieldDecl kClientFields[] = {
    {"RCHECK", ftFixedChar, 1, fkData, "В отчет", true},
    {"ID", ftFloat, 0, fkData, "№ Клиента", false},
    {"NAME", ftString, 124, fkData, "Название", false},
    {"Caption", ftString, 100, fkCalculated, "[№ Клиента] Название", true},
    {"WHO", ftFloat, 0, fkData, nullptr, false},
    {"IN_WORK", ftFloat, 0, fkData, nullptr, false},
    {"EXT_INFO", ftString, 200, fkData, nullptr, false},
    {"ADDRESS", ftString, 100, fkData, "Адрес", true},
    {"PHONE", ftString, 20, fkData, "Телефон", true},
    {"FAX", ftString, 20, fkData, "Факс", true},
    {"E_MAIL", ftString, 100, fkData, "Эл. адрес", true},
    {"DESCRIPTION", ftString, 100, fkData, nullptr, false},
    {"PASSPORT", ftString, 100, fkData, nullptr, false},
    {"FIELD_FOR_FIND", ftString, 50, fkData, nullptr, false},
    {"ROWID_QUERY", ftString, 18, fkData, nullptr, false},
};

// Each entry's Name is the id by which CatalogueIndex and EntryIndex find it; the index is shared
// with kPageCaptions and with the page that page(index) builds.
const TReportDecl kCatalogue[kAmountReportCount] = {
    {"6516685F-A0A9-413B-8CB0-A410D98E714D", "Оборот по обслуживанию", "Отчет по обслуживаниям клиента"},
    {"F7C6C30E-C465-4F78-9F1A-6283A932847A", "Оборот по услугам", "Отчет по услугам, полученным клиентом"},
    {"340AFFCF-AA0C-4F2F-A1A4-4682B3CA1F38", "Оборот по картам", "Отчет по обороту карт клиента"},
    {"81F1A1A2-E2F8-4B34-9E45-248DDC446E83", "Оборот по обслуживанию с учетом списаний на призовых терминалах",
     "Отчет по обслуживаниям карт клиента и реализацией накопленных бонусов на призовых терминалах"},
    {"C0110891-2057-4790-9444-8BD84478B686", "Оборот по ТО", "Отчет по итогам обслуживаний клиента на выбранных ТО"},
    {"EE8E22F2-93FC-4CCA-BFF9-41671E8AD5D5", "Карты", "Список карт клиента"},
    {"A449FA3F-12B2-4B37-99BC-39F8B9D0DE4B", "Необслуженные карты", "Список не предъявленных к обслуживанию карт клиента"},
    {"51C74628-EF63-40CF-AAC7-D339BFA2460B", "Активность карт",
     "Статистическая информация по активности предъявления карт к обслуживанию"},
    {"173948C1-788C-4137-80B2-E40CA1193234", "Количество транзакций",
     "Отчет по общему количеству обслуживаний клиента (в том числе и отмененных)"},
    {"0702F847-4EAB-4837-AFF3-CFF70C6CED64", "Бонусы по картам и анкетные данные клиентов",
     "Отчет по бонусам на картах за период и по ответам на выбранные вопросы анкет"},
    {"3FDC3F70-2790-47FC-A878-BA2B4D5930D1", "Активность клиента по наличию транзакций",
     "Активность клиента по наличию транзакций"},
    {"1EA460E9-E981-460B-830A-235ED8C25F22", "Текущий остаток на картах ЧЛ", "Текущий остаток на картах ЧЛ"},
};

// The box captions of the parameter pages where they differ from the
// catalogue. Page 11's was kept without its first letter ("екущий ..."),
// which a user reads as a cut text; it carries the report's whole name.
const char *const kPageCaptions[kAmountReportCount] = {
    "Оборот по обслуживанию", "Оборот по услугам", "Оборот по картам", "Оборот по бонусным картам", "Оборот по ТО",
    "Карты", "Необслуженные карты", "Активность карт", "Количество транзакций",
    "Бонусы по картам и анкетные данные клиентов", "Дифференциация клиентов по наличию транзакций Qel",
    "Текущий остаток на картах ЧЛ"};

// A disabled option box is also unticked.
void EnableBox(TCheckBox *box, bool enabled)
{
    box->SetEnabled(enabled);
    if (!enabled)
        SetBoxesChecked({box}, false);
}

} // namespace

const TReportDecl *AmountReportCatalogue()
{
    // Gives other units the same array that FormCreate registers with SetExlReportItems.
    return kCatalogue;
}

TFrm_Amount::TFrm_Amount(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                         const char *iconName)
    : TDecoratedMainBaseForm_QEL(accessMode, hostCallback, serviceId, iconName)
{
}

TFrm_Amount::~TFrm_Amount() = default;

// --- form resource ------------------------------------------------------------------------------

void TFrm_Amount::CreateComponents()
{
    // The base builds its controls first; the client page and the parameter pages then hang on its
    // TabSheet1, pnlFilter and pnlRepParams. AdoptParamPages comes last because it takes the
    // finished page control.
    TDecoratedMainBaseForm_QEL::CreateComponents();
    CreateClientPage();
    CreateParamPages();
    AdoptParamPages(AmountParamPages);
    // SelectionBox is the base's mark filter; routing it here lets all three radio groups feed one
    // filter.
    SelectionBox->OnClick = TNotifyEvent(this, &TFrm_Amount::SelectionBoxClick);
}

void TFrm_Amount::CreateClientPage()
{
    // The outer joins (+) keep every client; RCHECK is '+' only where the order-lines table has a
    // row for this service, query name and client row. The & words are macros.
    OraQuery1->SetSQL({QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,"),
                       QStringLiteral("CL.* "), QStringLiteral("FROM &shema.v_qel_client CL, "),
                       QStringLiteral("&SHEMA.X$ORDER_LINES_REPORT X"),
                       QStringLiteral("WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND"),
                       QStringLiteral("&NAME_QUERY   = X.NAME_QUERY(+) AND"),
                       QStringLiteral("CL.ROWID_QUERY = X.ROWID_QUERY(+)   "), QStringLiteral("&ORDER &FIELD")});
    // GUID_SERVICE and NAME_QUERY are only looked up here; no value is given to them.
    OraQuery1->MacroByName(QStringLiteral("GUID_SERVICE"));
    OraQuery1->MacroByName(QStringLiteral("NAME_QUERY"));
    // ORDER and FIELD together make "ORDER BY ID", the starting sort.
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    AddFields(OraQuery1, kClientFields);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, &TFrm_Amount::OraQuery1CalcFields);
    OraQuery1->AfterScroll = TEvent<TDataSet *>(this, &TFrm_Amount::OraQuery1AfterScroll);

    SelectionBoxWho = MakeControl<TRadioGroup>(this, pnlFilter, "SelectionBoxWho", QStringLiteral("Клиенты"));
    SelectionBoxWho->SetItemsList({QStringLiteral("Фирмы"), QStringLiteral("Частные лица"), QStringLiteral("Все")});
    // Index 2, "all", adds no term to the filter built in SelectionBoxClick; the same holds for
    // SelectionBoxInWork.
    SelectionBoxWho->SetItemIndex(2);
    SelectionBoxWho->OnClick = TNotifyEvent(this, &TFrm_Amount::SelectionBoxClick);
    SelectionBoxInWork = MakeControl<TRadioGroup>(this, pnlFilter, "SelectionBoxInWork", QStringLiteral("Состояние клиентов"));
    SelectionBoxInWork->SetItemsList({QStringLiteral("В работе"), QStringLiteral("Не в работе"), QStringLiteral("Все")});
    SelectionBoxInWork->SetItemIndex(2);
    SelectionBoxInWork->OnClick = TNotifyEvent(this, &TFrm_Amount::SelectionBoxClick);

    // Each action's caption also serves as its hint.
    const auto action = [this](TAction *&target, const char *name, const QString &caption,
                               void (TFrm_Amount::*execute)(QObject *)) {
        target = new TAction(this);
        target->SetName(QLatin1String(name));
        target->SetCaption(caption);
        target->SetHint(caption);
        target->SetActionList(ActionList1);
        target->OnExecute = TNotifyEvent(this, execute);
    };
    action(actSelOfConditions, "actSelOfConditions", QStringLiteral("Выделить по условию"),
           &TFrm_Amount::actSelOfConditionsExecute);
    action(actSelectOfCards, "actSelectOfCards", QStringLiteral("Выбрать по картам"),
           &TFrm_Amount::actSelectOfCardsExecute);
    action(actEditEMail, "actEditEMail", QStringLiteral("Редактировать эл. адрес клиента"),
           &TFrm_Amount::actEditEMailExecute);

    ToolBarClients = new TToolBar(this, TabSheet1);
    ToolBarClients->setObjectName(QStringLiteral("ToolBarClients"));
    ToolBarClients->SetAlign(alBottom);
    ToolBarClients->SetShowCaptions(true);
    // The objects page's tab names what it lists (the base leaves it blank).
    TabSheet1->SetCaption(QStringLiteral("Клиенты"));
    auto *navigatorPanel = MakeControl<TPanel>(this, TabSheet1, "pnlNavigator", QString());
    navigatorPanel->SetAlign(alBottom);
    auto *navigator = new TDBNavigator(this, navigatorPanel);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    navigator->SetAlign(alClient);
    // A reporting window moves through the clients; it adds and edits none.
    navigator->SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast) |
                                 NavButton(nbRefresh));
    // The first three buttons run the mark commands directly; the other three take their caption
    // and state from their actions.
    const auto button = [this](TToolButton *&target, const char *name, const QString &caption) {
        target = new TToolButton(this, ToolBarClients);
        target->setObjectName(QLatin1String(name));
        target->SetCaption(caption);
    };
    button(ToolButton1, "ToolButton1", QStringLiteral("Выделить все"));
    button(ToolButton2, "ToolButton2", QStringLiteral("Снять выделение"));
    button(ToolButton3, "ToolButton3", QStringLiteral("Обратить выделение"));
    ToolButton1->OnClick = TNotifyEvent(this, &TFrm_Amount::ToolButton1Click);
    ToolButton2->OnClick = TNotifyEvent(this, &TFrm_Amount::ToolButton2Click);
    ToolButton3->OnClick = TNotifyEvent(this, &TFrm_Amount::ToolButton3Click);
    button(tbSelOfConditions, "tbSelOfConditions", QString());
    tbSelOfConditions->SetAction(actSelOfConditions);
    button(tbSelectOfCards, "tbSelectOfCards", QString());
    tbSelectOfCards->SetAction(actSelectOfCards);
    button(tbEditEMail, "tbEditEMail", QString());
    tbEditEMail->SetAction(actEditEMail);

    DataSource1 = new TDataSource(this);
    DataSource1->SetDataSet(OraQuery1);
    navigator->SetDataSource(DataSource1);
    Pan_Butt = MakeControl<TPanel>(this, TabSheet1, "Pan_Butt", QString());
    Pan_Butt->SetAlign(alBottom);
    // Pan_ButtResize keeps the address half at half of this panel's client width.
    Pan_Butt->SetHeight(90);
    Pan_Butt->OnResize = TNotifyEvent(this, &TFrm_Amount::Pan_ButtResize);
    Pan_Address = MakeControl<TPanel>(this, Pan_Butt, "Pan_Address", QString());
    Pan_Address->SetAlign(alLeft);
    auto *addressBox = MakeControl<TGroupBox>(this, Pan_Address, "GB_Address", QStringLiteral("Адрес"));
    addressBox->SetAlign(alClient);
    DBMemoAddress = MakeControl<TDBMemo>(this, addressBox, "DBMemoAddress");
    DBMemoAddress->SetAlign(alClient);
    DBMemoAddress->SetReadOnly(true);
    DBMemoAddress->SetDataSource(DataSource1);
    DBMemoAddress->SetDataField(QStringLiteral("ADDRESS"));
    auto *splitter = new TSplitter(this, Pan_Butt);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->SetAlign(alLeft);
    auto *descriptionBox = MakeControl<TGroupBox>(this, Pan_Butt, "GB_Description", QStringLiteral("Описание"));
    descriptionBox->SetAlign(alClient);
    DBMemoDescription = MakeControl<TDBMemo>(this, descriptionBox, "DBMemoDescription");
    DBMemoDescription->SetAlign(alClient);
    DBMemoDescription->SetReadOnly(true);
    DBMemoDescription->SetDataSource(DataSource1);
    DBMemoDescription->SetDataField(QStringLiteral("DESCRIPTION"));

    DBGridClients = new TDBGrid(this, TabSheet1);
    DBGridClients->setObjectName(QStringLiteral("DBGridClients"));
    DBGridClients->SetHint(QStringLiteral("Клиенты"));
    DBGridClients->SetAlign(alClient);
    DBGridClients->SetDataSource(DataSource1);
    SetSelectAllTool(DBGridClients, ToolButton1);
    DBGridClients->OnDblClick = TNotifyEvent(this, &TFrm_Amount::DBGridClientsDblClick);
    // DrawRCheckColumn returns true when it has drawn the cell (the mark column); every other cell
    // is painted on the ClientCellBrush colour.
    DBGridClients->OnDrawColumnCell = TDrawColumnCellEvent(this, [this](QObject *, QPainter *painter, const QRect &rect,
                                                                        int, TColumn *column, TGridDrawState state) {
        if (DrawRCheckColumn(DBGridClients, painter, rect, column))
            return;
        DrawCellOnColour(DBGridClients, painter, rect, column, state, ClientCellBrush(DBGridClients, state));
    });

    // Its fields are defined anew by each GetObjectsDataSet call.
    DS_TempReport = new TClientDataSet(this);
    DS_TempReport->SetName(QStringLiteral("DS_TempReport"));
    const auto package = [this](TOraPackage *&target, const char *name, const char *packageName) {
        target = new TOraPackage(this);
        target->SetName(QLatin1String(name));
        target->SetPackageName(QLatin1String(packageName));
    };
    package(CLIENT_PACK, "CLIENT_PACK", "XXX.QEL_CLIENT_PACK");
    package(opQELTemp, "opQELTemp", "XXX.QEL_REPORT_TEMP_PACK");
    package(opQELParamPack, "opQELParamPack", "XXX.QEL_PARAM_PACK");
}

void TFrm_Amount::CreateParamPages()
{
    AmountParamPages = new TPageControl(this, pnlRepParams);
    AmountParamPages->setObjectName(QStringLiteral("ParamPageControlAmount"));
    AmountParamPages->SetAlign(alClient);
    const QString ibs = QStringLiteral("Учитывать товарные транзакции");
    const QString sumAmount = QStringLiteral("Общий итог по количеству");
    const QString srvDetail = QStringLiteral("Детализация по услугам");
    // page(i) adds the page captioned by kPageCaptions[i], so the index passed is also the
    // report's index in the catalogue.
    const auto page = [this](int index) {
        return AddParamPage(this, AmountParamPages, index, QString::fromUtf8(kPageCaptions[index]));
    };

    TGroupBox *p = page(0);
    ChBoxTurnOverTotal = MakeControl<TCheckBox>(this, p, "ChBoxTurnOverTotal", QStringLiteral("Показывать только итоги"));
    // Totals only starts ticked, which is why the POS-address and goods-transaction boxes below
    // start disabled; ChBoxTurnOverTotalClick enables them when it is unticked.
    ChBoxTurnOverTotal->SetChecked(true);
    ChBoxSumAmount1 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount1", sumAmount);
    chbTurnOverByServicingShowPOSAddress =
        MakeControl<TCheckBox>(this, p, "chbTurnOverByServicingShowPOSAddress", QStringLiteral("Отображать адрес ТО"));
    chbTurnOverByServicingShowPOSAddress->SetHint(QStringLiteral("В отчет включены ТО без обслуживаний"));
    chbTurnOverByServicingShowPOSAddress->SetEnabled(false);
    chkUseIBSTrn = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn", ibs);
    chkUseIBSTrn->SetEnabled(false);

    p = page(1);
    chkUseIBSTrn1 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn1", ibs);

    p = page(2);
    auto *show = MakeControl<TGroupBox>(this, p, "GB_Show2", QStringLiteral(" Отображать "));
    ChBoxCostTO = MakeControl<TCheckBox>(this, show, "ChBoxCostTO", QStringLiteral("Стоимость на ТО"));
    ChBoxDiscount = MakeControl<TCheckBox>(this, show, "ChBoxDiscount", QStringLiteral("Скидка"));
    ChBoxCostDiscount = MakeControl<TCheckBox>(this, show, "ChBoxCostDiscount", QStringLiteral("Стоимость со скидкой"));
    for (TCheckBox *box : {ChBoxCostTO, ChBoxDiscount, ChBoxCostDiscount})
        box->SetChecked(true);
    auto *totals = MakeControl<TGroupBox>(this, p, "GB_Totals2", QStringLiteral(" Итоги "));
    ChBoxSumAmount2 = MakeControl<TCheckBox>(this, totals, "ChBoxSumAmount2", sumAmount);
    auto *detail = MakeControl<TGroupBox>(this, p, "GB_Detail2", QStringLiteral(" Детализация "));
    ChBoxSRVDetail1 = MakeControl<TCheckBox>(this, detail, "ChBoxSRVDetail1", srvDetail);
    chkUseIBSTrn2 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn2", ibs);
    // chkUseIBSTrn2 starts disabled because ChBoxSRVDetail1 starts unticked; it is enabled
    // together with that box later.
    chkUseIBSTrn2->SetEnabled(false);

    p = page(3);
    ChBoxSumAmount3 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount3", sumAmount);
    ChBoxSRVTotal1 = MakeControl<TCheckBox>(this, p, "ChBoxSRVTotal1", QStringLiteral("Итог по услугам"));

    p = page(4);
    MakeControl<TLabel>(this, p, "lblGrpPos", QStringLiteral("Учитывать ТО"));
    EditPanelGrpPos = MakeControl<TEditPanel>(this, p, "EditPanelGrpPos", QString());
    EditPanelGrpPos->SetDeleteButton(true);
    ChBoxSRVDetail2 = MakeControl<TCheckBox>(this, p, "ChBoxSRVDetail2", srvDetail);
    chkUseIBSTrn4 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn4", ibs);
    // chkUseIBSTrn4 follows ChBoxSRVDetail2 in the same way.
    chkUseIBSTrn4->SetEnabled(false);

    p = page(5);
    RG_CRDOrderBy = MakeControl<TRadioGroup>(this, p, "RG_CRDOrderBy", QStringLiteral(" Сортировать "));
    RG_CRDOrderBy->SetItemsList({QStringLiteral("по гр. номеру карты"), QStringLiteral("по сх. начисления бонуса")});
    RG_CRDOrderBy->SetItemIndex(0);

    // Reports 6, 7 and 8 take no options, so their pages carry only a notice; each label gets its
    // own name, such as lblNoParams7.
    for (int index : {6, 7, 8}) {
        p = page(index);
        MakeControl<TLabel>(this, p, QStringLiteral("lblNoParams%1").arg(index).toLatin1().constData(),
                     QStringLiteral("Параметры для данного отчета не предусмотрены"));
    }

    p = page(9);
    MakeControl<TLabel>(this, p, "lblQuestions", QStringLiteral("Выбор вопросов"));
    edpQuestions = MakeControl<TEditPanel>(this, p, "edpQuestions", QString());
    edpQuestions->SetDeleteButton(true);

    p = page(10);
    chAllowCancelQELTrn = MakeControl<TCheckBox>(this, p, "chAllowCancelQELTrn", QStringLiteral("Учитывать отмененные транзакции Qel"));
    chAllowCancelQELTrn->SetChecked(true);

    p = page(11);
    chbServiceDetails = MakeControl<TCheckBox>(this, p, "chbServiceDetails", srvDetail);
    MakeControl<TLabel>(this, p, "lblTrnPresent", QStringLiteral("Наличие транзакций"));
    MakeControl<TLabel>(this, p, "lblTrnPresentFrom", QStringLiteral("С"));
    dtpTransactionPresentPeriodStart = MakeControl<TDateTimePicker>(this, p, "dtpTransactionPresentPeriodStart");
    // The start date defaults to midnight of today.
    dtpTransactionPresentPeriodStart->SetDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));

    // These two boxes sit on pnlRepParams, outside the page control; RepItemBoxClick shows the
    // services box only for report 2 and hides the client information for kAmountCurrentBonus.
    GB_Service = MakeControl<TGroupBox>(this, pnlRepParams, "GB_Service", QStringLiteral("Учитывать услуги"));
    GB_Service->SetAlign(alBottom);
    EditPan_SrvList = MakeControl<TEditPanel>(this, GB_Service, "EditPan_SrvList", QString());
    EditPan_SrvList->SetDeleteButton(true);
    GrBx_ClientInfo = MakeControl<TGroupBox>(this, pnlRepParams, "GrBx_ClientInfo", QStringLiteral("Информация по клиенту"));
    GrBx_ClientInfo->SetAlign(alBottom);
    ChListBox_ClientInfo = MakeControl<TCheckListBox>(this, GrBx_ClientInfo, "ChListBox_ClientInfo");
    ChListBox_ClientInfo->SetAlign(alClient);
    // Each tick runs UpdateClientPageState at once, so phone and fax follow the address entry
    // without waiting for the idle update.
    ChListBox_ClientInfo->OnClickCheck = TNotifyEvent(this, [this](QObject *) { UpdateClientPageState(); });

    ChBoxTurnOverTotal->OnClick = TNotifyEvent(this, &TFrm_Amount::ChBoxTurnOverTotalClick);
    // The sum boxes on pages 0, 2 and 3 all write SUMAmount, and the two detail boxes write
    // SRVDetail.
    for (TCheckBox *box : {ChBoxSumAmount1, ChBoxSumAmount2, ChBoxSumAmount3})
        box->OnClick = TNotifyEvent(this, &TFrm_Amount::ChBoxSumAmountClick);
    for (TCheckBox *box : {ChBoxSRVDetail1, ChBoxSRVDetail2})
        box->OnClick = TNotifyEvent(this, &TFrm_Amount::ChBoxSRVDetailClick);
    ChBoxSRVTotal1->OnClick = TNotifyEvent(this, &TFrm_Amount::ChBoxSRVTotalClick);
    EditPanelGrpPos->OnClick = TNotifyEvent(this, &TFrm_Amount::EditPanelGrpPosClick);
    EditPanelGrpPos->OnDeleteClick = TEvent<QObject *, bool &>(this, &TFrm_Amount::EditPanelGrpPosDeleteClick);
    EditPan_SrvList->OnClick = TNotifyEvent(this, &TFrm_Amount::EditPan_SrvListClick);
    EditPan_SrvList->OnDeleteClick = TEvent<QObject *, bool &>(this, &TFrm_Amount::EditPan_SrvListDeleteClick);
    edpQuestions->OnClick = TNotifyEvent(this, &TFrm_Amount::edpQuestionsClick);
    edpQuestions->OnDeleteClick = TEvent<QObject *, bool &>(this, &TFrm_Amount::edpQuestionsDeleteClick);
}

// --- creation and showing -----------------------------------------------------------------------

void TFrm_Amount::FormCreate(QObject *sender)
{
    // The catalogue is registered first; the three item lists are created here and must exist
    // before any picker or delete handler runs.
    TDecoratedMainBaseForm_QEL::FormCreate(sender);
    SetExlReportItems(kCatalogue, kAmountReportCount);
    SetReportFormatName(QStringLiteral("Excel"));
    FPOSList = std::make_unique<TDBItemList>();
    FServiceList = std::make_unique<TDBItemList>();
    FQuestionList = std::make_unique<TDBItemList>();
    // The strip may not be created; its top is set only when it exists.
    if (TTopControlPanel *strip = CreateTopControlPanel(Pan_Butt, ResStr(rstr_DopInfo), ResStr(rstr_InfoAboutClient)))
        strip->SetExpandedTop(0);
    RepParamsCreate(this);
    // Each client's report can go to the client's own addresses.
    SetEMailModeAllowed(true);
    // Report objects are named by the "[number] name" caption, so two clients
    // of one name stay apart in the top panel and in the result lines.
    NameField = QStringLiteral("Caption");
    // The window is never smaller than 1000 by 720; a size already larger is kept.
    SetWidth(std::max(Width(), 1000));
    SetHeight(std::max(Height(), 720));
}

void TFrm_Amount::FormShow(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormShow(sender);
    // The query is opened only once; a later show keeps the open data set and its position.
    if (!OraQuery1->Active())
        OraQuery1->Open();
    SetCurrentDataSet(OraQuery1);
    // Running the filter handler applies all three radio groups to the query now open.
    SelectionBoxClick(SelectionBox);
    for (TEditPanel *panel : {EditPanelGrpPos, EditPan_SrvList, edpQuestions})
        panel->SetEmptyText(TDBItemList::GetAllText());
    // The entries are rebuilt on each show in a fixed order: address, telephone, fax.
    // GetClientInfoMask gives them bits 0, 1 and 2, and UpdateClientPageState relies on that
    // order.
    ChListBox_ClientInfo->Items()->Clear();
    for (const TResString *text : {&rrstrAddress, &rstr_Telephone, &rstr_Fax})
        ChListBox_ClientInfo->Items()->Add(ResStr(*text));
    // Resetting the flag makes the next UpdateClientPageState compare against the unticked list
    // just built.
    m_addressTicked = false;
    // Binding sets the three shared parameters to false before the page control and the client
    // state are set up.
    BindParameters();
    SetParamPageControl(MainPageControl);
    UpdateClientPageState();
    FitTexts();
}

void TFrm_Amount::AfterTranslate()
{
    TDecoratedMainBaseForm_QEL::AfterTranslate();
    // A translation changes the texts, so the sizes are fitted again.
    FitTexts();
}

// The record count below the mark filter and the list's tool buttons take the
// room of their texts, which change with the language.
void TFrm_Amount::FitTexts()
{
    // The count label only grows to its text's height; it never shrinks.
    if (QWidget *count = labRecCount->Widget())
        labRecCount->SetHeight(std::max(labRecCount->Height(), count->sizeHint().height()));
    FitFilterPanelToCount();
    // Each button becomes as wide as its text, and the bar's button height becomes the tallest
    // text height, never less than the current height.
    int height = ToolBarClients->ButtonHeight();
    for (TToolButton *button :
         {ToolButton1, ToolButton2, ToolButton3, tbSelOfConditions, tbSelectOfCards, tbEditEMail})
        if (QWidget *widget = button->Widget()) {
            button->SetWidth(widget->sizeHint().width());
            height = std::max(height, widget->sizeHint().height());
        }
    ToolBarClients->SetButtonHeight(height);
    ToolBarClients->ArrangeButtons();
    FitClientInfoColumns();
}

// The client-information entries stand side by side, one column each, every
// column as wide as the widest entry; the box is one row high.
void TFrm_Amount::FitClientInfoColumns()
{
    // The entries must be backed by a QListWidget; otherwise, or while the list is empty, the
    // layout is left as it is.
    auto *list = qobject_cast<QListWidget *>(ChListBox_ClientInfo->Widget());
    if (!list || list->count() == 0)
        return;
    QSize cell;
    for (int i = 0; i < list->count(); ++i)
        cell = cell.expandedTo(list->sizeHintForIndex(list->model()->index(i, 0)));
    // The cell is the largest entry's size plus two space widths of padding.
    cell.rwidth() += list->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2;
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setGridSize(cell);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * list->frameWidth();
    // Three entries with a cell width of w give a minimum width of 3w plus both frames.
    list->setMinimumSize(cell.width() * list->count() + frame, cell.height() + frame);
    // The group box keeps its own border: its height changes by the difference between the old
    // list height and one cell plus the frame.
    GrBx_ClientInfo->SetHeight(GrBx_ClientInfo->Height() - ChListBox_ClientInfo->Height() + cell.height() + frame);
}

void TFrm_Amount::FormDestroy(QObject *sender)
{
    // The parameter page control is released before the base's teardown; the item lists go last.
    SetParamPageControl(nullptr);
    TDecoratedMainBaseForm_QEL::FormDestroy(sender);
    FPOSList.reset();
    FServiceList.reset();
    FQuestionList.reset();
}

// --- access ---------------------------------------------------------------------------------------

void TFrm_Amount::RegisterAccessFunctions()
{
    TDecoratedMainBaseForm_QEL::RegisterAccessFunctions();
    // SetEMailEditRight is added next to the base's access functions; actEditEMailExecute refuses
    // while FEMailEditRight is false.
    FuncAccessList()->Add(TAccessFunc(this, &TFrm_Amount::SetEMailEditRight));
}

// --- parameters and their check boxes -------------------------------------------------------------

void TFrm_Amount::BindParameters()
{
    // Each of the three parameters gets a handler that copies its new value to every box bound to
    // it, and then the parameter is set to false.
    for (const char *name : {"SRVDetail", "SUMAmount", "SRVTotal"}) {
        TMyParam *param = Params()->ParamByName(QLatin1String(name));
        param->OnAfterSetParam = TNotifyEvent(this, [this, param](QObject *) {
            MirrorParam(param->Name(), param->GetAsBoolean());
        });
        param->SetAsBoolean(false);
    }
}

// A box writes its parameter only when the value differs, so that mirroring the
// other boxes does not come back.
void TFrm_Amount::WriteParam(const char *name, bool value)
{
    // While MirrorParam sets boxes, their click handlers come here; this return keeps those ticks
    // from writing the parameter again.
    if (m_mirroring)
        return;
    TMyParam *param = Params()->ParamByName(QLatin1String(name));
    // A null parameter is written even for the same boolean, so the first click always gives it a
    // value.
    if (!param->IsNull() && param->GetAsBoolean() == value)
        return;
    param->SetAsBoolean(value);
}

void TFrm_Amount::MirrorParam(const QString &name, bool value)
{
    // The flag covers the whole update, so none of the boxes set here writes back.
    m_mirroring = true;
    if (name == QLatin1String("SUMAmount")) {
        SetBoxesChecked({ChBoxSumAmount1, ChBoxSumAmount2, ChBoxSumAmount3}, value);
    } else if (name == QLatin1String("SRVDetail")) {
        SetBoxesChecked({ChBoxSRVDetail1, ChBoxSRVDetail2}, value);
        // The goods-transaction boxes follow each detail box as it now stands, and they are
        // unticked when disabled.
        EnableBox(chkUseIBSTrn2, ChBoxSRVDetail1->Checked());
        EnableBox(chkUseIBSTrn4, ChBoxSRVDetail2->Checked());
    } else if (name == QLatin1String("SRVTotal")) {
        SetBoxesChecked({ChBoxSRVTotal1}, value);
    }
    m_mirroring = false;
}

void TFrm_Amount::ChBoxSumAmountClick(QObject *sender)
{
    if (auto *box = qobject_cast<TCheckBox *>(sender))
        WriteParam("SUMAmount", box->Checked());
}

void TFrm_Amount::ChBoxSRVDetailClick(QObject *sender)
{
    if (auto *box = qobject_cast<TCheckBox *>(sender))
        WriteParam("SRVDetail", box->Checked());
    // This runs whatever the sender is, so both dependent boxes always match the detail boxes.
    EnableBox(chkUseIBSTrn2, ChBoxSRVDetail1->Checked());
    EnableBox(chkUseIBSTrn4, ChBoxSRVDetail2->Checked());
}

void TFrm_Amount::ChBoxSRVTotalClick(QObject *sender)
{
    if (auto *box = qobject_cast<TCheckBox *>(sender))
        WriteParam("SRVTotal", box->Checked());
}

void TFrm_Amount::ChBoxTurnOverTotalClick(QObject *)
{
    const bool details = !ChBoxTurnOverTotal->Checked();
    chbTurnOverByServicingShowPOSAddress->SetEnabled(details);
    EnableBox(chkUseIBSTrn, details);
}

int TFrm_Amount::GetClientInfoMask()
{
    int mask = 0;
    // At most eight entries count, and entry i sets bit i: address and fax ticked give 1 | 4 = 5.
    const int count = std::min(ChListBox_ClientInfo->Count(), 8);
    for (int i = 0; i < count; ++i)
        if (ChListBox_ClientInfo->Checked(i))
            mask |= 1 << i;
    return mask;
}

// --- filters and the report list ------------------------------------------------------------------

void TFrm_Amount::SelectionBoxClick(QObject *sender)
{
    // Each radio group adds the condition of its first or second item, and any other index adds
    // none. For example, marked clients with private persons gives "RCHECK = '+' AND WHO = 0".
    TDecoratedMainBaseForm_QEL::SelectionBoxClick(sender);
    struct TFilterBox {
        TRadioGroup *Box;
        const char *Conditions[2];
    };
    const TFilterBox boxes[] = {{SelectionBox, {"RCHECK = '+'", "RCHECK = '-'"}},
                                {SelectionBoxWho, {"WHO = 1", "WHO = 0"}},
                                {SelectionBoxInWork, {"IN_WORK = 1", "IN_WORK = 0"}}};
    QStringList terms;
    for (const TFilterBox &filter : boxes) {
        FilterRadioButtonClick(filter.Box);
        const int index = filter.Box->ItemIndex();
        if (index == 0 || index == 1)
            terms << QLatin1String(filter.Conditions[index]);
    }
    const QString text = terms.join(QStringLiteral(" AND "));
    // The filter is replaced only when its text changed, with filtering turned off first;
    // filtering is then on exactly when some term exists.
    if (text != OraQuery1->Filter()) {
        OraQuery1->SetFiltered(false);
        OraQuery1->SetFilter(text);
    }
    OraQuery1->SetFiltered(!text.isEmpty());
    // The current-bonus report is offered only while private persons are chosen; otherwise it is
    // disabled and unticked. A negative entry means the report box has no such entry.
    const int entry = EntryIndex(kAmountCurrentBonus);
    if (entry >= 0) {
        const bool privatePersons = SelectionBoxWho->ItemIndex() == 1;
        RepItemBox->SetItemEnabled(entry, privatePersons);
        if (!privatePersons)
            RepItemBox->SetChecked(entry, false);
    }
}

int TFrm_Amount::CatalogueIndex(const TRepCaptionItem *item)
{
    // The item's Name is matched against the catalogue ids ignoring case; no match gives -1.
    for (int i = 0; i < kAmountReportCount; ++i)
        if (item->Name.compare(QString::fromUtf8(kCatalogue[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TFrm_Amount::EntryIndex(int catalogueIndex) const
{
    // Unlike CatalogueIndex, this match is case-sensitive, and it gives the index in the report
    // box, not in the catalogue.
    const QString id = QString::fromUtf8(kCatalogue[catalogueIndex].Name);
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (const TReportObject *object = ReportObject(i); object && object->Name == id)
            return i;
    return -1;
}

void TFrm_Amount::SetActiveParamPage(int index)
{
    TDecoratedMainBaseForm_QEL::SetActiveParamPage(index);
    // Changing the page reruns RepItemBoxClick, so the panels follow the report that is now
    // current.
    RepItemBoxClick(RepItemBox);
}

void TFrm_Amount::RepItemBoxClick(QObject *)
{
    const int entry = RepItemBox->ItemIndex();
    const TReportObject *object = entry >= 0 ? ReportObject(entry) : nullptr;
    const int report = object ? object->PageIndex : -1;
    // With no current entry the report is -1, which shows Panel5 and the client information and
    // hides the services box.
    Panel5->SetVisible(report != 5);
    GB_Service->SetVisible(report == 2);
    GrBx_ClientInfo->SetVisible(report != kAmountCurrentBonus);
}

// --- idle update ------------------------------------------------------------------------------------

void TFrm_Amount::ActionList1Update(TAction *action, bool &handled)
{
    TDecoratedMainBaseForm_QEL::ActionList1Update(action, handled);
    // The client page state is recomputed on every idle update, not only on events.
    UpdateClientPageState();
}

void TFrm_Amount::UpdateClientPageState()
{
    // The three client actions need an open query that has records.
    const bool rows = OraQuery1->Active() && OraQuery1->RecordCount() > 0;
    for (TAction *action : {actSelOfConditions, actSelectOfCards, actEditEMail})
        action->SetEnabled(rows);
    // With fewer than three entries the list has not been filled yet.
    if (ChListBox_ClientInfo->Count() < 3)
        return;
    // Telephone and fax are allowed only while the address entry is ticked; unticking the address
    // also unticks them.
    const bool address = ChListBox_ClientInfo->Checked(0);
    for (int i : {1, 2}) {
        ChListBox_ClientInfo->SetItemEnabled(i, address);
        if (!address)
            ChListBox_ClientInfo->SetChecked(i, false);
    }
    // The widget is repainted only when the address tick changes, so the greyed entries redraw
    // once instead of on every idle pass.
    if (address != m_addressTicked) {
        m_addressTicked = address;
        if (QWidget *widget = ChListBox_ClientInfo->Widget())
            widget->update();
    }
}

// --- client list ------------------------------------------------------------------------------------

void TFrm_Amount::OraQuery1CalcFields(TDataSet *dataSet)
{
    // Caption is "[ID] NAME" with the ID rounded to a whole number: ID 42.0 and NAME "Alpha" give
    // "[42] Alpha".
    dataSet->FieldByName(QStringLiteral("Caption"))
        ->SetValue(Format(QStringLiteral("[%d] %s"),
                          {static_cast<qint64>(std::llround(dataSet->FieldByName(QStringLiteral("ID"))->AsFloat())),
                           dataSet->FieldByName(QStringLiteral("NAME"))->AsString()}));
}

void TFrm_Amount::OraQuery1AfterScroll(TDataSet *)
{
    // The top panel follows the current client as the list scrolls.
    UpdateTopPanel();
}

void TFrm_Amount::Pan_ButtResize(QObject *)
{
    Pan_Address->SetWidth(Pan_Butt->ClientWidth() / 2);
}

void TFrm_Amount::ToolButton1Click(QObject *) { CheckAllRecords(DBGridClients); }
void TFrm_Amount::ToolButton2Click(QObject *) { UnCheckAllRecords(DBGridClients); }
void TFrm_Amount::ToolButton3Click(QObject *) { InvertCheckRecords(DBGridClients); }

void TFrm_Amount::DBGridClientsDblClick(QObject *)
{
    TField *field = DBGridClients->SelectedField();
    // Only a double click in the E_MAIL column opens the editor; a double click in any other
    // column does nothing.
    if (field && field->FieldName().compare(QLatin1String("E_MAIL"), Qt::CaseInsensitive) == 0)
        actEditEMail->Execute();
}

void TFrm_Amount::actSelectOfCardsExecute(QObject *)
{
    // The picker is called by name and marks clients of OraQuery1 through the FIELD_FOR_FIND
    // column.
    ComDBForm::Call<ComDBForm::TMarkPicker>("SelectingClientOfCards")(GetSession(), GetShema(), OraQuery1,
                                                                                   QStringLiteral("FIELD_FOR_FIND"));
}

void TFrm_Amount::actSelOfConditionsExecute(QObject *)
{
    ComDBForm::Call<ComDBForm::TConditionDialog>("GetClientCondition")(
        GetSession(), GetShema(), OraQuery1, QStringLiteral("FIELD_FOR_FIND"), FConditionBegin, FConditionEnd);
}

void TFrm_Amount::actEditEMailExecute(QObject *)
{
    // Without the e-mail right the user gets a message and nothing is read or written.
    if (!FEMailEditRight) {
        ShowMsgCaption(ResStr(rstr_NotEnougthRigths), ResStr(rstr_EmailEdit), 2);
        return;
    }
    // The ID is kept as a variant, so the same value serves the procedure call and the Locate
    // after the refresh.
    const QVariant id = OraQuery1->FieldByName(QStringLiteral("ID"))->Value();
    QString addresses = OraQuery1->FieldByName(QStringLiteral("E_MAIL"))->AsString();
    const QString caption = OraQuery1->FieldByName(QStringLiteral("Caption"))->AsString();
    // 100 matches the size of the E_MAIL field. A false return, meaning cancel or no change,
    // writes nothing.
    if (!EditEMailList(addresses, caption, 100))
        return;
    CLIENT_PACK->SetSession(GetSession());
    // UPD_EMAIL writes the new text and the session commits at once; the refresh then shows it,
    // and Locate returns to the same client by ID.
    CLIENT_PACK->CallProcedure(QStringLiteral("UPD_EMAIL"), {id, addresses});
    GetSession()->Commit();
    OraQuery1->Refresh();
    OraQuery1->Locate(QStringLiteral("ID"), id);
}

// --- pickers ----------------------------------------------------------------------------------------

void TFrm_Amount::EditPanelGrpPosClick(QObject *)
{
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetTOList")(GetSession(), GetShema(), FPOSList.get()))
        return;
    // Choosing every POS is kept as an empty list, which the panel shows as the "all" text.
    if (FPOSList->AllSelected())
        FPOSList->Clear();
    EditPanelGrpPos->SetText(FPOSList->Count() ? FPOSList->GetsParamList(3) : QString());
}

void TFrm_Amount::EditPanelGrpPosDeleteClick(QObject *, bool &allow)
{
    // The delete button may clear the panel, and the item list is emptied with it.
    allow = true;
    FPOSList->Clear();
}

void TFrm_Amount::EditPan_SrvListClick(QObject *)
{
    PickServiceList(EditPan_SrvList, FServiceList.get(), GetSession(), GetShema());
}

void TFrm_Amount::EditPan_SrvListDeleteClick(QObject *, bool &allow)
{
    allow = true;
    FServiceList->Clear();
}

QString TFrm_Amount::QuestionsDataType()
{
    // The dtQUESTIONS package variable gives the data type that tags the question rows.
    opQELParamPack->SetSession(GetSession());
    return opQELParamPack->GetVariable(QStringLiteral("dtQUESTIONS")).toString();
}

// Rewrites the server's question list with the chosen questions: for the
// picker (ids only) or for report 9 (with the full name and the name).
void TFrm_Amount::SendQuestions(bool withNames)
{
    const QString dataType = QuestionsDataType();
    opQELTemp->SetSession(GetSession());
    // The server rows of this data type are removed first, so only the current choice remains.
    opQELTemp->CallProcedure(QStringLiteral("CLEAR_OF_DATATYPE"), {dataType});
    for (int i = 0; i < FQuestionList->Count(); ++i) {
        const QVariantList ids = FQuestionList->GetItem(i)->ID().toList();
        // Each item's ID is a list: elements 0 and 1 are always sent, while 3 and 2 are sent only
        // with names; without names, empty strings take their places.
        const QVariant fullName = withNames ? ids.value(3) : QVariant(QString());
        const QVariant name = withNames ? ids.value(2) : QVariant(QString());
        opQELTemp->CallProcedure(QStringLiteral("INS_X$ARRAY"), {ids.value(0), ids.value(1), fullName, name, dataType});
    }
}

void TFrm_Amount::edpQuestionsClick(QObject *)
{
    // The current choice is sent before the picker opens.
    SendQuestions(false);
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetQuestionsList")(GetSession(), GetShema(),
                                                                                FQuestionList.get()))
        return;
    QString text;
    // The panel text joins element 3 of each item's ID with ", ", and chop drops the last
    // separator; an empty list leaves an empty text.
    for (int i = 0; i < FQuestionList->Count(); ++i)
        text += FQuestionList->GetItem(i)->ID().toList().value(3).toString() + QStringLiteral(", ");
    text.chop(2);
    edpQuestions->SetText(text);
    edpQuestions->SetHint(text);
}

void TFrm_Amount::edpQuestionsDeleteClick(QObject *, bool &allow)
{
    allow = true;
    edpQuestions->SetText(QString());
    edpQuestions->SetHint(QString());
    FQuestionList->Clear();
}

// --- report objects and reports -----------------------------------------------------------------------

namespace {

// The fields of a client row that make a row of the objects table, found once
// for a walk over the whole list; a text field the list lacks gives "".
class TTempRowSource {
public:
    explicit TTempRowSource(TDataSet *source)
        : m_id(source->FieldByName(QStringLiteral("ID"))), m_who(source->FieldByName(QStringLiteral("WHO"))),
          m_inWork(source->FieldByName(QStringLiteral("IN_WORK")))
    {
        // These names follow the order of the text columns in defs after IN_WORK; NAME comes first
        // and also goes into the caption.
        for (const char *name : {"NAME", "EXT_INFO", "ADDRESS", "PHONE", "E_MAIL", "DESCRIPTION", "PASSPORT",
                                 "FIELD_FOR_FIND", "ROWID_QUERY", "FAX"})
            m_texts.push_back(source->FindField(QLatin1String(name)));
    }
    // The values of the current row, in the order of the objects table's fields.
    QVariantList Values() const
    {
        const double id = m_id->AsFloat();
        const QString name = Text(m_texts.front());
        QVariantList values;
        values.reserve(qsizetype(m_texts.size()) + 5);
        // The values follow defs: ID, RCHECK always "+", NAME, the built caption, WHO, IN_WORK,
        // then the nine remaining texts ending with FAX. For ID 42.0 and NAME "Alpha" the caption
        // is "[42] Alpha".
        values << id << QStringLiteral("+") << name
               << QLatin1Char('[') + QString::number(static_cast<qint64>(std::llround(id))) + QLatin1String("] ") + name
               << m_who->AsFloat() << m_inWork->AsFloat();
        for (auto field = m_texts.begin() + 1; field != m_texts.end(); ++field)
            values << Text(*field);
        return values;
    }

private:
    // FindField gives no field for a missing column, and such a column is filled with an empty
    // string.
    static QString Text(const TField *field) { return field ? field->AsString() : QString(); }

    TField *m_id;
    TField *m_who;
    TField *m_inWork;
    std::vector<TField *> m_texts;
};

} // namespace

void TFrm_Amount::AppendTempRow(TDataSet *source)
{
    DS_TempReport->AppendRecord(TTempRowSource(source).Values());
}

TDataSet *TFrm_Amount::GetObjectsDataSet(TDataSet *query, int mode)
{
    // The table is closed and its definitions rebuilt on each call, so rows from an earlier call
    // are dropped.
    DS_TempReport->Close();
    DS_TempReport->FieldDefs().Clear();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {{"ID", ftFloat, 0},           {"RCHECK", ftFixedChar, 1},    {"NAME", ftString, 124},
                         {"Caption", ftString, 100},   {"WHO", ftFloat, 0},           {"IN_WORK", ftFloat, 0},
                         {"EXT_INFO", ftString, 200},  {"ADDRESS", ftString, 100},    {"PHONE", ftString, 20},
                         {"E_MAIL", ftString, 100},    {"DESCRIPTION", ftString, 100}, {"PASSPORT", ftString, 100},
                         {"FIELD_FOR_FIND", ftString, 4000}, {"ROWID_QUERY", ftString, 18}, {"FAX", ftString, 20}};
    for (const TDef &def : defs)
        DS_TempReport->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    DS_TempReport->CreateDataSet();
    // With no query, or an empty one, the table is handed back with no rows.
    if (!query || query->IsEmpty())
        return DS_TempReport;
    // Mode 0 copies only the current row; any other mode walks the rows through ForEachObjectRow.
    if (mode == 0) {
        AppendTempRow(query);
        return DS_TempReport;
    }
    // The grid and the memos of the list wait until the walk is over.
    const TTempRowSource source(query);
    ForEachObjectRow(query, [this, &source] { DS_TempReport->AppendRecord(source.Values()); });
    return DS_TempReport;
}

void TFrm_Amount::FormReport_QRP(TRepCaptionItem *, IExlReportModulePtr &report)
{
    // No QRP report module is produced here, so the caller always gets a null pointer.
    report = nullptr;
}
