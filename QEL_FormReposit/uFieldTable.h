#pragma once
// The persistent fields of a window's data set as a table: each row names a
// field with its type, size and kind, the title of its grid column and
// whether the grid shows it. The window walks its table once when it builds
// the data set.

#include "data/DB.h"

#include <span>

class TDataSet;

struct TFieldDecl {
    const char *Name;
    TFieldType Type;
    int Size;
    TFieldKind Kind;
    const char *Label; // UTF-8; nullptr leaves the field's own
    bool Visible;
};

// Adds the fields in the table's order (the data set must be closed).
void AddFields(TDataSet *dataSet, std::span<const TFieldDecl> fields);
