#pragma once
// One report module of a plug-in run as its window runs it, with the figures
// the report benchmarks compare: the time to prepare the rows, the time to
// build and save the workbook, the heap the prepared rows hold and the size of
// the saved file, per row.

#include "BenchWorld.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace QelBench {

// Makes the module with `make` (the module's own heap counted), prepares it
// and saves it into `out`; sets the counters prepare_ms, build_save_ms, rows,
// heap_bytes_per_row and file_bytes_per_row. The saved file is kept as
// "report-<name>" (KeepFile).
template <class TMake>
void MeasureReport(benchmark::State &state, const QString &out, TMake make)
{
    const size_t heapBefore = HeapInUse();
    auto module = make();
    QElapsedTimer timer;
    timer.start();
    module->Prepare();
    state.counters["prepare_ms"] = double(timer.restart());
    const int rows = module->DS->RecordCount();
    const size_t heapPrepared = HeapInUse();
    if (!module->SaveToFolder(out, QStringLiteral(".xlsx")))
        state.SkipWithError("no data");
    state.counters["build_save_ms"] = double(timer.elapsed());
    QString saved;
    module->GetSavedFileName(saved);
    KeepFile(saved, QStringLiteral("report-") + QFileInfo(saved).fileName());
    state.counters["rows"] = rows;
    state.counters["heap_bytes_per_row"] = double(heapPrepared - heapBefore) / rows;
    state.counters["file_bytes_per_row"] = double(QFileInfo(saved).size()) / rows;
}

} // namespace QelBench
