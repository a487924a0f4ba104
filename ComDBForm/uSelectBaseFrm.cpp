/*
 * Runs a modal picker over the current query and hands the chosen rows to the caller as TDBItem
 * objects. GetList stores the caller's list in FList, opens the query and shows the dialog through
 * ExecuteModal. It then collects the marked rows (multi mode) or the current row (single mode)
 * into a local list and copies them into the caller's list. FormShow pre-marks the rows of FList's
 * items, and FormCloseQuery checks an OK close with CanConfirm. For large Oracle queries,
 * CreateServerMarking lets the marking actions run on the server instead of row by row.
 */
#include "uSelectBaseFrm.h"

#include "uRCheckingObject.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Classes.h"

#include <QScopeGuard>

// Numbered items are built from GetID and Name, the others from ID, FieldForFind, Caption and
// Name. Either way, ID, Caption and FieldForFind are set again afterwards, so the copy carries
// them whichever constructor ran.
std::unique_ptr<TDBItem> CopyDBItem(const TDBItem &item)
{
    auto copy = item.Numbered() ? std::make_unique<TDBItem>(item.GetID(), item.Name())
                                : std::make_unique<TDBItem>(item.ID(), item.FieldForFind(), item.Caption(), item.Name());
    copy->SetID(item.ID());
    copy->SetCaption(item.Caption());
    copy->SetFieldForFind(item.FieldForFind());
    return copy;
}

// The multi-select flag is only stored here; it is applied in AfterConstruction.
TSelectBaseFrm::TSelectBaseFrm(QObject *owner, bool multiSelect, const QString &shema, TOraSession *session)
    : TDlgBaseForm(owner, session, shema, false, 0), m_initialMultiSelect(multiSelect)
{
}

TSelectBaseFrm::~TSelectBaseFrm() = default;

void TSelectBaseFrm::AfterConstruction()
{
    TDlgBaseForm::AfterConstruction();
    // SetMultiSelect dereferences the four toolbar buttons created in CreateComponents, so it must
    // run after the base construction has built them.
    SetMultiSelect(m_initialMultiSelect);
}

