/*
 * Opens one progress window per report run and lets the run's walks step it. Each TRunProgress
 * keeps the window current when it was built and puts it back when destroyed, so nested runs share
 * one static pointer and must end in the reverse order of their start. Outside any run there is no
 * current window, and the walks then only visit their rows.
 */
#include "uRunProgress.h"

#include "uComFunctions.h"

#include "Pelmora/Pelmora.h"
#include "data/ControlsOff.h"
#include "data/DataSet.h"

namespace {

// Rows of a walk over the objects between two steps of the progress window.
constexpr int RowsPerStep = 64;

IProgress_001 *&CurrentRef()
{
    // Function-local static, so it is set to null on first use.
    static IProgress_001 *current = nullptr;
    return current;
}

} // namespace

TRunProgress::TRunProgress()
    : m_outer(CurrentRef())
{
    GetIProgressEx(m_progress, ResStr(rstrLoading), ResStr(rstr_act_DataLoading) + QStringLiteral("..."), 0, 5);
    CurrentRef() = m_progress.get();
}

TRunProgress::~TRunProgress()
{
    CurrentRef() = m_outer;
    // Only the outermost run clears the run line; an inner one hands the window back to its outer
    // run.
    if (!m_outer)
        SetProgressRunLine(QString());
}

IProgress_001 *TRunProgress::Current()
{
    return CurrentRef();
}

namespace {

// Steps the run's progress window after every RowsPerStep rows of a walk.
void StepRows(int rows)
{
    IProgress_001 *progress = TRunProgress::Current();
    // The window steps at rows 64, 128, 192 and so on, never at rows 1 to 63. A false Step ends
    // the walk through RaiseUserBreak.
    if (rows % RowsPerStep == 0 && progress && !progress->Step(ResStr(rstr_act_DataLoading)))
        RaiseUserBreak();
}

} // namespace

void ForEachObjectRow(TDataSet *dataSet, const std::function<void()> &row)
{
    const TControlsOff controlsOff(dataSet);
    int rows = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        row();
        StepRows(++rows);
    }
}

void ForEachShownObjectRow(TDataSet *dataSet, const std::function<void(int recNo)> &row)
{
    // The rows are reached by record number from 1 to RecordCount, so the current record never
    // moves.
    dataSet->CheckBrowseMode();
    const int count = dataSet->RecordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
        row(recNo);
        StepRows(recNo);
    }
}
