/*
 * Wraps Qt widgets as Delphi-style controls: each constructor creates the Qt widget, passes it to
 * SetWidget, then calls SetParent. Changes made from code set a flag (m_changingByCode,
 * m_settingValue) around the widget call, so the signal handlers do not raise user events; changes
 * by the user go through RunUserEvent. A tab sheet registers with its page control, which keeps
 * m_pages in the same order as the QTabWidget's tabs, so a page's index is also its tab index. The
 * tool bar places its buttons itself and redoes the layout after each property change and each
 * resize.
 */
#include "vcl/ComCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/Translation.h"

#include "rtl/UserLocale.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <climits>

// --- TTabSheet ---------------------------------------------------------------

TTabSheet::TTabSheet(QObject *owner)
    : TWinControl(owner)
{
    // This plain widget becomes the content added as the sheet's tab.
    SetWidget(new QWidget);
}

void TTabSheet::SetPageControl(TPageControl *pageControl) { SetParent(pageControl); }

void TTabSheet::SetParent(TWinControl *parent)
{
    // Re-setting the same parent would remove the page and add it again, moving its tab to the
    // end.
    if (parent == Parent())
        return;
    // The sheet leaves the old control before m_pageControl changes, because removePage finds the
    // page through PageIndex, which searches m_pageControl.
    if (m_pageControl)
        m_pageControl->removePage(this);
    // A parent that is not a page control leaves m_pageControl null, so the sheet is in no tab
    // row.
    m_pageControl = qobject_cast<TPageControl *>(parent);
    TWinControl::SetParent(parent);
    if (m_pageControl)
        m_pageControl->addPage(this);
}

void TTabSheet::SetTabVisible(bool visible)
{
    m_tabVisible = visible;
    // m_tabVisible is kept even without a page control; addPage applies it when the sheet is
    // added.
    if (m_pageControl && m_pageControl->tabs() && PageIndex() >= 0)
        m_pageControl->tabs()->setTabVisible(PageIndex(), visible);
}

// A linear search; the position equals the tab index because addPage and removePage change m_pages
// and the tabs together.
int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    for (int i = 0; i < m_pageControl->PageCount(); ++i) {
        if (m_pageControl->Pages(i) == this)
            return i;
    }
    return -1;
}

void TTabSheet::ApplyCaption(const QString &caption)
{
    // Outside a page control the caption takes effect later, when addPage reads Caption().
    if (m_pageControl && m_pageControl->tabs() && PageIndex() >= 0)
        m_pageControl->tabs()->setTabText(PageIndex(), caption);
}

// --- TPageControl ------------------------------------------------------------

TPageControl::TPageControl(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *tabs = new QTabWidget;
    tabs->resize(289, 193);
    SetWidget(tabs);
    // Code-driven or out-of-range changes only record m_lastIndex. A user switch asks OnChanging
    // and goes back to m_lastIndex if refused.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_changingByCode || index < 0 || index >= PageCount()) {
            m_lastIndex = index;
            return;
        }
        RunUserEvent([this, index] {
            bool allow = true;
            OnChanging(this, allow);
            // A refusal is undone only when m_lastIndex is a valid page; otherwise the switch
            // stands and OnChange runs. The flag keeps the reverting setCurrentIndex from entering
            // this handler as a user change.
            if (!allow && m_lastIndex >= 0 && m_lastIndex < PageCount()) {
                m_changingByCode = true;
                this->tabs()->setCurrentIndex(m_lastIndex);
                m_changingByCode = false;
                return;
            }
            m_lastIndex = index;
            OnChange(this);
        });
    });
    SetTabStop(true);
    SetParent(parent);
}

QTabWidget *TPageControl::tabs() const { return qobject_cast<QTabWidget *>(Widget()); }

TTabSheet *TPageControl::Pages(int index) const
{
    QEL_ASSERT(index >= 0 && index < PageCount(), QStringLiteral("TPageControl.Pages: index %1 out of range").arg(index));
    return m_pages[static_cast<size_t>(index)];
}

void TPageControl::addPage(TTabSheet *page)
{
    // The page is appended to m_pages in the same order addTab appends its tab, keeping Pages(i)
    // and tab i aligned.
    m_pages.emplace_back(page);
    if (QTabWidget *t = tabs()) {
        // Adding the first tab makes it current and emits currentChanged; the flag keeps that from
        // running OnChanging or OnChange.
        m_changingByCode = true;
        const int index = t->addTab(page->Widget(), page->Caption());
        t->setTabVisible(index, page->TabVisible());
        m_changingByCode = false;
        // Adding can change the current tab, so m_lastIndex is re-read from the widget.
        m_lastIndex = t->currentIndex();
    }
}

