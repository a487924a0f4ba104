// The report benchmarks' main: Google Benchmark's own steps, then the worlds
// are torn down while every static they use is still alive, and the demo
// folders are removed (see EndRun).

#include "BenchWorld.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QelBench::EndRun();
    return 0;
}
