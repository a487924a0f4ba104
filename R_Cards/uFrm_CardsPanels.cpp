// TFrm_Cards: the colours of the list grids and the collapsible detail panels
// of the current card under the card lists.
#include "uFrm_Cards.h"

#include "uBaseFormSettings.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QWidget>

#include <array>

namespace {

constexpr TColor kPink = 0x00C7C7E9;  // RGB(233, 199, 199)
constexpr TColor kBeige = 0x00BECDD1; // RGB(209, 205, 190)

// The grids by their roles; a grid the window does not have is left out.
const char *const kCardGrids[] = {"DBGridCards", "DBGridCardClient", "DBGrid_SubGroupItems"};
const char *const kClientGrids[] = {"DBGridClient"};
const char *const kGroupGrids[] = {"DBGrid_CrdGroup", "DBGrid_SubGroup"};

bool IsSelected(TGridDrawState state)
{
    return (state & gdSelected) != 0;
}

} // namespace

// --- grid colours ------------------------------------------------------------------------------

TColor TFrm_Cards::CardCellBrush(const TCustomDBGrid *grid, TGridDrawState state)
{
    if (IsSelected(state))
        return clHighlight;
    if (!GridHasRows(grid))
        return clBtnFace;
    const QVariant value = DrawnRowValue(grid, QStringLiteral("ID_CARD_STATE"));
    if (value.isNull())
        return clWindow;
    switch (value.toInt()) {
    case 2:
        return kPink;
    case 3:
        return kBeige;
    case 4:
    case 100:
        return clBtnFace;
    default:
        return clWindow;
    }
}

TColor TFrm_Cards::ClientCellBrush(const TCustomDBGrid *grid, TGridDrawState state)
{
    if (IsSelected(state))
        return clHighlight;
    if (!GridHasRows(grid))
        return clBtnFace;
    const QVariant inWork = DrawnRowValue(grid, QStringLiteral("IN_WORK"));
    return !inWork.isNull() && inWork.toInt() == 0 ? kBeige : clWindow;
}

TColor TFrm_Cards::GroupCellBrush(const TCustomDBGrid *grid, TGridDrawState state)
{
    if (IsSelected(state))
        return clHighlight;
    return GridHasRows(grid) ? clWindow : clBtnFace;
}

void TFrm_Cards::SetGridColours()
{
    const auto hook = [this](const char *name, TColor (*brush)(const TCustomDBGrid *, TGridDrawState)) {
        auto *grid = findChild<TDBGrid *>(QLatin1String(name));
        if (!grid)
            return;
        // The handler paints every cell whole: the grid's own drawing under it
        // would never be seen.
        grid->SetDefaultDrawing(false);
        grid->OnDrawColumnCell = TDrawColumnCellEvent(
            grid, [this, grid, brush](QObject *, QPainter *painter, const QRect &rect, int, TColumn *column,
                                      TGridDrawState state) {
                if (DrawRCheckColumn(grid, painter, rect, column))
                    return;
                DrawCellOnColour(grid, painter, rect, column, state, brush(grid, state));
            });
    };
    for (const char *name : kCardGrids)
        hook(name, &TFrm_Cards::CardCellBrush);
    for (const char *name : kClientGrids)
        hook(name, &TFrm_Cards::ClientCellBrush);
    for (const char *name : kGroupGrids)
        hook(name, &TFrm_Cards::GroupCellBrush);
}

// --- detail panels -----------------------------------------------------------------------------

// The scheme of the current card (name in bold, description), its current
// bonus, the previous month's bonus or its discount percent, its maximum
// bonus and its description, under a card list.
TCardDetailPanel TFrm_Cards::CreateDetailPanel(TWinControl *parent, const char *name, TDataSource *source, int number)
{
    TCardDetailPanel detail;
    const QString suffix = QString::number(number);
    const auto named = [&suffix](QObject *object, const char *base) {
        object->setObjectName(QLatin1String(base) + suffix);
    };
    detail.Panel = new TPanel(this, parent);
    detail.Panel->setObjectName(QLatin1String(name));
    detail.Panel->SetAlign(alBottom);
    detail.Panel->SetCaption(QString());
    detail.Body = new TPanel(this, detail.Panel);
    named(detail.Body, "PanelCrd_DetailBody");
    detail.Body->SetAlign(alClient);
    detail.Body->SetBevelOuter(bvNone);
    detail.Body->SetCaption(QString());

    const auto edit = [&](const char *base, const QString &field) {
        auto *result = new TDBEdit(this, detail.Body);
        named(result, base);
        result->SetReadOnly(true);
        result->SetDataSource(source);
        result->SetDataField(field);
        return result;
    };
    const auto label = [&](const char *base, const QString &caption) {
        auto *result = new TLabel(this, detail.Body);
        named(result, base);
        result->SetCaption(caption);
        return result;
    };
    detail.SchemeName = edit("DBEditQelTypeName", QStringLiteral("QEL_TYPE_NAME"));
    detail.SchemeName->Font()->SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
    detail.SchemeDescription = edit("DBEditQelTypeDescription", QStringLiteral("QEL_TYPE_DESCRIPTION"));
    auto *currentLabel = label("lblCurrentBonus", QStringLiteral("Текущий бонус :"));
    detail.CurrentBonus = edit("DBEditCurrentBonus", QStringLiteral("CURRENT_BONUS"));
    detail.MiddleLabel = label("lblDiscount", ResStr(rstr_DiscountPercent) + QStringLiteral(" :"));
    detail.Middle = edit("DBEditDiscount", QStringLiteral("DISCONT_PERCENT"));
    auto *maxLabel = label("lblMaxBonus", QStringLiteral("Макс. бонус :"));
    detail.MaxBonus = edit("DBEditMaxBonus", QStringLiteral("MAX_BONUS"));
    detail.Description = edit("DBEditDescription", QStringLiteral("DESCRIPTION"));

    QGridLayout *layout = SetGridLayout(detail.Body, 4);
    AddControl(layout, detail.SchemeName, 0, 0, 1, 6);
    AddControl(layout, detail.SchemeDescription, 1, 0, 1, 6);
    int column = 0;
    for (TControl *control : std::initializer_list<TControl *>{currentLabel, detail.CurrentBonus, detail.MiddleLabel,
                                                               detail.Middle, maxLabel, detail.MaxBonus})
        AddControl(layout, control, 2, column++);
    AddControl(layout, detail.Description, 3, 0, 1, 6);
    for (int stretching : {1, 3, 5})
        layout->setColumnStretch(stretching, 1);
    layout->activate();
    detail.Panel->SetHeight(detail.Body->Widget()->minimumSizeHint().height() + 4);
    return detail;
}

