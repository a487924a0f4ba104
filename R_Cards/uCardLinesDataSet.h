#pragma once
// The data set a card report builds its sheet from. Lines of a report cursor
// go in as a bulk load: no edit buffer, post or events per row, each value
// stored as a post stores it. Appended records take their place in the set's
// index as posted ones do: after the records with equal keys already there,
// in the order they were appended.

#include "data/ClientDataSet.h"

#include <QVariantList>

class TCardLinesDataSet : public TClientDataSet {
    Q_OBJECT
public:
    using TClientDataSet::TClientDataSet;

    // Room for `count` more records, taken at once before a bulk load.
    void Reserve(int count);
    // Appends a record of `values` in field-definition order (missing
    // trailing values are null). The caller has checked required values.
    void AppendValues(const QVariantList &values);
    // Ends a run of AppendValues: the set re-sorts and tells its controls.
    void EndAppends();
};
