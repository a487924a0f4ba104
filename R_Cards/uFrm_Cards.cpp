/*
 * Builds the cards window. It has a cards tab, a clients tab with each client's cards, and a group
 * tab, each backed by its own Oracle query. It also has one parameter page for each entry of the
 * report catalogue. The active tab decides the main query the report run walks, and the mark
 * filter plus three radio groups narrow it through data-set filters. Option controls and report
 * parameters mirror each other. A control writes its parameter through ControlChanged, and each
 * parameter's after-set event copies the value into every control bound to it via MirrorParam,
 * guarded by m_mirroring. FormCreate makes the item lists the pickers fill, and FormShow binds
 * parameters only once.
 */
#include "uFrm_Cards.h"

#include "EXLReestrCardRep.h"
#include "uComDBFormCalls.h"
#include "uFieldTable.h"
#include "uItemID.h"
#include "uParamPageControls.h"
#include "uParams.h"
#include "uQelCrd_ComRepParams.h"
#include "uQel_ComDataModule.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlFactory.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QWidget>

#include <algorithm>


namespace {

// The catalogue has one entry per report, with fourteen entries in all. CreateParamPages builds
// parameter page i from entry i's Caption, so the order here is also the order of the pages.
const TReportDecl kCatalogue[kCardsReportCount] = {
    {"9390B1D2-ADAE-43EA-ADBA-AF68DD646C02", "Отчет по обслуживаниям", "Отчет по обслуживаниям"},
    {"B0B9A827-17FA-4196-B3FE-11C80B3F32F6", "Оборот по обслуживанию", "Оборот по обслуживанию"},
    {"AAC037E6-3153-4F27-9B59-3E07213F60D7", "Оборот по услугам", "Оборот по услугам"},
    {"A449960C-2CBE-4995-8D66-604DF32DFAC2", "Оборот по ТО", "Оборот по ТО"},
    {"30ADB02E-F25A-4522-9D33-F813B26B0DD8", "Текущие бонусы", "Текущие бонусы"},
    {"D6DE3F49-9FF8-47DB-A0E9-7889D61645F5", "Отчет по скидкам", "Отчет по скидкам"},
    {"006FA202-6E2D-4409-A4B4-5577DDF83648", "Обслуживания при изменении скидки", "Обслуживания при изменении скидки"},
    {"FCF5BFD9-06CB-46EB-A879-8E238452E0DD", "Реестр карт", "Реестр карт"},
    {"358338B8-E487-41DA-A645-5D11435B9C62", "Списанные бонусы", "Списанные бонусы"},
    {"8ACB9778-2CAF-4992-B297-321C2D056E13", "Месячные обороты по услугам", "Месячные обороты по услугам"},
    {"BD630F97-B77F-49A3-852D-481DAEC8FCE2", "История групп карт", "История групп карт"},
    {"556DFA09-1047-42C0-982B-82D6DF5C5185", "Необслуженные карты", "Список не предъявленных к обслуживанию карт клиента"},
    {"4ABF7E68-C5F1-4BD4-AC59-D0FBDB98AEDE", "Оборот по обслуживанию-2", "Оборот по обслуживанию с учетом схем"},
    {"6696476A-90E7-4E92-BAEF-F0AA0E1C74AD", "Оборот по нефтепродуктам и сопутствующим товарам",
     "Оборот по нефтепродуктам и сопутствующим товарам"},
};

// A picker shows its list, not its caption: the label over it says what it
// picks.
TEditPanel *Captioned(TEditPanel *picker, TLabel *caption)
{
    // The label is given the picker as its focus control, and the picker is returned, so the call
    // can wrap the picker's creation.
    caption->SetFocusControl(picker);
    return picker;
}

// Every filter group starts at item index 2, which is the third item of each list passed in here.
// FilterTerm yields no term for that index, so a fresh window is unfiltered.
TRadioGroup *FilterGroup(QObject *owner, TWinControl *parent, const char *name, const QString &caption, const QStringList &items)
{
    auto *group = MakeControl<TRadioGroup>(owner, parent, name, caption);
    group->SetHeight(90);
    group->SetItemsList(items);
    group->SetItemIndex(2);
    return group;
}

// "[ID] NAME", the caption of a client row, made with one allocation.
QString ClientCaption(const TField *id, const TField *name)
{
    // For example, ID 17 and NAME "Acme" give "[17] Acme". The reserve adds 3 for the "[" and the
    // "] " around the two texts.
    const QString idText = id->AsString();
    const QString nameText = name->AsString();
    QString caption;
    caption.reserve(idText.size() + nameText.size() + 3);
    caption += u'[';
    caption += idText;
    caption += QLatin1String("] ");
    caption += nameText;
    return caption;
}

// The mark join of the card list as the window stores it.
const QStringList kCardsQuery = {
    QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, "),
    QStringLiteral("       CRD.*"),
    QStringLiteral("FROM &shema.v_qel_card CRD , &SHEMA.X$ORDER_LINES_REPORT X"),
    QStringLiteral("WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND"),
    QStringLiteral("      &NAME_QUERY   = X.NAME_QUERY(+) AND"),
    QStringLiteral("      CRD.ROWID_QUERY = X.ROWID_QUERY(+) "),
    QStringLiteral("&ORDER &FIELD")};

// The card fields of the mark join, with the labels the grids show; the
// unlabelled ones are hidden.
constexpr TFieldDecl kCardFields[] = {
    {"RCHECK", ftFixedChar, 1, fkData, "В отчет", true},
    {"NAME", ftLargeint, 0, fkData, "Гр. номер", true},
    {"CLIENT_ID", ftFloat, 0, fkData, "№ Клиента", true},
    {"WHO", ftFloat, 0, fkData, nullptr, false},
    {"CARRIER", ftString, 40, fkData, "Держатель", true},
    {"QEL_TYPE", ftFloat, 0, fkData, nullptr, false},
    {"QEL_TYPE_NAME", ftString, 5, fkData, nullptr, false},
    {"QEL_TYPE_DESCRIPTION", ftString, 40, fkData, nullptr, false},
    {"ID_CARD_STATE", ftFloat, 0, fkData, nullptr, false},
    {"CARD_STATE", ftString, 16, fkData, "Состояние", true},
    {"DATE_DELIVERY", ftDateTime, 0, fkData, "Дата выдачи", true},
    {"EXPIRY_DATE", ftString, 19, fkData, nullptr, false},
    {"DESCRIPTION", ftString, 100, fkData, nullptr, false},
    {"MAX_BONUS", ftFloat, 0, fkData, nullptr, false},
    {"CURRENT_BONUS", ftFloat, 0, fkData, nullptr, false},
    {"OLD_BONUS", ftFloat, 0, fkData, nullptr, false},
    {"DISCONT_PERCENT", ftFloat, 0, fkData, nullptr, false},
    {"ID_DTARIF", ftFloat, 0, fkData, nullptr, false},
    {"ID_LOYAL", ftFloat, 0, fkData, nullptr, false},
    {"FIELD_FOR_FIND", ftString, 4000, fkData, nullptr, false},
    {"ROWID_QUERY", ftString, 40, fkData, nullptr, false},
};

// The fields of the client list: only the caption and the e-mail address are
// shown.
constexpr TFieldDecl kClientFields[] = {
    {"ID", ftFloat, 0, fkData, nullptr, false},
    {"NAME", ftString, 122, fkData, nullptr, false},
    {"WHO", ftFloat, 0, fkData, nullptr, false},
    {"IN_WORK", ftFloat, 0, fkData, nullptr, false},
    {"EXT_INFO", ftString, 100, fkData, nullptr, false},
    {"ADDRESS", ftString, 100, fkData, nullptr, false},
    {"PASSPORT", ftString, 100, fkData, nullptr, false},
    {"DESCRIPTION", ftString, 100, fkData, nullptr, false},
    {"Caption", ftString, 100, fkCalculated, "[№ Клиента] Название", true},
    {"E_MAIL", ftString, 100, fkData, "Эл. адрес", true},
    {"FIELD_FOR_FIND", ftString, 4000, fkData, nullptr, false},
    {"ROWID_QUERY", ftString, 18, fkData, nullptr, false},
};

} // namespace

