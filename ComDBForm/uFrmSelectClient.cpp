/*
 * Builds the client picker. Unlike the card picker, the grid shows OraQuery1 itself, which reads
 * the client view ordered by ID and adds a calculated Caption column. Three radio groups filter
 * the query locally while the filter-sync button is down. The OK click narrows the view to the
 * marked rows when "all" is shown. BeforeAppendRows, AppendRowStep and AfterAppendRows drive a
 * wait window, owned by m_wait, that counts processed rows.
 */
#include "uFrmSelectClient.h"

#include "uGIFFrm.h"
#include "uPickerFields.h"
#include "uSelectXZ.h"
#include "uComFuncOfServices.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

#include <QThread>

namespace {

TRadioGroup *FilterGroup(TSelectBaseFrm *form, TPanel *panel, const char *name, const QString &caption,
                         const QStringList &items)
{
    auto *group = Named(new TRadioGroup(form, panel), name);
    group->SetAlign(alTop);
    group->SetHeight(90);
    group->SetCaption(caption);
    group->SetItemsList(items);
    group->SetItemIndex(2);
    return group;
}

} // namespace

TFrmSelectClient::~TFrmSelectClient()
{
    // m_wait is owned by the form; it is null when no wait window is open.
    delete m_wait;
}

void TFrmSelectClient::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор клиентов"));
    SetClientSize(637, 392);
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' as RCHECK,"), QStringLiteral("       CL.*"),
                       QStringLiteral("FROM &shema.v_qel_client CL"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // Caption is a 100-character calculated field, filled for each record by OnCalcFields from ID
    // and NAME.
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                            {QStringLiteral("Caption"), QStringLiteral("[№ Клиента] Клиент")}});
        // The check column is shown only when the picker is multi-select.
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });

    pnlFilter = Named(new TPanel(this, this), "pnlFilter");
    pnlFilter->SetAlign(alRight);
    pnlFilter->SetWidth(170);
    pnlFilter->SetCaption(QString());
    const QString all = QStringLiteral("Все");
    SelectionBoxWho = FilterGroup(this, pnlFilter, "SelectionBoxWho", QStringLiteral("Клиенты"),
                                  {QStringLiteral("Фирмы"), QStringLiteral("Частные лица"), all});
    SelectionBoxInWork = FilterGroup(this, pnlFilter, "SelectionBoxInWork", QStringLiteral("Состояние клиентов"),
                                     {QStringLiteral("В работе"), QStringLiteral("Не в работе"), all});
    SelectionBox = FilterGroup(this, pnlFilter, "SelectionBox", QStringLiteral("Фильтр"),
                               {QStringLiteral("Выделенные"), QStringLiteral("Невыделенные"), all});
    for (TRadioGroup *group : {SelectionBoxWho, SelectionBoxInWork, SelectionBox})
        group->OnClick = TNotifyEvent(this, [this](QObject *s) { FilterClick(s); });

    ToolButtonFilterOn = Named(new TToolButton(this, ToolBar3), "ToolButtonFilterOn");
    ToolButtonFilterOn->SetStyle(tbsCheck);
    ToolButtonFilterOn->SetHint(QStringLiteral("Синхронное применение локального фильтра"));
    ToolButtonFilterOn->SetImageIndex(8);
    ToolButtonFilterOn->SetDown(true);
    ToolButtonFilterOn->OnClick = TNotifyEvent(this, [this](QObject *) { SetFilterSync(!m_filterSync); });
    actGetClientsCondition = Named(new TAction(this), "actGetClientsCondition");
    actGetClientsCondition->SetCaption(QStringLiteral("Выбрать"));
    actGetClientsCondition->SetHint(QStringLiteral("Выбрать по условию"));
    actGetClientsCondition->SetImageIndex(12);
    actGetClientsCondition->SetActionList(ActionList1);
    actGetClientsCondition->SetEnabled(false);
    actGetClientsCondition->OnExecute = TNotifyEvent(this, [this](QObject *) { GetClientsCondition(); });
    actGetClientsCondition->OnUpdate = TNotifyEvent(this, [this](QObject *) {
        // The action follows Query(), the base's current data set, rather than OraQuery1.
        actGetClientsCondition->SetEnabled(Query()->Active() && !Query()->IsEmpty());
    });
    ToolButtonCondition = Named(new TToolButton(this, ToolBar3), "ToolButtonCondition");
    ToolButtonCondition->SetAction(actGetClientsCondition);

    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Клиенты"));
    SetPickerCellColours(this, DBGrid1, [this](TGridDrawState state) { return DBGrid1CellBrush(state); });
    // Clicking OK also runs OkBtnClick.
    OkBtn->OnClick = TNotifyEvent(this, [this](QObject *s) { OkBtnClick(s); });
}

// Long lists may be marked on the server.
void TFrmSelectClient::AfterCreate()
{
    TSelectBaseFrm::AfterCreate();
    CreateServerMarking();
}

void TFrmSelectClient::LoadGlyphs()
{
    TSelectBaseFrm::LoadGlyphs();
    AddConditionImages(ImageList1);
}

