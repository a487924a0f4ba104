/*
 * Wraps a TCustomDBGrid behind IDBGrid. The constructor caches the grid's data source, data set
 * and window handle, then routes the handle's messages through NewWindowProc; the destructor
 * restores the saved handler. Getters take the grid's live binding first and fall back to the
 * cached QPointers once the grid is gone or unbound. The draw and click setters store the caller's
 * event and wire one grid handler that reads the stored member, so later calls only swap the
 * member.
 */
#include "uTDBGridInterface_IMPL.h"

#include "uComFunctionsMarks.h"
#include "uDastrelInt.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"

#include <QHeaderView>
#include <QTableView>

TDBGridIntObj::TDBGridIntObj(TCustomDBGrid *grid) : m_grid(grid)
{
    QEL_ASSERT(grid != nullptr, QStringLiteral("TDBGridIntObj.Create: Grid = nil"));
    m_dataSource = grid->DataSource();
    m_dataSet = grid->DataSet();
    m_handle = grid->Handle();
    // The old handler must be saved first: NewWindowProc passes every message to it and the
    // destructor restores it.
    m_oldWndMethod = GetWindowHandler(m_handle);
    SetWindowHandler(m_handle, [this](TMessage &message) { NewWindowProc(message); });
}

TDBGridIntObj::~TDBGridIntObj()
{
    if (m_oldWndMethod)
        SetWindowHandler(m_handle, m_oldWndMethod);
}

int TDBGridIntObj::Release()
{
    // A count of 1 here means this Release takes it to zero.
    if (RefCount() == 1 && !m_ownerReleasing)
        ShowMessage((m_grid ? m_grid->Name() : QString()) + QStringLiteral("_Release: RefCount=") +
                    QStringLiteral("0"));
    return TGridInterfaced::Release();
}

void TDBGridIntObj::NewWindowProc(TMessage &message)
{
    QEL_ASSERT(static_cast<bool>(m_oldWndMethod), QStringLiteral("DBGridIntObj.NewWindowProc: FOldWndMethod = nil!!!"));
    // For example, WM_VSCROLL with SB_LINEDOWN hides the children, while SB_ENDSCROLL and all
    // other messages pass straight through.
    const bool scroll = (message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) && message.WParam != SB_ENDSCROLL;
    if (!scroll || !m_grid) {
        m_oldWndMethod(message);
        return;
    }
    for (const QPointer<TControl> &child : m_grid->ControlList())
        if (child && child->Visible()) {
            child->SetVisible(false);
            m_hiddenChildren.push_back(child);
        }
    // The guard's destructor shows the hidden children again once the old handler returns, also
    // when it throws. QPointer skips children deleted in the meantime.
    struct TShowAgain {
        std::vector<QPointer<TControl>> &hidden;
        ~TShowAgain()
        {
            for (const QPointer<TControl> &child : hidden)
                if (child)
                    child->SetVisible(true);
            hidden.clear();
        }
    } showAgain{m_hiddenChildren};
    m_oldWndMethod(message);
}

int TDBGridIntObj::GetColumnCount()
{
    return m_grid ? m_grid->Columns()->Count() : 0;
}

QString TDBGridIntObj::GetColumnTitle(int index)
{
    // The index is not checked; it must lie in 0..GetColumnCount()-1.
    return m_grid->Columns()->Items(index)->Title()->Caption();
}

int TDBGridIntObj::GetColumnWidth(int index)
{
    return m_grid->Columns()->Items(index)->Width();
}

TField *TDBGridIntObj::GetColumnField(int index)
{
    TDataSet *dataSet = GetDataSet();
    if (!dataSet)
        return nullptr;
    TColumn *column = m_grid->Columns()->Items(index);
    // An active data set has the column's bound field. Otherwise the field is looked up by name,
    // which may give null.
    if (dataSet->Active())
        return column->Field();
    return dataSet->FindField(column->FieldName());
}

TDBGridOptions TDBGridIntObj::GetOptions()
{
    return m_grid->Options();
}

void TDBGridIntObj::SetOptions(TDBGridOptions options)
{
    m_grid->SetOptions(options);
}

void TDBGridIntObj::SetOnDrawCell(const TDBGridDrawCellEvent &event)
{
    m_onDrawCell = event;
    // Wired only once. An existing handler, whether from an earlier call or from elsewhere, stays
    // in place and only m_onDrawCell changes.
    if (m_grid->OnDrawColumnCell)
        return;
    m_grid->OnDrawColumnCell = TDrawColumnCellEvent(
        m_grid, [this](QObject *sender, QPainter *painter, const QRect &rect, int dataCol, TColumn *column,
                       TGridDrawState state) {
            // Default drawing runs unless the callback sets handled.
            bool handled = false;
            if (m_onDrawCell)
                m_onDrawCell(sender, painter, state, rect, column ? column->Field() : nullptr, handled);
            if (!handled && m_grid)
                m_grid->DefaultDrawColumnCell(painter, rect, dataCol, column, state);
        });
}

TFont *TDBGridIntObj::GetFont()
{
    return m_grid->Font();
}

void TDBGridIntObj::SetOnCellClick(const TDBGridCellClickEvent &event)
{
    m_onCellClick = event;
    if (m_grid->OnCellClick)
        return;
    m_grid->OnCellClick = TDBGridClickEvent(m_grid, [this](TColumn *column) {
        if (m_onCellClick && m_grid)
            m_onCellClick(m_grid, column ? column->Field() : nullptr);
    });
}

TKeyEvent TDBGridIntObj::GetOnKeyDown()
{
    return m_grid->OnKeyDown;
}

void TDBGridIntObj::SetOnKeyDown(const TKeyEvent &event)
{
    m_grid->OnKeyDown = event;
}

