#include "vcl/testing/InputLabelChecks.h"
#include "vcl/testing/LanguageChecks.h"

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Inside(const QWidget *widget, const char *className)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (up->inherits(className))
            return true;
    return false;
}

// A picker of the outside library: a read-only list of what was picked with
// the button that picks. The caption it carries is painted under its list and
// never seen, so it is named as any input is.
bool IsPicker(const QWidget *widget)
{
    const TControl *control = FindControl(widget);
    return control && control->Widget() == widget && control->inherits("TEditPanel");
}

// A widget that takes typed or chosen values. A line edit of a combo box or
// a spin box is part of that input; a cell editor belongs to its grid.
bool IsInput(const QWidget *widget)
{
    if (Inside(widget, "QAbstractItemView"))
        return false;
    if (IsPicker(widget))
        return true;
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly() && !Inside(widget, "QComboBox") && !Inside(widget, "QAbstractSpinBox");
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<const QTextEdit *>(widget))
        return !memo->isReadOnly();
    return qobject_cast<const QComboBox *>(widget) != nullptr;
}

// The control a user sees as one input: the nearest component of the widget
// (a date-range scroller with its two edits is one input).
QWidget *InputUnit(QWidget *widget)
{
    for (QWidget *up = widget; up; up = up->parentWidget())
        if (FindControl(up))
            return up;
    return widget;
}

// A caption counts only as it is drawn: shown in the window, with room to
// show its text.
bool Drawn(const QWidget *widget, const QWidget *window)
{
    return widget->isVisibleTo(window) && widget->width() > 0 && widget->height() > 0;
}

bool Contains(const QWidget *outer, const QWidget *inner)
{
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

bool OnOneRow(const QRect &a, const QRect &b) { return a.top() < b.bottom() && b.top() < a.bottom(); }

// The caption placed for the input: going back over the controls created
// before it in the same container, past the inputs that stand with it (a
// range's "from" before its "to", on one row or one under the other), the
// first other control is a label, a check box
// or a radio button with a text, drawn left of the row or above it (a window
// built in code lays out a caption and its inputs in that order without
// telling the label; a check box that switches a range on names it).
bool HasCaptionBefore(const QWidget *unit, const QWidget *window, const QList<QWidget *> &units)
{
    const QWidget *parent = unit->parentWidget();
    if (!parent)
        return false;
    QList<const QWidget *> before;
    for (const QObject *object : parent->children()) {
        if (object == unit)
            break;
        const auto *sibling = qobject_cast<const QWidget *>(object);
        if (sibling && Drawn(sibling, window) && FindControl(sibling))
            before << sibling;
    }
    // The inputs of a range stand on one row or one under the other.
    const auto together = [](const QRect &earlier, const QRect &later) {
        return OnOneRow(earlier, later) || (earlier.bottom() <= later.top() + 8 && later.top() - earlier.bottom() <= 12 &&
                                           earlier.left() < later.right() && later.left() < earlier.right());
    };
    const QWidget *first = unit;
    while (!before.isEmpty() && units.contains(before.last()) && together(before.last()->geometry(), first->geometry()))
        first = before.takeLast();
    if (before.isEmpty())
        return false;
    const QWidget *caption = before.last();
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(caption))
        text = label->text();
    else if (caption->inherits("QCheckBox") || caption->inherits("QRadioButton"))
        text = static_cast<const QAbstractButton *>(caption)->text();
    if (text.trimmed().isEmpty())
        return false;
    const QRect label = caption->geometry();
    const QRect input = first->geometry();
    const bool leftOnTheRow = label.right() <= input.left() && OnOneRow(label, input);
    const bool above = label.bottom() <= input.top() + 2 && label.left() < input.right() && input.left() < label.right();
    return leftOnTheRow || above;
}

// A part of a compound control of the outside library (the period scroller's
// date edits, the report settings' printer list): its owner is that control,
// not a window, and the control's own look names it.
bool IsPartOfACompound(const QWidget *unit)
{
    const TControl *control = FindControl(unit);
    const QObject *owner = control ? control->Owner() : nullptr;
    return owner && owner->inherits("TControl") && !owner->inherits("TCustomForm");
}

} // namespace

QStringList UnlabelledInputs(QWidget *window)
{
    QStringList lines;
    if (!window)
        return lines;
    QList<QWidget *> units;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (widget->isVisibleTo(window) && IsInput(widget) && !units.contains(InputUnit(widget)))
            units << InputUnit(widget);
    // What the visible labels name.
    QList<const QWidget *> named;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!Drawn(label, window) || label->text().trimmed().isEmpty())
            continue;
        if (label->buddy())
            named << label->buddy();
        if (const auto *own = qobject_cast<const TCustomLabel *>(FindControl(label)); own && own->FocusControl())
            named << own->FocusControl()->Widget();
    }
    for (QWidget *unit : units) {
        if (std::any_of(named.cbegin(), named.cend(), [unit](const QWidget *w) { return Contains(w, unit); }) ||
            HasCaptionBefore(unit, window, units) || IsPartOfACompound(unit))
            continue;
        // The only input of a captioned group box.
        const QGroupBox *box = nullptr;
        for (QWidget *up = unit->parentWidget(); up && up != window->parentWidget() && !box; up = up->parentWidget())
            box = qobject_cast<const QGroupBox *>(up);
        if (box && Drawn(box, window) && !box->title().trimmed().isEmpty()
            && std::count_if(units.cbegin(), units.cend(), [box](const QWidget *u) { return box->isAncestorOf(u); }) == 1)
            continue;
        lines << CheckedName(unit) + QStringLiteral(": no label");
    }
    return lines;
}

void ExpectEveryInputLabelled(QWidget *window)
{
    ASSERT_NE(window, nullptr) << "ExpectEveryInputLabelled: no window";
    for (const QString &line : UnlabelledInputs(window))
        ADD_FAILURE() << "input in " << window->objectName().toStdString() << ": " << line.toStdString();
}

void ExpectEveryInputLabelled(TControl *window)
{
    ASSERT_NE(window, nullptr) << "ExpectEveryInputLabelled: no window";
    ExpectEveryInputLabelled(window->Widget());
}