void TSelectBaseFrm::CreateComponents()
{
    TDlgBaseForm::CreateComponents();
    SetCaption(QStringLiteral("SelectBaseFrm"));
    SetClientSize(592, 360);
    OkBtn->SetHint(QStringLiteral("Применить"));
    CancelBtn->SetHint(QStringLiteral("Отменить"));

    // DataSource1 binds OraQuery1 to the navigator here, and descendants use it for their grids
    // and master-detail links.
    DataSource1 = Named(new TDataSource(this), "DataSource1");
    DataSource1->SetDataSet(OraQuery1);

    actSelectAll = Named(new TAction(this), "actSelectAll");
    actSelectAll->SetCaption(QStringLiteral("Выбрать все записи"));
    actSelectAll->SetHint(QStringLiteral("Выбрать все записи"));
    actSelectAll->SetImageIndex(9);
    actSelectAll->SetCategory(QStringLiteral("selectBaseForm"));
    actSelectAll->SetActionList(ActionList1);
    // Each action forwards to a member handler, and each handler marks the rows of the grid found
    // for Query().
    actSelectAll->OnExecute = TNotifyEvent(this, [this](QObject *s) { actSelectAllExecute(s); });
    actInvertSelection = Named(new TAction(this), "actInvertSelection");
    actInvertSelection->SetCaption(QStringLiteral("Обратить выделение"));
    actInvertSelection->SetHint(QStringLiteral("Обратить выделение"));
    actInvertSelection->SetImageIndex(11);
    actInvertSelection->SetCategory(QStringLiteral("selectBaseForm"));
    actInvertSelection->SetActionList(ActionList1);
    actInvertSelection->OnExecute = TNotifyEvent(this, [this](QObject *s) { actInvertSelectionExecute(s); });
    actRemSelection = Named(new TAction(this), "actRemSelection");
    actRemSelection->SetCaption(QStringLiteral("Снять выделение"));
    actRemSelection->SetHint(QStringLiteral("Снять выделение"));
    actRemSelection->SetImageIndex(10);
    actRemSelection->SetCategory(QStringLiteral("selectBaseForm"));
    actRemSelection->SetActionList(ActionList1);
    actRemSelection->OnExecute = TNotifyEvent(this, [this](QObject *s) { actRemSelectionExecute(s); });

    ToolBar3 = Named(new TToolBar(this, this), "ToolBar3");
    ToolBar3->SetAlign(alBottom);
    ToolBar3->SetFlat(true);
    ToolBar3->SetButtonWidth(35);
    ToolBar3->SetEdgeBorders(ebTop | ebBottom);
    ToolBar3->SetImages(ImageList1);
    DBNavigator3 = Named(new TDBNavigator(this, ToolBar3), "DBNavigator3");
    DBNavigator3->SetDataSource(DataSource1);
    // The navigator only moves and refreshes; it offers no insert, edit or delete.
    DBNavigator3->SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast) |
                                    NavButton(nbRefresh));
    DBNavigator3->SetFlat(true);
    btnSeparator = Named(new TToolButton(this, ToolBar3), "btnSeparator");
    btnSeparator->SetStyle(tbsSeparator);
    btnCheckAll = Named(new TToolButton(this, ToolBar3), "btnCheckAll");
    btnCheckAll->SetAction(actSelectAll);
    btnCheckAll->SetHint(QStringLiteral("Выделить все"));
    btnUnCheckAll = Named(new TToolButton(this, ToolBar3), "btnUnCheckAll");
    btnUnCheckAll->SetAction(actRemSelection);
    btnInvCheck = Named(new TToolButton(this, ToolBar3), "btnInvCheck");
    btnInvCheck->SetAction(actInvertSelection);
}

void TSelectBaseFrm::FormCreate(QObject *sender)
{
    TDlgBaseForm::FormCreate(sender);
    // With FCheckEmpty set, RunGetList refuses to show the dialog over an empty query. FKeyField
    // falls back to "ID" only when a descendant has not set it.
    FCheckEmpty = true;
    if (FKeyField.isEmpty())
        FKeyField = QStringLiteral("ID");
}

void TSelectBaseFrm::FormShow(QObject *sender)
{
    TDlgBaseForm::FormShow(sender);
    // FList is non-null only while GetList runs, so pre-marking happens only for a picker shown
    // through GetList.
    if (FList && FList->Count() > 0)
        MarkListItems();
    // Multi mode stops here: the mark column stays visible and double-click keeps any other
    // behaviour.
    if (FMultiSelect)
        return;
    for (TDataSet *dataSet : findChildren<TDataSet *>()) {
        if (TField *field = dataSet->FindField(FRCheckFld))
            field->SetVisible(false);
    }
    for (TCustomDBGrid *grid : findChildren<TCustomDBGrid *>()) {
        // Grids over other datasets, and grids that already have a double-click handler, are left
        // alone so a descendant's handler is not replaced.
        if (GetGridDataSet(grid) != Query() || grid->OnDblClick)
            continue;
        grid->OnDblClick = TNotifyEvent(this, [this](QObject *s) { GridDblClick(s); });
        grid->SetOptions(grid->Options() | dgAlwaysShowSelection);
    }
}

void TSelectBaseFrm::GridDblClick(QObject *)
{
    // Double-click confirms only in single mode over a non-empty query. The OK close still passes
    // through FormCloseQuery and CanConfirm.
    if (HasRecords() && !FMultiSelect)
        SetModalResult(mrOk);
}

void TSelectBaseFrm::FormCloseQuery(QObject *sender, bool &canClose)
{
    TDlgBaseForm::FormCloseQuery(sender, canClose);
    // Only an OK close that the base allowed is checked further; Cancel closes without any check.
    if (canClose && ModalResult() == mrOk)
        canClose = CanConfirm();
}

