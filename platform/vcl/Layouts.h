#pragma once
// Qt layouts over controls. Windows place their controls by content, so
// that no caption, title or value is cut in any language: a layout is set
// on a windowed control's client widget and the controls' widgets go into
// it. A hidden control takes no room in a layout. Controls placed by a
// layout must not be aligned (Align) or positioned (SetBounds) as well.

#include <QBoxLayout>
#include <QGridLayout>

#include <initializer_list>

class TControl;
class TWinControl;

// Spacing and margins of the windows' layouts, in pixels.
inline constexpr int kLayoutSpacing = 6;
inline constexpr int kLayoutMargin = 8;

// A vertical box or a grid on the control's client widget, with the
// windows' margins (0 for a panel that only groups) and spacing. The
// control's minimum size then follows its content.
QVBoxLayout *SetColumnLayout(TWinControl *control, int margin = kLayoutMargin);
QGridLayout *SetGridLayout(TWinControl *control, int margin = kLayoutMargin);

// A row of controls, left to right; a nullptr in the list stands for a
// stretch (a row of buttons flush right starts with one).
QHBoxLayout *MakeRow(std::initializer_list<TControl *> controls);

void AddControl(QBoxLayout *layout, TControl *control, int stretch = 0);
void AddControl(QGridLayout *layout, TControl *control, int row, int column, int rowSpan = 1, int columnSpan = 1);

// Adds a one-line text control whose text changes often (a caption that
// follows the current record) to a row: a stand-in takes its place in the
// row, as high as the control asks and as wide as the row gives it, and the
// control is kept on that place at a fixed size over its own background. A
// new text then repaints the control alone: the row is not laid out again and
// the panel under the control is not painted again. A text wider than its
// place is cut at the place's edge.
void AddChangingText(QBoxLayout *layout, TControl *control, int stretch = 0);

// The window's size is made to fit its content, at least the size given
// (its designed client size); windows that grow with their content call it
// last in their construction.
void FitToContent(TWinControl *window, int minClientWidth = 0, int minClientHeight = 0);
