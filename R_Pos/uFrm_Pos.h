/*
 * Declares the point-of-service report window, built on the decorated base window and on
 * IPosMainForm. Its control, query and action pointers all start null and are filled in by the
 * window's own set-up code. The group and member queries feed the edit actions in
 * uFrm_PosEdits.cpp, and the mode read by GetIS_Group decides which list those actions and the
 * selection work on. The four item lists are owned by the window through unique_ptr. The remaining
 * members are declarations whose behaviour lives in the other source files of the plug-in.
 */
#pragma once
// TFrm_Pos: the main window of the Qel_Pos plug-in. It works on points of
// service or on groups of them (the items tab), keeps the report parameters
// and mirrors them in the option controls of the seventeen parameter pages,
// filters the lists by belonging, calls the pickers of ComDBForm_QEL, and
// builds the report of each ticked catalogue entry (uFrm_PosReports.cpp).

#include "uDecoratedMainBaseForm_QEL.h"
#include "uPosMainFormInt.h"

#include "vcl/DBGrids.h"
#include "vcl/Graphics.h"

#include <QDateTime>

#include <array>
#include <memory>

// Every member below is only a pointer, so forward declarations are enough here; the source files
// that touch these controls include their full headers.
class TCheckBox;
class TClientDataSet;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBItemList;
class TEditPanel;
class TfrmEXLQEL_ActOfService;
class TGroupBox;
class TNumberEdit;
class TOraPackage;
class TOraQuery;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TSpinEdit;
class TSpeedButton;
class TToolBar;
class TToolButton;

// Catalogue of the window.
inline constexpr int kPosReportCount = 17;
const TReportDecl *PosReportCatalogue();

// The same object is both the window and the IPosMainForm through which parameters, checkbox
// states and control values are read by name, so the interface overrides and the window share one
// state.
class TFrm_Pos : public TDecoratedMainBaseForm_QEL, public IPosMainForm {
    Q_OBJECT
public:
    TFrm_Pos(const QString &accessMode, THostCallback *hostCallback, const char *serviceId, const char *iconName);
    ~TFrm_Pos() override;

    // --- IPosMainForm ---
    bool GetIS_Group() override;
    // Hands out the base window's own parameter object, so callers of the interface and the window
    // read and change the same parameters.
    TMyParams *RepParams() override { return Params(); }
    bool CheckBoxChecked(const QString &name) override;
    QVariant ControlValue(const QString &name) override;