// --- running -----------------------------------------------------------------------------

TModalResult TSelectBaseFrm::ShowModal()
{
    // Calling ShowModal directly only shows a warning box and returns mrCancel without showing the
    // form. Callers go through GetList, which runs the form via ExecuteModal.
    ShowMsgCaption(QStringLiteral("Не вызызвайте эту функцию вручную!!\rВызывается в GetList"),
                   QStringLiteral("TSelectBaseFrm.ShowModal"), mbkConfirmation);
    return mrCancel;
}

bool TSelectBaseFrm::ExecuteModal()
{
    // The base class is named explicitly so this skips the refusing override above.
    return TDlgBaseForm::ShowModal() == mrOk;
}

bool TSelectBaseFrm::GetList(TDBItemList *list)
{
    // A null list throws at once, before FList changes.
    if (!list)
        throw Exception(QStringLiteral("TSelectBaseFrm.GetList: pList=nil"));
    FList = list;
    // The guard clears FList on every exit, including exceptions, so FormShow never pre-marks from
    // a stale list.
    auto forget = qScopeGuard([this] { FList = nullptr; });
    try {
        return RunGetList(list);
    } catch (const std::exception &e) {
        // Only a user break is absorbed, as a message and false; any other exception propagates to
        // the caller. In both cases the caller's list is left as it was.
        if (!IsUserBreak(e))
            throw;
        ShowUserBreak();
        return false;
    }
}

bool TSelectBaseFrm::RunGetList(TDBItemList *list)
{
    TDataSet *query = Query();
    if (!query->Active())
        query->Open();
    // An empty query shows the no-records message, and the caller's list is not touched.
    if (FCheckEmpty && !HasRecords()) {
        ShowNoRecordsBeforeOpen();
        return false;
    }
    if (!ExecuteModal())
        return false;
    // Items go into a local list first, so the caller's list is cleared only after the walk
    // finished without an exception.
    TDBItemList collected;
    if (FMultiSelect)
        WalkMarkedRows(collected);
    else
        AppendList(&collected);
    list->Clear();
    // The items are copied because `collected` owns its items and is destroyed when this method
    // returns.
    for (int i = 0; i < collected.Count(); ++i)
        list->Add(CopyDBItem(*collected.GetItem(i)));
    if (FMultiSelect) {
        // Example: 5 rows in the query, 5 items chosen and no filter, so AllSelected is true.
        list->SetAllSelected(IsAllSelected(list));
        GetKeyFieldNames(list->KeyFieldNames());
    }
    return true;
}

void TSelectBaseFrm::WalkMarkedRows(TDBItemList &collected)
{
    // Controls stay disabled during the walk. The guard runs AfterAppendRows and re-enables
    // controls even when an item or a hook throws.
    TDataSet *query = Query();
    query->DisableControls();
    auto restore = qScopeGuard([this, query] {
        AfterAppendRows();
        query->EnableControls();
    });
    query->First();
    const int count = query->RecordCount();
    // BeforeAppendRows receives the row count and AppendRowStep is called once per row, letting
    // descendants track progress.
    BeforeAppendRows(count);
    TField *mark = query->FindField(FRCheckFld);
    for (int i = 0; i < count; ++i) {
        AppendRowStep();
        // Without an RCHECK field no row counts as marked, and the result is empty.
        if (mark && GetRCheckValue(mark))
            AppendList(&collected);
        // Next is called only between rows, so the cursor ends on the last row and not past the
        // end. Example: with count 3, Next runs twice.
        if (i < count - 1)
            query->Next();
    }
}

// --- items ---------------------------------------------------------------------------------

void TSelectBaseFrm::GetKeyFieldNames(TStringList *strings)
{
    // The two names match the fields GetDBItem reads: the key field, then NAME.
    strings->Clear();
    strings->Add(FKeyField);
    strings->Add(QStringLiteral("NAME"));
}

