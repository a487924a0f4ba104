#pragma once
// The keyboard focus of a window in reading order. Windows built in code
// create their controls in the order of their alignment (a bottom bar before
// the area above it), which is the order Qt's Tab key follows; this chains
// them as a user reads the window instead.

class QWidget;

// Chains the controls of the window that take the focus with Tab: within each
// container, row by row from the top and, in a row, from the left; the
// controls inside a container (a panel, a group box, a page) follow the
// container's own place. The inner parts of a compound control (a spin box's
// edit, a grid's viewport) keep their order. A hidden window is laid out
// first, so that the places are those it will be shown with.
void SetReadingTabOrder(QWidget *window);
