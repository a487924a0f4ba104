/*
 * Builds the client-card picker. OraQuery1 reads the card view ordered by CLIENT_ID,NAME, and
 * LoadCards copies each row into the in-memory table vtCards. The grid, the detail panel, the
 * marks, the filters and GetDBItem all work over vtCards, not over the query. Four radio groups
 * build a local filter on vtCards, which is applied on each click while the filter-sync button is
 * down. MarkOwnersOfCards runs the picker modally with an extra Replace button, then hands the
 * marked cards' owners to the caller's data set.
 */
#include "uFrmSelectCards.h"

#include "uCallerMarks.h"
#include "uComFuncOfServices.h"
#include "uComFunctionsMarks.h"
#include "uBaseFormSettings.h"
#include "uPickerFields.h"
#include "uSelectXZ.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QScopeGuard>
#include <QStyle>
#include <QWidget>

namespace {

// The table's columns in order; "" copies the query's column of that name.
const char *const kCopied[] = {"NAME",       "CARD_STATE",      "CLIENT_CAPTION", "CARRIER",       "CLIENT_ID",
                               "CLIENT_NAME", "CLIENT_IN_WORK", "DATE_DELIVERY",  "EXPIRY_DATE",   "QEL_TYPE_NAME",
                               "CURRENT_BONUS", "MAX_BONUS",    "OLD_BONUS",      "DISCONT_PERCENT", "ID",
                               "QEL_TYPE",   "ID_CARD_STATE",   "WHO",            "CLIENT_FIELD_FOR_FIND",
                               "QEL_TYPE_DESCRIPTION", "clcQEL_TYPE_NAME", "clcQEL_TYPE_DESCRIPTION"};

// Each group is docked at the top of the filter panel with height 90 and starts at item 2, which
// is "Все" (all) in every use here.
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

void TFrmSelectCards::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор карт клиентов"));
    SetClientSize(828, 544);
    // The card NAME is selected a second time under the alias ID, ahead of the view's own columns;
    // the last, empty string adds a blank SQL line.
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' as RCHECK,"), QStringLiteral("       C.NAME as ID,"),
                       QStringLiteral("       C.*"), QStringLiteral("FROM &shema.V_QEL_CARDSCLIENT C"),
                       QStringLiteral("&ORDER &FIELD"), QString()});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("CLIENT_ID,NAME"));

    // AfterScroll keeps the detail label and the third figure in step with the current card.
    vtCards = Named(new TClientDataSet(this), "vtCards");
    vtCards->AfterScroll = TEvent<TDataSet *>(this, [this](TDataSet *ds) { CardsAfterScroll(ds); });
    // The grid's data source shows vtCards. OraQuery1 only feeds LoadCards and is closed once the
    // copy is done.
    DataSource1->SetDataSet(vtCards);

    pnlFilter = Named(new TPanel(this, this), "pnlFilter");
    pnlFilter->SetAlign(alRight);
    pnlFilter->SetWidth(170);
    pnlFilter->SetCaption(QString());
    const QString all = QStringLiteral("Все");
    SelectionBox = FilterGroup(this, pnlFilter, "SelectionBox", QStringLiteral("Фильтр"),
                               {QStringLiteral("Выделенные"), QStringLiteral("Невыделенные"), all});
    SelectionBoxCardInWork = FilterGroup(this, pnlFilter, "SelectionBoxCardInWork", QStringLiteral("Состояние карт"),
                                         {QStringLiteral("В работе"), QStringLiteral("Не в работе"), all});
    SelectionBoxClientWho = FilterGroup(this, pnlFilter, "SelectionBoxClientWho", QStringLiteral("Клиенты"),
                                        {QStringLiteral("Фирмы"), QStringLiteral("Частные лица"), all});
    SelectionBoxClientInWork = FilterGroup(this, pnlFilter, "SelectionBoxClientInWork", QStringLiteral("Состояние клиентов"),
                                           {QStringLiteral("В работе"), QStringLiteral("Не в работе"), all});
    for (TRadioGroup *group : {SelectionBox, SelectionBoxCardInWork, SelectionBoxClientWho, SelectionBoxClientInWork})
        group->OnClick = TNotifyEvent(this, [this](QObject *s) { FilterClick(s); });

    ToolButtonFilterOn = Named(new TToolButton(this, ToolBar3), "ToolButtonFilterOn");
    ToolButtonFilterOn->SetStyle(tbsCheck);
    ToolButtonFilterOn->SetHint(QStringLiteral("Синхронное применение локального фильтра"));
    ToolButtonFilterOn->SetImageIndex(8);
    // The button starts down, matching the initial m_filterSync of true.
    ToolButtonFilterOn->SetDown(true);
    // Toggling sync on applies the radio groups' filter at once. Toggling it off leaves the
    // current filter in place.
    ToolButtonFilterOn->OnClick = TNotifyEvent(this, [this](QObject *) { SetFilterSync(!m_filterSync); });
    actGetCardsCondition = Named(new TAction(this), "actGetCardsCondition");
    actGetCardsCondition->SetCaption(QStringLiteral("Выбор"));
    actGetCardsCondition->SetHint(QStringLiteral("Выбор по условию"));
    actGetCardsCondition->SetImageIndex(12);
    actGetCardsCondition->SetActionList(ActionList1);
    actGetCardsCondition->SetEnabled(false);
    actGetCardsCondition->OnExecute = TNotifyEvent(this, [this](QObject *) { GetCardsCondition(); });
    // The condition dialog needs loaded cards, so the action is enabled only while vtCards is open
    // and not empty.
    actGetCardsCondition->OnUpdate = TNotifyEvent(this, [this](QObject *) {
        actGetCardsCondition->SetEnabled(vtCards->Active() && !vtCards->IsEmpty());
    });
    ToolButtonCondition = Named(new TToolButton(this, ToolBar3), "ToolButtonCondition");
    ToolButtonCondition->SetAction(actGetCardsCondition);

    // The grid and the detail panel under it share the room left of the filters.
    PanelCards = Named(new TPanel(this, this), "PanelCards");
    PanelCards->SetAlign(alClient);
    PanelCards->SetBevelOuter(bvNone);
    PanelCards->SetCaption(QString());
    CreateDetailPanel();
    DBGridCards = AddPickerGrid(this, "DBGridCards", QStringLiteral("Карты клиентов"));
    DBGridCards->SetParent(PanelCards);
    // Each cell's background comes from DBGridCardsCellBrush.
    SetPickerCellColours(this, DBGridCards, [this](TGridDrawState state) { return DBGridCardsCellBrush(state); });

    BitBtn_Replace = Named(new TBitBtn(this, Panel1), "BitBtn_Replace");
    BitBtn_Replace->SetCaption(QStringLiteral("Заменить"));
    BitBtn_Replace->SetHint(QStringLiteral("Заменить на выделеные"));
    // Replace closes the dialog with mrOk, just like OK. Its click also sets m_replace, so
    // ReplaceMode reports true afterwards.
    BitBtn_Replace->SetModalResult(mrOk);
    BitBtn_Replace->SetBounds(250, 8, 100, 30);
    BitBtn_Replace->SetVisible(false);
    BitBtn_Replace->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = true; });
}