// Returns the start of the file-level catalogue, which lives for the whole program and holds
// kCardsReportCount entries.
const TReportDecl *CardsReportCatalogue()
{
    return kCatalogue;
}

TFrm_Cards::TFrm_Cards(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                       const char *iconName)
    : TDecoratedMainBaseForm_QEL(accessMode, hostCallback, serviceId, iconName)
{
}

TFrm_Cards::~TFrm_Cards() = default;

// Queries are made before pages because CreatePages binds its grids to them. The fetch-all loop
// runs last, so every query it names has been made by then.
void TFrm_Cards::CreateComponents()
{
    TDecoratedMainBaseForm_QEL::CreateComponents();
    CreateQueries();
    CreatePages();
    CreateParamPages();
    AdoptParamPages(CardParamPages);
    CreateActions();
    CreateDetailPanels();
    // Every list of the window fetches all its rows: marking on the server
    // refreshes such a list in place.
    for (TOraQuery *query : {OraQuery1, OraQueryClient, OraQueryClientCards, Q_CrdGroup, Q_CrdSubGroup, Q_SubGroupItems})
        query->SetFetchAll(true);
}

void TFrm_Cards::CreateQueries()
{
    // The ORDER and FIELD macros expand the closing "&ORDER &FIELD" to "order by name".
    // GUID_SERVICE and NAME_QUERY are only looked up here and get no value.
    OraQuery1->SetSQL(kCardsQuery);
    OraQuery1->MacroByName(QStringLiteral("GUID_SERVICE"));
    OraQuery1->MacroByName(QStringLiteral("NAME_QUERY"));
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("name"));
    AddFields(OraQuery1, kCardFields);

    OraQueryClient = new TOraQuery(this);
    OraQueryClient->SetName(QStringLiteral("OraQueryClient"));
    OraQueryClient->SetSQL({QStringLiteral("SELECT * FROM &shema.v_qel_client "), QStringLiteral("&ORDER &FIELD")});
    OraQueryClient->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    OraQueryClient->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // Scrolling the client list reloads the client cards through ClientScrolled.
    OraQueryClient->AfterScroll = TEvent<TDataSet *>(this, &TFrm_Cards::ClientScrolled);
    AddFields(OraQueryClient, kClientFields);
    // The Caption field is calculated per record from ID and NAME, using ClientCaption.
    OraQueryClient->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *data) {
        data->FieldByName(QStringLiteral("Caption"))
            ->SetAsString(ClientCaption(data->FieldByName(QStringLiteral("ID")), data->FieldByName(QStringLiteral("NAME"))));
    });

    // The first six lines of the card query run up to the ROWID_QUERY join and leave out "&ORDER
    // &FIELD". The client conditions then extend the WHERE clause, and the order clause is
    // appended again after them.
    QStringList clientCards = kCardsQuery.mid(0, 6);
    clientCards << QStringLiteral("  AND CRD.CLIENT_ID=:PCLIENT_ID") << QStringLiteral("  AND CRD.WHO=:PWHO")
                << QStringLiteral("&ORDER &FIELD");
    OraQueryClientCards = new TOraQuery(this);
    OraQueryClientCards->SetName(QStringLiteral("OraQueryClientCards"));
    OraQueryClientCards->SetSQL(clientCards);
    OraQueryClientCards->MacroByName(QStringLiteral("GUID_SERVICE"));
    OraQueryClientCards->MacroByName(QStringLiteral("NAME_QUERY"));
    OraQueryClientCards->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    OraQueryClientCards->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("name"));
    // PCLIENT_ID 0 and PWHO 1.0 are starting values only. ClientScrolled replaces both with the
    // current client's ID and WHO, keeping PWHO a double.
    OraQueryClientCards->ParamByName(QStringLiteral("PCLIENT_ID")).SetValue(0);
    OraQueryClientCards->ParamByName(QStringLiteral("PWHO")).SetValue(1.0);
    AddFields(OraQueryClientCards, kCardFields);

    // The address of a card's client, read past the client list's filter.
    OraQueryAddress = new TOraQuery(this);
    OraQueryAddress->SetName(QStringLiteral("OraQueryAddress"));
    // The query takes a single bind parameter, PID, and returns the E_MAIL column only.
    OraQueryAddress->SetSQL({QStringLiteral("SELECT E_MAIL FROM &shema.v_qel_client WHERE ID = :PID")});

    // The temporary card table is given eighteen fields here, declared by name, type and size.
    vtTempDS = new TCardObjectsTable(this);
    vtTempDS->SetName(QStringLiteral("vtTempDS"));
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef fields[] = {{"NAME", ftLargeint, 0},        {"RCHECK", ftString, 1},
                           {"CARRIER", ftString, 40},      {"DESCRIPTION", ftString, 100},
                           {"CLIENT_ID", ftFloat, 0},      {"QEL_TYPE", ftFloat, 0},
                           {"QEL_TYPE_NAME", ftString, 40}, {"QEL_TYPE_DESCRIPTION", ftString, 100},
                           {"ID_CARD_STATE", ftFloat, 0},  {"MAX_BONUS", ftFloat, 0},
                           {"CURRENT_BONUS", ftFloat, 0},  {"OLD_BONUS", ftFloat, 0},
                           {"DISCONT_PERCENT", ftFloat, 0}, {"EXPIRY_DATE", ftString, 19},
                           {"CARD_STATE", ftString, 16},   {"WHO", ftFloat, 0},
                           {"ID_GROUP", ftFloat, 0},       {"Group_Name", ftString, 100}};
    for (const TDef &def : fields)
        vtTempDS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    opReportTemp = new TOraPackage(this);
    opReportTemp->SetName(QStringLiteral("opReportTemp"));
    opReportTemp->SetPackageName(QStringLiteral("XXX.QEL_REPORT_TEMP_PACK"));
}

