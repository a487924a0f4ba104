#pragma once
// TDecoratedMainBaseForm_1: the main window of a report plug-in. Over the
// service main window it adds a check-list of reports with one parameter page
// each, a period, a grid of objects (the main query) whose marked rows the
// reports run for, the output settings panel, the run loop with its summary
// (show, save, e-mail) and the e-mail send queue of the deliverable.
//
// The report list and pages are in uDecoratedMainBaseForm1.cpp, the run loop
// in uDecoratedMainBaseForm1Run.cpp, the queue in uDecoratedMainBaseForm1Mail.cpp.

#include "ServiceIntUnit.h"
#include "uExlReportModuleInt.h"
#include "uMainBaseForm.h"

#include "Dastrel/MailRecords.h"
#include "vcl/ComCtrls.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class TAction;
class TBevel;
class TBitBtn;
class TCheckListBox;
class TDBItemList;
class TGroupBox;
class TLabel;
class TMenuItem;
class TMyParams;
class TOraPackage;
class TPageControl;
class TPanel;
class TRadioGroup;
class TRCheckingObject;
class TReportSettings;
class TScrollDateTime;
class TSpeedButton;
class TStaticText;
class TTabSheet;
class TToolBar;
class TToolButton;
class TClientDataSet;

// Result lists of a run.
enum class TRunResultList { General, Saved, NotSaved, NoData, NotCreated, Refused };

class TDecoratedMainBaseForm_1 : public TMainBaseForm {
    Q_OBJECT
    // The click guard of the run button, for a tool that presses it (the
    // scripted run): see ClickGuardWait and LastClickIgnored.
    Q_PROPERTY(int clickGuardWait READ ClickGuardWait)
    Q_PROPERTY(bool lastClickIgnored READ LastClickIgnored)
public:
    TDecoratedMainBaseForm_1(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                             const char *iconName);
    ~TDecoratedMainBaseForm_1() override;

    // --- report list (called by the plug-in windows while they are created) ---
    void SetReportItems(const TReportDecl *declarations, int highIndex, bool rightsCheck);
    void SetReportCaptions(const QStringList &captions);
    void SetReportTitles(const QStringList &titles);
    void SetReportFormatName(const QString &name);
    void SelectReportItem(int index);
    void SetParamPageControl(TPageControl *pageControl);
    void UpdateTopPanel();
    // The language the top panel was last updated in: right after
    // UpdateTopPanel, the user's language as it is now.
    bool TopPanelRussian() const { return m_topPrefixRussian; }
    TGroupBox *GetItemBox(TTabSheet *sheet);
    TReportObject *ReportObject(int index) const;
    const QStringList &Titles() const { return m_titles; }
    const QStringList &FormatNames() const { return m_formatNames; }
    // The pages of report options: the plug-in's own (AdoptParamPages), else ParamPageControl.
    TPageControl *ParamPages() const;

    // --- run (see uDecoratedMainBaseForm1Run.cpp) ---
    void SetRunning(bool running);
    bool Running() const { return m_running; }
    void AddResult(TRunResultList list, TRepCaptionItem *item, const QString &note);
    void AddResultByKind(int kind, TRepCaptionItem *item, const QString &note);
    void ListCancelledReports(TRepCaptionItemList *runList, int from);
    void FitFilterPanelToCount();
    void FitParamPanelToCaptions();
    QStringList ResultLines(TRunResultList list) const;
    void ShowRunResult(const QString &caption);
    void SetResultAdded(bool added) { m_resultAdded = added; }
    QString SendFolder() const { return m_sendFolder; }
    TDataSet *ObjectsDataSet() const { return m_objectsDataSet; }
    QDateTime RememberedBegin() const { return m_periodBegin; }
    QDateTime RememberedEnd() const { return m_periodEnd; }
    // The run's clock (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Milliseconds until the click guard takes a click on the run button (0:
    // it would be taken now), and whether it ignored the last click.
    int ClickGuardWait() const;
    bool LastClickIgnored() const { return m_lastClickIgnored; }

    // --- e-mail (see uDecoratedMainBaseForm1Mail.cpp) ---
    void UnPrepareByEmail();
    bool EMailRecordsPrepared() const { return m_mailPrepared; }
    TSMTPConnectInfo &SMTPConnectInfo() { return m_smtp; }
    TEMailMessageComInfo &EMailMessageComInfo() { return m_mailCommon; }
    TEMailMessageToInfo &EMailMessageToInfo() { return m_mailTo; }
    void SendPreparedReports();
    void AddFileForEMail(const QString &fileName);
    void AddFilesForEMail(const QStringList &files, const QStringList &addresses);
    void SetEMailModeAllowed(bool allowed);
    // Removes queued addresses whose files are all gone; updates the send action.
    void PruneQueue();

