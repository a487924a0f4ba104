#pragma once
// The quick-search frame of the grids: a line edit under a data grid; each
// change of its text moves the grid's data set to the first row whose
// current field (the grid's selected field, else its first visible text
// field) begins with the text, without case. A data set that is missing or
// closed, or a grid without a field to search, gets a notice.

#include "OvxComponents/OvxSources.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

class TCustomDBGrid;
class TEdit;
class TField;

class TQuickSearchFrame : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(QObject *SourceReference READ SourceReferenceObject WRITE SetSourceReferenceObject)
public:
    explicit TQuickSearchFrame(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TCustomDBGrid *Grid() const { return m_grid; }
    void SetGrid(TCustomDBGrid *grid);
    TEdit *Edit() const { return m_edit; }
    // Searches for the text (also what typing into the edit does); true when found.
    bool Search(const QString &text);
    // The field searched.
    TField *SearchField() const;

    TOvxSourcesReference *SourceReference() const { return m_sources; }
    void SetSourceReference(TOvxSourcesReference *reference) { m_sources = reference; }

private:
    QObject *SourceReferenceObject() const { return m_sources; }
    void SetSourceReferenceObject(QObject *object);
    QString SourceText(int number, const QString &fallback) const;

    QPointer<TCustomDBGrid> m_grid;
    TEdit *m_edit = nullptr;
    QPointer<TOvxSourcesReference> m_sources;
    bool m_searching = false;
};
