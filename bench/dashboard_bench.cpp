// The dashboard with 300 active sites, 2,000 containers and 50 vehicles on a record server of its
// own, tiles from a tile server in this process: time from opening the page (its four reads and
// the map) to the first painted map, against the raw reads of the same four requests, sent at
// once as the page sends them, in the same run. Run it from a Release build.
#include "bench/bench_support.h"
#include "composing/dashboard_page.h"
#include "core/map/map_settings.h"
#include "core/map/map_view.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/widgets/state_panel.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/test_server.h"
#include "support/tile_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <variant>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

constexpr int kSites = 300;
constexpr int kContainers = 2000;
constexpr int kVehicles = 50;
constexpr int kRounds = 15; // the median of seven moved with every burst of load
const GeoPoint kHome{51.3397, 12.3731};

struct MapPainted : QObject {
    DashboardPage *page = nullptr;
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && page && page->panel()->face() == StatePanel::Face::Content)
            painted = true;
        return false;
    }
};

// The four reads at once, as the page sends them; ends when the last has come back.
QCoro::Task<> rawReads(pb::PbClient &client, int *items)
{
    pb::QueryOptions vehicles;
    vehicles.sort = u"nickname"_s;
    vehicles.expand = u"assigned_user,truck_configuration"_s;
    pb::QueryOptions sites;
    sites.filter = u"status = \"aktiv\""_s;
    sites.expand = u"client,responsible_user"_s;
    pb::QueryOptions containers; // the map only counts them by where they stand
    containers.fields = u"current_site,is_at_homebase"_s;
    pb::QueryOptions home;
    home.filter = u"is_at_homebase = true"_s;
    home.fields = u"id"_s;
    auto a = client.collection(u"vehicles"_s).getFullList(vehicles);
    auto b = client.collection(u"construction_sites"_s).getFullList(sites);
    auto c = client.collection(u"containers"_s).getFullList(containers);
    auto d = client.collection(u"containers"_s).getList(1, 1, home);
    const auto va = co_await a;
    const auto vb = co_await b;
    const auto vc = co_await c;
    const auto vd = co_await d;
    *items = int(va.size() + vb.size() + vc.size()) + (vd.totalItems > 0 ? 1 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server;
    if (!serverStarted(server))
        return 1;
    QRandomGenerator random(11);
    QList<QJsonObject> sites;
    for (int i = 0; i < kSites; ++i)
        sites.append({{u"id"_s, u"benchsite%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
                      {u"nickname"_s, u"Baustelle Nummer %1 Süd"_s.arg(i)},
                      {u"status"_s, u"aktiv"_s},
                      {u"latitude"_s, kHome.latitude + (random.generateDouble() - 0.5) * 0.5},
                      {u"longitude"_s, kHome.longitude + (random.generateDouble() - 0.5) * 0.9}});
    server.createRecords(u"construction_sites"_s, sites);
    QList<QJsonObject> containers;
    for (int i = 0; i < kContainers; ++i) {
        const bool home = i % 5 == 0;
        containers.append({{u"identifier"_s, u"C-%1"_s.arg(i, 4, 10, QLatin1Char('0'))},
                           {u"container_type"_s, u"m7"_s},
                           {u"is_at_homebase"_s, home},
                           {u"current_site"_s,
                            home ? QString() : sites.at(int(random.bounded(kSites)))[u"id"_s].toString()}});
    }
    server.createRecords(u"containers"_s, containers);
    QList<QJsonObject> vehicles;
    for (int i = 0; i < kVehicles; ++i)
        vehicles.append({{u"nickname"_s, u"LKW %1"_s.arg(i)},
                         {u"type"_s, u"abroller"_s},
                         {u"latitude"_s, kHome.latitude + (random.generateDouble() - 0.5) * 0.4},
                         {u"longitude"_s, kHome.longitude + (random.generateDouble() - 0.5) * 0.7}});
    server.createRecords(u"vehicles"_s, vehicles);

    const auto store = signedInStore(server);
    pb::PbClient client(QUrl(server.url()), store);
    auto vehicleRepository = std::make_shared<VehicleRepository>(client);
    auto siteRepository = std::make_shared<ConstructionSiteRepository>(client);
    auto containerRepository = std::make_shared<ContainerRepository>(client);
    TileServer tiles;
    const MapSettings settings{tiles.url(), u"de.brantel.bench"_s, kHome};
    Router router(RouterConfig{});

    std::vector<double> raw, read, open;
    QElapsedTimer timer;
    for (int round = 0; round <= kRounds; ++round) { // round 0 warms up (and fills the tile cache)
        int items = 0;
        quietSpell();
        timer.start();
        QCoro::waitFor(rawReads(client, &items));
        const double rawMs = timer.nsecsElapsed() / 1e6;
        if (items != kSites + kContainers + kVehicles + 1) {
            std::fprintf(stderr, "incomplete reads: %d\n", items);
            return 1;
        }

        MapPainted watch;
        quietSpell(); // else the page's reads came straight after the raw ones
        timer.start();
        auto cubit = std::make_shared<DashboardCubit>(vehicleRepository, siteRepository, containerRepository);
        double readMs = 0; // every read answered and made into models
        QObject::connect(cubit.get(), &CubitBase::changed, [&] {
            const auto &state = cubit->state();
            if (readMs == 0 && (std::holds_alternative<DashboardLoaded>(state) ||
                                std::holds_alternative<DashboardError>(state)))
                readMs = timer.nsecsElapsed() / 1e6;
        });
        // the reads start before the page is built, as the route starts them when it provides the cubit
        launch(cubit->loadDashboard());
        DashboardPage page(cubit, router, settings);
        watch.page = &page;
        page.map()->installEventFilter(&watch);
        page.resize(1280, 800);
        page.show();
        // blocked until the next event, as the raw reads' wait is
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double openMs = timer.nsecsElapsed() / 1e6;
        if (page.map()->markers().size() != 1 + kSites + kVehicles ||
            !std::holds_alternative<DashboardLoaded>(cubit->state())) {
            std::fprintf(stderr, "map incomplete: %lld markers\n",
                         static_cast<long long>(page.map()->markers().size()));
            return 1;
        }
        if (round == 0) // the later rounds find every tile of the first view in the cache
            waitForTiles(*page.map());
        while (client.pendingRequests() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (round > 0) {
            raw.push_back(rawMs);
            open.push_back(openMs);
            read.push_back(readMs);
        }
    }
    const double rawMs = median(raw), openMs = median(open);
    std::printf("dashboard with %d sites, %d containers, %d vehicles, median of %d rounds, %s\n", kSites,
                kContainers, kVehicles, kRounds, qPrintable(QGuiApplication::platformName()));
    std::printf("  raw reads (the four requests at once): %8.2f ms\n", rawMs);
    std::printf("  open to every read made into models:    %8.2f ms\n", median(read));
    std::printf("  open to the first painted map:          %8.2f ms\n", openMs);
    std::printf("  ratio open / raw:                       %8.3f\n", openMs / rawMs);
    printResultLine({{"open/raw", openMs / rawMs, "<=", 1.15}});
    return 0;
}
