// The container stock map with 2,000 containers on 300 sites: offscreen, 1280 x 800, tiles from a
// tile server in this process. Measures (1) grouping plus the first paint after the list arrives,
// with the tiles already on screen, and (2) repaints while panning at the page's zoom (12). The
// baseline is the same map without containers (home pill only), measured in the same run.
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "features/containers/presentation/widgets/container_map_content.h"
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

void waitForTiles(MapView &view)
{
    QElapsedTimer clock;
    clock.start();
    while (!view.pendingTileUrls().isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(5);
}

struct Figures {
    double median, p99, slowest;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// Panning frames, 7 px east and 3 px south each, over a path whose tiles are cached first.
Figures pan(MapView &view)
{
    view.setCamera(kHome, 12);
    for (int frame = 0; frame < kFrames; frame += 20) {
        view.setCamera(view.geoPosition(QPointF(640 + 7 * 20, 400 + 3 * 20)), 12);
        waitForTiles(view);
    }
    view.setCamera(kHome, 12);
    waitForTiles(view);
    view.repaint();
    std::vector<double> ms;
    for (int frame = 0; frame < kFrames; ++frame) {
        view.setCamera(view.geoPosition(QPointF(640 + 7, 400 + 3)), 12);
        QElapsedTimer clock;
        clock.start();
        view.repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return figures(ms);
}

// The list arrives: grouping, markers, legend, and the first repaint.
Figures arrive(ContainerMapContent &content, const QList<ContainerModel> &list)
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
        content.mapView()->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return figures(ms);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);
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
    content.setContainers({});
    const Figures basePan = pan(*content.mapView());
    content.setContainers(list);
    const Figures stockPan = pan(*content.mapView());

    std::printf("stock map 1280 x 800, %d containers on %d sites (%d site markers)\n", kContainers, kSites,
                int(content.counts().groups.size()));
    std::printf("arrival (group + first paint): median %6.2f ms, p99 %6.2f ms, slowest %6.2f ms (%d runs); "
                "baseline without containers median %6.2f ms, ratio %.2f\n",
                arrival.median, arrival.p99, arrival.slowest, kArrivals, emptyArrival.median,
                arrival.median / std::max(emptyArrival.median, 1e-6));
    std::printf("panning at zoom 12: median %6.2f ms, p99 %6.2f ms, slowest %6.2f ms (%d frames); "
                "baseline median %6.2f ms, p99 %6.2f ms, p99 ratio %.2f\n",
                stockPan.median, stockPan.p99, stockPan.slowest, kFrames, basePan.median, basePan.p99,
                stockPan.p99 / std::max(basePan.p99, 1e-6));
    return 0;
}