void TFrm_Cards::CreatePages()
{
    // The filter panel is widened to 200 before the three radio groups are placed in it.
    TabSheet1->SetCaption(QStringLiteral("Карты"));
    pnlFilter->SetWidth(200);
    SelectionBox_Crd = FilterGroup(this, pnlFilter, "SelectionBox_Crd", QStringLiteral("Карты"),
                              {QStringLiteral("В работе"), QStringLiteral("Не в работе"), QStringLiteral("Все")});
    SelectionBox_Clnt = FilterGroup(this, pnlFilter, "SelectionBox_Clnt", QStringLiteral("Клиенты"),
                               {QStringLiteral("Фирмы"), QStringLiteral("Частные лица"), QStringLiteral("Все")});
    SelectionBox_ClntInWork = FilterGroup(this, pnlFilter, "SelectionBox_ClntInWork", QStringLiteral("Клиенты"),
                                     {QStringLiteral("В работе"), QStringLiteral("Не в работе"), QStringLiteral("Все")});
    // SelectionBox is not created here, so the loop checks each group for null before binding the
    // shared click handler.
    for (TRadioGroup *group : {SelectionBox, SelectionBox_Crd, SelectionBox_Clnt, SelectionBox_ClntInWork})
        if (group)
            group->OnClick = TNotifyEvent(this, &TFrm_Cards::SelectionBoxClick);

    // The cards and clients tabs are made here. The group tab is added by CreateGroupPage at the
    // end.
    PageControlCards = new TPageControl(this, TabSheet1);
    PageControlCards->setObjectName(QStringLiteral("PageControlCards"));
    PageControlCards->SetAlign(alClient);
    TS_CRD = new TTabSheet(this);
    TS_CRD->setObjectName(QStringLiteral("TS_CRD"));
    TS_CRD->SetCaption(QStringLiteral("Карты"));
    TS_CRD->SetPageControl(PageControlCards);
    TS_CLNT = new TTabSheet(this);
    TS_CLNT->setObjectName(QStringLiteral("TS_CLNT"));
    TS_CLNT->SetCaption(QStringLiteral("Клиенты"));
    TS_CLNT->SetPageControl(PageControlCards);
    PageControlCards->OnChange = TNotifyEvent(this, &TFrm_Cards::PageControlCardsChange);

    // Each grid gets its own data source, stored through the reference into the member named at
    // the call, so dsCards, dsClient and dsClientCards are set as a side effect.
    const auto grid = [this](TWinControl *parent, const char *name, TDataSource *&source, TDataSet *dataSet,
                             TAlign align) {
        source = new TDataSource(this);
        source->SetDataSet(dataSet);
        auto *result = new TDBGrid(this, parent);
        result->setObjectName(QLatin1String(name));
        result->SetAlign(align);
        result->SetDataSource(source);
        return result;
    };
    DBGridCards = grid(TS_CRD, "DBGridCards", dsCards, OraQuery1, alClient);
    // The client list is aligned left and its cards fill the rest of the clients tab, so both show
    // side by side.
    DBGridClient = grid(TS_CLNT, "DBGridClient", dsClient, OraQueryClient, alLeft);
    DBGridCardClient = grid(TS_CLNT, "DBGridCardClient", dsClientCards, OraQueryClientCards, alClient);
    DBGridCardClient->SetHint(QStringLiteral("Карты клиентов"));
    CreateGroupPage();
}

