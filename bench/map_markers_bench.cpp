// Repaint time of a map with 2,000 markers while panning: offscreen, 1280 x 800, tiles from a tile
// server in this process. Three camera heights: most markers in view (zoom 10), the overview
// maps' zoom (12) and close up (15, most markers culled). Prints mean, median, 95th percentile and
// the slowest frame of each.
#include "bench/bench_support.h"
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "support/tile_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kMarkers = 2000;
constexpr int kFrames = 300;
const GeoPoint kHome{51.3397, 12.3731};

QList<MapMarker> markers()
{
    QRandomGenerator random(42);
    const QColor colours[] = {QColor(0xFF9E9E9E), QColor(0xFF4CAF50), QColor(0xFFFF9800), QColor(0xFF2196F3)};
    QList<MapMarker> list;
    for (int i = 0; i < kMarkers; ++i) {
        const GeoPoint at{kHome.latitude + (random.generateDouble() - 0.5) * 0.5,
                          kHome.longitude + (random.generateDouble() - 0.5) * 0.9};
        const QColor colour = colours[i % 4];
        MapMarker marker =
            i % 2 == 0 ? MapMarker::tag(at, QStringLiteral("Baustelle %1").arg(i),
                                        QStringLiteral("location_city"), colour, MapMarker::siteBox, 28)
                       : MapMarker::pin(at, QStringLiteral("location_on"), colour, 40);
        marker.id = QString::number(i);
        list.append(marker);
    }
    return list;
}

struct ZoomFigures {
    double firstMs, p95Ms;
};

ZoomFigures run(MapView &view, double zoom)
{
    view.setCamera(kHome, zoom);
    QElapsedTimer cold;
    cold.start();
    view.repaint(); // marker images are drawn for the first time here; tiles are still on their way
    const double coldMs = cold.nsecsElapsed() / 1e6;
    // One pass over the whole path first, so every tile of it is in the cache.
    for (int frame = 0; frame < kFrames; frame += 20) {
        view.setCamera(view.geoPosition(QPointF(640 + 7 * 20, 400 + 3 * 20)), zoom);
        waitForTiles(view);
    }
    view.setCamera(kHome, zoom);
    waitForTiles(view);
    view.repaint();

    std::vector<double> ms;
    ms.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        view.setCamera(view.geoPosition(QPointF(640 + 7, 400 + 3)), zoom); // 7 px east, 3 px south
        QElapsedTimer clock;
        clock.start();
        view.repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    std::vector<double> order = ms;
    std::sort(order.begin(), order.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("zoom %4.1f: mean %6.2f ms, median %6.2f ms, p95 %6.2f ms, slowest %6.2f ms (%d frames);"
                " first frame %6.2f ms\n",
                zoom, sum / ms.size(), order[order.size() / 2], order[order.size() * 95 / 100], order.back(),
                kFrames, coldMs);
    return {coldMs, order[order.size() * 95 / 100]};
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    testsupport::TileServer tiles;
    MapView view(MapSettings{tiles.url(), QStringLiteral("de.brantel.bench"), kHome});
    view.setTileCache(std::make_shared<TileCache>(1024));
    view.resize(1280, 800);
    view.setMarkers(markers());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    std::printf("map 1280 x 800 with %d markers (half tags with labels, half pins), repaint while panning\n",
                kMarkers);
    double firstMs = 0;
    std::vector<BenchFigure> results;
    for (double zoom : {10.0, 12.0, 15.0}) {
        const ZoomFigures zoomFigures = run(view, zoom);
        firstMs = std::max(firstMs, zoomFigures.firstMs);
        results.push_back({"pan_p95_ms@z" + std::to_string(int(zoom)), zoomFigures.p95Ms, "<", 16});
    }
    results.insert(results.begin(), {"first_frame_ms", firstMs, "<", 100});
    printResultLine(results);
    return 0;
}
