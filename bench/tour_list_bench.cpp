// The tour list with 500 tours of 8 stops each on a record server of its own: time from opening
// /tours (cubit load and page build) to the first painted cards, against the raw read of the same
// records in the same run (the tours with their vehicles and all stops with their sites and
// containers, in one full list each, sent at once as the page sends them). Run it from a Release build.
#include "app/routes.h"
#include "bench/bench_support.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "support/test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// 500 tours with 8 stops make 4,000 stop records, the count the raw read is checked against.
constexpr int kTours = 500;
constexpr int kStops = 8;
constexpr int kRounds = 7;

// Record ids of our own choosing, so that the stops can name their tours without reading back.
QString idFor(const QString &prefix, int n)
{
    // Pads the number with zeros to 15 characters in total: "tour" and 499 give tour00000000499.
    // Longer numbers are not cut, so prefix and number together must fit in 15.
    return prefix + QString::number(n).rightJustified(15 - prefix.size(), u'0');
}

// The two full lists at once, as the page sends them; ends when both have come back.
QCoro::Task<> rawReads(pb::PbClient &client, pb::QueryOptions tourOptions, pb::QueryOptions stepOptions,
                       qsizetype *tours, qsizetype *steps)
{
    // A QCoro task starts running when it is called, so both reads are under way before the first
    // co_await. Awaiting each call on its own line would send the second list only after the first
    // had arrived. The client and the two result pointers must stay valid until the end, which
    // waitFor in main guarantees.
    auto a = client.collection(u"tours"_s).getFullList(tourOptions);
    auto b = client.collection(u"tour_steps"_s).getFullList(stepOptions);
    const auto va = co_await a;
    const auto vb = co_await b;
    *tours = va.size();
    *steps = vb.size();
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server;
    if (!serverStarted(server))
        return 1;
    QList<QJsonObject> vehicles, sites, containers, tours, steps;
    for (int i = 0; i < 20; ++i)
        vehicles.append({{u"id"_s, idFor(u"veh"_s, i)},
                         {u"nickname"_s, u"LKW %1"_s.arg(i)},
                         {u"number_plate"_s, u"L-BR %1"_s.arg(100 + i)},
                         {u"type"_s, u"abroller"_s}});
    for (int i = 0; i < 100; ++i)
        sites.append({{u"id"_s, idFor(u"site"_s, i)},
                      {u"nickname"_s, u"Baustelle %1"_s.arg(i)},
                      {u"postal_code"_s, u"04109"_s},
                      {u"city"_s, u"Leipzig"_s},
                      {u"latitude"_s, 51.3 + i / 1000.0},
                      {u"longitude"_s, 12.3 + i / 1000.0}});
    for (int i = 0; i < 300; ++i)
        containers.append({{u"id"_s, idFor(u"cont"_s, i)},
                           {u"identifier"_s, u"C-%1"_s.arg(i)},
                           {u"container_type"_s, u"m7"_s},
                           {u"is_at_homebase"_s, true}});
    const QDate first(2026, 1, 5);
    // Twenty tours share a date, each with a vehicle of its own: tour 45 gets vehicle 5 and 7
    // January 2026, two days after the first.
    for (int t = 0; t < kTours; ++t) {
        tours.append({{u"id"_s, idFor(u"tour"_s, t)},
                      {u"vehicle"_s, idFor(u"veh"_s, t % 20)},
                      {u"date"_s, first.addDays(t / 20).toString(Qt::ISODate)},
                      {u"status"_s, u"geplant"_s}});
        // Sites and containers are dealt out in turn across all stops: stop 2 of tour 13 is number
        // 106, so it gets site 6 and container 106. The first t % 8 stops are completed, here
        // stops 0 to 4, so tours range from none done to seven of eight.
        for (int s = 0; s < kStops; ++s)
            steps.append({{u"tour"_s, idFor(u"tour"_s, t)},
                          {u"site"_s, idFor(u"site"_s, (t * kStops + s) % 100)},
                          {u"action"_s, s % 2 ? u"containerHolen"_s : u"containerBringen"_s},
                          {u"container"_s, idFor(u"cont"_s, (t * kStops + s) % 300)},
                          {u"order_index"_s, s},
                          {u"completed"_s, s < t % kStops}});
    }
    // Records that others refer to are created first: vehicles before tours, and sites, containers
    // and tours before the stops. PocketBase checks that a related id exists when a record is
    // created.
    server.createRecords(u"vehicles"_s, vehicles);
    server.createRecords(u"construction_sites"_s, sites);
    server.createRecords(u"containers"_s, containers);
    server.createRecords(u"tours"_s, tours);
    server.createRecords(u"tour_steps"_s, steps);
    const auto store = signedInStore(server);
    pb::PbClient client(QUrl(server.url()), store);

    ServiceRegistry registry;
    // The factories capture the client by reference. It is declared before the registry and so
    // destroyed after it.
    registry.registerLazy<TourRepository>([&client] { return std::make_shared<TourRepository>(client); });
    registry.registerLazy<ContainerRepository>(
        [&client] { return std::make_shared<ContainerRepository>(client); });
    registry.registerLazy<PricingRepository>(
        [&client] { return std::make_shared<PricingRepository>(client); });

    std::vector<double> raw, open;
    QElapsedTimer timer;
    // The bound is inclusive, giving eight passes of which seven are kept. Client and registry
    // live across all of them, while window and router configuration are new each time.
    for (int round = 0; round <= kRounds; ++round) { // round 0 warms up
        pb::QueryOptions tourOptions;
        tourOptions.sort = u"-date"_s;
        tourOptions.expand = u"vehicle"_s;
        // Sites and containers come expanded inside the stop records, so the raw read needs no
        // further requests for them.
        pb::QueryOptions stepOptions;
        stepOptions.sort = u"order_index"_s;
        stepOptions.expand = u"site,container"_s;
        timer.start();
        qsizetype tourCount = 0, stepCount = 0;
        QCoro::waitFor(rawReads(client, tourOptions, stepOptions, &tourCount, &stepCount));
        const double rawMs = timer.nsecsElapsed() / 1e6;
        // A short list would make the raw time too small and the ratio meaningless, so the run
        // ends here.
        if (tourCount != kTours || stepCount != kTours * kStops) {
            std::fprintf(stderr, "incomplete lists: %lld tours, %lld stops\n",
                         static_cast<long long>(tourCount), static_cast<long long>(stepCount));
            return 1;
        }

        // Created and shown before the page is opened, and gone at the end of the round, so no
        // page of an earlier round is left in it.
        QMainWindow window;
        window.resize(1000, 900);
        window.show();
        RouterConfig config;
        config.initialLocation = u"/tours"_s;
        config.shellRoutes = {toursRoute()};
        config.registry = &registry;
        TourListPage *page = nullptr;
        // The callback picks out the list to watch for painted cards and keeps the page for the
        // count check below. It relies on the first page of the router being the TourListPage,
        // which the start location /tours is there to bring up.
        const OpenedList opened = openUntilFirstCards(window, std::move(config), [&page](Router &router) {
            page = qobject_cast<TourListPage *>(router.pages().value(0));
            return page->list();
        });
        const double openMs = opened.ms;
        // Painted cards alone do not prove a full load, so the page must also hold all 500 tours.
        if (page->shownTours().size() != kTours) {
            std::fprintf(stderr, "the page shows %lld tours\n",
                         static_cast<long long>(page->shownTours().size()));
            return 1;
        }
        // Round 0 still goes through both count checks; only its times are dropped.
        if (round > 0) {
            raw.push_back(rawMs);
            open.push_back(openMs);
        }
    }
    // The median of seven rounds is the fourth fastest, so a single slow round does not shift the
    // ratio.
    const double rawMs = median(raw), openMs = median(open);
    std::printf("tour list of %d tours with %d stops each, median of %d rounds, %s\n", kTours, kStops,
                kRounds, qPrintable(QGuiApplication::platformName()));
    std::printf("  raw read (tours and all stops, at once):            %8.2f ms\n", rawMs);
    std::printf("  open /tours to first painted cards:                 %8.2f ms\n", openMs);
    std::printf("  ratio open / raw:                                   %8.3f\n", openMs / rawMs);
    // Opening includes the page's own reads, so the limit is an allowance on top of the raw read:
    // with 200 ms raw, the first cards must be painted within 230 ms.
    printResultLine({{"open/raw", openMs / rawMs, "<=", 1.15}});
    return 0;
}
