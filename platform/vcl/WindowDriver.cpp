#include "vcl/WindowDriver.h"

#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/DBGrids.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

QApplication *EnsureTestApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qel-test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

QObject *FindChild(const QObject *root, const QString &name)
{
    QObject *found = FindComponentDeep(root, name);
    if (!found)
        throw EComponentError(QStringLiteral("FindChild: no component named %1 below %2")
                                  .arg(name, root ? root->objectName() : QStringLiteral("nil")));
    return found;
}

void ClickButton(const QObject *root, const QString &name)
{
    QObject *found = FindChild(root, name);
    if (auto *control = qobject_cast<TControl *>(found)) {
        control->Click();
        return;
    }
    if (auto *item = qobject_cast<TMenuItem *>(found)) {
        item->Click();
        return;
    }
    if (auto *action = qobject_cast<TAction *>(found)) {
        action->Execute();
        return;
    }
    throw EComponentError(QStringLiteral("ClickButton: %1 (%2) cannot be clicked").arg(name, ClassNameOf(found)));
}

void SetEditText(const QObject *root, const QString &name, const QString &text)
{
    QObject *found = FindChild(root, name);
    if (auto *control = qobject_cast<TControl *>(found)) {
        control->SetText(text);
        return;
    }
    throw EComponentError(QStringLiteral("SetEditText: %1 (%2) has no text").arg(name, ClassNameOf(found)));
}

bool SaveWindowPng(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    widget->ensurePolished();
    const QPixmap image = widget->grab();
    return !image.isNull() && image.save(path, "PNG");
}

bool SaveWindowPng(TControl *control, const QString &path)
{
    return control && SaveWindowPng(control->Widget(), path);
}

// --- the no-clipping check ------------------------------------------------------

namespace {

void ActivateLayouts(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            ActivateLayouts(child);
    }
}

// The part of the widget that its parents leave in view, in its own
// coordinates. The content of a scroll area is not cut by it: it scrolls.
QRect ShownRect(const QWidget *widget, const QWidget *window)
{
    QRect shown = widget->rect();
    for (const QWidget *w = widget; w != window && w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (auto *area = qobject_cast<const QScrollArea *>(parent->parentWidget()); area && area->viewport() == parent)
            break;
        shown &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
    }
    return shown;
}

QString Describe(const QWidget *widget, const QString &text, const QSize &needed, const QSize &shown)
{
    const TControl *control = FindControl(widget);
    QString name = widget->objectName();
    if (name.isEmpty() && control)
        name = control->Name();
    return QStringLiteral("%1 %2 \"%3\": needs %4x%5, shown %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), name.isEmpty() ? QStringLiteral("(unnamed)") : name,
             text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(shown.width())
        .arg(shown.height());
}

QString PlainText(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char('\t'));
    // "&x" marks a shortcut and is not drawn; "&&" draws one "&".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plain;
}

bool Fits(const QSize &needed, const QSize &shown)
{
    return needed.width() <= shown.width() && needed.height() <= shown.height();
}

void CheckLabel(QLabel *label, const QRect &shown, QStringList &out)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // A wrapped label needs the height of its lines at the width it is shown.
    const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(shown.width())) : label->sizeHint();
    if (!Fits(needed, shown.size()))
        out << Describe(label, label->text(), needed, shown.size());
}

void CheckPushButton(QPushButton *button, const QRect &shown, QStringList &out)
{
    const QString text = PlainText(button->text());
    if (text.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int width = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    const QSize needed(width, button->fontMetrics().height());
    const QSize room = (contents & shown).size();
    if (!Fits(needed, room))
        out << Describe(button, button->text(), needed, room);
}

void CheckOtherButton(QAbstractButton *button, const QRect &shown, QStringList &out)
{
    if (PlainText(button->text()).isEmpty())
        return;
    // Check boxes, radio buttons and tool buttons ask for exactly the room
    // of their mark, icon and text.
    QSize needed = button->sizeHint();
    needed.setHeight(std::min(needed.height(), button->fontMetrics().height()));
    if (!Fits(needed, shown.size()))
        out << Describe(button, button->text(), needed, shown.size());
}

void CheckGroupBox(QGroupBox *box, const QRect &shown, QStringList &out)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (!shown.contains(label))
        out << Describe(box, box->title(), label.size(), (label & shown).size());
}