void TPageControl::removePage(TTabSheet *page)
{
    const int index = page->PageIndex();
    if (index < 0)
        return;
    // The erase shifts later pages down one place, just as removeTab does to the tabs.
    m_pages.erase(m_pages.begin() + index);
    if (QTabWidget *t = tabs()) {
        m_changingByCode = true;
        t->removeTab(index);
        m_changingByCode = false;
        m_lastIndex = t->currentIndex();
    }
}

TTabSheet *TPageControl::ActivePage() const
{
    const int index = ActivePageIndex();
    // No current tab (-1) gives nullptr.
    return index >= 0 ? Pages(index) : nullptr;
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    // A null page, or one that is not on this control, is ignored.
    const int index = page ? page->PageIndex() : -1;
    if (index >= 0)
        SetActivePageIndex(index);
}

int TPageControl::ActivePageIndex() const
{
    QTabWidget *t = tabs();
    return t ? t->currentIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    QTabWidget *t = tabs();
    // An out-of-range index is ignored without any event.
    if (!t || index < 0 || index >= PageCount())
        return;
    // The flag makes the resulting currentChanged record the index only, with no OnChanging or
    // OnChange.
    m_changingByCode = true;
    t->setCurrentIndex(index);
    m_changingByCode = false;
    m_lastIndex = index;
}

int TPageControl::VisibleTabCount() const
{
    int count = 0;
    for (const auto &page : m_pages) {
        // A QPointer entry is null once its sheet is destroyed; it is not counted.
        if (page && page->TabVisible())
            ++count;
    }
    return count;
}

bool TPageControl::SelectPage(TTabSheet *page)
{
    const int index = page ? page->PageIndex() : -1;
    // Returns false without calling any handler when the page is not here or is already active.
    if (index < 0 || index == ActivePageIndex())
        return false;
    bool allow = true;
    OnChanging(this, allow);
    if (!allow)
        return false;
    // The switch goes through the code path, which raises no events, so OnChange below runs
    // exactly once.
    SetActivePageIndex(index);
    OnChange(this);
    return true;
}

// --- TToolBar ----------------------------------------------------------------

TToolBar::TToolBar(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    // A QFrame so SetEdgeBorders can draw a panel frame.
    auto *frame = new QFrame;
    frame->resize(150, 29);
    SetWidget(frame);
    SetAlign(alTop);
    SetParent(parent);
}

void TToolBar::SetImages(TImageList *images)
{
    // Drops the old list's connection so changes to it no longer refresh this bar.
    QObject::disconnect(m_imagesChanged);
    m_images = images;
    // Images loaded into the list later (a window's glyphs come after its
    // buttons) reach the buttons too.
    if (images)
        m_imagesChanged = connect(images, &TImageList::Changed, this, [this] { RefreshButtons(); });
    RefreshButtons();
}

void TToolBar::RefreshButtons()
{
    // Hidden buttons are refreshed here too; ArrangeButtons reaches only the visible ones.
    for (const auto &control : ControlList())
        if (auto *button = qobject_cast<TToolButton *>(control.data()))
            button->UpdateLook();
    ArrangeButtons();
}

void TToolBar::SetButtonWidth(int width)
{
    m_buttonWidth = width;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int height)
{
    m_buttonHeight = height;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool flat)
{
    m_flat = flat;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool show)
{
    m_showCaptions = show;
    ArrangeButtons();
}

void TToolBar::SetEdgeBorders(TEdgeBorders borders)
{
    m_edgeBorders = borders;
    if (auto *frame = qobject_cast<QFrame *>(Widget())) {
        // Any nonzero set of edge bits gives the same raised panel; the single edges are not told
        // apart.
        frame->setFrameStyle(borders ? QFrame::StyledPanel | QFrame::Raised : QFrame::NoFrame);
    }
    ArrangeButtons();
}