    // --- virtual operations of the report main window, in slot order ---
    virtual void GetEMailAddress(QString &address);
    virtual void ShowParamPage();
    virtual void RunReports();
    virtual TDataSet *GetObjectsDataSet(TDataSet *query, int mode);
    virtual bool RunReportForObjects(TRepCaptionItem *item, int index, int count);
    virtual bool RunReport(TRepCaptionItem *item, int index, int count);
    virtual bool CanReportObject(TDataSet *query, QString &reason);
    virtual bool CanReportRecord(TDataSet *fields, QString &reason);
    virtual void FormReport(TRepCaptionItem *item, IExlReportModulePtr &report);
    virtual bool ProceedReport(TRepCaptionItem *item, IExlReportModulePtr report, int index, int count);
    virtual void BeforeRunReports() {}
    virtual void PrepareReportObjects() {}
    virtual bool CheckReportsBeforeRun(TRepCaptionItemList *runList, QString &text);
    virtual bool HasMarkedRecords();
    virtual void GetReportFileName(int itemIndex, QString &name);
    virtual QDateTime GetBeginDate();
    virtual void SetBeginDate(const QDateTime &date);
    virtual QDateTime GetEndDate();
    virtual void SetEndDate(const QDateTime &date);
    virtual void SetDefaultPeriod();
    virtual void GetNoObjectsText(QString &text) { text.clear(); }
    virtual void GetObjectsCaption(QString &text);
    virtual void SetActiveParamPage(int index);
    virtual void PrepareParamPages();
    // A window that builds its own parameter pages in pnlRepParams: they take
    // the place of ParamPageControl there, and their tabs are hidden like its.
    void AdoptParamPages(TPageControl *pages);
    virtual void GetRCheckFilter(QString &term);
    virtual void GetTrailingFilter(QString &term) { term.clear(); }
    virtual void GetLeadingFilter(QString &term) { term.clear(); }
    virtual void ApplyFilter();
    virtual void GetEMailFieldName(QString &name) { name = QStringLiteral("E_MAIL"); }
    virtual void GetEMailFromFields(TDataSet *fields, QString &address);
    virtual void PrepareByEmail();
    virtual void GetActivePageCaption(QString &text);

    // Overrides of the base form.
    bool IsServerRCheck(TDataSet *query, int kind) override;
    TDataSetEvent GetRCheckAfterHandler(TDataSet *query, int kind) override;
    TDataSetEvent GetRCheckServerHandler(TDataSet *query, int kind) override;
    void BeforeSetCurrentDataSet(TDataSet *query) override;
    void AfterCreate() override;
    void PrepareQueryMacros(TOraQuery *query, TOraMacro &macro) override;
    void SetupLabel(QObject *label) override;
    void SaveSettings() override;

    void SetServerMarking(bool on) { m_serverMarking = on; }
    int ServerMarkingThreshold() const { return m_serverThreshold; }
    void ReportListClick();

    // Form resource.
    TBitBtn *RepBtn = nullptr;
    TPanel *pnlEmailOperation = nullptr;
    TBitBtn *btnByEmail = nullptr;
    TBitBtn *btnByEmailOperation = nullptr;
    TPanel *TopPanel = nullptr;
    TStaticText *sttxtTopPanelL = nullptr;
    TStaticText *sttxtTopPanel = nullptr;
    TBevel *bvlTopPanel = nullptr;   // the line between the prefix and the value
    TPageControl *MainPageControl = nullptr;
    TTabSheet *TabSheet1 = nullptr;
    TPanel *pnlFilter = nullptr;
    TRadioGroup *SelectionBox = nullptr;
    TLabel *labRecCount = nullptr;
    TTabSheet *TabSheet2 = nullptr;
    TPanel *Panel4 = nullptr;
    TPanel *Panel5 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TScrollDateTime *ScrollDateTime = nullptr;
    TPanel *pnlRepParams = nullptr;
    TPageControl *ParamPageControl = nullptr;
    TTabSheet *TabSheet3 = nullptr;
    TGroupBox *ReportItemBox = nullptr;
    TPanel *pnlLeft = nullptr;
    TStaticText *ST_RepHeader = nullptr;
    TCheckListBox *RepItemBox = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *SelBtn = nullptr;
    TToolButton *DisSelBtn = nullptr;
    TToolButton *InvertBtn = nullptr;
    TStaticText *stSelectedRep = nullptr;
    TReportSettings *ReportSettings1 = nullptr;
    TAction *actSendReports = nullptr;
    TAction *actRunReports = nullptr;
    TPopupMenu *pmenuByEmailOperation = nullptr;
    TMenuItem *pmenuEMailItemViewList = nullptr;
    TMenuItem *N2 = nullptr;
    TMenuItem *pmenuEMailItemDelReports = nullptr;
    TMenuItem *pmenuEMailItemCancelSend = nullptr;
    TOraPackage *OraPackage1 = nullptr;
    TOraPackage *opMENUPACK = nullptr;