void TSelectBaseFrm::SetMultiSelect(bool value)
{
    // Only the three marking buttons and the separator change here. The visibility of the RCHECK
    // column is handled in FormShow.
    FMultiSelect = value;
    for (TToolButton *button : {btnCheckAll, btnUnCheckAll, btnInvCheck, btnSeparator})
        button->SetVisible(value);
}

std::unique_ptr<TDBItem> TSelectBaseFrm::GetDBItem()
{
    TDataSet *query = Query();
    // The key is read as an integer and passed as a double to the numbered TDBItem constructor.
    return std::make_unique<TDBItem>(static_cast<double>(query->FieldByName(FKeyField)->AsInteger()),
                                     query->FieldByName(QStringLiteral("NAME"))->AsString());
}

void TSelectBaseFrm::AppendList(TDBItemList *list)
{
    std::unique_ptr<TDBItem> item = GetDBItem();
    // The check guards against GetDBItem overrides that return null; the exception then leaves the
    // caller's list unchanged.
    if (!item)
        throw Exception(QStringLiteral("TSelectBaseFrm.AppendList: GetDBItem returned nil"));
    list->Add(std::move(item));
}

void TSelectBaseFrm::MarkListItems()
{
    TDataSet *query = Query();
    TField *mark = query->FindField(FRCheckFld);
    // Marks are written only to a data field; a calculated or lookup RCHECK field makes
    // pre-marking a no-op.
    if (!mark || mark->FieldKind() != fkData)
        return;
    // A list flagged AllSelected is restored by checking every record instead of locating items
    // one by one.
    if (FList->AllSelected()) {
        SetAllRecordsChecked(query, false);
        return;
    }
    // Multi mode first unmarks every record, so only the list's items end up marked.
    if (FMultiSelect)
        SetAllRecordsUnchecked(this, query, false);
    // The loop runs from the last item to the first. In single mode the cursor therefore ends on
    // the row of item 0, if that row is found.
    for (int i = FList->Count() - 1; i >= 0; --i)
        MarkListItem(FList->GetItem(i));
}

void TSelectBaseFrm::MarkListItem(TDBItem *item)
{
    // Items with a Marker set are skipped and leave neither a mark nor a cursor move.
    if (item->Marker())
        return;
    TDataSet *query = Query();
    // Locate with a partial key moves the cursor even in single mode; only multi mode adds the
    // mark.
    if (query->Locate(FKeyField, item->GetIDValue(), loPartialKey) && FMultiSelect)
        CheckCurrentRow(query);
}

void TSelectBaseFrm::CheckCurrentRow(TDataSet *query)
{
    TField *mark = query->FindField(FRCheckFld);
    // The mark is set only when it is currently off, so an already-marked row stays marked.
    if (mark && !GetRCheckValue(mark))
        SetRCheck(query);
}

// --- confirmation --------------------------------------------------------------------------

bool TSelectBaseFrm::HasRecords()
{
    TDataSet *query = Query();
    // A null query, a closed one or an empty one all count as having no records.
    return query && query->Active() && !query->IsEmpty();
}

bool TSelectBaseFrm::CanConfirm()
{
    if (!HasRecords()) {
        ShowNoRecords();
        return false;
    }
    // Single mode needs only a non-empty query; multi mode also needs at least one marked row.
    if (!FMultiSelect || HasMarkedRow())
        return true;
    ShowNotSelected();
    return false;
}

bool TSelectBaseFrm::HasMarkedRow()
{
    if (!FMultiSelect) {
        // Calling this in single mode shows an error box and reports no mark.
        ShowError(ResStr(rstr_msg_NotInMultiSelectMode) + QStringLiteral("!!"));
        return false;
    }
    TDataSet *query = Query();
    TField *mark = query->FindField(FRCheckFld);
    // With no RCHECK field, no row can be marked.
    if (!mark)
        return false;
    query->DisableControls();
    auto enable = qScopeGuard([query] { query->EnableControls(); });
    // The scan stops at the first marked row and leaves the cursor there; the guard re-enables
    // controls on both exits.
    for (query->First(); !query->Eof(); query->Next()) {
        if (GetRCheckValue(mark))
            return true;
    }
    // If nothing is marked, the cursor returns to the first row rather than staying at Eof.
    query->First();
    return false;
}

