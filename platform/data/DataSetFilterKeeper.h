#pragma once

#include "data/DataSet.h"

#include <QPointer>
#include <QString>

// Keeps a data set's filter text and switch and puts them back when restored
// or destroyed (unless dismissed). The data set may be destroyed meanwhile.
class TDataSetFilterKeeper {
public:
    explicit TDataSetFilterKeeper(TDataSet *dataSet);
    ~TDataSetFilterKeeper();
    TDataSetFilterKeeper(const TDataSetFilterKeeper &) = delete;
    TDataSetFilterKeeper &operator=(const TDataSetFilterKeeper &) = delete;

    void Restore();
    void Dismiss() { m_done = true; }

private:
    QPointer<TDataSet> m_dataSet;
    QString m_filter;
    bool m_filtered = false;
    bool m_done = false;
};