void TFrmSelectClient::FormShow(QObject *sender)
{
    // The wait window lives until FormShow returns, when the unique_ptr frees it after the pause
    // of m_waitKeep milliseconds.
    std::unique_ptr<TGIFFrm> wait(ShowWaitWindow(ResStr(rstrPrepareClientList), -1, false));
    TSelectBaseFrm::FormShow(sender);
    ShapeSingleMode(this);
    GetDefaultPeriod(m_condBegin, m_condEnd);
    actGetClientsCondition->SetEnabled(Query()->Active() && !Query()->IsEmpty());
    QThread::msleep(static_cast<unsigned long>(m_waitKeep));
}

TColor TFrmSelectClient::DBGrid1CellBrush(TGridDrawState state) const
{
    // The empty-grid check comes before the selection check, so a selected cell in an empty grid
    // gets the button face.
    if (!GridHasRows(DBGrid1))
        return clBtnFace;
    if (state & gdSelected)
        return clHighlight;
    const QVariant inWork = DrawnRowValue(DBGrid1, QStringLiteral("IN_WORK"));
    // IN_WORK equal to 0 gives the out-of-work colour. A null or any other value gives the plain
    // window colour.
    return !inWork.isNull() && inWork.toInt() == 0 ? kOutOfWorkColour : clWindow;
}

void TFrmSelectClient::GetClientsCondition()
{
    // Condition selection is keyed on FIELD_FOR_FIND and uses the period kept from the previous
    // call.
    SelectByCondition(ckClients, GetSession(), GetShema(), Query(), QStringLiteral("FIELD_FOR_FIND"), m_condBegin,
                      m_condEnd);
}

void TFrmSelectClient::FilterClick(QObject *sender)
{
    FilterRadioButtonClick(sender);
    if (m_filterSync)
        ApplyFilter();
}

void TFrmSelectClient::ApplyFilter()
{
    const QString filter = JoinedFilter({{SelectionBox->ItemIndex(), QStringLiteral("RCHECK = '+'"), QStringLiteral("RCHECK = '-'")},
                                         {SelectionBoxWho->ItemIndex(), QStringLiteral("WHO = 1"), QStringLiteral("WHO = 0")},
                                         {SelectionBoxInWork->ItemIndex(), QStringLiteral("IN_WORK = 1"),
                                          QStringLiteral("IN_WORK = 0")}});
    // Filtering is switched off before the filter text changes, then switched back on only if the
    // text is not empty, so an empty result shows every client.
    OraQuery1->SetFiltered(false);
    OraQuery1->SetFilter(filter);
    OraQuery1->SetFiltered(!filter.isEmpty());
}

void TFrmSelectClient::SetFilterSync(bool on)
{
    m_filterSync = on;
    ToolButtonFilterOn->SetDown(on);
    if (on)
        ApplyFilter();
}

// OK walks the marked rows only: with "all" shown, the view switches to the
// marked ones, and back when every row is marked (so the list can count as
// all selected). With no row marked the view stays and the base refuses.
void TFrmSelectClient::OkBtnClick(QObject *)
{
    if (SelectionBox->ItemIndex() != 2 || !FMultiSelect)
        return;
    if (!HasMarkedRow())
        return;
    // Sync is forced on for the switch and then restored to its previous state.
    const bool sync = m_filterSync;
    m_filterSync = true;
    // The rows are counted under the current filter, so the Who and In-work groups may already be
    // narrowing the view.
    const int rows = OraQuery1->RecordCount();
    SelectionBox->SetItemIndex(0);
    ApplyFilter();
    // Example: with 10 rows shown and 4 marked, the count drops to 4 and the view stays on the
    // marked rows. With all 10 marked, the count stays at 10 and the view goes back to "all".
    if (OraQuery1->RecordCount() == rows) {
        SelectionBox->SetItemIndex(2);
        ApplyFilter();
    }
    m_filterSync = sync;
}

std::unique_ptr<TDBItem> TFrmSelectClient::GetDBItem()
{
    TDataSet *q = Query();
    const QVariantList ids{q->FieldByName(QStringLiteral("ID"))->AsInteger(), q->FieldByName(QStringLiteral("WHO"))->AsInteger(),
                           q->FieldByName(QStringLiteral("QUILLOR_WHO"))->AsInteger()};
    return std::make_unique<TDBItem>(QVariant(ids), q->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString(), QString(),
                                     q->FieldByName(QStringLiteral("NAME"))->AsString());
}

void TFrmSelectClient::BeforeAppendRows(int)
{
    // The counter is reset and any earlier wait window is freed before a new one is opened.
    m_counter = 0;
    FreeWaitWindow();
    m_wait = ShowWaitWindow(ResStr(rstrFormingClientList), -1, false);
}

void TFrmSelectClient::AppendRowStep()
{
    ++m_counter;
    // The text is the forming message, a carriage return, then "Processed: N", where N is the
    // running row count.
    if (m_wait)
        m_wait->SetWaitText(ResStr(rstrFormingClientList) + QLatin1Char('\r') + ResStr(rstrProcessed) +
                            QStringLiteral(": ") + QString::number(m_counter));
}

void TFrmSelectClient::AfterAppendRows()
{
    // The last count stays visible for m_waitKeep milliseconds before the window closes.
    QThread::msleep(static_cast<unsigned long>(m_waitKeep));
    FreeWaitWindow();
}

void TFrmSelectClient::FreeWaitWindow()
{
    delete m_wait;
    // Nulling the pointer makes AppendRowStep skip the update and keeps the destructor from
    // deleting the window a second time.
    m_wait = nullptr;
}
