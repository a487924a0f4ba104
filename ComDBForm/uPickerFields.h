#pragma once
// Field set-up shared by the pickers: their queries make their data fields
// from the rows each time they open, so labels and visibility are applied
// after every opening; calculated captions are persistent fields.

#include "vcl/Graphics.h"

#include <QList>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TDBGrid;
class TDBMemo;
class TField;
class TSelectBaseFrm;
class TWinControl;

struct TShownField {
    QString Name;
    QString Label;
};

// Hides every field of the set, then shows the named ones with their labels.
void ShowOnlyFields(TDataSet *dataSet, const QList<TShownField> &shown);
// Sets the labels of the listed fields, in the user's language, leaving their
// visibility alone.
void SetPickerLabels(TDataSet *dataSet, const QList<TShownField> &labels);
// A persistent calculated text field of that size (the set must be closed).
TField *AddCalcTextField(TDataSet *dataSet, const QString &name, int size);
// "[<id>] <name>" of two fields of the current row.
QString BracketCaption(TDataSet *dataSet, const QString &idField, const QString &nameField);

// The client-aligned grid of a picker on its DataSource1.
TDBGrid *AddPickerGrid(TSelectBaseFrm *picker, const char *name, const QString &hint);
// A read-only memo under the grid, on one column of the picker's query.
TDBMemo *AddPickerMemo(TSelectBaseFrm *picker, const char *name, const QString &field, int height = 60);
// Single mode: the tool bar half as high, less 6; the mark column only in
// multi mode.
void ShapeSingleMode(TSelectBaseFrm *picker);
// ShapeSingleMode, and the first column after the mark widened to the grid.
void ShapePickerGrid(TSelectBaseFrm *picker, TDBGrid *grid);
// The text's first `count` characters.
QString LeftChars(const QString &text, int count);

// One radio group of a picker's local filter: its chosen item and the
// conditions of its first and second items (the third, "all", adds none).
struct TFilterChoice {
    int ItemIndex;
    QString First;
    QString Second;
};
// The conditions of the choices, joined with " AND " in their order.
QString JoinedFilter(const QList<TFilterChoice> &choices);

// The window's own cell drawing of a picker grid: the mark column as the
// base form draws it, every other cell on the colour `brush` gives for the
// row drawn and the cell's state.
using TCellBrush = std::function<TColor(unsigned /* TGridDrawState */)>;
void SetPickerCellColours(TSelectBaseFrm *picker, TDBGrid *grid, TCellBrush brush);
// The colour of a card row by its state: 2 pink, 3 beige, 4 and 100 button
// face, 1 and any other the window colour.
TColor CardStateColour(const QVariant &idCardState);
// The beige of a row that is out of work (inactive client or programme).
inline constexpr TColor kOutOfWorkColour = 0x00BECDD1;