// page(i) adds a page captioned from kCatalogue[i], so each block below fills the page of report
// i.
void TFrm_Cards::CreateParamPages()
{
    CardParamPages = new TPageControl(this, pnlRepParams);
    CardParamPages->setObjectName(QStringLiteral("ParamPageControlCards"));
    CardParamPages->SetAlign(alClient);
    const QString sumAmount = QStringLiteral("Общий итог по количеству");
    const QString ibs = QStringLiteral("Учитывать товарные транзакции");
    const QString bonuses = QStringLiteral("Бонусы");
    const QString srvDetail = QStringLiteral("Детализация по услугам");
    const QString scope = QStringLiteral("Учитывать ТО");
    const QString none = QStringLiteral("Параметры для данного отчета не предусмотрены");
    const QString fax = QStringLiteral("Отображать факс клиента");
    const auto page = [this](int index) {
        return AddParamPage(this, CardParamPages, index, QString::fromUtf8(kCatalogue[index].Caption));
    };

    // Only the first page is also kept in GroupBoxRep0.
    TGroupBox *p = page(0);
    GroupBoxRep0 = p;
    ChBoxSumAmount0 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount0", sumAmount);
    chkRealizedTurnoverBonus0 = MakeControl<TCheckBox>(this, p, "chkRealizedTurnoverBonus0", QStringLiteral("Списания бонусов"));
    chkUseIBSTrn = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn", ibs);
    RG_POS0 = MakeControl<TRadioGroup>(this, p, "RG_POS0", scope);
    RG_POS0->SetColumns(2);

    p = page(1);
    ChBoxSumAmount1 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount1", sumAmount);
    ChBoxClientDetail1 = MakeControl<TCheckBox>(this, p, "ChBoxClientDetail1", QStringLiteral("Детализация по клиенту"));
    ChBoxTurnOverTotal = MakeControl<TCheckBox>(this, p, "ChBoxTurnOverTotal", QStringLiteral("Показывать только итоги"));
    ChBoxTurnOverTotal->SetChecked(true);
    chkRealizedTurnoverBonus = MakeControl<TCheckBox>(this, p, "chkRealizedTurnoverBonus", QStringLiteral("Списания бонусов"));
    chbShowHolders = MakeControl<TCheckBox>(this, p, "chbShowHolders", QStringLiteral("Отображать держателя карты"));
    chbTurnOverByServicingShowPOSAddress =
        MakeControl<TCheckBox>(this, p, "chbTurnOverByServicingShowPOSAddress", QStringLiteral("Отображать адрес ТО"));
    chbTurnOverByServicingShowPOSAddress->SetHint(QStringLiteral("В отчет включены ТО без обслуживаний"));
    // The address option starts disabled because totals-only starts checked. The click handler
    // enables it only while ChBoxTurnOverTotal is unchecked.
    chbTurnOverByServicingShowPOSAddress->SetEnabled(false);
    ChBoxTurnOverTotal->OnClick = TNotifyEvent(this, [this](QObject *) {
        chbTurnOverByServicingShowPOSAddress->SetEnabled(!ChBoxTurnOverTotal->Checked());
    });
    RG_POS1 = MakeControl<TRadioGroup>(this, p, "RG_POS1", scope);

    p = page(2);
    ChBoxSumAmount2 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount2", sumAmount);
    ChBoxBNSDetail1 = MakeControl<TCheckBox>(this, p, "ChBoxBNSDetail1", bonuses);
    chkShowTotalOfService = MakeControl<TCheckBox>(this, p, "chkShowTotalOfService", QStringLiteral("Общий итог по услугам"));
    chkUseIBSTrn2 = MakeControl<TCheckBox>(this, p, "chkUseIBSTrn2", ibs);
    RG_POS2 = MakeControl<TRadioGroup>(this, p, "RG_POS2", scope);

    p = page(3);
    ChBoxSumAmount3 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount3", sumAmount);
    ChBoxSRVDetail1 = MakeControl<TCheckBox>(this, p, "ChBoxSRVDetail1", srvDetail);
    ChBoxBNSDetail2 = MakeControl<TCheckBox>(this, p, "ChBoxBNSDetail2", bonuses);
    auto *posCaption = MakeControl<TLabel>(this, p, "lblPos3", scope);
    EditPan_Pos = Captioned(MakeControl<TEditPanel>(this, p, "EditPan_Pos", scope), posCaption);

    p = page(4);
    // Card order for report 4 starts at item 0, by card number.
    RG_CrdOrderBy_Rep3 = MakeControl<TRadioGroup>(this, p, "RG_CrdOrderBy_Rep3", QStringLiteral(" Сортировать "));
    RG_CrdOrderBy_Rep3->SetItemsList({QStringLiteral("по гр. номеру карты"), QStringLiteral("по сх. начисления бонуса")});
    RG_CrdOrderBy_Rep3->SetItemIndex(0);

    p = page(5);
    ChBoxSumAmount4 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount4", sumAmount);
    ChBoxSRVDetail2 = MakeControl<TCheckBox>(this, p, "ChBoxSRVDetail2", srvDetail);
    auto *srvListCaption = MakeControl<TLabel>(this, p, "lblSrvList5", QStringLiteral("Учитывать услуги"));
    EditPan_SrvList = Captioned(MakeControl<TEditPanel>(this, p, "EditPan_SrvList", QStringLiteral("Учитывать услуги")), srvListCaption);
    MakeControl<TLabel>(this, p, "lblRange5", QStringLiteral(" Диапазон процента скидки  "));
    // The discount range starts at 0 to 100 percent.
    numedtDscntRange1 = MakePercentEdit(this, p, "numedtDscntRange1", 0);
    numedtDscntRange2 = MakePercentEdit(this, p, "numedtDscntRange2", 100);
    MakeControl<TLabel>(this, p, "lblRound5", QStringLiteral("Округление процента скидки до"));
    spnedtDscntRound1 = MakeSpinEdit(this, p, "spnedtDscntRound1", 0, 5, 1);
    MakeControl<TLabel>(this, p, "lblRound5b", QStringLiteral("знаков после запятой"));

    p = page(6);
    ChBoxSumAmount5 = MakeControl<TCheckBox>(this, p, "ChBoxSumAmount5", sumAmount);
    MakeControl<TLabel>(this, p, "lblRound6", QStringLiteral("округление процента скидки до"));
    spnedtDscntRound2 = MakeSpinEdit(this, p, "spnedtDscntRound2", 0, 5, 1);
    spnedtDscntRound2->OnExit = TNotifyEvent(this, &TFrm_Cards::spnedtDscntRound2Exit);
    MakeControl<TLabel>(this, p, "lblRound6b", QStringLiteral("знаков после запятой"));

    p = page(7);
    MakeControl<TLabel>(this, p, "lblTypeCard", QStringLiteral("Из выбранных, учитывать карты:"));
    // The drop-down list allows picking from its items only. The items themselves are filled once
    // in FormShow from CardTypes.
    CmBoxTypeCard = MakeControl<TComboBox>(this, p, "CmBoxTypeCard");
    CmBoxTypeCard->SetStyle(csDropDownList);
    chkShowINN = MakeControl<TCheckBox>(this, p, "chkShowINN", QStringLiteral("Отображать ИНН"));
    chbCardRegisterShowFAX = MakeControl<TCheckBox>(this, p, "chbCardRegisterShowFAX", fax);

    // Pages 8 and 10 have no options and show only the "no parameters" label.
    MakeControl<TLabel>(this, page(8), "lblNone8", none);

    p = page(9);
    chbDetailServices = MakeControl<TCheckBox>(this, p, "chbDetailServices", QStringLiteral("C детализацией по услугам"));
    auto *srvListCardCaption = MakeControl<TLabel>(this, p, "lblSrvListCard9", QStringLiteral("Учитывать услуги"));
    edpaSrvListCard =
        Captioned(MakeControl<TEditPanel>(this, p, "edpaSrvListCard", QStringLiteral("  Учитывать услуги  ")), srvListCardCaption);
    // The services picker of page 9 is usable only while service detail is checked, so it starts
    // disabled with the box unchecked.
    edpaSrvListCard->SetEnabled(false);
    chbDetailServices->OnClick =
        TNotifyEvent(this, [this](QObject *) { edpaSrvListCard->SetEnabled(chbDetailServices->Checked()); });
    auto *posMonthCaption = MakeControl<TLabel>(this, p, "lblPOSMonthTurnover9", scope);
    edpnlPOSMonthTurnover = Captioned(MakeControl<TEditPanel>(this, p, "edpnlPOSMonthTurnover", scope), posMonthCaption);

    MakeControl<TLabel>(this, page(10), "lblNone10", none);

    p = page(11);
    chbNotServedCardsShowFax = MakeControl<TCheckBox>(this, p, "chbNotServedCardsShowFax", fax);

    p = page(12);
    // Page 12's scope group is filled and bound by FillScopes, like the other three RG_POS groups.
    RG_POS3 = MakeControl<TRadioGroup>(this, p, "RG_POS3", scope);
    MakeControl<TLabel>(this, p, "lblRange12", QStringLiteral(" Диапазон процента скидки  "));
    numedtDscntRangeB12 = MakePercentEdit(this, p, "numedtDscntRangeB12", 0);
    numedtDscntRangeE12 = MakePercentEdit(this, p, "numedtDscntRangeE12", 100);
    auto *shemCaption = MakeControl<TLabel>(this, p, "lblShemCard12", QStringLiteral("Учитывать схемы Qel"));
    edShemCard = Captioned(MakeControl<TEditPanel>(this, p, "edShemCard", QStringLiteral("  Учитывать схемы Qel  ")), shemCaption);

    p = page(13);
    // Two pickers of services one above the other: each is named by the label over it.
    auto *oilCaption =
        MakeControl<TLabel>(this, p, "lblServiceOil", QStringLiteral("Учитывать услуги как нефтепродукты, включая газ"));
    edpnServiceOil = MakeControl<TEditPanel>(this, p, "edpnServiceOil",
                                      QStringLiteral("  Учитывать услуги как нефтепродукты, включая газ"));
    oilCaption->SetFocusControl(edpnServiceOil);
    auto *goodsCaption =
        MakeControl<TLabel>(this, p, "lblServiceGoods", QStringLiteral("Учитывать услуги как сопутствующие товары"));
    edpnServiceGoods =
        MakeControl<TEditPanel>(this, p, "edpnServiceGoods", QStringLiteral("  Учитывать услуги как сопутствующие товары"));
    goodsCaption->SetFocusControl(edpnServiceGoods);

    // A value above 100 becomes 100 when the edit is left.
    for (TNumberEdit *edit : {numedtDscntRange1, numedtDscntRange2, numedtDscntRangeB12, numedtDscntRangeE12})
        edit->OnExit = TNotifyEvent(this, [edit](QObject *) {
            if (edit->Value() > 100)
                edit->SetValue(100);
        });

    // Each picker is paired with its item list, the picker export to call, and whether the panel
    // shows positions. Positions get GetsParamList text, and the others get an ID list.
    const struct {
        TEditPanel *Panel;
        std::unique_ptr<TDBItemList> *List;
        const char *Export;
        bool Positions;
    } pickers[] = {{EditPan_Pos, &FPosList3, "GetTOList", true},
                   {edpnlPOSMonthTurnover, &FPosList9, "GetTOList", true},
                   {EditPan_SrvList, &FSrvList5, "GetSRVList", false},
                   {edpaSrvListCard, &FSrvList9, "GetSRVList", false},
                   {edpnServiceOil, &FOilList, "GetSRVList", false},
                   {edpnServiceGoods, &FGoodsList, "GetSRVList", false},
                   {edShemCard, &FShemList, "GetShemList", false}};
    for (const auto &picker : pickers) {
        TEditPanel *panel = picker.Panel;
        std::unique_ptr<TDBItemList> *list = picker.List;
        panel->SetDeleteButton(true);
        // The list is captured as the address of its owning unique_ptr, not as the list itself, so
        // the handler uses whatever list the holder has at click time. FormCreate fills these
        // holders.
        panel->OnClick = TNotifyEvent(this, [this, panel, list, name = picker.Export, positions = picker.Positions](QObject *) {
            PickInto(panel, list->get(), name, positions);
        });
        // The delete button only clears the list, and the next pick starts from nothing.
        panel->OnDeleteClick = TEvent<QObject *, bool &>(this, [list](QObject *, bool &) { (*list)->Clear(); });
    }

    // The e-mail radio group lives in the report settings panel. Index 1, the client's address, is
    // the only choice GetEMailFromFields resolves.
    rdgrpEMail = MakeControl<TRadioGroup>(this, ReportSettings1, "rdgrpEMail", QString());
    rdgrpEMail->SetItemsList({QStringLiteral("Эл. адрес карты"), QStringLiteral("Эл. адрес клиента")});
    rdgrpEMail->SetHint(QStringLiteral("Определение индивидуального эл.адреса "));
    rdgrpEMail->SetItemIndex(1);
    // Both addresses side by side, in the strip the panel leaves free below
    // its rows in e-mail mode.
    rdgrpEMail->SetColumns(2);
    rdgrpEMail->SetHeight(32);
    rdgrpEMail->SetAlign(alBottom);
    // The group is registered for e-mail mode only.
    ReportSettings1->RegisterModeControl(rdgrpEMail, rmdByEmail);
    // The 32 returned in e-mail mode matches the group's own height, so the panel grows by exactly
    // the strip it occupies. Other modes add nothing.
    ReportSettings1->OnCanReDeltaHeight = TEvent<QObject *, int &>(this, [this](QObject *, int &height) {
        height = ReportSettings1->Mode() == rmdByEmail ? 32 : 0;
    });
}