void TFrmSelectCards::FormCreate(QObject *sender)
{
    TSelectBaseFrm::FormCreate(sender);
    // The scheme name is translated once here. It is compared in CardsAfterScroll with
    // clcQEL_TYPE_NAME, which LoadCards also passes through TranslateText, so both sides of the
    // comparison are translated.
    m_prmesName = TranslateText(QStringLiteral("ПРМЕС"));
    m_discountLabel = ResStr(rstr_DiscountPercent) + QStringLiteral(" :");
    m_bonusLabel = ResStr(rstr_BonusPrevMonth) + QStringLiteral(" :");
    // Runs in FormCreate because it needs PanelCrd_Detail1, which CreateComponents has built by
    // then.
    MakeDetailPanelCollapsible();
}

// The current card's bonus scheme (name in bold, description) and its three
// bonus figures, under the grid.
void TFrmSelectCards::CreateDetailPanel()
{
    PanelCrd_Detail1 = Named(new TPanel(this, PanelCards), "PanelCrd_Detail1");
    PanelCrd_Detail1->SetAlign(alBottom);
    PanelCrd_Detail1->SetCaption(QString());
    PanelCrd_DetailBody = Named(new TPanel(this, PanelCrd_Detail1), "PanelCrd_DetailBody");
    PanelCrd_DetailBody->SetAlign(alClient);
    PanelCrd_DetailBody->SetBevelOuter(bvNone);
    PanelCrd_DetailBody->SetCaption(QString());

    // Every detail edit is read-only and bound to DataSource1, so it follows vtCards' current row.
    const auto edit = [this](const char *name, const QString &field) {
        auto *result = Named(new TDBEdit(this, PanelCrd_DetailBody), name);
        result->SetReadOnly(true);
        result->SetDataSource(DataSource1);
        result->SetDataField(field);
        return result;
    };
    const auto label = [this](const char *name, const QString &caption) {
        auto *result = Named(new TLabel(this, PanelCrd_DetailBody), name);
        result->SetCaption(caption);
        return result;
    };
    DBEditQelTypeName = edit("DBEditQelTypeName", QStringLiteral("clcQEL_TYPE_NAME"));
    DBEditQelTypeName->Font()->SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
    DBMemoQelTypeDescription = Named(new TDBMemo(this, PanelCrd_DetailBody), "DBMemoQelTypeDescription");
    DBMemoQelTypeDescription->SetReadOnly(true);
    DBMemoQelTypeDescription->SetDataSource(DataSource1);
    DBMemoQelTypeDescription->SetDataField(QStringLiteral("clcQEL_TYPE_DESCRIPTION"));
    QWidget *memo = DBMemoQelTypeDescription->Widget();
    // The memo's height fits two text lines, plus the frame width on both sides, plus 8 pixels.
    memo->setFixedHeight(2 * memo->fontMetrics().lineSpacing() + 2 * memo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    Label4 = label("Label4", QStringLiteral("Текущий бонус :"));
    DBEdit1 = edit("DBEdit1", QStringLiteral("CURRENT_BONUS"));
    // Label6 starts with no caption; CardsAfterScroll fills it with the discount or bonus text.
    Label6 = label("Label6", QString());
    DBEdit3 = edit("DBEdit3", QStringLiteral("DISCONT_PERCENT"));
    Label5 = label("Label5", QStringLiteral("Макс. бонус :"));
    DBEdit2 = edit("DBEdit2", QStringLiteral("MAX_BONUS"));

    // Rows 0 and 1 span all six columns. Row 2 alternates labels and edits in columns 0 to 5.
    QGridLayout *layout = SetGridLayout(PanelCrd_DetailBody, 4);
    AddControl(layout, DBEditQelTypeName, 0, 0, 1, 6);
    AddControl(layout, DBMemoQelTypeDescription, 1, 0, 1, 6);
    int column = 0;
    for (TControl *control : std::initializer_list<TControl *>{Label4, DBEdit1, Label6, DBEdit3, Label5, DBEdit2})
        AddControl(layout, control, 2, column++);
    // The edits sit in columns 1, 3 and 5 and share the extra width equally, while the labels keep
    // their natural width.
    for (int stretching : {1, 3, 5})
        layout->setColumnStretch(stretching, 1);
    layout->activate();
    // The layout is activated first so that the body's minimum size hint reflects it. The outer
    // panel is then made 4 pixels taller than that hint.
    PanelCrd_Detail1->SetHeight(PanelCrd_DetailBody->Widget()->minimumSizeHint().height() + 4);
}

// The detail panel gets its caption strip and starts collapsed.
void TFrmSelectCards::MakeDetailPanelCollapsible()
{
    DetailStrip = CreateTopControlPanel(PanelCrd_Detail1, ResStr(rstr_Information), ResStr(rstr_DetailInfoToCard));
    DetailStrip->Collapse();
}

// Rebuilds vtCards' structure: a one-character RCHECK first, then the columns in kCopied order.
// CLIENT_CAPTION gets 150 characters and the "clc" columns get 255. All other columns copy their
// type and size from OraQuery1, so the query must be open before this runs. AppendRecord in
// LoadCards is positional and relies on this same order.
void TFrmSelectCards::DefineTable()
{
    vtCards->Close();
    vtCards->FieldDefs().Clear();
    vtCards->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    for (const char *name : kCopied) {
        const QString field = QLatin1String(name);
        if (field == QLatin1String("CLIENT_CAPTION")) {
            vtCards->FieldDefs().Add(field, ftString, 150);
        } else if (field.startsWith(QLatin1String("clc"))) {
            vtCards->FieldDefs().Add(field, ftString, 255);
        } else {
            const TField *source = OraQuery1->FieldByName(field);
            vtCards->FieldDefs().Add(field, source->DataType(), source->Size());
        }
    }
    vtCards->CreateDataSet();
}

void TFrmSelectCards::LoadCards()
{
    // AfterScroll is detached so that appending rows does not update the detail panel once per
    // row. The guard reattaches it and closes OraQuery1 on every exit, including an exception.
    vtCards->AfterScroll = {};
    auto reattach = qScopeGuard([this] {
        OraQuery1->Close();
        vtCards->AfterScroll = TEvent<TDataSet *>(this, [this](TDataSet *ds) { CardsAfterScroll(ds); });
    });
    if (OraQuery1->Active())
        OraQuery1->Close();
    // The query is opened before DefineTable because DefineTable reads the query's field types and
    // sizes.
    OraQuery1->Open();
    DefineTable();
    // From here on the base's current data set is vtCards, which is what Query() returns in
    // GetDBItem.
    SetCurrentDataSet(vtCards);
    vtCards->DisableControls();
    // This guard is declared after the reattach guard, so on exit the controls are re-enabled
    // before AfterScroll is restored.
    auto enable = qScopeGuard([this] { vtCards->EnableControls(); });
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
        // Each row starts with "-", so every card loads unmarked.
        QVariantList values{QStringLiteral("-")};
        for (const char *name : kCopied) {
            const QString field = QLatin1String(name);
            // The two clc columns hold translated copies of QEL_TYPE_NAME and
            // QEL_TYPE_DESCRIPTION. CLIENT_CAPTION is built by BracketCaption from CLIENT_ID and
            // CLIENT_NAME.
            if (field == QLatin1String("CLIENT_CAPTION"))
                values << BracketCaption(OraQuery1, QStringLiteral("CLIENT_ID"), QStringLiteral("CLIENT_NAME"));
            else if (field == QLatin1String("clcQEL_TYPE_NAME"))
                values << TranslateText(OraQuery1->FieldByName(QStringLiteral("QEL_TYPE_NAME"))->AsString());
            else if (field == QLatin1String("clcQEL_TYPE_DESCRIPTION"))
                values << TranslateText(OraQuery1->FieldByName(QStringLiteral("QEL_TYPE_DESCRIPTION"))->AsString());
            else
                values << OraQuery1->FieldByName(field)->AsVariant();
        }
        // The values line up with the field definitions made by DefineTable.
        vtCards->AppendRecord(values);
    }
    ShowOnlyFields(vtCards, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                             {QStringLiteral("NAME"), QStringLiteral("Гр. номер")},
                             {QStringLiteral("CARD_STATE"), QStringLiteral("Состояние")},
                             {QStringLiteral("CLIENT_CAPTION"), QStringLiteral("[№ Клиента] Название")},
                             {QStringLiteral("CARRIER"), QStringLiteral("Держатель")},
                             {QStringLiteral("CURRENT_BONUS"), QStringLiteral("Текущий бонус")},
                             {QStringLiteral("MAX_BONUS"), QStringLiteral("Макс. бонус")}});
    // With the format "#,##0.00", a bonus of 1234.5 is shown as "1,234.50" under the default
    // separators.
    for (const char *money : {"CURRENT_BONUS", "MAX_BONUS", "OLD_BONUS"})
        vtCards->FieldByName(QLatin1String(money))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    vtCards->First();
}

