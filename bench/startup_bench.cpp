// Time from process start to the first painted frame, and peak memory: the program's start-up
// (no stored sign-in, so the sign-in page) against a bare Qt Widgets window, in the same run.
// Run it inside scripts/with-keyring (the program reads the real secure store at start) on a
// display (the two programs open real windows).
#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct Sample {
    double ms = 0;
    long maxRssKb = 0;
};

Sample runOnce(const std::string &program)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[16];
    Sample sample;
    if (read(out[0], buffer, sizeof buffer) > 0)
        sample.ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.maxRssKb = usage.ru_maxrss;
    return sample;
}

Sample median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](auto &a, auto &b) { return a.ms < b.ms; });
    Sample m = samples[samples.size() / 2];
    long rss = 0;
    for (auto &s : samples)
        rss = std::max(rss, s.maxRssKb);
    m.maxRssKb = rss;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1);
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 15;
    std::vector<Sample> ours, bare;
    runOnce(dir + "bare_window_first_frame");
    runOnce(dir + "startup_first_frame");
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(runOnce(dir + "bare_window_first_frame"));
        ours.push_back(runOnce(dir + "startup_first_frame"));
    }
    const auto o = median(ours), b = median(bare);
    if (o.ms <= 0 || b.ms <= 0) {
        std::fprintf(stderr, "a program painted no frame\n");
        return 1;
    }
    std::printf("process start to first painted frame, median of %d runs\n", rounds);
    std::printf("  bare Qt Widgets window: %7.1f ms, peak memory %6.1f MiB\n", b.ms, b.maxRssKb / 1024.0);
    std::printf("  program (sign-in page): %7.1f ms, peak memory %6.1f MiB\n", o.ms, o.maxRssKb / 1024.0);
    const double timeRatio = o.ms / b.ms, memoryRatio = double(o.maxRssKb) / b.maxRssKb;
    std::printf("  ratio: time %.2f, memory %.2f\n", timeRatio, memoryRatio);
    printResultLine({{"time/bare", timeRatio, "<=", 1.25}, {"memory/bare", memoryRatio, "<=", 1.25}});
    return 0;
}