// Picker rule: all or nothing picked leaves the list empty (an empty panel
// means all); otherwise the panel lists the picked ones. A cancelled picker
// changes nothing.
void TFrm_Cards::PickInto(TEditPanel *panel, TDBItemList *list, const char *exportName, bool positions)
{
    // A false return from the picker leaves the list and the panel as they were.
    if (!ComDBForm::Call<ComDBForm::TListPicker>(exportName)(GetSession(), GetShema(), list))
        return;
    // All picked and none picked are treated alike. The list is emptied, AllSelected is reset, and
    // the panel text becomes empty, so the panel shows the "all" text that FormShow sets as its
    // empty text.
    if (list->AllSelected() || list->Count() == 0) {
        list->Clear();
        list->SetAllSelected(false);
        panel->SetText(QString());
        return;
    }
    // Position pickers show GetsParamList(3) and service and scheme pickers show the ID list. The
    // hint lists the picked captions line by line.
    panel->SetText(positions ? list->GetsParamList(3) : list->GetIDList());
    panel->SetHint(list->GetCaptionLines());
}

// --- creation and showing -----------------------------------------------------------------------

void TFrm_Cards::FormCreate(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormCreate(sender);
    // The report list comes from the same catalogue as the parameter pages, so report index i and
    // page i stay in step.
    SetExlReportItems(kCatalogue, kCardsReportCount);
    // The eight list holders are created before the picker handlers can run. FormDestroy resets
    // the same eight.
    for (auto *list : {&FPosList3, &FSrvList9, &FSrvList5, &FCardItems, &FShemList, &FGoodsList, &FOilList, &FPosList9})
        *list = std::make_unique<TDBItemList>();
    RepParamsCreate(this);
    SetGridColours();
    PlaceDetailPanels();
    MakeDetailPanelsCollapsible();
    // The window is at least 1000 by 720, and any larger stored size is kept.
    SetWidth(std::max(Width(), 1000));
    SetHeight(std::max(Height(), 720));
}

