/*
 * Implements the panel, bevel, splitter and radio group controls on small Qt widgets that draw
 * them. Each setter stores the property in a field, pushes it into the widget, then repaints or
 * re-lays out. The splitter widget turns mouse drags into pixel deltas and passes them to
 * TSplitter::MoveBy. MoveBy resizes the control aligned on the same side just before the splitter,
 * then realigns the parent. A radio group keeps its items in RadioGroupItems: each change there,
 * or the end of the outermost update, rebuilds the group's radio buttons to match. The buttons
 * report clicks back to the group by their index.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Translation.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

class PanelWidget : public QFrame {
public:
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (caption.isEmpty())
            return;
        QPainter painter(this);
        // The caption is inset 2 pixels on each side within the frame and always centred
        // vertically; only the horizontal placement follows the alignment.
        painter.drawText(contentsRect().adjusted(2, 0, -2, 0), alignment | Qt::AlignVCenter, caption);
    }
};

class BevelWidget : public QWidget {
public:
    TBevelShape shape = bsBox;
    TBevelStyle style = bsLowered;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (shape == bsSpacer)
            return;
        QPainter painter(this);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        // Lowered draws the dark line first, at the top or left, and the light one second; raised
        // swaps the two colours.
        const QColor first = style == bsLowered ? dark : light;
        const QColor second = style == bsLowered ? light : dark;
        // w and h are the last pixel column and row, so the lines land on the widget's own edges.
        const int w = width() - 1;
        const int h = height() - 1;
        auto line = [&](int x1, int y1, int x2, int y2, const QColor &color) {
            painter.setPen(color);
            painter.drawLine(x1, y1, x2, y2);
        };
        switch (shape) {
        case bsTopLine:
            line(0, 0, w, 0, first);
            line(0, 1, w, 1, second);
            break;
        case bsBottomLine:
            line(0, h - 1, w, h - 1, first);
            line(0, h, w, h, second);
            break;
        case bsLeftLine:
            line(0, 0, 0, h, first);
            line(1, 0, 1, h, second);
            break;
        case bsRightLine:
            line(w - 1, 0, w - 1, h, first);
            line(w, 0, w, h, second);
            break;
        // The two outlines are one pixel apart, the second shifted down and right.
        case bsFrame:
            painter.setPen(first);
            painter.drawRect(0, 0, w - 1, h - 1);
            painter.setPen(second);
            painter.drawRect(1, 1, w - 1, h - 1);
            break;
        // This branch covers bsBox: the top and left edges in the first colour, the bottom and
        // right edges in the second.
        default:
            line(0, 0, w, 0, first);
            line(0, 0, 0, h, first);
            line(0, h, w, h, second);
            line(w, 0, w, h, second);
            break;
        }
    }
};

class SplitterWidget : public QWidget {
public:
    explicit SplitterWidget(TSplitter *splitter)
        : m_splitter(splitter)
    {
    }

protected:
    // Global positions are used because the splitter itself moves as the control it resizes
    // changes size, which would shift local coordinates under the mouse.
    void mousePressEvent(QMouseEvent *event) override { m_last = event->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !m_splitter)
            return;
        const QPoint now = event->globalPosition().toPoint();
        // A bar aligned left or right is dragged sideways and uses the x difference; a bar aligned
        // top or bottom uses the y difference.
        const bool vertical = m_splitter->Align() == alLeft || m_splitter->Align() == alRight;
        const int delta = vertical ? now.x() - m_last.x() : now.y() - m_last.y();
        // m_last advances on every move, so each event passes only the increment since the
        // previous one.
        m_last = now;
        RunUserEvent([this, delta] {
            // The guarded pointer is checked again inside the callback, since it clears if the
            // splitter is destroyed in between.
            if (m_splitter)
                m_splitter->MoveBy(delta);
        });
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // OnMoved fires on every release, even when no drag happened after the press.
        RunUserEvent([this] {
            if (m_splitter)
                m_splitter->OnMoved(m_splitter);
        });
    }

private:
    QPointer<TSplitter> m_splitter;
    QPoint m_last;
};

} // namespace

// Items of a radio group: kept in a list; every change rebuilds the buttons.
class RadioGroupItems : public TStringList {
public:
    explicit RadioGroupItems(TCustomRadioGroup *group)
        : m_group(group)
    {
    }
    void Put(int index, const QString &text) override
    {
        // Items are translated as they are stored, then the buttons are rebuilt unless an update
        // is open.
        TStringList::Put(index, TranslateIncoming(m_group, TTextKind::Item, text));
        changed();
    }
    void Insert(int index, const QString &text, const QVariant &object) override
    {
        TStringList::Insert(index, TranslateIncoming(m_group, TTextKind::Item, text), object);
        changed();
    }
    void Delete(int index) override
    {
        TStringList::Delete(index);
        changed();
    }
    void Clear() override
    {
        TStringList::Clear();
        changed();
    }
    void BeginUpdate() override { ++m_updates; }
    void EndUpdate() override
    {
        // Updates nest: only the outermost EndUpdate rebuilds, and an EndUpdate without a matching
        // BeginUpdate is ignored.
        if (m_updates > 0 && --m_updates == 0)
            changed();
    }

private:
    void changed()
    {
        if (m_updates == 0)
            m_group->rebuildButtons();
    }
    TCustomRadioGroup *m_group;
    int m_updates = 0;
};

// --- TCustomPanel ------------------------------------------------------------

TCustomPanel::TCustomPanel(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *panel = new PanelWidget;
    panel->resize(185, 41);
    panel->setAutoFillBackground(true);
    SetWidget(panel);
    updateFrame();
    SetParent(parent);
}

void TCustomPanel::ApplyCaption(const QString &caption)
{
    if (auto *panel = static_cast<PanelWidget *>(Widget())) {
        panel->caption = StripHotkey(caption);
        panel->update();
    }
}

void TCustomPanel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    updateFrame();
}

void TCustomPanel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    updateFrame();
}

void TCustomPanel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (auto *panel = static_cast<PanelWidget *>(Widget())) {
        // taCenter, and any value other than the two justified ones, centres the caption.
        panel->alignment = alignment == taLeftJustify    ? Qt::AlignLeft
                           : alignment == taRightJustify ? Qt::AlignRight
                                                         : Qt::AlignHCenter;
        panel->update();
    }
}

void TCustomPanel::updateFrame()
{
    auto *panel = static_cast<QFrame *>(Widget());
    if (!panel)
        return;
    // Only one frame style can be shown. The outer bevel wins, and the inner one is used only when
    // the outer is bvNone; for example, outer bvNone with inner bvLowered gives a sunken panel.
    const TBevelCut cut = m_bevelOuter != bvNone ? m_bevelOuter : m_bevelInner;
    switch (cut) {
    case bvRaised: panel->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case bvLowered: panel->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    default: panel->setFrameStyle(QFrame::NoFrame); break;
    }
    panel->setLineWidth(1);
    // The frame takes up contents space, so children are realigned after every style change.
    Realign();
}

// --- TBevel ------------------------------------------------------------------

TBevel::TBevel(QObject *owner, TWinControl *parent)
    : TControl(owner)
{
    auto *bevel = new BevelWidget;
    bevel->resize(50, 50);
    SetWidget(bevel);
    SetParent(parent);
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    if (auto *bevel = static_cast<BevelWidget *>(Widget())) {
        bevel->shape = shape;
        bevel->update();
    }
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_style = style;
    if (auto *bevel = static_cast<BevelWidget *>(Widget())) {
        bevel->style = style;
        bevel->update();
    }
}

// --- TSplitter ---------------------------------------------------------------

TSplitter::TSplitter(QObject *owner, TWinControl *parent)
    : TControl(owner)
{
    auto *widget = new SplitterWidget(this);
    widget->resize(3, 100);
    SetWidget(widget);
    // A new splitter is 3 pixels wide and aligned left until told otherwise.
    SetAlign(alLeft);
    SetParent(parent);
}

TControl *TSplitter::ResizeControl() const
{
    TWinControl *parent = Parent();
    if (!parent)
        return nullptr;
    TControl *candidate = nullptr;
    // Only controls listed before the splitter count, and the last visible one with the same
    // alignment wins. For example, with [Panel alLeft, Tree alLeft, Splitter alLeft] the target is
    // Tree; hidden controls are skipped.
    for (const auto &control : parent->ControlList()) {
        if (control == this)
            break;
        if (control && control->Visible() && control->Align() == Align())
            candidate = control;
    }
    return candidate;
}

void TSplitter::MoveBy(int delta)
{
    TControl *target = ResizeControl();
    if (!target || delta == 0)
        return;
    // For left and top, a drag right or down enlarges the target; for right and bottom, the same
    // drag shrinks it. For example, a right-aligned target 35 wide with m_minSize 30 and delta +10
    // ends at 30, not 25.
    switch (Align()) {
    case alLeft: target->SetWidth(std::max(m_minSize, target->Width() + delta)); break;
    case alRight: target->SetWidth(std::max(m_minSize, target->Width() - delta)); break;
    case alTop: target->SetHeight(std::max(m_minSize, target->Height() + delta)); break;
    case alBottom: target->SetHeight(std::max(m_minSize, target->Height() - delta)); break;
    // Any other alignment leaves the target and the layout untouched.
    default: return;
    }
    // Realigning the parent moves the splitter and its neighbours to follow the new size.
    if (Parent())
        Parent()->Realign();
}

// --- TCustomRadioGroup -------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
    , m_items(std::make_unique<RadioGroupItems>(this))
{
    auto *box = new QGroupBox;
    box->resize(185, 105);
    SetWidget(box);
    applyMargins();
    SetParent(parent);
}

void TCustomRadioGroup::applyMargins()
{
    // The buttons start below the title; without one, just inside the frame.
    QWidget *box = Widget();
    if (!box)
        return;
    // Without a caption the top margin is 4; with one it is the font height plus 2. The buttons
    // are rearranged because the contents rect has just changed.
    const int top = Caption().isEmpty() ? 4 : box->fontMetrics().height() + 2;
    box->setContentsMargins(8, top, 8, 4);
    ArrangeButtons();
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // The buttons go first: their clicks must not reach a half-destroyed group.
    for (const auto &button : m_buttons) {
        if (button)
            button->OnClick = nullptr;
    }
}

void TCustomRadioGroup::ApplyCaption(const QString &caption)
{
    if (auto *box = qobject_cast<QGroupBox *>(Widget()))
        box->setTitle(caption);
    applyMargins();
}

TRadioButton *TCustomRadioGroup::Buttons(int index) const
{
    QEL_ASSERT(index >= 0 && index < ButtonCount(),
               QStringLiteral("TCustomRadioGroup.Buttons: index %1 out of range").arg(index));
    return m_buttons[static_cast<size_t>(index)];
}

void TCustomRadioGroup::SetColumns(int columns)
{
    // Columns stay between 1 and 16, so ArrangeButtons never divides by zero.
    m_columns = std::clamp(columns, 1, 16);
    ArrangeButtons();
}

void TCustomRadioGroup::SetItemIndex(int index)
{
    // An index outside the items becomes -1, meaning no selection; for example, 5 with 3 items
    // gives -1.
    if (index < -1 || index >= m_items->Count())
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    // While m_updating is set, the checks made by SetChecked are not taken as user clicks; OnClick
    // fires once afterwards.
    m_updating = true;
    for (int i = 0; i < ButtonCount(); ++i) {
        if (m_buttons[static_cast<size_t>(i)])
            m_buttons[static_cast<size_t>(i)]->SetChecked(i == index);
    }
    m_updating = false;
    OnClick(this);
}

void TCustomRadioGroup::buttonClicked(int index)
{
    // Clicks raised by the group's own updates, and clicks on the button already selected, change
    // nothing and raise no OnClick.
    if (m_updating || index == m_itemIndex)
        return;
    m_itemIndex = index;
    OnClick(this);
}

void TCustomRadioGroup::rebuildButtons()
{
    m_updating = true;
    // Buttons are removed and added only at the end, so every remaining button keeps the index
    // captured in its click handler.
    while (ButtonCount() > m_items->Count()) {
        QPointer<TRadioButton> last = m_buttons.back();
        m_buttons.pop_back();
        if (last)
            last->Free();
    }
    while (ButtonCount() < m_items->Count()) {
        auto *button = new TRadioButton(this, this);
        // The buttons are the group's own parts, not components of their own
        // (their texts come from the group's items).
        MarkInternal(button);
        const int index = ButtonCount();
        button->OnClick = TNotifyEvent(this, [this, index](QObject *) { buttonClicked(index); });
        m_buttons.emplace_back(button);
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        TRadioButton *button = m_buttons[static_cast<size_t>(i)];
        // Items were translated on the way into the list, so captions are set without translating
        // them again.
        button->SetCaptionRaw(m_items->Get(i));
        button->SetChecked(i == m_itemIndex);
    }
    // When the items shrink past the selection, the index is cleared to -1; the loop above has
    // already left every button unchecked for it.
    if (m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    m_updating = false;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons()
{
    QWidget *box = Widget();
    if (!box || m_buttons.empty())
        return;
    const QRect area = box->contentsRect();
    const int count = ButtonCount();
    // Buttons fill column by column. For example, 5 items in 2 columns give 3 rows: items 0 to 2
    // go in column 0, and items 3 and 4 in column 1, rows 0 and 1.
    const int rows = (count + m_columns - 1) / m_columns;
    const int columnWidth = area.width() / m_columns;
    const int rowHeight = std::max(1, area.height() / std::max(1, rows));
    for (int i = 0; i < count; ++i) {
        TRadioButton *button = m_buttons[static_cast<size_t>(i)];
        if (!button)
            continue;
        const int column = i / rows;
        const int row = i % rows;
        // Button height is capped at 20 pixels and centred vertically within its row.
        const int height = std::min(rowHeight, 20);
        button->SetBounds(area.x() + column * columnWidth, area.y() + row * rowHeight + (rowHeight - height) / 2,
                          columnWidth, height);
    }
}

bool TCustomRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    const bool result = TWinControl::eventFilter(watched, event);
    // Every resize of the group's widget rearranges the buttons; the base filter's result is
    // passed on unchanged.
    if (watched == Widget() && event->type() == QEvent::Resize)
        ArrangeButtons();
    return result;
}