    // --- overridden operations ---
    void GridReport() override;
    void AfterCreate() override;
    bool RunReportForObjects(TRepCaptionItem *item, int index, int count) override;
    // Left empty: nothing is prepared before a run beyond what the base window does.
    void BeforeRunReports() override {}
    void GetNoObjectsText(QString &text) override;
    void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void ListIncompleteActs(TRepCaptionItem *item, const TfrmEXLQEL_ActOfService &act);
    void FormReport_QRP(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void GetTrailingFilter(QString &term) override;
    void SetActiveParamPage(int index) override;
    // The catalogue index of a run-list item (-1 when it is none of the catalogue).
    static int CatalogueIndex(const TRepCaptionItem *item);

    // Pairs with GetIS_Group; ActionList1Update reads that mode to choose between the group list
    // V_POSGROUP and the point list OraQuery1 for the selection action.
    void SetIS_Group(bool group);
    // Entries 0 and 14 only in group mode, 16 only in point-of-service mode.
    void UpdateReportAvailability();
    // Entry index of a catalogue identifier in the report list (-1 when absent).
    int EntryIndex(int catalogueIndex) const;
    void SelectAllReports();
    void InvertReports();
    void ReportListClicked();
    // The belonging choice (0 own, 1 foreign, 2 all) on the list of the mode.
    void ApplyBelonging(int choice);
    // Returns a copy of FBelongingFilter, so callers cannot change the stored condition through
    // it.
    QString BelongingCondition() const { return FBelongingFilter; }
    static QString DiscountTypeStr(double percent, int type, const QString &currency);
    void OneRowCopy(TDataSet *source);
    bool ActSelectionOk();

    // Run button: refuses entry 16 over 31 days or more.
    void actRunReportsExecute(QObject *sender);

    // --- fields ---
    TDataSet *FRepDataSet = nullptr;
    // The four item lists are owned here and are destroyed with the window after its destructor
    // body has run.
    std::unique_ptr<TDBItemList> FClientList;
    std::unique_ptr<TDBItemList> FServiceList;
    std::unique_ptr<TDBItemList> FActClientList;
    std::unique_ptr<TDBItemList> FActCardGroupList;
    // Held as a double, like the emitent and filial identifiers, which are read with AsFloat
    // before they are passed to the server.
    double FEmitentID = -1;
    // Passed to the discount dialog as its currency each time a contract discount is edited.
    QString FCurrencyMeasure;
    QString FBelongingFilter;

    // --- form resource ---
    TPageControl *PageControlItems = nullptr;
    TTabSheet *TS_POS = nullptr;
    TTabSheet *TS_GRPOS = nullptr;
    // DBGridGR_POS is disabled while firm attributes are edited and enabled again on every exit
    // from that edit.
    TDBGrid *DBGridPos = nullptr;
    TDBGrid *DBGridGR_POS = nullptr;
    TDBGrid *DBGridGR_POS_Item = nullptr;
    TRadioGroup *rgPOSBelonging = nullptr;
    TPanel *Pan_FirmInfo = nullptr;
    // Group rows supply ID, ID_FIRM, AGENT and AGENT_PERCENT; member rows supply ID_POS,
    // ID_EMITENT, ID_FILIAL, the discount fields and FIELD_FOR_FIND, which are used to find a
    // point in OraQuery1.
    TOraQuery *V_POSGROUP = nullptr;
    TOraQuery *V_POSGROUPITEM = nullptr;
    TOraQuery *oqCards = nullptr;
    TClientDataSet *DS_TempReport = nullptr;
    // The server package behind the discount and agent-percent updates; its session is set before
    // each call.
    TOraPackage *opQelPosPack = nullptr;
    TOraPackage *opParamPack = nullptr;
    TDataSource *dsPos = nullptr;
    TDataSource *dsGroups = nullptr;
    TDataSource *dsGroupItems = nullptr;
    TPageControl *PosParamPages = nullptr;
    TGroupBox *GB_Service = nullptr;
    TEditPanel *EditPan_SrvList = nullptr;
    // mark tool bars of the point-of-service and the group lists
    TToolBar *ToolBarPos = nullptr, *ToolBarGrPos = nullptr;
    TToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr;
    TToolButton *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton9 = nullptr;

    // page controls by name (see the form resource)
    TNumberEdit *EdAgentPercent0 = nullptr, *EditPercent = nullptr;
    TNumberEdit *nedPercentFrom = nullptr, *nedPercentTo = nullptr, *nedPercentFromTotal = nullptr,
                *nedPercentToTotal = nullptr, *nedPercentFromDsc = nullptr, *nedPercentToDsc = nullptr;
    TNumberEdit *numedtAmount6 = nullptr, *numedtAfterSumPrice6 = nullptr;
    TCheckBox *chkUseIBSTrn = nullptr, *chkUseIBSTrn1 = nullptr, *chkUseIBSTrn3 = nullptr, *chkUseIBSTrn5 = nullptr,
              *chkUseIBSTrn6 = nullptr, *chkUseIBSTrn7 = nullptr, *chkUseIBSTrn8 = nullptr;
    TCheckBox *chkSumAmount1 = nullptr, *chkSumAmount2 = nullptr, *chkSumAmount7 = nullptr, *chkSumAmount9 = nullptr,
              *chkSumAmount10 = nullptr;
    TCheckBox *chkSrvTotal1 = nullptr, *chkSrvTotal7 = nullptr, *chkSrvTotal8 = nullptr;
    TCheckBox *chkSrvDetail4 = nullptr, *chkSrvDetail9 = nullptr, *chkSrvDetail10 = nullptr;
    TCheckBox *chkAllowNullPOS1 = nullptr, *chkAllowNullPOS2 = nullptr, *chkAllowNullPOS4 = nullptr,
              *chkAllowNullPOS5 = nullptr, *chkAllowNullPOS7 = nullptr;
    TCheckBox *chkBnsDetail3 = nullptr, *chkBnsDetail6 = nullptr;
    TCheckBox *chbShowPercDiscount = nullptr, *chbTurnOverByServicingShowPOSAddress = nullptr,
              *chbTurnOverByServiceShowPOSAddress = nullptr, *chkDetailOfPos2 = nullptr;
    TCheckBox *chkTotalOfNotSelClient4 = nullptr, *chkClientInfo4 = nullptr, *chkCountOfTrn = nullptr;
    TCheckBox *chkTrnCount6 = nullptr, *chkAmount6 = nullptr, *chkAfterSumprice6 = nullptr, *chkWorkLineTotal9 = nullptr;
    TCheckBox *chkCrdDetail11 = nullptr, *chkDiscount = nullptr, *chkAgentUseBasePrice = nullptr,
              *chkSingleGroup_1 = nullptr, *chkIncludeOtherClient = nullptr;
    TRadioGroup *RG_CRD1 = nullptr, *RG_CRD2 = nullptr, *RG_CRD5 = nullptr, *RG_CRD7 = nullptr;
    TRadioGroup *rgrOrdBy5 = nullptr, *rgrOrdBy6 = nullptr, *rgGroupType = nullptr;
    TComboBox *ComBoxTypeInterval6 = nullptr;
    TSpinEdit *sedtTrnCount6 = nullptr, *sedtDscntRound10 = nullptr, *sedtDscntRound13 = nullptr, *seCnt_Dif = nullptr;
    TEditPanel *EditPan_Client = nullptr, *edpnlClients = nullptr, *edpnlClientsGroups = nullptr, *EditPanelEmit = nullptr;
    TSpeedButton *SBut_ClientAll = nullptr;
    TDateTimePicker *dtForming = nullptr;
    TRadioButton *rbtnAllClientsForReport = nullptr, *rbtnSelectClients = nullptr, *rbtnSelectCardGroups = nullptr,
                 *RadioButtonAll = nullptr, *RadioButtonConfrm = nullptr;

    // --- handlers used by tests and the resource ---
    void PageControlItemsChange(QObject *sender);
    void rgPOSBelongingClick(QObject *sender);
    void EditPan_ClientClick(QObject *sender);
    void EditPan_ClientDeleteClick(QObject *sender, bool &allow);
    void EditPan_ClientTextChange(QObject *sender);
    void actClientAllExecute(QObject *sender);
    void EditPan_SrvListClick(QObject *sender);
    void EditPan_SrvListDeleteClick(QObject *sender, bool &allow);
    void edpnlClientsClick(QObject *sender);
    void edpnlClientsGroupsClick(QObject *sender);
    void EditPanelEmitClick(QObject *sender);
    void RadioButtonAllClick(QObject *sender);
    void ClientChoiceClick(QObject *sender);
    void sedtTrnCount6Exit(QObject *sender);
    void IntChkBx_SetEnableOfClick(QObject *sender);
    // Background of a data cell of the group grids: button face while the
    // list is empty, highlight for the selected cell, window colour otherwise.
    static TColor CellBackground(const TCustomDBGrid *grid, TGridDrawState state);
    void ToolButton1Click(QObject *sender);
    void ToolButton2Click(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void ToolButton6Click(QObject *sender);
    void ToolButton7Click(QObject *sender);
    void ToolButton9Click(QObject *sender);
    void nedPercentFromTotalKeyPress(QObject *sender, QChar &key);
    void actSelOfMetricsExecute(QObject *sender);
    void actSelPOSinGroupExecute(QObject *sender);
    void acUpdPercentExecute(QObject *sender);
    void acUpdPercentGrExecute(QObject *sender);
    void acAgentPercentExecute(QObject *sender);
    void acBankPropExecute(QObject *sender);
    void actGoPOSExecute(QObject *sender);
    // Each action starts null and is created by CreateEditActions, which is why ActionList1Update
    // tests every one before enabling it.
    TAction *actGoPOS = nullptr;

    TAction *acUpdPercent = nullptr;
    TAction *acUpdPercentGr = nullptr;
    TAction *acBankProp = nullptr;
    TAction *acAgentPercent = nullptr;
    TAction *actSelOfMetrics = nullptr;
    TAction *actSelPOSinGroup = nullptr;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void SetCaptions() override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void ActionList1Update(TAction *action, bool &handled) override;

private:
    void CreateItemLists();
    void CreateParamPages();
    void HookCellDrawing(TDBGrid *grid);
    void DBGridDrawColumnCell(TDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column, TGridDrawState state);
    // Takes the addresses of the caller's button fields so it can set them; each bar gets exactly
    // three buttons with their three names.
    TToolBar *MarkToolBar(TWinControl *parent, const char *name, std::array<TToolButton **, 3> buttons,
                          std::array<const char *, 3> names);
    void BindParameters();
    void MirrorParam(TMyParam *param);
    void ControlChanged(const QString &paramName, const QVariant &value);
    void CreateEditActions();
    // The field names are parameters because the point list and the member list name the key,
    // emitent and filial columns differently.
    void UpdateContractDiscount(TOraQuery *list, const char *keyField, const char *emitentField, const char *filialField);
    void FillCardScopes();
    void FillIntervals();
    void OraQuery1CalcFields(TDataSet *dataSet);
    void V_POSGROUPITEMCalcFields(TDataSet *dataSet);
    void V_POSGROUPCalcFields(TDataSet *dataSet);
    void V_POSGROUPAfterScroll(TDataSet *dataSet);
    bool SendActSelection();
    bool RunPerMarkedRow(TRepCaptionItem *item, int index, int count);

    bool m_mirroring = false;
    bool m_bound = false;
};
