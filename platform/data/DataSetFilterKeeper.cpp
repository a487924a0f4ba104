/*
 * Saves a data set's filter text and switch when constructed and writes them back once, from
 * Restore or from the destructor unless dismissed.
 */
#include "data/DataSetFilterKeeper.h"

TDataSetFilterKeeper::TDataSetFilterKeeper(TDataSet *dataSet) : m_dataSet(dataSet)
{
    QEL_ASSERT(dataSet, QStringLiteral("TDataSetFilterKeeper: data set = nil"));
    m_filter = dataSet->Filter();
    m_filtered = dataSet->Filtered();
}

TDataSetFilterKeeper::~TDataSetFilterKeeper()
{
    if (m_done || !m_dataSet)
        return;
    try {
        Restore();
    } catch (...) {
        // A destructor must not throw; the filter stays as it is.
    }
}

void TDataSetFilterKeeper::Restore()
{
    m_done = true;
    if (!m_dataSet)
        return;
    // The kept text is set before filtering is switched on, and filtering is switched off before
    // the text is changed.
    if (m_filtered) {
        m_dataSet->SetFilter(m_filter);
        m_dataSet->SetFiltered(true);
    } else {
        m_dataSet->SetFiltered(false);
        m_dataSet->SetFilter(m_filter);
    }
}
