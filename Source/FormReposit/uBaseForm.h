#pragma once
// TBaseForm: the base of every main window and of the base-form dialogs. It
// binds the window to the host's session and schema, decodes the host's
// access string into the window's access functions, brings every data
// component onto that session and schema, sets the grids up once
// construction is over (grid interfaces, row marks, the server-filter
// button), runs the grid commands of the popup menu (find, sort, filter,
// report, navigation) and remembers the sort order of each query.
//
// Construction order (Create<T>(owner, access, session, schema)):
// the form resource (CreateComponents), the root's LoadGlyphs/SetCaptions,
// InitBaseForm, the creation handlers (OnCreate), then components added by
// them get session and schema, CompleteCreate (AfterCreate, per-class
// set-up); the window refuses to close until all of that is over.

#include "uComBaseForm.h"

#include "DBGridInterface.h"
#include "data/DataSet.h"
#include "ora/OraDataSet.h"
#include "uBaseFormSettings.h"
#include "uComFunctions.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TAction;
class TChkStateList;
class TColumn;
class TCustomDBGrid;
class TCustomEdit;
class TCustomGrid;
class TDataSet;
class TDBGridOfQuery;
class TDBNavigator;
class TField;
class TImageList;
class TLabel;
class TMenuItem;
class TOraMacro;
class TOraQuery;
class TOraSession;
class TPopupMenu;
class TQuickSearchFrame;
class TRadioGroup;
class TScrollComponent;
class TScrollComponentList;
class TToolBar;

// Marking kinds of all rows.
enum : int { rckCheckAll = 0, rckUnCheckAll = 1, rckInvert = 3 };

class TBaseForm : public TComBaseForm {
    Q_OBJECT
public:
    TBaseForm(QObject *owner, const QString &accessMode, TOraSession *session, const QString &schema);
    TBaseForm(QObject *owner, TOraSession *session, const QString &schema);
    ~TBaseForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;
    bool CloseQuery() override;

    // --- session, schema, access ---------------------------------------------------
    // The session; an error box and nullptr when there is none.
    TOraSession *GetSession();
    // The schema; an error box when it is empty.
    QString GetShema();
    const QString &Mode() const { return FMode; }
    TAccessList *FuncAccessList() const { return m_funcAccessList.get(); }
    // Decodes FMode into the registered access functions; the error text for
    // an access string of the wrong length.
    void FillAccess(QString &errorText);
    bool ConstructionFinished() const { return m_constructionFinished; }
    const QString &BusyText() const { return m_busyText; }

    // --- messages and helpers -------------------------------------------------------
    bool AskYesNo(const QString &text, const QString &caption);
    void ShowMsgCaption(const QString &text, const QString &caption, quint8 kind);
    void ShowMsg(const QString &text, quint8 kind);
    void ShowError(const QString &text);
    bool IsUserBreak(const std::exception &e) const;
    void ShowUserBreak();
    // Disables the window while a long server operation runs; unlocking
    // processes the events that waited meanwhile.
    void LockForm(bool lock);
    bool Locked() const { return m_locked; }
    // The first name nothing exists under: the name itself or one with a
    // counter before the extension. It is not claimed here: a new report
    // takes it with its finished file (IExlReportModule::SaveNew), and asks
    // again when another run took it first.
    QString GetUniqueFileName(const QString &name);
    // Where a maximised window goes, as the geometry of its client area: the
    // screen it is on, below the application's main window (the main form,
    // else the host's console) when that is on the same screen and leaves
    // room for the window's minimum height; otherwise the screen's whole
    // available area.
    QRect MaximizedBounds() const;
    // Maximised: by the window manager over the whole available area, or by
    // the window itself below the main window. The window system cannot hold
    // a maximised state with bounds of the window's own, so the window keeps
    // that state itself: maximising it again (the same button) gives back
    // the geometry it had before, as moving or sizing it ends the state.
    bool IsMaximized() const;

    // --- grids ---------------------------------------------------------------------------
    TDBIntList *DBIntList() const { return m_dbIntList.get(); }
    // The grid interface of a grid control (nullptr when it has none).
    TInterfacePtr<IDBGrid> GridInterface(TWinControl *grid) const;
    TCustomDBGrid *GetActiveGrid() const;
    TDataSet *GetGridDataSet(TWinControl *grid);
    TCustomDBGrid *FindGridByQuery(TDataSet *query) const;
    TCustomDBGrid *GetCurrentDataSetGrid() const;
    TInterfacePtr<IDBGrid> FindGridIntByDataSet(TDataSet *dataSet) const;
    void SetCurrentDataSet(TDataSet *query);
    TDataSet *CurrentDataSet() const { return m_currentDataSet; }
    TDataSet *FindDetailQuery(TDataSet *dataSet) const;
    TChkStateList *ChkStateList() const { return m_chkStateList.get(); }
    TScrollComponentList *ScrollList() const { return m_scrollList.get(); }
    const QString &RCheckFld() const { return FRCheckFld; }

