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
// Visits every row that a data set of the window's objects shows, by its
// record number (1-based), without moving the data set: its controls and
// scroll handlers stay still. A pending edit is ended first, as a walk would.
// Steps the run's progress window as ForEachObjectRow does.
void ForEachShownObjectRow(TDataSet *dataSet, const std::function<void(int recNo)> &row);
