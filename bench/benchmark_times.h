#pragma once
// For the benchmarks written with Google Benchmark: its usual console table, and the real time of
// each benchmark by name, from which the program builds its result line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// The real time of one iteration by benchmark name, in each benchmark's own unit; nothing when the
// arguments were not understood. Unless told otherwise, each benchmark runs in several repetitions
// interleaved with the others, and its time is the median of them: a burst of load on a shared
// machine then falls on both sides of a ratio instead of on the one that happened to run during it.
inline std::optional<std::map<std::string, double>> runBenchmarks(int &argc, char **argv)
{
    struct Keeping : benchmark::ConsoleReporter {
        // colours only on a terminal, so that the result line read from a pipe starts the line
        Keeping() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
        std::map<std::string, std::vector<double>> realTimes;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs)
                if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                    realTimes[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            ConsoleReporter::ReportRuns(runs);
        }
    };
    std::vector<char *> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(),
                           [&](const char *arg) { return std::string_view(arg).starts_with(flag); });
    };
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleaving.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return std::nullopt;
    Keeping reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, double> medians;
    for (auto &[name, times] : reporter.realTimes) {
        std::sort(times.begin(), times.end());
        const std::size_t middle = times.size() / 2;
        medians[name] = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }
    return medians;
}
