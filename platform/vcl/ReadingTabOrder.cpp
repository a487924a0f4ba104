#include "vcl/ReadingTabOrder.h"

#include "vcl/Controls.h"
#include "vcl/WindowDriver.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace {

bool IsControlWidget(const QWidget *widget)
{
    const TControl *control = FindControl(widget);
    return control && control->Widget() == widget;
}

// A child widget that is a control, or a plain holder of controls (the page
// stack of a page control).
bool HoldsControls(const QWidget *widget)
{
    if (IsControlWidget(widget))
        return true;
    const QList<QWidget *> inner = widget->findChildren<QWidget *>();
    return std::any_of(inner.cbegin(), inner.cend(), [](const QWidget *w) { return IsControlWidget(w); });
}

// The children in reading order: rows from the top (a child that starts
// above the bottom of the row's first child is in that row), each row from
// the left.
QList<QWidget *> InReadingOrder(QList<QWidget *> children)
{
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget *> ordered;
    for (qsizetype first = 0; first < children.size();) {
        const int rowBottom = children[first]->geometry().top() + std::max(1, children[first]->geometry().height() / 2);
        qsizetype end = first + 1;
        while (end < children.size() && children[end]->geometry().top() < rowBottom)
            ++end;
        QList<QWidget *> row = children.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(),
                         [](const QWidget *a, const QWidget *b) { return a->geometry().left() < b->geometry().left(); });
        ordered << row;
        first = end;
    }
    return ordered;
}

void Collect(QWidget *container, QList<QWidget *> &stops)
{
    QList<QWidget *> children;
    for (QObject *object : container->children())
        if (auto *child = qobject_cast<QWidget *>(object); child && !child->isWindow() && HoldsControls(child))
            children << child;
    for (QWidget *child : InReadingOrder(children)) {
        if (IsControlWidget(child) && (child->focusPolicy() & Qt::TabFocus))
            stops << child;
        Collect(child, stops);
    }
}

} // namespace

void SetReadingTabOrder(QWidget *window)
{
    if (!window)
        return;
    if (window->isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    else
        LayOutHidden(window);
    QList<QWidget *> stops;
    Collect(window, stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}