// Long lists may be marked on the server.
void TFrmSelectCards::AfterCreate()
{
    TSelectBaseFrm::AfterCreate();
    CreateServerMarking();
}

void TFrmSelectCards::LoadGlyphs()
{
    TSelectBaseFrm::LoadGlyphs();
    AddConditionImages(ImageList1);
}

void TFrmSelectCards::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    // Each show reloads all cards from the server into a newly defined table.
    LoadCards();
    // Items of the caller's list are marked once the table holds the cards.
    if (FList && FList->Count() > 0)
        MarkListItems();
    // AfterScroll was detached while loading, so the detail panel is set up for the first card by
    // an explicit call.
    vtCards->First();
    CardsAfterScroll(vtCards);
    ShapeSingleMode(this);
    // This sets the starting period for the condition dialog; GetCardsCondition then carries
    // whatever period that dialog ends with into the next call.
    GetDefaultPeriod(m_condBegin, m_condEnd);
    // Forces sync on, which applies the radio groups' current filter to the loaded table.
    SetFilterSync(true);
    actGetCardsCondition->SetEnabled(vtCards->Active() && !vtCards->IsEmpty());
}

void TFrmSelectCards::GetCardsCondition()
{
    SelectByCondition(ckCards, GetSession(), GetShema(), vtCards, QStringLiteral("NAME"), m_condBegin, m_condEnd);
}

