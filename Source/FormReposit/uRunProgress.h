#pragma once
// The progress window of a report run: up from the run's start to its
// summary, so that the objects are gathered under it and each report's
// counting, building and saving take it over. Long walks of the run keep it
// moving, and a cancel there ends the run with the user break.

#include "Dastrel/Progress.h"

#include <functional>

class TDataSet;

class TRunProgress {
public:
    TRunProgress();
    ~TRunProgress();
    TRunProgress(const TRunProgress &) = delete;
    TRunProgress &operator=(const TRunProgress &) = delete;

    // The window of the run going on; none outside a run.
    static IProgress_001 *Current();

private:
    TInterfacePtr<IProgress_001> m_progress;
    IProgress_001 *m_outer = nullptr;
};

// Walks every row of a data set of the window's objects from the first, with
// its controls off, stepping the run's progress window now and then; a cancel
// raises the user break.
void ForEachObjectRow(TDataSet *dataSet, const std::function<void()> &row);