void TFrm_Cards::FormShow(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormShow(sender);
    MainPageControl->SetActivePageIndex(0);
    PageControlCards->SetActivePage(TS_CRD);
    SelectReportItem(0);
    // Marking is done on the server, which is why CreateComponents makes every list fetch all its
    // rows.
    SetServerMarking(true);
    ReportSettings1->SetMode(rmdPreview);
    // The e-mail click handler runs once before the index is set to 1, the client's address.
    rdgrpEMailClick(rdgrpEMail);
    rdgrpEMail->SetItemIndex(1);
    // Only queries not already open are opened, so showing the window again does not reload them.
    for (TOraQuery *query : {OraQuery1, OraQueryClient})
        if (!query->Active())
            query->Open();
    FObjectsChanged = true;
    for (TEditPanel *panel : {EditPan_Pos, EditPan_SrvList, edpaSrvListCard, edpnlPOSMonthTurnover, edShemCard,
                              edpnServiceOil, edpnServiceGoods})
        panel->SetEmptyText(ResStr(rstrAll));
    // Binding happens on the first show only, so later shows neither add combo items twice nor
    // bind handlers again.
    if (!m_bound) {
        CmBoxTypeCard->Items()->Clear();
        // Each card type's code is stored as its item object, and GetCardTypeCode reads it back.
        for (const TCardTypeEntry &type : CardTypes())
            CmBoxTypeCard->Items()->AddObject(type.Caption, type.Code);
        CmBoxTypeCard->SetItemIndex(0);
        // Scopes are filled before BindParameters. Setting AllowPOSType there triggers
        // MirrorParam, which looks the value up in RG_POS1's items.
        FillScopes();
        BindParameters();
        m_bound = true;
    }
    // The list of objects (cards, card groups, ...) heads the report list.
    SetParamPageControl(PageControlCards);
    // The change handler is called directly, so the main query, the filters and the current data
    // set match the cards tab chosen above.
    PageControlCardsChange(PageControlCards);
}

void TFrm_Cards::FormDestroy(QObject *sender)
{
    // The page handler is unhooked before teardown, so PageControlCardsChange cannot run while the
    // group page and base form are released.
    SetParamPageControl(nullptr);
    PageControlCards->OnChange = {};
    ReleaseGroupPage();
    TDecoratedMainBaseForm_QEL::FormDestroy(sender);
    // The item lists are released last, after the base FormDestroy.
    for (auto *list : {&FPosList3, &FSrvList9, &FSrvList5, &FCardItems, &FShemList, &FGoodsList, &FOilList, &FPosList9})
        list->reset();
}

void TFrm_Cards::FillScopes()
{
    for (TRadioGroup *group : {RG_POS0, RG_POS1, RG_POS2, RG_POS3}) {
        FillScopeItems(group);
        // A click writes AllowPOSType from the clicked item's stored object. With no item
        // selected, index -1, nothing is written.
        group->OnClick = TNotifyEvent(this, [this, group](QObject *) {
            if (group->ItemIndex() >= 0)
                ControlChanged(QStringLiteral("AllowPOSType"), group->Items()->Objects(group->ItemIndex()));
        });
    }
}

// --- parameters and their controls --------------------------------------------------------------

