/*
 * Sets field display labels from a table of name/label pairs, and runs the labels of shown fields
 * of every owned data set through a translator, leaving labels marked untranslated alone.
 */
#include "uFieldLabels.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/Component.h"

bool IsMarkedUntranslated(const QString &text)
{
    return text.startsWith(QLatin1Char('?')) || text.startsWith(QLatin1Char('!'));
}

void SetDisplayLabels(TDataSet *dataSet, std::initializer_list<TFieldLabel> labels)
{
    // FieldByName gets the name read as Latin-1, and the label is decoded as UTF-8.
    for (const TFieldLabel &label : labels)
        dataSet->FieldByName(QLatin1String(label.FieldName))->SetDisplayLabel(QString::fromUtf8(label.Label));
}

void TranslateDisplayLabels(QObject *owner, const std::function<QString(const QString &)> &translate)
{
    for (QObject *component : ComponentsOf(owner)) {
        if (!component->inherits("TDataSet"))
            continue;
        for (QObject *child : ComponentsOf(component)) {
            if (!child->inherits("TField"))
                continue;
            auto *field = static_cast<TField *>(child);
            const QString label = field->DisplayLabel();
            // Hidden fields, blank labels and labels starting with "?" or "!" are skipped; a label
            // is rewritten only when the translator changes it.
            if (!field->Visible() || label.trimmed().isEmpty() || IsMarkedUntranslated(label))
                continue;
            const QString translated = translate(label);
            if (translated != label)
                field->SetDisplayLabel(translated);
        }
    }
}
