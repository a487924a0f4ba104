#pragma once
// TFrm_Cards: the main window of the Qel_Cards plug-in. The user picks cards
// (directly or through their clients), ticks card reports, sets their options
// on the parameter pages and runs them; the report start is in
// uFrm_CardsReports.cpp.

#include "uCardRunObjects.h"
#include "uCardsMainFormInt.h"
#include "uDecoratedMainBaseForm_QEL.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TAction;
class TCheckBox;
class TCustomDBGrid;
class TClientDataSet;
class TComboBox;
class TDataSource;
class TDBGrid;
class TDBItem;
class TDBItemList;
class TEditPanel;
class TField;
class TGroupBox;
class TNumberEdit;
class TOraPackage;
class TOraQuery;
class TOraSession;
class TRadioGroup;
class TSpinEdit;
class TSplitter;
class TToolBar;

class TCustomDBGrid;
class TDBEdit;
class TLabel;
class TPanel;
class TTopControlPanel;
class TWinControl;

// A detail panel of the current card and the controls its content changes.
struct TCardDetailPanel {
    TPanel *Panel = nullptr;
    TPanel *Body = nullptr;
    TTopControlPanel *Strip = nullptr;
    TDBEdit *SchemeName = nullptr;
    TDBEdit *SchemeDescription = nullptr;
    TDBEdit *CurrentBonus = nullptr;
    TLabel *MiddleLabel = nullptr;
    TDBEdit *Middle = nullptr;
    TDBEdit *MaxBonus = nullptr;
    TDBEdit *Description = nullptr;
    // The list moved while its controls were off; the panel follows when they are back.
    bool Behind = false;
};

inline constexpr int kCardsReportCount = 14;
const TReportDecl *CardsReportCatalogue();

class TFrm_Cards : public TDecoratedMainBaseForm_QEL, public ICardsMainForm {
    Q_OBJECT
public:
    TFrm_Cards(const QString &accessMode, THostCallback *hostCallback, const char *serviceId, const char *iconName);
    ~TFrm_Cards() override;

    // --- ICardsMainForm ---
    bool GetIS_Group() override;
    TMyParams *RepParams() override { return Params(); }
    QVariant ControlValue(const QString &control) const override;

