#pragma once
// For the benchmarks written with Google Benchmark: its usual console table, and the real time of
// each benchmark by name, from which the program builds its result line.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// The real time of one iteration by benchmark name, in each benchmark's own unit; nothing when the
// arguments were not understood.
inline std::optional<std::map<std::string, double>> runBenchmarks(int &argc, char **argv)
{
    struct Keeping : benchmark::ConsoleReporter {
        // colours only on a terminal, so that the result line read from a pipe starts the line
        Keeping() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
        std::map<std::string, double> realTime;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs)
                if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                    realTime[run.benchmark_name()] = run.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return std::nullopt;
    Keeping reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.realTime;
}