    // --- marks ---------------------------------------------------------------------------
    void SetRCheck(TDataSet *dataSet);
    void DoCheckIfNeed(TField *field);
    void CheckAllRecords(TCustomDBGrid *grid);
    void UnCheckAllRecords(TCustomDBGrid *grid);
    void InvertCheckRecords(TCustomDBGrid *grid);
    void SetAllRecordsChecked(TDataSet *dataSet, bool flag);
    static void SetAllRecordsUnchecked(TBaseForm *window, TDataSet *dataSet, bool flag);

    // --- commands -------------------------------------------------------------------------
    void GridReportMasterDetail(TCustomDBGrid *master, TCustomDBGrid *detail);
    void RefreshDataSetToLast(TDataSet *dataSet);
    void UpdateGridActions(TDataSet *dataSet);
    void SetNavigatorHints(TDBNavigator *navigator);
    bool MainQueryFiltered() const { return m_mainQueryFiltered; }
    void SetMainQueryFiltered(bool filtered) { m_mainQueryFiltered = filtered; }

    // --- query orders ---------------------------------------------------------------------
    // "Owner.Query.XXXX": owner's name, query name and a checksum of the SQL.
    static QString QueryOrderKey(const TOraQuery *query);
    static bool TakesPartInOrders(const TOraQuery *query);
    void RestoreQueryOrder(TOraQuery *query);
    void SaveQueryOrder(TOraQuery *query);

    // Shared handler of filter radio groups: the chosen filter is shown in the
    // hot caption colour.
    void FilterRadioButtonClick(QObject *sender);
    void MarkDataFields(TDataSet *dataSet);

    // --- cell drawing of the windows' own grid handlers ----------------------------------
    // Draws the cell of the row-mark column as a check box of the row's mark
    // (a blank button face over an empty data set); false, drawing nothing,
    // for any other column.
    bool DrawRCheckColumn(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column);
    // A field's value in the row the grid draws now; outside drawing, in the
    // current row. Null without rows.
    static QVariant DrawnRowValue(const TCustomDBGrid *grid, const QString &fieldName);
    static bool GridHasRows(const TCustomDBGrid *grid);
    // A data cell drawn the standard way on the colour given: the painter's
    // brush takes the colour and fills the cell, then the display text.
    static void DrawCellOnColour(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column,
                                 TGridDrawState state, TColor colour);

    // --- the virtual operations of the base form, in slot order -------------------------
    virtual void QueryBeforeDelete(TDataSet *dataSet);
    virtual void BeforeSetCurrentDataSet(TDataSet *query) { Q_UNUSED(query); }
    virtual void RegisterAccessFunctions() {}
    virtual bool GetRCheckValue(TField *field);
    virtual void SetRCheckValue(TField *field, bool value);
    virtual void GridKeyDown(QObject *sender, quint16 &key, TShiftState shift);
    virtual void RefreshDataSet(TDataSet *dataSet);
    virtual void SetShema(const QString &schema);
    virtual void SetSession(TOraSession *session);
    virtual void Filter();
    virtual void Find();
    virtual void Sort();
    virtual void GridReport();
    virtual bool IsServerRCheck(TDataSet *query, int kind);
    virtual TDataSetEvent GetRCheckAfterHandler(TDataSet *query, int kind);
    virtual TDataSetEvent GetRCheckServerHandler(TDataSet *query, int kind);
    virtual TCustomDBGrid *GetCurrentGrid();
    virtual void DynamicAssignGridIntClass(TWinControl *grid, bool &dbGridClass);
    virtual void AfterCreate() {}
    virtual void ChkStateChanged(TDataSet *dataSet) { Q_UNUSED(dataSet); }
    virtual void SetQueryEvents(QObject *query);
    virtual void RegisterComponentHandlers();
    virtual void UnregisterComponentHandlers();
    virtual void PrepareQueryMacros(TOraQuery *query, TOraMacro &macro) { Q_UNUSED(query); Q_UNUSED(macro); }
    virtual void SetupLabel(QObject *label) { Q_UNUSED(label); }
    virtual void SetupEdit(QObject *edit);
    virtual void SetupToolBar(QObject *toolBar);
    virtual void SettDBGrid(QObject *grid);
    virtual void SetupNavigator(QObject *navigator);
    virtual QStringList GetAllFilterCaptions();
    virtual void SaveSettings() {}