void CheckSpinBox(QAbstractSpinBox *spin, QStringList &out, const QWidget *window)
{
    auto *edit = spin->findChild<QLineEdit *>();
    if (!edit || spin->text().isEmpty())
        return;
    // The edit's text area: its rectangle without frame and text margins.
    const QRect shown = ShownRect(edit, window);
    const QMargins margins = edit->textMargins();
    const int room = std::min(edit->contentsRect().width(), shown.width()) - margins.left() - margins.right() - 4;
    const QSize needed(edit->fontMetrics().horizontalAdvance(spin->text()), edit->fontMetrics().height());
    if (needed.width() > room || needed.height() > shown.height())
        out << Describe(spin, spin->text(), needed, QSize(room, shown.height()));
}

// The text field of a combo box: the room its style leaves beside the arrow,
// less the line edit's own margins when it is editable.
int ComboTextRoom(QComboBox *combo, const QRect &shown)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    field &= shown;
    if (const QLineEdit *edit = combo->lineEdit()) {
        const QMargins margins = edit->textMargins();
        return field.width() - margins.left() - margins.right() - 4;
    }
    return field.width();
}

// A combo box shows its chosen text in its field; a list the user picks from
// shows each of its entries there in turn, so every entry must fit.
void CheckComboBox(QComboBox *combo, const QRect &shown, QStringList &out)
{
    QStringList texts;
    if (combo->isEditable())
        texts << combo->currentText();
    else
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    const int room = ComboTextRoom(combo, shown);
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        const QSize needed(combo->fontMetrics().horizontalAdvance(text), combo->fontMetrics().height());
        if (needed.width() > room || needed.height() > shown.height())
            out << Describe(combo, text, needed, QSize(room, shown.height()));
    }
}

void CheckTable(QTableView *table, QStringList &out)
{
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    // A grid that paints its cells itself shows no default values.
    const auto *grid = qobject_cast<const TCustomDBGrid *>(FindControl(table));
    const bool valuesDrawn = !grid || !grid->OnDrawColumnCell || grid->DefaultDrawing();
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        const int drawn = table->columnWidth(column);
        if (header->isVisibleTo(table)) {
            const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = column;
            option.text = title;
            option.orientation = Qt::Horizontal;
            // A header that highlights sections draws the current cell's
            // title in bold: any title may be drawn so.
            if (header->highlightSections()) {
                QFont bold = header->font();
                bold.setBold(true);
                option.fontMetrics = QFontMetrics(bold);
            }
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
                option.sortIndicator = QStyleOptionHeader::SortDown;
            const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
            if (!title.isEmpty() && needed.width() > drawn)
                out << Describe(table, QStringLiteral("title ") + title, needed, QSize(drawn, header->height()));
        }
        if (!valuesDrawn)
            continue;
        const int first = std::max(0, table->rowAt(0));
        int last = table->rowAt(table->viewport()->height() - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        for (int row = first; row <= last && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString value = index.data(Qt::DisplayRole).toString();
            const QSize needed = table->sizeHintForIndex(index);
            if (!value.isEmpty() && needed.width() > drawn)
                out << Describe(table, value, needed, QSize(drawn, table->rowHeight(row)));
        }
    }
}