void TFrmSelectCards::CardsAfterScroll(TDataSet *dataSet)
{
    if (!dataSet->Active() || dataSet->IsEmpty())
        return;
    // A card whose translated scheme name matches the ПРМЕС name shows last month's bonus
    // (OLD_BONUS) in the third figure. Any other card shows its discount percent.
    const bool prmes = dataSet->FieldByName(QStringLiteral("clcQEL_TYPE_NAME"))->AsString() == m_prmesName;
    Label6->SetCaption(prmes ? m_bonusLabel : m_discountLabel);
    DBEdit3->SetDataField(prmes ? QStringLiteral("OLD_BONUS") : QStringLiteral("DISCONT_PERCENT"));
}

TColor TFrmSelectCards::DBGridCardsCellBrush(TGridDrawState state) const
{
    // A selected cell is checked before the table is checked for rows, so it is highlighted even
    // when there is nothing to colour by state.
    if (state & gdSelected)
        return clHighlight;
    if (!GridHasRows(DBGridCards))
        return clBtnFace;
    // The colour comes from the ID_CARD_STATE of the row being drawn, not from the current row.
    return CardStateColour(DrawnRowValue(DBGridCards, QStringLiteral("ID_CARD_STATE")));
}

void TFrmSelectCards::FilterClick(QObject *sender)
{
    // The click is always handled by FilterRadioButtonClick. The filter itself is applied only
    // while sync is on; otherwise it waits until sync is turned back on.
    FilterRadioButtonClick(sender);
    if (m_filterSync)
        ApplyFilter();
}