    // Form resource.
    TOraSession *MainSession = nullptr;
    TImageList *ImageList1 = nullptr;
    TOraQuery *OraQuery1 = nullptr;
    TQuickSearchFrame *FrmQSearch1 = nullptr;
    TAction *EmptyAction = nullptr;
    TAction *EmptyAction1 = nullptr;
    TAction *pFind = nullptr;
    TAction *pSort = nullptr;
    TAction *pReport = nullptr;
    TAction *pFilter = nullptr;
    TAction *pFirst = nullptr;
    TAction *pPrev = nullptr;
    TAction *pNext = nullptr;
    TAction *pLast = nullptr;
    TAction *pRefresh = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *pFind1 = nullptr;
    TMenuItem *pSort1 = nullptr;
    TMenuItem *pReport1 = nullptr;
    TMenuItem *pFilter1 = nullptr;
    TMenuItem *N1 = nullptr;
    TMenuItem *pFirst1 = nullptr;
    TMenuItem *pPrev1 = nullptr;
    TMenuItem *pNext1 = nullptr;
    TMenuItem *pLast1 = nullptr;
    TMenuItem *pRefresh1 = nullptr;

    // The main query (OraQuery1 unless a window chooses another).
    TOraQuery *MainQuery() const { return m_mainQuery; }
    void SetMainQuery(TOraQuery *query) { m_mainQuery = query; }

protected:
    void CreateComponents() override;
    void InitForm() override;
    void AfterFormCreated() override;
    void LoadGlyphs() override;
    void SetCaptions() override;
    // The display labels of the data sets' fields (the grids' titles) follow the
    // window's translation.
    void AfterTranslate() override;

    // A window that becomes maximised takes MaximizedBounds (see IsMaximized).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormCreate(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;
    void FormShow(QObject *sender) override;
    virtual void FormActivate(QObject *sender) { Q_UNUSED(sender); }
    virtual void FormCloseQuery(QObject *sender, bool &canClose);
    void AnotherBeforeConnect(TOraSession *session);
    virtual void ActionList1Update(TAction *action, bool &handled);

    void pFindExecute(QObject *sender);
    void pSortExecute(QObject *sender);
    void pReportExecute(QObject *sender);
    void pFilterExecute(QObject *sender);
    void pFirstExecute(QObject *sender);
    void pPrevExecute(QObject *sender);
    void pNextExecute(QObject *sender);
    void pLastExecute(QObject *sender);
    void pRefreshExecute(QObject *sender);

    // Closing steps: the query orders stored, SaveSettings, settings-saved flag.
    void RunClosingSteps();
    void InitBaseForm();
    void CompleteCreate();
    // Registers queries added since the last look; their macros pass through
    // PrepareQueryMacros when `prepareMacros` is set.
    void RegisterNewQueries(bool prepareMacros);
    // Applies session and schema to components added since construction began.
    void ApplySessionToNewComponents();
    QString FRCheckFld = QStringLiteral("RCHECK");

private:
    void createAction(TAction *&action, const char *name, const QString &caption, int image, TShortCut shortCut,
                      void (TBaseForm::*handler)(QObject *));
    void createMenuItem(TMenuItem *&item, const char *name, TAction *action);
    TInterfacePtr<IDBGrid> CreateGridInterface(TCustomGrid *grid);
    // Draws the row-mark column; true when the cell was drawn here.
    void DrawMarkCell(IDBGrid *grid, QObject *sender, QPainter *painter, TGridDrawState state, const QRect &rect,
                      TField *field, bool &handled);
    static void DrawMarkBox(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TField *field, bool empty);
    void GridCellClick(QObject *grid, TField *field);
    void ShowPrepareError(TOraQuery *query, const std::exception &error);
    void MarkAll(TCustomDBGrid *grid, int kind);
    TDataSet *CurrentGridDataSet();
    void RunForEveryQuery(const std::function<void(TOraQuery *)> &action);

    QString FMode;
    QPointer<TOraSession> m_session;
    QString m_schema;
    bool m_apply = false;
    QString m_busyText;
    bool m_constructionFinished = false;
    bool m_constructed = false;
    bool m_settingsSaved = false;
    bool m_creationHandlersDone = false;
    void WindowStateChanged(bool fromWindowSystem);
    // Takes the geometry in the normal state of the window system.
    void Place(const QRect &geometry);
    // The geometry before the window was maximised below the main window,
    // given back when it is maximised again; the geometry it took last.
    QRect m_restoredGeometry;
    QRect m_placedGeometry;
    bool m_maximizedBelowMain = false;
    bool m_placing = false;
    bool m_echoPending = false;
    bool m_locked = false;
    bool m_mainQueryFiltered = false;
    std::unique_ptr<TAccessList> m_funcAccessList;
    std::unique_ptr<TScrollComponentList> m_scrollList;
    TScrollComponent *m_queries = nullptr;
    std::unique_ptr<TDBIntList> m_dbIntList;
    std::vector<QPointer<TDBGridOfQuery>> m_gridsOfQuery;
    std::unique_ptr<TChkStateList> m_chkStateList;
    QPointer<TDataSet> m_currentDataSet;
    QPointer<TOraQuery> m_mainQuery;
    TNotifyEvent m_previousPopup;
    std::vector<QPointer<QObject>> m_componentsBeforeCreate;
};
