#pragma once
// Keeps a data set's controls (grids, edits, memos bound to it) from following
// it for the length of a walk; they catch up once when it ends.

#include "data/DataSet.h"

#include <QPointer>

class TControlsOff {
public:
    explicit TControlsOff(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~TControlsOff()
    {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    TControlsOff(const TControlsOff &) = delete;
    TControlsOff &operator=(const TControlsOff &) = delete;

private:
    QPointer<TDataSet> m_dataSet;
};
