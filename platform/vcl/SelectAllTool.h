#pragma once
// The tool of a window that marks every row of one of its grids at once (the
// select-all button of the grid's tool bar). The window names it on the grid;
// a script that marks all rows presses it instead of clicking row by row.

#include "vcl/Controls.h"

#include <QVariant>

inline constexpr const char *SelectAllToolProperty = "SelectAllTool";

inline void SetSelectAllTool(QObject *grid, const TControl *tool)
{
    grid->setProperty(SelectAllToolProperty, tool->objectName());
}

// The tool named on the grid, looked for among the window's components; none
// when the window names none.
inline TControl *SelectAllTool(const QObject *grid, const QObject *window)
{
    const QString name = grid->property(SelectAllToolProperty).toString();
    return name.isEmpty() ? nullptr : window->findChild<TControl *>(name);
}
