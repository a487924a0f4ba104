#pragma once
// TSelectBaseFrm: the base of the selection library's pickers. A modal
// OK/Cancel dialog over one query of the host's session, in single mode (the
// current row is picked) or multi mode (rows marked in RCHECK). GetList opens
// the query, runs the dialog and fills the caller's item list; descendants
// give the query, the item of a row and the hooks of the walk.
//
// The walk collects the items apart and replaces the caller's list only when
// it ended: a user break or a server error leaves the caller's selection as
// it was.

#include "uDlgBaseForm.h"
#include "uItemID.h"

#include <memory>

class TAction;
class TDataSource;
class TRCheckingObject;
class TDBNavigator;
class TStringList;
class TToolBar;
class TToolButton;

class TSelectBaseFrm : public TDlgBaseForm {
    Q_OBJECT
public:
    TSelectBaseFrm(QObject *owner, bool multiSelect, const QString &shema, TOraSession *session);
    ~TSelectBaseFrm() override;

    void AfterConstruction() override;

    // The only way to run a picker that fills a list: true when the user
    // confirmed and the list was filled.
    bool GetList(TDBItemList *list);
    // Refused: a box says GetList runs the dialog; the cancel result.
    TModalResult ShowModal() override;
    // The dialog shown modally; true when it closed with OK.
    bool ExecuteModal();
    // Multi mode: whether a row of the current query is marked (the cursor
    // stays on the first one). Single mode: an error box and false.
    bool HasMarkedRow();

    bool MultiSelect() const { return FMultiSelect; }
    const QString &KeyField() const { return FKeyField; }
    // The current query of the picker.
    TDataSet *Query() const { return CurrentDataSet(); }

    // --- virtual operations, in slot order ---------------------------------------------
    virtual void GetKeyFieldNames(TStringList *strings);
    virtual void SetMultiSelect(bool value);
    virtual std::unique_ptr<TDBItem> GetDBItem();
    // Puts the mark on the item's row (multi mode) or moves there (single).
    virtual void MarkListItem(TDBItem *item);
    virtual bool CanConfirm();
    virtual void AppendList(TDBItemList *list);
    virtual void BeforeAppendRows(int count) { Q_UNUSED(count); }
    virtual void AppendRowStep() {}
    virtual void AfterAppendRows() {}
    virtual bool HasRecords();
    virtual void ShowNoRecords();
    virtual void ShowNotSelected();
    virtual void ShowNoRecordsBeforeOpen();
    virtual bool IsAllSelected(TDBItemList *list);

    // Server-side marking (client and card pickers, see CreateServerMarking):
    // an Oracle RCHECK query of at least ServerMarkingThreshold rows that the
    // checking object accepts is marked, unmarked or inverted on the server.
    bool IsServerRCheck(TDataSet *query, int kind) override;
    TDataSetEvent GetRCheckServerHandler(TDataSet *query, int kind) override;
    TDataSetEvent GetRCheckAfterHandler(TDataSet *query, int kind) override;
    int ServerMarkingThreshold() const { return m_serverThreshold; }

    // Form resource.
    TToolBar *ToolBar3 = nullptr;
    TDBNavigator *DBNavigator3 = nullptr;
    TToolButton *btnCheckAll = nullptr;
    TToolButton *btnUnCheckAll = nullptr;
    TToolButton *btnInvCheck = nullptr;
    TToolButton *btnSeparator = nullptr;
    TAction *actSelectAll = nullptr;
    TAction *actInvertSelection = nullptr;
    TAction *actRemSelection = nullptr;
    TDataSource *DataSource1 = nullptr;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormCloseQuery(QObject *sender, bool &canClose) override;

    void actSelectAllExecute(QObject *sender);
    void actInvertSelectionExecute(QObject *sender);
    void actRemSelectionExecute(QObject *sender);

    // Pre-marks the rows of the items of FList (run when the window shows).
    void MarkListItems();
    // Sets the mark of the current row of the query (never clears it).
    void CheckCurrentRow(TDataSet *query);
    // The checking object over the picker's queries, and the threshold of 100
    // rows; without it every marking runs on the rows at hand.
    void CreateServerMarking();
    // The list being filled by GetList (not owned), nullptr outside it.
    TDBItemList *List() const { return FList; }

    bool FMultiSelect = false;
    QString FKeyField;
    TDBItemList *FList = nullptr;
    bool FCheckEmpty = false;

private:
    bool RunGetList(TDBItemList *list);
    void WalkMarkedRows(TDBItemList &collected);
    void GridDblClick(QObject *sender);

    bool m_initialMultiSelect = false;
    std::unique_ptr<TRCheckingObject> m_checking;
    int m_serverThreshold = 0;
};

// Names a component as the form resource does.
template <typename T>
T *Named(T *component, const char *name)
{
    component->SetName(QString::fromLatin1(name));
    return component;
}

// A copy of an item (ID, names, caption, search text), so that the items
// collected apart can join the caller's list.
std::unique_ptr<TDBItem> CopyDBItem(const TDBItem &item);
