#pragma once
// TFrm_Amount: the main window of the Qel_Amount plug-in. The first page lists
// the issuer's clients with three filters and row marks; the second holds the
// twelve client reports with their parameter pages, the client-information
// choices and the output settings. A user with the right edits a client's
// e-mail addresses here.

#include "uAmountMainFormInt.h"
#include "uDecoratedMainBaseForm_QEL.h"

#include <memory>

class TAction;
class TCheckBox;
class TCheckListBox;
class TClientDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TDBItemList;
class TDBMemo;
class TEditPanel;
class TEXLBaseQelRep_Amount;
class TGroupBox;
class TLabel;
class TOraPackage;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

// Catalogue of the window: twelve reports, the index chooses the module.
inline constexpr int kAmountReportCount = 12;
const TReportDecl *AmountReportCatalogue();
// The report 11 entry (private persons only).
inline constexpr int kAmountCurrentBonus = 11;

class TFrm_Amount : public TDecoratedMainBaseForm_QEL, public IAmountMainForm {
    Q_OBJECT
public:
    TFrm_Amount(const QString &accessMode, THostCallback *hostCallback, const char *serviceId, const char *iconName);
    ~TFrm_Amount() override;

    // --- IAmountMainForm ---
    TMyParams *RepParams() override { return Params(); }
    int GetClientInfoMask() override;

    // --- access ---
    void SetEMailEditRight(bool allowed) { FEMailEditRight = allowed; }
    bool EMailEditRight() const { return FEMailEditRight; }

    // --- overridden operations ---
    void RegisterAccessFunctions() override;
    void ApplyFilter() override {}
    TDataSet *GetObjectsDataSet(TDataSet *query, int mode) override;
    void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void FormReport_QRP(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void SetActiveParamPage(int index) override;

    // The module of a report index over the objects, with the options of its
    // page copied in; nullptr for an index no module serves.
    TEXLBaseQelRep_Amount *CreateReportModule(int index, TDataSet *objects);
    // The catalogue index of a run-list item (-1 when it is none of the catalogue).
    static int CatalogueIndex(const TRepCaptionItem *item);
    // Entry index of a catalogue identifier in the report list (-1 when absent).
    int EntryIndex(int catalogueIndex) const;

    // --- handlers (bound by the form resource; tests call them) ---
    void SelectionBoxClick(QObject *sender);
    void RepItemBoxClick(QObject *sender);
    void ChBoxTurnOverTotalClick(QObject *sender);
    void ChBoxSumAmountClick(QObject *sender);
    void ChBoxSRVDetailClick(QObject *sender);
    void ChBoxSRVTotalClick(QObject *sender);
    void EditPanelGrpPosClick(QObject *sender);
    void EditPanelGrpPosDeleteClick(QObject *sender, bool &allow);
    void EditPan_SrvListClick(QObject *sender);
    void EditPan_SrvListDeleteClick(QObject *sender, bool &allow);
    void edpQuestionsClick(QObject *sender);
    void edpQuestionsDeleteClick(QObject *sender, bool &allow);
    void actSelectOfCardsExecute(QObject *sender);
    void actSelOfConditionsExecute(QObject *sender);
    void actEditEMailExecute(QObject *sender);
    void DBGridClientsDblClick(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void ToolButton2Click(QObject *sender);
    void ToolButton3Click(QObject *sender);
    // The idle update of the client-information list and the list actions.
    void UpdateClientPageState();

    // --- fields ---
    std::unique_ptr<TDBItemList> FPOSList;
    std::unique_ptr<TDBItemList> FServiceList;
    std::unique_ptr<TDBItemList> FQuestionList;
    QDateTime FConditionBegin;
    QDateTime FConditionEnd;

    // --- form resource ---
    TDBGrid *DBGridClients = nullptr;
    TDataSource *DataSource1 = nullptr;
    TPanel *Pan_Butt = nullptr;
    TPanel *Pan_Address = nullptr;
    TDBMemo *DBMemoAddress = nullptr;
    TDBMemo *DBMemoDescription = nullptr;
    TRadioGroup *SelectionBoxWho = nullptr;
    TRadioGroup *SelectionBoxInWork = nullptr;
    TToolBar *ToolBarClients = nullptr;
    TToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr;
    TToolButton *tbSelOfConditions = nullptr, *tbSelectOfCards = nullptr, *tbEditEMail = nullptr;
    TAction *actSelOfConditions = nullptr;
    TAction *actSelectOfCards = nullptr;
    TAction *actEditEMail = nullptr;
    TClientDataSet *DS_TempReport = nullptr;
    TOraPackage *CLIENT_PACK = nullptr;
    TOraPackage *opQELTemp = nullptr;
    TOraPackage *opQELParamPack = nullptr;

    TPageControl *AmountParamPages = nullptr;
    TCheckBox *ChBoxTurnOverTotal = nullptr, *ChBoxSumAmount1 = nullptr, *chbTurnOverByServicingShowPOSAddress = nullptr,
              *chkUseIBSTrn = nullptr;
    TCheckBox *chkUseIBSTrn1 = nullptr;
    TCheckBox *ChBoxCostTO = nullptr, *ChBoxDiscount = nullptr, *ChBoxCostDiscount = nullptr, *ChBoxSumAmount2 = nullptr,
              *ChBoxSRVDetail1 = nullptr, *chkUseIBSTrn2 = nullptr;
    TCheckBox *ChBoxSumAmount3 = nullptr, *ChBoxSRVTotal1 = nullptr;
    TEditPanel *EditPanelGrpPos = nullptr;
    TCheckBox *ChBoxSRVDetail2 = nullptr, *chkUseIBSTrn4 = nullptr;
    TRadioGroup *RG_CRDOrderBy = nullptr;
    TEditPanel *edpQuestions = nullptr;
    TCheckBox *chAllowCancelQELTrn = nullptr;
    TCheckBox *chbServiceDetails = nullptr;
    TDateTimePicker *dtpTransactionPresentPeriodStart = nullptr;
    TGroupBox *GB_Service = nullptr;
    TEditPanel *EditPan_SrvList = nullptr;
    TGroupBox *GrBx_ClientInfo = nullptr;
    TCheckListBox *ChListBox_ClientInfo = nullptr;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void AfterTranslate() override;
    void ActionList1Update(TAction *action, bool &handled) override;

private:
    void CreateClientPage();
    void FitTexts();
    void FitClientInfoColumns();
    void CreateParamPages();
    void BindParameters();
    void WriteParam(const char *name, bool value);
    void MirrorParam(const QString &name, bool value);
    void OraQuery1CalcFields(TDataSet *dataSet);
    void OraQuery1AfterScroll(TDataSet *dataSet);
    void Pan_ButtResize(QObject *sender);
    void AppendTempRow(TDataSet *source);
    void SendQuestions(bool withNames);
    QString QuestionsDataType();

    bool FEMailEditRight = false;
    bool m_mirroring = false;
    bool m_addressTicked = false;
};
