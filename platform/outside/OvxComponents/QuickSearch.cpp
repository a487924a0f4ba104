#include "OvxComponents/QuickSearch.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

TQuickSearchFrame::TQuickSearchFrame(QObject *owner, TWinControl *parent)
    : TCustomPanel(owner, parent)
{
    SetBevelOuter(bvNone);
    SetHeight(26);
    m_edit = new TEdit(this, this);
    m_edit->SetName(QStringLiteral("edSearch"));
    m_edit->SetAlign(alClient);
    m_edit->OnChange = TNotifyEvent(this, [this](QObject *) {
        if (!m_searching)
            Search(m_edit->Text());
    });
}

void TQuickSearchFrame::SetGrid(TCustomDBGrid *grid)
{
    m_grid = grid;
}

void TQuickSearchFrame::SetSourceReferenceObject(QObject *object)
{
    m_sources = qobject_cast<TOvxSourcesReference *>(object);
}

QString TQuickSearchFrame::SourceText(int number, const QString &fallback) const
{
    return m_sources ? m_sources->Text(number, fallback) : fallback;
}

TField *TQuickSearchFrame::SearchField() const
{
    if (!m_grid || !m_grid->DataSet())
        return nullptr;
    if (TField *field = m_grid->SelectedField())
        return field;
    for (TField *f : m_grid->DataSet()->Fields()) {
        if (f->Visible() && (f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftFixedChar))
            return f;
    }
    return nullptr;
}

bool TQuickSearchFrame::Search(const QString &text)
{
    if (text.isEmpty())
        return false;
    TDataSet *dataSet = m_grid ? m_grid->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) {
        const QString name = dataSet ? dataSet->Name() : QString();
        MessageBox(Widget(),
                   SourceText(OvxSource::SearchImpossible, ResStr(rstr_fmtmsg_ImpossibleDatasForFinding))
                       .replace(QStringLiteral("%s"), name),
                   SourceText(OvxSource::Search, ResStr(rstrSearch)), MB_OK | MB_ICONWARNING);
        return false;
    }
    TField *field = SearchField();
    if (!field) {
        MessageBox(Widget(), SourceText(OvxSource::SearchFieldNotSelected, ResStr(rstr_msg_SearchFieldIsNotSelected)),
                   SourceText(OvxSource::Search, ResStr(rstrSearch)), MB_OK | MB_ICONWARNING);
        return false;
    }
    m_searching = true;
    bool found = false;
    try {
        found = dataSet->Locate(field->FieldName(), text, TLocateOptions(loCaseInsensitive) | loPartialKey);
    } catch (...) {
        m_searching = false;
        throw;
    }
    m_searching = false;
    m_edit->Font()->SetColor(found ? clWindowText : clRed);
    return found;
}