void CheckTabBar(QTabBar *bar, const QRect &shown, QStringList &out)
{
    // A tab narrower than its text shows it elided; tabs past the end of the
    // bar are cut (the bar then scrolls its tabs).
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = PlainText(bar->tabText(i));
        if (!bar->isTabVisible(i) || text.isEmpty())
            continue;
        int width = bar->fontMetrics().horizontalAdvance(text) + space;
        if (!bar->tabIcon(i).isNull())
            width += bar->iconSize().width() + 4;
        const QRect tab = bar->tabRect(i);
        if (tab.width() < width || !shown.contains(tab))
            out << Describe(bar, bar->tabText(i), QSize(width, tab.height()), (tab & shown).size());
    }
}

void CheckWidget(QWidget *widget, const QWidget *window, QStringList &out)
{
    const QRect shown = ShownRect(widget, window);
    if (auto *label = qobject_cast<QLabel *>(widget))
        CheckLabel(label, shown, out);
    else if (auto *push = qobject_cast<QPushButton *>(widget))
        CheckPushButton(push, shown, out);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        CheckOtherButton(button, shown, out);
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        CheckGroupBox(box, shown, out);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        CheckSpinBox(spin, out, window);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        CheckComboBox(combo, shown, out);
    else if (auto *table = qobject_cast<QTableView *>(widget))
        CheckTable(table, out);
    else if (auto *bar = qobject_cast<QTabBar *>(widget))
        CheckTabBar(bar, shown, out);
}

} // namespace

void LayOutHidden(QWidget *window)
{
    if (!window)
        return;
    window->ensurePolished();
    ActivateLayouts(window);
    // Rendering delivers the resize events a hidden widget keeps pending,
    // which places the parts of compound widgets (spin boxes, grids).
    (void)window->grab();
    ActivateLayouts(window);
}

namespace {

// The window and every widget in view inside it, after the window is laid out
// as the user would see it (a hidden window as showing it would).
QList<QWidget *> WidgetsInView(QWidget *window)
{
    if (window->isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    else
        LayOutHidden(window);
    QList<QWidget *> widgets{window};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isWindow() && widget->isVisibleTo(window))
            widgets << widget;
    }
    return widgets;
}

} // namespace

QStringList ClippedTexts(QWidget *window)
{
    QStringList out;
    if (!window)
        return out;
    for (QWidget *widget : WidgetsInView(window)) {
        // The parts of compound widgets are checked with their owner.
        if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()) || qobject_cast<QHeaderView *>(widget))
            continue;
        CheckWidget(widget, window, out);
    }
    return out;
}

QStringList ClippedTexts(TControl *window)
{
    return window ? ClippedTexts(window->Widget()) : QStringList();
}

namespace {

// The name a report line gives a control: its component name, else its
// widget's object or class name.
QString ControlName(const QWidget *widget)
{
    if (const TControl *control = FindControl(widget); control && control->Widget() == widget && !control->Name().isEmpty())
        return control->Name();
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// The visible child widgets of parent that are controls of their own, with
// room on screen (Qt's inner parts of compound widgets are left out).
QList<QWidget *> VisibleControlChildren(QWidget *parent, QWidget *window)
{
    QList<QWidget *> out;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisibleTo(window) || child->geometry().isEmpty())
            continue;
        const TControl *control = FindControl(child);
        if (control && control->Widget() == child)
            out << child;
    }
    return out;
}

} // namespace

QStringList OverlappingControls(QWidget *window)
{
    QStringList out;
    if (!window)
        return out;
    for (QWidget *parent : WidgetsInView(window)) {
        const QList<QWidget *> children = VisibleControlChildren(parent, window);
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRect common = children[i]->geometry().intersected(children[j]->geometry());
                if (common.isEmpty())
                    continue;
                out << QStringLiteral("%1 and %2 overlap in %3 by %4x%5")
                           .arg(ControlName(children[i]), ControlName(children[j]), ControlName(parent))
                           .arg(common.width())
                           .arg(common.height());
            }
        }
    }
    return out;
}

QStringList OverlappingControls(TControl *window)
{
    return window ? OverlappingControls(window->Widget()) : QStringList();
}