void TToolBar::ArrangeButtons()
{
    QWidget *frame = Widget();
    if (!frame)
        return;
    // Each control sits at the top of the content area, all at one height, and x grows by each
    // width with no wrapping. With x starting at 0: a button at 0 (width 23), a separator at 23
    // (width 8), a button at 31.
    const QRect area = frame->contentsRect();
    int x = area.x();
    for (const auto &control : ControlList()) {
        // Hidden or destroyed controls take no room.
        if (!control || !control->Visible())
            continue;
        auto *button = qobject_cast<TToolButton *>(control.data());
        if (button) {
            button->UpdateLook();
            const bool separator = button->Style() == tbsSeparator || button->Style() == tbsDivider;
            // Separators and dividers always take 8 pixels, whatever the button width.
            int width = separator ? 8 : m_buttonWidth;
            // A button that shows its caption (the bar shows captions, or the
            // button has no image) keeps the room of its text at every arrangement.
            const auto *shown = qobject_cast<const QToolButton *>(button->Widget());
            if (!separator && shown && (m_showCaptions || !shown->text().isEmpty()))
                width = std::max(width, shown->sizeHint().width());
            button->SetBounds(x, area.y(), width, m_buttonHeight);
            x += width;
            continue;
        }
        // Other controls keep their own width but take the bar's button height.
        control->SetBounds(x, area.y(), control->Width(), m_buttonHeight);
        x += control->Width();
    }
}

bool TToolBar::eventFilter(QObject *watched, QEvent *event)
{
    // The base filter's result is passed on; a resize changes contentsRect, so the controls are
    // placed again.
    const bool result = TWinControl::eventFilter(watched, event);
    if (watched == Widget() && event->type() == QEvent::Resize)
        ArrangeButtons();
    return result;
}

// --- TToolButton -------------------------------------------------------------

TToolButton::TToolButton(QObject *owner, TToolBar *toolBar)
    : TControl(owner)
{
    auto *button = new QToolButton;
    // A tool button takes no keyboard focus when clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(23, 22);
    SetWidget(button);
    // A click goes through Click(), so check buttons toggle before OnClick runs.
    connect(button, &QToolButton::clicked, this, [this] { RunUserEvent([this] { Click(); }); });
    SetParent(toolBar);
}

TToolBar *TToolButton::ToolBar() const { return qobject_cast<TToolBar *>(Parent()); }

