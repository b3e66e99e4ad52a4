// The container stock map with 2,000 containers on 300 sites: offscreen, 1280 x 800, tiles from a
// tile server in this process. Measures (1) grouping plus the first paint after the list arrives,
// with the tiles already on screen, and (2) repaints while panning at the page's zoom (12). The
// baselines, measured in the same run: the map without containers (home pill only), and the same
// markers drawn as before their images were kept.
#include "bench/bench_support.h"
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "features/containers/presentation/widgets/container_map_content.h"
#include "support/tile_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kContainers = 2000;
constexpr int kSites = 300;
constexpr int kFrames = 300;
constexpr int kArrivals = 20;
const GeoPoint kHome{51.3397, 12.3731};

QList<ContainerModel> stock()
{
    QRandomGenerator random(7);
    QList<ConstructionSiteModel> sites;
    for (int i = 0; i < kSites; ++i) {
        ConstructionSiteModel site;
        site.id = QStringLiteral("site%1").arg(i, 11, 10, QLatin1Char('0'));
        site.nickname = QStringLiteral("Baustelle Nummer %1 Süd").arg(i);
        site.latitude = kHome.latitude + (random.generateDouble() - 0.5) * 0.5;
        site.longitude = kHome.longitude + (random.generateDouble() - 0.5) * 0.9;
        sites.append(site);
    }
    QList<ContainerModel> list;
    for (int i = 0; i < kContainers; ++i) {
        ContainerModel c;
        c.id = QString::number(i);
        c.identifier = QStringLiteral("C-%1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 5 == 0) {
            c.isAtHomebase = true;
        } else {
            const auto &site = sites.at(int(random.bounded(kSites)));
            c.currentSiteId = site.id;
            c.currentSite = site;
        }
        list.append(c);
    }
    return list;
}

struct Figures {
    double median, p99, slowest;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// Panning frames on a circle of 240 px around the home yard (some 5 px a frame), so the site
// markers stay in view; the tiles of the path are cached first.
QPointF onCircle(int frame)
{
    const double angle = 2 * M_PI * frame / kFrames;
    return {640 + 240 * std::cos(angle), 400 + 240 * std::sin(angle)};
}

Figures pan(MapView &view)
{
    const auto home = [&view] { view.setCamera(kHome, 12); };
    for (int frame = 0; frame < kFrames; frame += 15) {
        home();
        view.setCamera(view.geoPosition(onCircle(frame)), 12);
        waitForTiles(view);
    }
    std::vector<double> ms;
    for (int frame = 0; frame < kFrames; ++frame) {
        home();
        view.setCamera(view.geoPosition(onCircle(frame)), 12);
        QElapsedTimer clock;
        clock.start();
        view.repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return figures(ms);
}

// Markers in the view at the home yard.
int markersInView(MapView &view)
{
    view.setCamera(kHome, 12);
    int inView = 0;
    for (const MapMarker &marker : view.markers())
        inView += view.rect().contains(view.screenPosition(marker.position).toPoint());
    return inView;
}

// The stock markers as drawn before their images were kept: shared tag bodies, texts each frame.
QList<MapMarker> withoutKeptImages(QList<MapMarker> markers)
{
    for (MapMarker &marker : markers)
        marker.cacheKey.clear();
    return markers;
}

// The list arrives: grouping, markers, legend, and the first repaint.
Figures arrive(ContainerMapContent &content, const QList<ContainerModel> &list, bool keepImages = true)
{
    std::vector<double> ms;
    for (int i = 0; i < kArrivals; ++i) {
        content.setContainers({});
        content.mapView()->setCamera(kHome, 12);
        waitForTiles(*content.mapView());
        content.repaint();
        QElapsedTimer clock;
        clock.start();
        content.setContainers(list);
        if (!keepImages)
            content.mapView()->setMarkers(withoutKeptImages(content.mapView()->markers()));
        content.mapView()->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return figures(ms);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    testsupport::TileServer tiles;
    ContainerMapContent content(MapSettings{tiles.url(), QStringLiteral("de.brantel.bench"), kHome});
    content.mapView()->setTileCache(std::make_shared<TileCache>(1024));
    content.resize(1280, 800);
    content.show();
    if (!QTest::qWaitForWindowExposed(&content))
        return 1;
    const QList<ContainerModel> list = stock();

    const Figures emptyArrival = arrive(content, {});
    const Figures arrival = arrive(content, list);
    const Figures uncachedArrival = arrive(content, list, false);
    content.setContainers({});
    const Figures basePan = pan(*content.mapView());
    content.setContainers(list);
    const int inView = markersInView(*content.mapView());
    const Figures stockPan = pan(*content.mapView());
    content.mapView()->setMarkers(withoutKeptImages(content.mapView()->markers()));
    const Figures uncachedPan = pan(*content.mapView());

    std::printf("stock map 1280 x 800, %d containers on %d sites (%d site markers, %d in view)\n",
                kContainers, kSites, int(content.counts().groups.size()), inView);
    std::printf("arrival (group + first paint): median %6.2f ms, p99 %6.2f ms (%d runs); without containers "
                "median %6.2f ms; with texts drawn each frame median %6.2f ms, ratio %.2f\n",
                arrival.median, arrival.p99, kArrivals, emptyArrival.median, uncachedArrival.median,
                arrival.median / std::max(uncachedArrival.median, 1e-6));
    std::printf("panning at zoom 12: median %6.2f ms, p99 %6.2f ms, slowest %6.2f ms (%d frames); without "
                "containers p99 %6.2f ms (ratio %.2f); texts drawn each frame median %6.2f ms, p99 %6.2f ms "
                "(ratio %.2f)\n",
                stockPan.median, stockPan.p99, stockPan.slowest, kFrames, basePan.p99,
                stockPan.p99 / std::max(basePan.p99, 1e-6), uncachedPan.median, uncachedPan.p99,
                stockPan.p99 / std::max(uncachedPan.p99, 1e-6));
    printResultLine({{"arrival_ms", arrival.median, "<", 100}, {"pan_p99_ms", stockPan.p99, "<", 16}});
    return 0;
}