void TFrmSelectCards::ApplyFilter()
{
    // Each entry gives a group's current index together with the expressions for its first and
    // second items.
    const QString filter = JoinedFilter(
        {{SelectionBox->ItemIndex(), QStringLiteral("RCHECK = '+'"), QStringLiteral("RCHECK = '-'")},
         {SelectionBoxCardInWork->ItemIndex(), QStringLiteral("ID_CARD_STATE = 1"), QStringLiteral("ID_CARD_STATE <> 1")},
         {SelectionBoxClientWho->ItemIndex(), QStringLiteral("WHO = 1"), QStringLiteral("WHO = 0")},
         {SelectionBoxClientInWork->ItemIndex(), QStringLiteral("CLIENT_IN_WORK = 1"), QStringLiteral("CLIENT_IN_WORK = 0")}});
    // The filter text is built even when vtCards is closed, but it is applied only when the table
    // is open.
    if (!vtCards->Active())
        return;
    // Filtering is switched off before the filter text changes, then switched back on only if the
    // text is not empty, so an empty result leaves every card shown.
    vtCards->SetFiltered(false);
    vtCards->SetFilter(filter);
    vtCards->SetFiltered(!filter.isEmpty());
}

void TFrmSelectCards::SetFilterSync(bool on)
{
    m_filterSync = on;
    ToolButtonFilterOn->SetDown(on);
    if (on)
        ApplyFilter();
}

std::unique_ptr<TDBItem> TFrmSelectCards::GetDBItem()
{
    // Query() returns vtCards once LoadCards has run, so the item is built from the table's
    // current row. Its value is the list of seven fields and its text is NAME.
    TDataSet *q = Query();
    const auto field = [q](const char *name) { return q->FieldByName(QLatin1String(name)); };
    const QVariantList ids{field("ID")->AsLargeInt(),      field("CLIENT_FIELD_FOR_FIND")->AsString(),
                           field("CLIENT_ID")->AsInteger(), field("WHO")->AsInteger(),
                           field("QEL_TYPE")->AsInteger(), field("clcQEL_TYPE_NAME")->AsString(),
                           field("CARRIER")->AsString()};
    return std::make_unique<TDBItem>(QVariant(ids), field("NAME")->AsString());
}

bool MarkOwnersOfCards(TOraSession *session, const QString &shema, TDataSet *dataSet, const QString &keyField)
{
    // The caller form is looked up from the data set before the picker is created.
    TCustomForm *callerForm = CallerForm(dataSet);
    auto *picker = Create<TFrmSelectCards>(Application(), true, shema, session);
    // The picker is freed on every return, including a cancelled dialog.
    auto release = qScopeGuard([picker] { picker->Free(); });
    picker->BitBtn_Replace->SetVisible(true);
    if (!picker->ExecuteModal())
        return false;
    // With Replace, the caller's existing marks are cleared first; with OK, the new marks are
    // added to them.
    if (picker->ReplaceMode())
        ClearCallerMarks(callerForm, dataSet);
    // The filter is switched to the marked cards and applied directly, whatever the sync state, so
    // only marked cards remain in vtCards when RcheckAssign reads it.
    picker->SelectionBox->SetItemIndex(0);
    picker->ApplyFilter();
    // The caller's key field is paired with the cards' CLIENT_FIELD_FOR_FIND column.
    RcheckAssign(dataSet, picker->vtCards, keyField, QStringLiteral("CLIENT_FIELD_FOR_FIND"), callerForm,
                 RCheckFieldName(), false);
    return true;
}