void TToolButton::SetParent(TWinControl *parent)
{
    TControl::SetParent(parent);
    if (TToolBar *bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    m_style = style;
    if (TToolBar *bar = ToolBar())
        bar->ArrangeButtons();
    else
        UpdateLook();
}

void TToolButton::SetImageIndex(int index)
{
    m_imageIndex = index;
    UpdateLook();
}

void TToolButton::SetDown(bool down)
{
    m_down = down;
    // Pressing a grouped button releases every other grouped, pressed sibling on the same parent.
    if (down && m_grouped && Parent()) {
        for (const auto &control : Parent()->ControlList()) {
            auto *other = qobject_cast<TToolButton *>(control.data());
            // m_down is set directly, not through SetDown, so releasing a sibling starts no
            // further group pass.
            if (other && other != this && other->Grouped() && other->m_down) {
                other->m_down = false;
                other->UpdateLook();
            }
        }
    }
    UpdateLook();
}

void TToolButton::Click()
{
    // Disabled buttons, separators and dividers ignore clicks and raise no event.
    if (!Enabled() || m_style == tbsSeparator || m_style == tbsDivider)
        return;
    if (m_style == tbsCheck)
        SetDown(m_grouped ? true : !m_down);
    TControl::Click();
}

// The argument is unused; UpdateLook reads Caption() itself.
void TToolButton::ApplyCaption(const QString &)
{
    UpdateLook();
    ApplyHint();
}

void TToolButton::ApplyHint()
{
    if (QWidget *button = Widget())
        button->setToolTip(Hint().isEmpty() ? StripHotkey(Caption()) : Hint());
}

void TToolButton::ActionChanged()
{
    TControl::ActionChanged();
    if (TAction *action = Action()) {
        // While an action is attached, its image index and checked state replace the button's own.
        m_imageIndex = action->ImageIndex();
        m_down = action->Checked();
    }
    UpdateLook();
}

void TToolButton::UpdateLook()
{
    auto *button = qobject_cast<QToolButton *>(Widget());
    if (!button)
        return;
    TToolBar *bar = ToolBar();
    const bool separator = m_style == tbsSeparator || m_style == tbsDivider;
    // Separators are always drawn auto-raised, so they show no button border.
    button->setAutoRaise(separator || (bar && bar->Flat()));
    button->setEnabled(!separator && Enabled());
    TImageList *images = bar ? bar->Images() : nullptr;
    button->setIcon(!separator && images && m_imageIndex >= 0 ? images->Icon(m_imageIndex) : QIcon());
    // Text shows when there is no bar, when the bar shows captions, or when no icon was found. For
    // example, ShowCaptions false with image index -1 gives a null icon, so the caption shows as
    // text only.
    const bool showText = !separator && (!bar || bar->ShowCaptions() || button->icon().isNull());
    button->setText(showText ? Caption() : QString());
    button->setToolButtonStyle(showText && !button->icon().isNull() ? Qt::ToolButtonTextUnderIcon
                               : showText                            ? Qt::ToolButtonTextOnly
                                                                     : Qt::ToolButtonIconOnly);
    button->setCheckable(m_style == tbsCheck);
    button->setChecked(m_down);
}

// --- TProgressBar ------------------------------------------------------------

TProgressBar::TProgressBar(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    // The range 0 to 100 matches the defaults of m_min and m_max.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->resize(150, 16);
    SetWidget(bar);
    SetParent(parent);
}

void TProgressBar::SetMin(int min)
{
    m_min = min;
    if (auto *bar = qobject_cast<QProgressBar *>(Widget()))
        bar->setMinimum(min);
    // The position is clamped again into the new range.
    SetPosition(m_position);
}

void TProgressBar::SetMax(int max)
{
    m_max = max;
    if (auto *bar = qobject_cast<QProgressBar *>(Widget()))
        bar->setMaximum(max);
    SetPosition(m_position);
}

void TProgressBar::SetPosition(int position)
{
    // The upper bound is max(m_min, m_max), so std::clamp never gets a high below the low. With
    // min 50 and max 20, both 10 and 80 become 50.
    m_position = std::clamp(position, m_min, std::max(m_min, m_max));
    if (auto *bar = qobject_cast<QProgressBar *>(Widget()))
        bar->setValue(m_position);
}

// --- TStatusBar --------------------------------------------------------------

TStatusBar::TStatusBar(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    widget->resize(200, 19);
    SetWidget(widget);
    SetAlign(alBottom);
    SetParent(parent);
}

int TStatusBar::AddPanel(const QString &text, int width)
{
    // The text is translated once on entry, and the translated form is stored.
    m_texts.push_back(TranslateIncoming(this, TTextKind::Caption, text));
    m_widths.push_back(width);
    rebuild();
    // The new panel is always the last one.
    return PanelCount() - 1;
}

QString TStatusBar::PanelText(int index) const
{
    QEL_ASSERT(index >= 0 && index < PanelCount(), QStringLiteral("TStatusBar.PanelText: index %1 out of range").arg(index));
    return m_texts[static_cast<size_t>(index)];
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    QEL_ASSERT(index >= 0 && index < PanelCount(), QStringLiteral("TStatusBar.SetPanelText: index %1 out of range").arg(index));
    m_texts[static_cast<size_t>(index)] = TranslateIncoming(this, TTextKind::Caption, text);
    rebuild();
}

int TStatusBar::PanelWidth(int index) const
{
    QEL_ASSERT(index >= 0 && index < PanelCount(), QStringLiteral("TStatusBar.PanelWidth: index %1 out of range").arg(index));
    return m_widths[static_cast<size_t>(index)];
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    QEL_ASSERT(index >= 0 && index < PanelCount(), QStringLiteral("TStatusBar.SetPanelWidth: index %1 out of range").arg(index));
    m_widths[static_cast<size_t>(index)] = width;
    rebuild();
}

void TStatusBar::rebuild()
{
    QWidget *widget = Widget();
    if (!widget)
        return;
    auto *layout = static_cast<QHBoxLayout *>(widget->layout());
    // Each layout item and its label are deleted; takeAt(0) repeats until the layout is empty.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto addLabel = [&](const QString &text, int width, bool last) {
        auto *label = new QLabel(text);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The last label gets no fixed width and stretch 1, so it fills the rest of the bar.
        if (!last)
            label->setFixedWidth(width);
        layout->addWidget(label, last ? 1 : 0);
    };
    // In simple mode only m_simpleText shows, and the panels are left out.
    if (m_simplePanel) {
        addLabel(m_simpleText, 0, true);
        return;
    }
    for (int i = 0; i < PanelCount(); ++i)
        addLabel(m_texts[static_cast<size_t>(i)], m_widths[static_cast<size_t>(i)], i == PanelCount() - 1);
}

// --- TDateTimePicker ---------------------------------------------------------

namespace {
// Only "tt" is rewritten; for example "hh:mm tt" becomes "hh:mm AP", and every other letter passes
// through unchanged.
QString toQtFormat(const QString &format)
{
    QString result = format;
    result.replace(QLatin1String("tt"), QLatin1String("AP"));
    return result;
}
} // namespace