TDataSet *TDBGridIntObj::GetDataSet()
{
    if (m_grid && m_grid->DataSource() && m_grid->DataSource()->DataSet())
        return m_grid->DataSource()->DataSet();
    return m_dataSet;
}

bool TDBGridIntObj::HasRCheckField()
{
    TDataSet *dataSet = GetDataSet();
    TField *field = dataSet ? dataSet->FindField(m_rcheckFieldName) : nullptr;
    return field && field->Visible();
}

bool TDBGridIntObj::GetRCheck()
{
    TDataSet *dataSet = GetDataSet();
    TField *field = dataSet ? dataSet->FindField(m_rcheckFieldName) : nullptr;
    // An empty data set reads as unchecked.
    return field && !dataSet->IsEmpty() && GetCheckFldValue(field);
}

bool TDBGridIntObj::GetColumnVisible(int index)
{
    return m_grid->Columns()->Items(index)->Visible();
}

void TDBGridIntObj::SetRCheck(bool checked)
{
    TDataSet *dataSet = GetDataSet();
    TField *field = dataSet ? dataSet->FindField(m_rcheckFieldName) : nullptr;
    if (!field)
        return;
    // Inside an insert or edit, the value is set and posting is left to that edit. Otherwise the
    // record is edited and posted only if Edit reached dsEdit.
    const bool editing = dataSet->State() == dsInsert || dataSet->State() == dsEdit;
    if (editing) {
        SetCheckFldValue(field, checked);
        return;
    }
    dataSet->Edit();
    SetCheckFldValue(field, checked);
    if (dataSet->State() == dsEdit)
        dataSet->Post();
}

// Each passes its mode number with the field name fixed as RCHECK, whatever SetRCheckFieldName
// set.
void TDBGridIntObj::CheckAll() { uDastrelInt::RunSelectGrid(this, 0, QStringLiteral("RCHECK"), true); }
void TDBGridIntObj::UnCheckAll() { uDastrelInt::RunSelectGrid(this, 1, QStringLiteral("RCHECK"), true); }
void TDBGridIntObj::InvertCheck() { uDastrelInt::RunSelectGrid(this, 3, QStringLiteral("RCHECK"), true); }

void TDBGridIntObj::CheckAllEx(const TDataSetEvent &after, const TDataSetEvent &server)
{
    // These use the cached m_dataSet rather than GetDataSet's live lookup.
    uDastrelInt::RunMySelect(m_dataSet, 0, server, after, QStringLiteral("RCHECK"), true);
}

void TDBGridIntObj::UnCheckAllEx(const TDataSetEvent &after, const TDataSetEvent &server)
{
    uDastrelInt::RunMySelect(m_dataSet, 1, server, after, QStringLiteral("RCHECK"), true);
}

void TDBGridIntObj::InvertCheckEx(const TDataSetEvent &after, const TDataSetEvent &server)
{
    uDastrelInt::RunMySelect(m_dataSet, 3, server, after, QStringLiteral("RCHECK"), true);
}

TDataSource *TDBGridIntObj::GetDataSource()
{
    if (m_grid && m_grid->DataSource())
        return m_grid->DataSource();
    return m_dataSource;
}

void TDBGridIntObj::SetDataSource(TDataSource *source)
{
    // The event fires before the change, and only when the source differs from the grid's current
    // one.
    if (m_onDataSourceChange && source != m_grid->DataSource())
        m_onDataSourceChange(this, source);
    m_grid->SetDataSource(source);
    m_dataSource = source;
    // A null source also clears the data set.
    SetDataSet(source ? source->DataSet() : nullptr);
}

void TDBGridIntObj::SetDataSet(TDataSet *dataSet)
{
    if (m_onDataSetChange && dataSet != m_dataSet)
        m_onDataSetChange(this, dataSet);
    m_dataSet = dataSet;
    // This rebinds the grid's data source itself, so every other user of that source sees the new
    // data set.
    if (m_grid && m_grid->DataSource())
        m_grid->DataSource()->SetDataSet(dataSet);
}

TWndMethod TDBGridIntObj::GetWindowProc()
{
    return GetWindowHandler(m_handle);
}

void TDBGridIntObj::SetWindowProc(const TWndMethod &proc)
{
    // This replaces the handler outright; m_oldWndMethod stays as it was.
    SetWindowHandler(m_handle, proc);
}

void TDBGridIntObj::StretchLastColumn(int minWidth)
{
    // With no columns the index is -1, and StretchColumn returns.
    StretchColumn(GetColumnCount() - 1, minWidth);
}

void TDBGridIntObj::StretchColumn(int index, int minWidth)
{
    const int count = GetColumnCount();
    if (index < 0 || count < index + 1)
        return;
    // The width is what the client area leaves after the other columns, the indicator header and
    // count + 1 pixels. For example, width 600, three columns with widths 100 and 150 besides
    // index 2, and a header of 12 give 600 - 250 - 12 - 4 = 334.
    int width = m_grid->ClientWidth();
    for (int i = 0; i < count; ++i)
        if (i != index)
            width -= m_grid->Columns()->Items(i)->Width();
    if ((m_grid->Options() & dgIndicator) && m_grid->View())
        width -= m_grid->View()->verticalHeader()->width();
    width -= count + 1;
    // Too narrow a result leaves the column unchanged, with 20 as the lowest width set.
    if (width >= minWidth && width >= 20)
        m_grid->Columns()->Items(index)->SetWidth(width);
}

TNotifyEvent TDBGridIntObj::GetOnResize()
{
    return m_grid->OnResize;
}

void TDBGridIntObj::SetOnResize(const TNotifyEvent &event)
{
    m_grid->OnResize = event;
}