    // For the plug-in windows' own use.
    TDBItemList *ItemList() const { return m_itemList.get(); }
    TMyParams *Params() const { return m_params.get(); }
    QString NameField = QStringLiteral("NAME");
    // The field of a query whose text names an object (the top strip, the
    // object caption of a report): NameField here.
    virtual QString GetNameField(TDataSet *query);
    QString RememberedKeyField = QStringLiteral("ROWID_QUERY");

protected:
    void CreateComponents() override;
    void LoadGlyphs() override;
    void SetCaptions() override;
    void AfterTranslate() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void FormCloseQuery(QObject *sender, bool &canClose) override;
    void ActionList1Update(TAction *action, bool &handled) override;

    void RepItemBoxDblClick(QObject *sender);
    void RepItemBoxMouseWheel(int wheelDelta, bool &handled);
    void SelBtnClick(QObject *sender);
    void DisSelBtnClick(QObject *sender);
    void InvertBtnClick(QObject *sender);
    void SelectionBoxClick(QObject *sender);
    void ReportSettings1ChangeMode(QObject *sender);
    void ReportSettings1CurrentRecChange(QObject *sender);
    void actRunReportsExecute(QObject *sender);
    void actSendReportsExecute(QObject *sender);
    void btnByEmailOperationClick(QObject *sender);
    void pmenuEMailItemViewListClick(QObject *sender);
    void pmenuEMailItemCancelSendClick(QObject *sender);
    void pmenuEMailItemDelReportsClick(QObject *sender);
    void pmenuEMailItemSendClick(const QString &folder, int folderKind);

private:
    void TranslateReportTexts(int kind, const QString &caption, const QString &title, QString &listCaption,
                              QString &outTitle);
    void ClearReportObjects();
    void AddReportEntry(std::unique_ptr<TReportObject> object);
    void RefreshPageCaption();
    void PageChanged();
    void PrepareSettingsPanel();
    bool CheckReportsTicked();
    bool CheckRunParams(TRepCaptionItemList *runList);
    bool EnsureFolder(const QString &folder);
    void ShowFolderBox(const QString &folder);
    void RunLoop(TRepCaptionItemList *runList);
    void ShowNotPrepared(IExlReportModule *report);
    void ListUnshownWorkbook(TRepCaptionItem *item, IExlReportModule *report);
    void SavePath(TRepCaptionItem *item, IExlReportModule *report);
    void EMailPath(TRepCaptionItem *item, IExlReportModule *report);
    // Saves the report into name; with the new-name option, or when this run
    // already saved a report under that name, under a new name
    // (IExlReportModule::SaveNew), name then being the first one chosen.
    // False, with nothing more said, for a report too large for a sheet (its
    // module told the user).
    bool SaveReport(IExlReportModule *report, QString &name);
    bool SaveReportFile(IExlReportModule *report, QString &name);
    QStringList &ResultList(TRunResultList list);
    void ReloadAfterServerMarking(TDataSet *dataSet);
    bool MarkFetchedRows(TOraQuery *query, int kind);

    QStringList m_titles;
    QStringList m_formatNames;
    std::vector<std::unique_ptr<TReportObject>> m_reportObjects; // one per list entry (may be null)
    std::unique_ptr<TDBItemList> m_itemList;
    std::unique_ptr<TMyParams> m_params;
    std::unique_ptr<TRCheckingObject> m_checking;
    bool m_serverMarking = false;
    int m_serverThreshold = 50;
    QDateTime m_periodBegin;
    QDateTime m_periodEnd;
    QPointer<TPageControl> m_paramPageControl;
    QPointer<TPageControl> m_adoptedPages;
    TNotifyEvent m_savedPageChange;
    TNotifyEvent m_savedListClick;
    TNotifyEvent m_savedListClickCheck;
    bool m_settingsPanelPrepared = false;

    bool m_running = false;
    QDateTime m_runStart;
    QDateTime m_lastRunEnd;
    QDateTime m_lastClick;
    bool m_lastClickIgnored = false;
    // The top panel's prefix: the caption it was made of, in which language, and the text it showed.
    QString m_topPrefixSource;
    bool m_topPrefixRussian = false;
    QString m_topPrefixShown;
    QStringList m_results[6];
    QString m_lastHeaders[6]; // the header of each list's last group
    bool m_perRecordEMail = false;
    bool m_resultAdded = false;
    QString m_sendFolder;
    QString m_outputFolder;
    // The files the current run saved: a run never saves over one of them.
    QSet<QString> m_runFiles;
    QPointer<TDataSet> m_objectsDataSet;
    TClientDataSet *m_emptyObjects = nullptr;

    bool m_mailPrepared = false;
    TSMTPConnectInfo m_smtp;
    TEMailMessageComInfo m_mailCommon;
    TEMailMessageToInfo m_mailTo;
};

// Called with a report's file name after the name is chosen (with the
// new-name option: the first free one) and before the report is saved; tests
// interleave two saves there. Answers the previous hook.
using TReportNameHook = std::function<void(const QString &fileName)>;
TReportNameHook SetReportNameHook(TReportNameHook hook);