TDateTimePicker::TDateTimePicker(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    // The picker starts at the current date and time.
    auto *edit = new QDateTimeEdit(QDateTime::currentDateTime());
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(UserLocale().dateFormat(QLocale::ShortFormat));
    edit->resize(186, 21);
    SetWidget(edit);
    // Setters set m_settingValue, so only user edits reach OnChange.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_settingValue)
            RunUserEvent([this] { OnChange(this); });
    });
    SetTabStop(true);
    SetParent(parent);
}

QDate TDateTimePicker::Date() const
{
    auto *edit = qobject_cast<QDateTimeEdit *>(Widget());
    return edit ? edit->date() : QDate();
}

void TDateTimePicker::SetDate(const QDate &date)
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(Widget())) {
        m_settingValue = true;
        edit->setDate(date);
        m_settingValue = false;
    }
}

QTime TDateTimePicker::Time() const
{
    auto *edit = qobject_cast<QDateTimeEdit *>(Widget());
    return edit ? edit->time() : QTime();
}

QDateTime TDateTimePicker::DateTime() const
{
    auto *edit = qobject_cast<QDateTimeEdit *>(Widget());
    return edit ? edit->dateTime() : QDateTime();
}

void TDateTimePicker::SetDateTime(const QDateTime &dateTime)
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(Widget())) {
        m_settingValue = true;
        edit->setDateTime(dateTime);
        m_settingValue = false;
    }
}

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    auto *edit = qobject_cast<QDateTimeEdit *>(Widget());
    if (!edit)
        return;
    // Only the date kind offers the calendar popup.
    edit->setCalendarPopup(kind == dtkDate);
    // An explicit Format stays in effect; the kind sets the locale format only when Format is
    // empty.
    if (m_format.isEmpty())
        edit->setDisplayFormat(kind == dtkDate ? UserLocale().dateFormat(QLocale::ShortFormat)
                                               : UserLocale().timeFormat(QLocale::LongFormat));
}

void TDateTimePicker::SetFormat(const QString &format)
{
    m_format = format;
    if (auto *edit = qobject_cast<QDateTimeEdit *>(Widget())) {
        // Clearing the format goes back to the locale format of the current kind through SetKind.
        if (format.isEmpty())
            SetKind(m_kind);
        else
            edit->setDisplayFormat(toQtFormat(format));
    }
}

// --- TSpinEdit ---------------------------------------------------------------

TSpinEdit::TSpinEdit(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner)
{
    auto *spin = new QSpinBox;
    spin->resize(121, 22);
    SetWidget(spin);
    // The initial range comes from the 0 and 0 defaults, so there are no limits.
    applyRange();
    // Every value change, including one from SetValue, calls DoChange.
    connect(spin, &QSpinBox::valueChanged, this, [this] { DoChange(); });
    SetTabStop(true);
    SetParent(parent);
}

int TSpinEdit::Value() const
{
    auto *spin = qobject_cast<QSpinBox *>(Widget());
    return spin ? spin->value() : 0;
}

void TSpinEdit::SetValue(int value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(Widget()))
        spin->setValue(value);
}

void TSpinEdit::SetMinValue(int value)
{
    m_minValue = value;
    applyRange();
}

void TSpinEdit::SetMaxValue(int value)
{
    m_maxValue = value;
    applyRange();
}

void TSpinEdit::applyRange()
{
    auto *spin = qobject_cast<QSpinBox *>(Widget());
    if (!spin)
        return;
    // Both limits at zero mean no limits. Otherwise a maximum below the minimum collapses to it:
    // min 5, max 0 gives the range 5..5.
    if (m_minValue == 0 && m_maxValue == 0)
        spin->setRange(INT_MIN, INT_MAX);
    else
        spin->setRange(m_minValue, std::max(m_minValue, m_maxValue));
}

void TSpinEdit::SetReadOnly(bool readOnly)
{
    TCustomEdit::SetReadOnly(readOnly);
    if (auto *spin = qobject_cast<QSpinBox *>(Widget()))
        spin->setReadOnly(readOnly);
}

void TSpinEdit::SelectAll()
{
    if (auto *spin = qobject_cast<QSpinBox *>(Widget()))
        spin->selectAll();
}

QString TSpinEdit::widgetText() const { return QString::number(Value()); }

void TSpinEdit::setWidgetText(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are trimmed: " 42 " gives 42, while text that is not a number, such as
    // "abc", gives 0.
    const int value = text.trimmed().toInt(&ok);
    SetValue(ok ? value : 0);
}
