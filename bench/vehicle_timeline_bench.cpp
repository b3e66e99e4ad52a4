// The vehicle timeline with 50 vehicles and 400 tours in its window, offscreen at 1280 x 800 and
// at 600 x 800: the time of each frame while the grid scrolls down and up and then sideways, a
// few pixels a frame. Every frame should stay under 16 ms. Beside the wall time of each frame it tells
// the processor time the frame took in this thread: on a loaded machine a frame can wait for a
// processor, and the two tell waiting from work. Run it from a Release build.
#include "bench/bench_support.h"
#include "core/theme/app_theme.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kVehicles = 50;
constexpr int kTours = 400;

VehicleTimelineLoaded data()
{
    QRandomGenerator random(5);
    VehicleTimelineLoaded loaded;
    loaded.window = TimelineWindow::current();
    for (int i = 0; i < kVehicles; ++i) {
        VehicleModel vehicle;
        vehicle.id = u"vehicle%1"_s.arg(i, 8, 10, QLatin1Char('0'));
        vehicle.nickname = u"Abroller Nummer %1 mit langem Namen"_s.arg(i);
        vehicle.type = VehicleType(i % 7);
        loaded.vehicles.append(vehicle);
    }
    for (int i = 0; i < kTours; ++i) {
        TourModel tour;
        tour.vehicleId = loaded.vehicles.at(int(random.bounded(kVehicles))).id;
        tour.date = loaded.window.first.addDays(random.bounded(28));
        tour.status = TourStatus(i % 3);
        TourStepModel stop;
        stop.siteName = u"Baustelle %1 an der langen Straße"_s.arg(i);
        tour.steps = {stop};
        loaded.tours.append(tour);
    }
    return loaded;
}

struct Figures {
    double median, p99, slowest;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// Down to the end and back up, then right to the end and back, `step` pixels a frame: wall and
// processor figures.
std::pair<Figures, Figures> scroll(TimelineGrid &grid, int step)
{
    std::vector<double> ms, cpu;
    QElapsedTimer clock;
    for (QScrollBar *bar : {grid.verticalScrollBar(), grid.horizontalScrollBar()}) {
        const int end = bar->maximum();
        for (int there = 0; there < 2; ++there)
            for (int at = 0; at <= end; at += step) {
                bar->setValue(there == 0 ? at : end - at);
                const double cpuStart = threadCpuMs();
                clock.start();
                grid.viewport()->repaint();
                ms.push_back(clock.nsecsElapsed() / 1e6);
                cpu.push_back(threadCpuMs() - cpuStart);
                QCoreApplication::processEvents();
            }
        bar->setValue(0);
    }
    return {figures(ms), figures(cpu)};
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const VehicleTimelineLoaded loaded = data();
    std::printf("vehicle timeline, %d vehicles, %d tours in the window, %s\n", kVehicles, kTours,
                qPrintable(QGuiApplication::platformName()));
    bool fast = true;
    std::vector<BenchFigure> results;
    for (const int width : {1280, 600}) {
        WeekTimelineView view(u"Fahrzeug"_s, {{u"Geplant"_s, Qt::blue}});
        view.resize(width, 800);
        view.show();
        QElapsedTimer clock;
        clock.start();
        view.showGrid(loaded.window, loaded.rows());
        view.repaint();
        const double firstMs = clock.nsecsElapsed() / 1e6;
        const auto [f, cpu] = scroll(*view.grid(), 4);
        std::printf(
            "  %4d px: rows and first frame %6.2f ms; scrolling frames median %.3f, p99 %.3f, slowest "
            "%.3f ms\n"
            "           processor time of a frame: median %.3f, p99 %.3f, slowest %.3f ms\n",
            width, firstMs, f.median, f.p99, f.slowest, cpu.median, cpu.p99, cpu.slowest);
        fast = fast && f.slowest < 16;
        results.push_back({"slowest_ms@" + std::to_string(width), f.slowest, "<", 16});
    }
    std::printf("  every frame under 16 ms: %s\n", fast ? "yes" : "no");
    printResultLine(results);
    return 0;
}