void TFrm_Cards::CreateDetailPanels()
{
    m_detail1 = CreateDetailPanel(TS_CRD, "PanelCrd_Detail1", dsCards, 1);
    m_detail2 = CreateDetailPanel(TS_CLNT, "PanelCrd_Detail2", dsClientCards, 2);
    PanelCrd_Detail1 = m_detail1.Panel;
    PanelCrd_Detail2 = m_detail2.Panel;
    for (TOraQuery *query : {OraQuery1, OraQueryClientCards}) {
        const TEvent<TDataSet *> previous = query->AfterScroll;
        query->AfterScroll = TEvent<TDataSet *>(this, [this, previous](TDataSet *dataSet) {
            if (previous)
                previous(dataSet);
            // A walk with the list's controls off (gathering the objects of a
            // run) leaves the panel as it is; it follows once the controls
            // are back, as the bound edits do.
            if (dataSet->ControlsDisabled())
                DetailOf(dataSet).Behind = true;
            else
                CardScrolled(dataSet);
        });
        connect(query, &TDataSet::dataEvent, this, [this, query](TDataEvent event, TField *) {
            TCardDetailPanel &detail = DetailOf(query);
            if (event == deDataSetChange && detail.Behind && !query->ControlsDisabled())
                CardScrolled(query);
        });
    }
}

TCardDetailPanel &TFrm_Cards::DetailOf(const TDataSet *dataSet)
{
    return dataSet == OraQuery1 ? m_detail1 : m_detail2;
}

// The second panel goes under the client cards, on the right of the client
// list: into the panel that holds them, which is made when they have none.
void TFrm_Cards::PlaceDetailPanels()
{
    TWinControl *holder = DBGridCardClient->Parent();
    if (holder == TS_CLNT) {
        auto *panel = new TPanel(this, TS_CLNT);
        panel->setObjectName(QStringLiteral("PanelClientCards"));
        panel->SetAlign(alClient);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(QString());
        DBGridCardClient->SetParent(panel);
        holder = panel;
    }
    PanelCrd_Detail2->SetParent(holder);
}

void TFrm_Cards::MakeDetailPanelsCollapsible()
{
    for (TCardDetailPanel *detail : {&m_detail1, &m_detail2}) {
        detail->Strip = CreateTopControlPanel(detail->Panel, ResStr(rstr_Information), ResStr(rstr_DetailInfoToCard));
        detail->Strip->Collapse();
    }
}

TTopControlPanel *TFrm_Cards::DetailStrip(int number) const
{
    return number == 1 ? m_detail1.Strip : m_detail2.Strip;
}

const TCardDetailPanel &TFrm_Cards::DetailPanel(int number) const
{
    return number == 1 ? m_detail1 : m_detail2;
}

// After a card list scrolls: the caption again, and under the bonus the
// previous month's bonus for the scheme of kind 3, the discount percent for
// any other.
namespace {

// The caption of a detail panel's middle value, "<name> :", made once per
// name and language (a move of the list asks for it).
const QString &MiddleCaption(const TResString &name, bool russian)
{
    struct TMade {
        const TResString *name = nullptr;
        bool russian = false;
        QString caption;
    };
    static std::array<TMade, 2> made;
    static size_t next = 0;
    for (const TMade &m : made) {
        if (m.name == &name && m.russian == russian)
            return m.caption;
    }
    TMade &m = made[next];
    next = (next + 1) % made.size();
    m = {&name, russian, ResStr(name) + QStringLiteral(" :")};
    return m.caption;
}

} // namespace

void TFrm_Cards::CardScrolled(TDataSet *dataSet)
{
    TCardDetailPanel &detail = DetailOf(dataSet);
    detail.Behind = false;
    UpdateTopPanel();
    if (!detail.Middle || !dataSet->Active() || dataSet->IsEmpty())
        return;
    TField *type = dataSet->FindField(QStringLiteral("QEL_TYPE"));
    const bool previousMonth = type && !type->IsNull() && type->AsInteger() == 3;
    // Mostly the same as for the row before: a label that already reads so is
    // left as it is. The language is the one the top panel has just read.
    const QString &caption =
        MiddleCaption(previousMonth ? rstr_BonusPrevMonth : rstr_DiscountPercent, TopPanelRussian());
    if (detail.MiddleLabel->Caption() != caption)
        detail.MiddleLabel->SetCaption(caption);
    detail.Middle->SetDataField(previousMonth ? QStringLiteral("OLD_BONUS") : QStringLiteral("DISCONT_PERCENT"));
}
