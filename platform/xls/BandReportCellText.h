#pragma once
// Cell texts of a band report template. A text may hold, after the field
// sign ("#" unless set otherwise):
//   DS.FIELD        the field of the report's data set (names without case)
//   SUM(DS.FIELD)   the field's sum over the closing group or the whole report
//   name            a dictionary entry
// A reference to another data set, or a name that is no dictionary entry when
// the cell is written, stays as literal text. Names are letters, digits and "_".
// With "_" as the sign, a reference may follow text that holds "_" ("a_b_DS.F"
// names DS.F after the text "a_b"), and a field name is cut back at a "_" when
// the longer name is no field ("_DS.NAME_" is NAME followed by "_").

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class TDataSet;
class TField;

struct TBandCellPart {
    enum TKind { Literal, Field, Sum, Dict };
    TKind kind = Literal;
    QString text;            // Literal: the text; Dict: the entry's name
    TField *field = nullptr; // Field, Sum
    int sumSlot = -1;        // Sum: the slot of the builder's running sums
};

struct TBandCellRecipe {
    std::vector<TBandCellPart> parts;
    // One reference and nothing else but blanks: the value keeps its type.
    bool alone = false;
    bool HasReferences() const { return !parts.empty(); }
};

// Parses a cell text. `sumSlot` gives the running-sum slot of a field named in
// a SUM reference. A field missing from the report's data set raises
// EBandReportError naming the reference. A text without references gives a
// recipe without parts.
TBandCellRecipe ParseBandCellText(const QString &text, QChar sign, const TDataSet *dataSet,
                                  const std::function<int(TField *)> &sumSlot);
