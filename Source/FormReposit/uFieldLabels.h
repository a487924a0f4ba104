#pragma once
// Display labels of data sets' fields: set from a table, and put into the
// user's language. The grids that show a data set take them as column titles.

#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class TDataSet;

struct TFieldLabel {
    const char *FieldName;
    const char *Label;   // UTF-8
};

// Sets each listed field's display label; a field the data set lacks is a
// programming error.
void SetDisplayLabels(TDataSet *dataSet, std::initializer_list<TFieldLabel> labels);

// A text the translation marked as having no translation ("?" or "!" first).
bool IsMarkedUntranslated(const QString &text);

// Passes the display label of every shown field of every data set that `owner`
// owns through `translate`, once per window's translation pass. Hidden fields
// keep the form's labels: the grid base's field tagging reads them. The fields belong to
// their data set rather than to the window, so the pass over the window's own
// components does not reach them.
void TranslateDisplayLabels(QObject *owner, const std::function<QString(const QString &)> &translate);