void TFrm_Cards::BindParameters()
{
    // Each parameter is bound to all the check boxes standing for it across pages. For example,
    // checking ChBoxSumAmount2 sets SUMAmount true, and MirrorParam then checks the other five
    // SUMAmount boxes.
    const QList<QPair<QString, QList<TCheckBox *>>> checks = {
        {QStringLiteral("SUMAmount"),
         {ChBoxSumAmount0, ChBoxSumAmount1, ChBoxSumAmount2, ChBoxSumAmount3, ChBoxSumAmount4, ChBoxSumAmount5}},
        {QStringLiteral("SRVDetail"), {ChBoxSRVDetail1, ChBoxSRVDetail2}},
        {QStringLiteral("BNSDetail"), {ChBoxBNSDetail1, ChBoxBNSDetail2}}};
    for (const auto &[name, boxes] : checks)
        for (TCheckBox *box : boxes)
            box->OnClick = TNotifyEvent(this, [this, name, box](QObject *) { ControlChanged(name, box->Checked()); });
    // Both spin edits write the same DSCNTRound parameter.
    for (TSpinEdit *spin : {spnedtDscntRound1, spnedtDscntRound2})
        spin->OnChange =
            TNotifyEvent(this, [this, spin](QObject *) { ControlChanged(QStringLiteral("DSCNTRound"), spin->Value()); });
    TMyParams *params = Params();
    // Every parameter mirrors into its controls after each set. This is wired before the defaults
    // below, so those defaults reach the controls too.
    for (int i = 0; i < params->Count(); ++i) {
        TMyParam *param = params->Items(i);
        param->OnAfterSetParam = TNotifyEvent(this, [this, param](QObject *) { MirrorParam(param); });
    }
    SetIS_Group(false);
    // The four flags start false, and AllowPOSType and DSCNTRound get their starting values. Each
    // set fires MirrorParam.
    for (const char *name : {"SRVTotal", "SRVDetail", "SUMAmount", "BNSDetail"})
        params->ParamByName(QLatin1String(name))->SetAsBoolean(false);
    params->ParamByName(QStringLiteral("AllowPOSType"))->SetAsString(TQel_DataModule::GetScopeCode(QStringLiteral("ALL_EM")));
    params->ParamByName(QStringLiteral("DSCNTRound"))->SetAsInteger(1);
}

void TFrm_Cards::ControlChanged(const QString &paramName, const QVariant &value)
{
    // While MirrorParam is setting controls, their own handlers call back here. The guard drops
    // those calls, so a parameter is not written again from its own mirror.
    if (!m_mirroring)
        WriteParamValue(Params()->ParamByName(paramName), value);
}

void TFrm_Cards::MirrorParam(TMyParam *param)
{
    // The flag is raised for the whole mirror, so every control set below skips ControlChanged.
    m_mirroring = true;
    const QString name = param->Name();
    const QVariant value = param->GetValue();
    const auto setChecks = [&value](std::initializer_list<TCheckBox *> boxes) { SetBoxesChecked(boxes, value.toBool()); };
    if (name == QLatin1String("SUMAmount"))
        setChecks({ChBoxSumAmount0, ChBoxSumAmount1, ChBoxSumAmount2, ChBoxSumAmount3, ChBoxSumAmount4, ChBoxSumAmount5});
    else if (name == QLatin1String("SRVDetail"))
        setChecks({ChBoxSRVDetail1, ChBoxSRVDetail2});
    else if (name == QLatin1String("BNSDetail"))
        setChecks({ChBoxBNSDetail1, ChBoxBNSDetail2});
    else if (name == QLatin1String("AllowPOSType")) {
        // The index is looked up in RG_POS1 and applied to all four groups, which relies on all
        // four holding the same items in the same order.
        const int found = ScopeItemIndex(RG_POS1, value.toString());
        for (TRadioGroup *group : {RG_POS0, RG_POS1, RG_POS2, RG_POS3})
            group->SetItemIndex(found);
    } else if (name == QLatin1String("DSCNTRound")) {
        // A spin edit is set only when its value differs, so an equal value does not fire its
        // OnChange again.
        for (TSpinEdit *spin : {spnedtDscntRound1, spnedtDscntRound2})
            if (spin->Value() != value.toInt())
                spin->SetValue(value.toInt());
        const int digits = value.toInt();
        // The display format has as many decimals as the rounding digits. For example, 2 gives
        // ",0.00".
        const QString format = QStringLiteral(",0.") + QString(digits, u'0');
        for (TNumberEdit *edit : {numedtDscntRange1, numedtDscntRange2})
            edit->SetDisplayFormat(format);
    }
    m_mirroring = false;
}

QVariant TFrm_Cards::ControlValue(const QString &control) const
{
    // The control is found by object name. Its value is the checked state, item index or numeric
    // value, depending on its type. A name that matches none of these types throws.
    QObject *object = findChild<QObject *>(control);
    if (auto *box = qobject_cast<TCheckBox *>(object))
        return box->Checked();
    if (auto *group = qobject_cast<TRadioGroup *>(object))
        return group->ItemIndex();
    if (auto *combo = qobject_cast<TComboBox *>(object))
        return combo->ItemIndex();
    if (auto *number = qobject_cast<TNumberEdit *>(object))
        return number->Value();
    if (auto *spin = qobject_cast<TSpinEdit *>(object))
        return spin->Value();
    throw Exception(QStringLiteral("TFrm_Cards.ControlValue: no option control ") + control);
}

// --- mode, pages and filters --------------------------------------------------------------------

QString TFrm_Cards::GetCardTypeCode() const
{
    const int index = CmBoxTypeCard->ItemIndex();
    // With no card type selected the code is empty; otherwise it is the code stored with the item
    // in FormShow.
    return index < 0 ? QString() : CmBoxTypeCard->Items()->Objects(index).toString();
}

void TFrm_Cards::PageControlCardsChange(QObject *)
{
    // The run loop works on the main query: the marked-cards test, the cards
    // of the run, the current card, the caption and the address all come
    // from the card list of the active page.
    const TTabSheet *page = PageControlCards->ActivePage();
    // The group tab uses its sub-group items, the clients tab its client cards, and any other page
    // the full card list.
    SetMainQuery(page == TS_GRCRD ? Q_SubGroupItems : page == TS_CLNT ? OraQueryClientCards : OraQuery1);
    if (page == TS_GRCRD) {
        GroupPageShown();
    } else if (page == TS_CLNT) {
        SetIS_Group(false);
        for (TOraQuery *query : {OraQueryClient, OraQueryClientCards})
            if (!query->Active())
                query->Open();
        SetCurrentDataSet(OraQueryClientCards);
        // The in-work filter applies to clients, so it is shown only on the clients tab.
        SelectionBox_ClntInWork->SetVisible(true);
    } else {
        SetIS_Group(false);
        if (!OraQuery1->Active())
            OraQuery1->Open();
        SetCurrentDataSet(OraQuery1);
        SelectionBox_ClntInWork->SetVisible(false);
    }
    // The filters are applied again for the new page, with SelectionBox as sender.
    SelectionBoxClick(SelectionBox);
    // The record count below the selection filter takes its text's size.
    if (QWidget *count = labRecCount->Widget()) {
        // The label is at least its text's size hint plus 2 pixels high, and never shrinks below
        // its current height.
        labRecCount->SetHeight(std::max(labRecCount->Height(), count->sizeHint().height() + 2));
    }
}