bool TSelectBaseFrm::IsAllSelected(TDBItemList *list)
{
    TDataSet *query = Query();
    // Example: 120 rows but 119 items means not all selected.
    if (query->RecordCount() != list->Count())
        return false;
    // Filtered set with empty Filter text is not treated as a filter.
    if (query->Filtered() && !query->Filter().isEmpty())
        return false;
    // A server-side condition narrows the rows as a filter does.
    if (InheritsFromClassName(query, QStringLiteral("TOraDataSet")))
        return static_cast<TOraDataSet *>(query)->FilterSQL().isEmpty();
    return true;
}

void TSelectBaseFrm::ShowNoRecords()
{
    ShowMsgCaption(ResStr(rstrNoRecords), ResStr(rstrReports), mbkError);
}

void TSelectBaseFrm::ShowNotSelected()
{
    ShowMsgCaption(ResStr(rstr_msg_NotSelectedRecords), ResStr(rstrReports), mbkError);
}

void TSelectBaseFrm::ShowNoRecordsBeforeOpen()
{
    ShowMsg(ResStr(rstrNoRecords), 2);
}

// --- actions -------------------------------------------------------------------------------

void TSelectBaseFrm::actSelectAllExecute(QObject *) { CheckAllRecords(FindGridByQuery(Query())); }
void TSelectBaseFrm::actRemSelectionExecute(QObject *) { UnCheckAllRecords(FindGridByQuery(Query())); }
void TSelectBaseFrm::actInvertSelectionExecute(QObject *) { InvertCheckRecords(FindGridByQuery(Query())); }

// --- server-side marking -----------------------------------------------------------------------

void TSelectBaseFrm::CreateServerMarking()
{
    // The threshold is 100 rows; queries below it are always marked row by row.
    m_serverThreshold = 100;
    m_checking = std::make_unique<TRCheckingObject>(GetSession(), ScrollList(), GetShema());
    m_checking->InitQueries();
}

// Example: a TOraQuery of 99 rows is marked on the client, while 100 rows go on to the checking
// object and then to the base's decision. Without CreateServerMarking, this is always false.
bool TSelectBaseFrm::IsServerRCheck(TDataSet *dataSet, int kind)
{
    auto *query = qobject_cast<TOraQuery *>(dataSet);
    if (!m_checking || !query || query->RecordCount() < m_serverThreshold)
        return false;
    if (!m_checking->CanRChecking(query))
        return false;
    return TDlgBaseForm::IsServerRCheck(dataSet, kind);
}

TDataSetEvent TSelectBaseFrm::GetRCheckServerHandler(TDataSet *, int kind)
{
    // Only mark-all, unmark-all and invert have a server version; any other kind, or no checking
    // object, gives an empty event.
    if (!m_checking || (kind != rckCheckAll && kind != rckUnCheckAll && kind != rckInvert))
        return {};
    return TDataSetEvent(this, [this, kind](TDataSet *dataSet) {
        auto *query = qobject_cast<TOraQuery *>(dataSet);
        if (!query)
            return;
        m_checking->RunRCHECK(query, kind);
        // Refresh reloads the rows so the marks written on the server appear in the grid.
        query->Refresh();
    });
}

TDataSetEvent TSelectBaseFrm::GetRCheckAfterHandler(TDataSet *, int kind)
{
    if (!m_checking || (kind != rckCheckAll && kind != rckUnCheckAll && kind != rckInvert))
        return {};
    // For the same three kinds the after-handler does nothing; other kinds get an empty event.
    return TDataSetEvent(this, [](TDataSet *) {});
}