    // --- overridden operations ---
    TDataSet *GetObjectsDataSet(TDataSet *dataSet, int allRecords) override;
    void PrepareReportObjects() override;
    bool CanReportObject(TDataSet *query, QString &reason) override;
    bool HasMarkedRecords() override;
    void GetNoObjectsText(QString &text) override;
    QString GetNameField(TDataSet *query) override;
    void GridReport() override;
    void ApplyFilter() override {}
    void GetEMailFromFields(TDataSet *fields, QString &address) override;
    void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void FormReport_QRP(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    static int CatalogueIndex(const TRepCaptionItem *item);
    QString CatalogueTitle(const TRepCaptionItem *item) const;

    void SetIS_Group(bool group);
    QString GetCardTypeCode() const;
    // The filter text of a query from the radio groups named for it.
    void SelectionBoxClick(QObject *sender);
    void PageControlCardsChange(QObject *sender);
    // Builds one card item from the current record of a query.
    std::unique_ptr<TDBItem> BuildCardItem(const QList<TField *> &fields) const;
    // The source fields of a card item, in the order of its identifier.
    static constexpr int kCardItemFields = 11;

    // --- the card group page (uFrm_CardsGroups.cpp) ---
    // The card of a group-mode run seen by a walk: the card query on its row,
    // and the sub-group the card is reported under.
    struct TGroupCard {
        TDataSet *Cards;
        double GroupId;
        QString GroupName;
    };
    // Walks the cards of a group-mode run: the cards marked "+" of every
    // marked sub-group, one per card number (the first sub-group met), each
    // with its own sub-group. The visitor returns false to stop. Positions,
    // grid and card controls are restored afterwards, also on failure.
    void ForEachGroupCard(const std::function<bool(const TGroupCard &)> &visit);
    // The current sub-group's number and name (-1 and "" when there is none).
    TGroupCard CurrentSubGroup() const;

    // --- fields ---
    bool FObjectsChanged = true;
    std::unique_ptr<TDBItemList> FPosList3, FSrvList9, FSrvList5, FCardItems, FShemList, FGoodsList, FOilList, FPosList9;

    // --- form resource ---
    TRadioGroup *SelectionBox_Crd = nullptr, *SelectionBox_Clnt = nullptr, *SelectionBox_ClntInWork = nullptr;
    TPageControl *PageControlCards = nullptr;
    TTabSheet *TS_CRD = nullptr, *TS_CLNT = nullptr, *TS_GRCRD = nullptr;
    TDBGrid *DBGridCards = nullptr, *DBGridClient = nullptr, *DBGridCardClient = nullptr;
    TOraQuery *OraQueryClient = nullptr, *OraQueryClientCards = nullptr, *OraQueryAddress = nullptr;
    TDataSource *dsCards = nullptr, *dsClient = nullptr, *dsClientCards = nullptr;
    TDBGrid *DBGrid_CrdGroup = nullptr, *DBGrid_SubGroup = nullptr, *DBGrid_SubGroupItems = nullptr;
    TOraQuery *Q_CrdGroup = nullptr, *Q_CrdSubGroup = nullptr, *Q_SubGroupItems = nullptr;
    TDataSource *DS_CrdGroup = nullptr, *DS_CrdSubGroup = nullptr, *DS_SubGroupItems = nullptr;
    TPanel *PanelSubGroup = nullptr, *PanelSubGroupItems = nullptr;
    TSplitter *SplitterCrdGroup = nullptr, *SplitterSubGroup = nullptr;
    TToolBar *ToolBarSubGroup = nullptr, *ToolBarSubGroupItems = nullptr;
    TCardObjectsTable *vtTempDS = nullptr;
    TOraPackage *opReportTemp = nullptr;
    TPageControl *CardParamPages = nullptr;
    TRadioGroup *rdgrpEMail = nullptr;

    TCheckBox *ChBoxSumAmount0 = nullptr, *ChBoxSumAmount1 = nullptr, *ChBoxSumAmount2 = nullptr,
              *ChBoxSumAmount3 = nullptr, *ChBoxSumAmount4 = nullptr, *ChBoxSumAmount5 = nullptr;
    TCheckBox *chkRealizedTurnoverBonus0 = nullptr, *chkRealizedTurnoverBonus = nullptr, *chkUseIBSTrn = nullptr,
              *chkUseIBSTrn2 = nullptr;
    TCheckBox *ChBoxClientDetail1 = nullptr, *ChBoxTurnOverTotal = nullptr, *chbShowHolders = nullptr,
              *chbTurnOverByServicingShowPOSAddress = nullptr;
    TCheckBox *ChBoxBNSDetail1 = nullptr, *ChBoxBNSDetail2 = nullptr, *ChBoxSRVDetail1 = nullptr,
              *ChBoxSRVDetail2 = nullptr, *chkShowTotalOfService = nullptr;
    TCheckBox *chkShowINN = nullptr, *chbCardRegisterShowFAX = nullptr, *chbDetailServices = nullptr,
              *chbNotServedCardsShowFax = nullptr;
    TRadioGroup *RG_POS0 = nullptr, *RG_POS1 = nullptr, *RG_POS2 = nullptr, *RG_POS3 = nullptr,
                *RG_CrdOrderBy_Rep3 = nullptr;
    TNumberEdit *numedtDscntRange1 = nullptr, *numedtDscntRange2 = nullptr, *numedtDscntRangeB12 = nullptr,
                *numedtDscntRangeE12 = nullptr;
    TSpinEdit *spnedtDscntRound1 = nullptr, *spnedtDscntRound2 = nullptr;
    TGroupBox *GroupBoxRep0 = nullptr;
    TComboBox *CmBoxTypeCard = nullptr;
    TEditPanel *EditPan_Pos = nullptr, *EditPan_SrvList = nullptr, *edpaSrvListCard = nullptr,
               *edpnlPOSMonthTurnover = nullptr, *edShemCard = nullptr, *edpnServiceOil = nullptr,
               *edpnServiceGoods = nullptr;

    // --- grid colours and detail panels (uFrm_CardsPanels.cpp) ---
    // The background of a data cell (the mark column is the base form's):
    // card lists by the card's state, the client list by the client's work
    // state, group lists plain; a selected cell keeps the highlight, an
    // empty list the button face.
    static TColor CardCellBrush(const TCustomDBGrid *grid, TGridDrawState state);
    static TColor ClientCellBrush(const TCustomDBGrid *grid, TGridDrawState state);
    static TColor GroupCellBrush(const TCustomDBGrid *grid, TGridDrawState state);
    TPanel *PanelCrd_Detail1 = nullptr, *PanelCrd_Detail2 = nullptr;
    // Number 1: under the cards; 2: under the client cards.
    TTopControlPanel *DetailStrip(int number) const;
    const TCardDetailPanel &DetailPanel(int number) const;
    // --- list actions (uFrm_CardsActions.cpp) ---
    TAction *actGoClient = nullptr, *actGoCards = nullptr, *actSelectMetricsCards = nullptr,
            *actSelectMetricsClients = nullptr, *actSelectMetricsGroupsCards = nullptr;
    TToolBar *ToolBarCards = nullptr, *ToolBarClientCards = nullptr;
    // The period of the condition dialog, kept between its calls.
    QDateTime FConditionBegin, FConditionEnd;
    void actGoClientExecute(QObject *sender);
    void actGoCardsExecute(QObject *sender);
    void actSelectMetricsCardsExecute(QObject *sender);
    void actSelectMetricsClientsExecute(QObject *sender);
    void actSelectMetricsGroupsCardsExecute(QObject *sender);
    void ActionList1Update(TAction *action, bool &handled) override;
    void SetActiveParamPage(int index) override;
    void RepItemBoxClick(QObject *sender);
    void ReportSettings1SettingsChange(QObject *sender);
    void rdgrpEMailClick(QObject *sender);
    void AfterTranslate() override;
    void spnedtDscntRound2Exit(QObject *sender);

protected:
    void CreateComponents() override;
    void SetCaptions() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;

private:
    void SetGridColours();
    TCardDetailPanel CreateDetailPanel(TWinControl *parent, const char *name, TDataSource *source, int number);
    void CreateDetailPanels();
    void PlaceDetailPanels();
    void MakeDetailPanelsCollapsible();
    void CardScrolled(TDataSet *dataSet);
    TCardDetailPanel &DetailOf(const TDataSet *dataSet);
    TCardDetailPanel m_detail1, m_detail2;
    void CreateActions();
    TToolBar *ListToolBar(TWinControl *parent, const char *name, const char *prefix, TCustomDBGrid *marked,
                          std::initializer_list<TAction *> actions, TDataSource *navigate);
    void SelectCardsByCondition(TDataSet *cards);
    void CreateQueries();
    void CreatePages();
    void CreateGroupPage();
    void CreateGroupQueries();
    // The group page became the active card page.
    void GroupPageShown();
    // The filters of the group page's queries from the filter terms.
    void FilterGroupPage(const QString &mark, const QString &state, const QString &who);
    // Filters a query by the non-empty terms, joined with AND (no term: unfiltered).
    static void ApplyFilterTerms(TDataSet *query, const QStringList &terms);
    void ReleaseGroupPage();
    // The card item of a card of the group page, under its sub-group.
    std::unique_ptr<TDBItem> BuildGroupCardItem(const TGroupCard &card) const;
    // The card items of a group-mode run.
    void BuildGroupCardItems();
    void CreateParamPages();
    void FillScopes();
    void BindParameters();
    void ControlChanged(const QString &paramName, const QVariant &value);
    void MirrorParam(TMyParam *param);
    void ClientScrolled(TDataSet *dataSet);
    void PickInto(TEditPanel *panel, TDBItemList *list, const char *exportName, bool positions);
    // Range check of reports 5 and 12: false (with the span message) when the
    // second value is not greater than the first.
    bool RangeOk(TRepCaptionItem *item, TNumberEdit *from, TNumberEdit *to);

    // The source fields of a card item among `m_itemFieldsOf` (null: absent).
    const std::array<TField *, kCardItemFields> &CardItemFields(const QList<TField *> &fields) const;
    mutable QList<TField *> m_itemFieldsOf;
    mutable std::array<TField *, kCardItemFields> m_itemFields{};
    // A card item from the current record, its source fields found already.
    std::unique_ptr<TDBItem> BuildCardItem(const std::array<TField *, kCardItemFields> &found) const;
    // The card items of every record of `query`.
    void WalkCardItems(TDataSet *query);
    // The text of a card's bonus scheme number as the item keeps it.
    QString TypeText(const QVariant &type) const;
    mutable std::vector<std::pair<std::uint64_t, QString>> m_typeTexts;

    bool m_mirroring = false;
    bool m_bound = false;
    // The run reports one card at a time (current record or per-record e-mail).
    bool m_perCardRun = false;
};