namespace {

QString FilterTerm(const TRadioGroup *group, const char *first, const char *second)
{
    // A missing group adds no term.
    if (!group)
        return QString();
    // Index 0 gives the first term and 1 the second. Index 2 ("all") and -1 give an empty term,
    // which ApplyFilterTerms drops.
    switch (group->ItemIndex()) {
    case 0: return QLatin1String(first);
    case 1: return QLatin1String(second);
    default: return QString();
    }
}

} // namespace

void TFrm_Cards::ApplyFilterTerms(TDataSet *query, const QStringList &terms)
{
    // Empty terms are dropped, and the rest are joined with AND. For example, "RCHECK = '+'", ""
    // and "WHO = 1" give "RCHECK = '+' AND WHO = 1".
    QStringList used;
    for (const QString &term : terms)
        if (!term.isEmpty())
            used << term;
    const QString text = used.join(QStringLiteral(" AND "));
    // Filtering is switched off before the text changes and the filter is set only when the text
    // differs, so an unchanged filter is not reassigned.
    if (text != query->Filter()) {
        query->SetFiltered(false);
        query->SetFilter(text);
    }
    // Filtering is on only when some term is left; with every group on "all" the data set is
    // unfiltered.
    query->SetFiltered(!text.isEmpty());
}

void TFrm_Cards::SelectionBoxClick(QObject *sender)
{
    // Only the group that was clicked gets FilterRadioButtonClick; a call with any other sender
    // just re-applies the terms.
    for (TRadioGroup *group : {SelectionBox, SelectionBox_Crd, SelectionBox_Clnt, SelectionBox_ClntInWork})
        if (group && group == sender)
            FilterRadioButtonClick(group);
    const QString mark = FilterTerm(SelectionBox, "RCHECK = '+'", "RCHECK = '-'");
    const QString state = FilterTerm(SelectionBox_Crd, "ID_CARD_STATE = 1", "ID_CARD_STATE <> 1");
    const QString who = FilterTerm(SelectionBox_Clnt, "WHO = 1", "WHO = 0");
    const QString inWork = FilterTerm(SelectionBox_ClntInWork, "IN_WORK = 1", "IN_WORK = 0");
    // On the clients tab the mark and state terms filter the client cards, and the person and
    // in-work terms filter the clients. On the cards tab the in-work term is not used.
    if (PageControlCards->ActivePage() == TS_CLNT) {
        ApplyFilterTerms(OraQueryClientCards, {mark, state});
        ApplyFilterTerms(OraQueryClient, {who, inWork});
    } else if (PageControlCards->ActivePage() == TS_GRCRD) {
        FilterGroupPage(mark, state, who);
    } else {
        ApplyFilterTerms(OraQuery1, {mark, state, who});
    }
    // Any filter change marks the object set as changed.
    FObjectsChanged = true;
}

// Client cards follow the client.
void TFrm_Cards::ClientScrolled(TDataSet *dataSet)
{
    // The client cards query is made after this handler is bound to the client list, so its
    // absence is checked. An empty client list leaves the loaded cards as they are.
    if (!OraQueryClientCards || dataSet->IsEmpty())
        return;
    // The query is closed before its parameters change and reopened with the scrolled client's ID
    // and WHO.
    OraQueryClientCards->Close();
    OraQueryClientCards->ParamByName(QStringLiteral("PCLIENT_ID")).SetValue(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger());
    OraQueryClientCards->ParamByName(QStringLiteral("PWHO")).SetValue(double(dataSet->FieldByName(QStringLiteral("WHO"))->AsInteger()));
    OraQueryClientCards->Open();
}

// --- e-mail ---------------------------------------------------------------------------------------

void TFrm_Cards::GetNoObjectsText(QString &text)
{
    // The text is the no-cards resource inside angle brackets, as "< text >".
    text = QStringLiteral("< ") + ResStr(rstrNoCards) + QStringLiteral(" >");
}

void TFrm_Cards::GetEMailFromFields(TDataSet *fields, QString &address)
{
    // The address is cleared first, so every early return leaves it empty.
    address.clear();
    // Only index 1, the client's address, is resolved. Any other choice shows a message and leaves
    // the address empty.
    if (rdgrpEMail->ItemIndex() != 1) {
        ShowMsg(ResStr(rstr_SendToCardAddressNotStipulated), 0);
        return;
    }
    // On the clients tab the cards belong to the current client row, so its E_MAIL is read from
    // there, trimmed.
    if (CurrentDataSet() == OraQueryClientCards) {
        address = OraQueryClient->FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed();
        return;
    }
    // The client is read unfiltered, so that the client list's filter neither
    // refuses the report nor moves the client list.
    OraQueryAddress->Close();
    // The client is looked up by the card's CLIENT_ID. When no client row comes back, the address
    // stays empty.
    OraQueryAddress->ParamByName(QStringLiteral("PID")).SetValue(fields->FieldByName(QStringLiteral("CLIENT_ID"))->AsFloat());
    OraQueryAddress->Open();
    if (!OraQueryAddress->IsEmpty())
        address = OraQueryAddress->FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed();
    OraQueryAddress->Close();
}

bool TFrm_Cards::CanReportObject(TDataSet *query, QString &reason)
{
    reason.clear();
    // The e-mail test applies only on the clients tab, in e-mail mode with the client's address,
    // when reporting more than the current record and without a fixed address.
    if (CurrentDataSet() == OraQueryClientCards && !ReportSettings1->UseCurrentRecord()
        && ReportSettings1->Mode() == rmdByEmail && rdgrpEMail->ItemIndex() == 1 && !ReportSettings1->UseFixedAddress()) {
        // The reason is set before the test and matters only when the client's trimmed e-mail is
        // blank and the object is refused. In every other case the base decides.
        reason = ResStr(rstr_EMailAbsent);
        return !OraQueryClient->FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed().isEmpty();
    }
    return TDecoratedMainBaseForm_QEL::CanReportObject(query, reason);
}
