// The two overviews whose tabs each show a list, on a record server of their own: /fleet (rentals,
// vehicles, equipment) and /containers (bookings, stock). Each page starts every list's read as it
// opens, the shown tab's first. Timed from the opening to the first painted cards of the shown tab,
// and to every list read and made into models, against the raw reads of the same requests sent at
// once, in the same run. Run it from a Release build.
#include "app/routes.h"
#include "bench/bench_support.h"
#include "composing/container_list_page.h"
#include "composing/fleet_page.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/state/serial_work.h"
#include "core/state/service_registry.h"
#include "core/widgets/card_list_view.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The seeding counts also form the totals that timePage expects from the raw reads: 2000 + 100 +
// 300 = 2400 records for /fleet and 2000 + 1000 = 3000 for /containers.
constexpr int kRentals = 2000;
constexpr int kVehicles = 100;
constexpr int kEquipment = 300;
constexpr int kBookings = 2000;
constexpr int kContainers = 1000;
// Measured rounds. With the warm-up each page is opened eight times.
constexpr int kRounds = 7;

// One full-list request of the raw side. The order of a page's reads has no effect on the expected
// total, which is a plain sum.
struct Read {
    QString collection;
    pb::QueryOptions options;
};

// The reads of the page, sent at once; ends when the last has come back.
QCoro::Task<> rawReads(pb::PbClient &client, const QList<Read> &reads, qsizetype *items)
{
    // QCoro tasks start running when they are called, so this loop starts every read before the
    // first one is awaited. Awaiting inside it would send them one after another and make the
    // baseline too slow.
    std::vector<QCoro::Task<QList<pb::RecordModel>>> sent;
    for (const Read &read : reads)
        sent.push_back(client.collection(read.collection).getFullList(read.options));
    *items = 0;
    // Awaited in the order sent, but a task that has already finished gives its list at once, so
    // the whole takes about as long as the slowest read. The references and the items pointer must
    // outlive the coroutine; timePage sees to that by blocking on it.
    for (auto &task : sent)
        *items += (co_await task).size();
}

// Medians in milliseconds. firstPaint and allRead both count from the opening of the page, so
// allRead includes the time to the first cards and the two must not be added up.
struct PageFigures {
    double raw = 0, firstPaint = 0, allRead = 0;
};

// Rounds 1..kRounds after a warm-up round 0: the raw reads, then the page at `location` opened in
// a fresh window to the first painted cards of its shown tab and on to every read done.
std::optional<PageFigures> timePage(pb::PbClient &client, const QList<Read> &reads, qsizetype expected,
                                    const RouterConfig &config,
                                    const std::function<CardListView *(Router &)> &shownList)
{
    // One value per measured round in each.
    std::vector<double> raw, first, all;
    QElapsedTimer timer;
    for (int round = 0; round <= kRounds; ++round) {
        qsizetype items = 0;
        quietSpell();
        timer.start();
        QCoro::waitFor(rawReads(client, reads, &items));
        const double rawMs = timer.nsecsElapsed() / 1e6;
        // A raw read that lost records would be quicker and make the page look slow beside it, so
        // the run ends here instead. The check covers the raw side only; the page's own record
        // count is not compared.
        if (items != expected) {
            std::fprintf(stderr, "incomplete reads: %lld of %lld\n", static_cast<long long>(items),
                         static_cast<long long>(expected));
            return std::nullopt;
        }

        // Local to the round: it is destroyed at the end of the loop body, so the next round's raw
        // reads do not run beside an open page.
        QMainWindow window;
        window.resize(1280, 800);
        window.show();
        quietSpell(); // else the page's reads came straight after the raw ones
        // This clock runs on past the first cards to the last read, while the time to the first
        // cards comes back in opened.ms.
        QElapsedTimer open;
        open.start();
        const OpenedList opened = openUntilFirstCards(window, config, shownList);
        // blocked until the next event, as the raw reads' wait is
        while (client.pendingRequests() > 0 || SerialWork::inProgress() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Both counts had to be zero in the same check. Watching the requests alone would stop the
        // clock while SerialWork still had work in progress.
        const double allMs = open.nsecsElapsed() / 1e6;
        // Round 0 goes through the same steps, the completeness check included, but its times are
        // dropped so that first-use costs stay out of the medians.
        if (round > 0) {
            raw.push_back(rawMs);
            first.push_back(opened.ms);
            all.push_back(allMs);
        }
    }
    // Each median is taken by itself, so the three figures may come from different rounds.
    return PageFigures{median(raw), median(first), median(all)};
}

// Calls make with 0 to count - 1 in order, which lets each body derive its varying fields from its
// index. A count of 0 gives an empty list.
QList<QJsonObject> numbered(int count, const std::function<QJsonObject(int)> &make)
{
    QList<QJsonObject> bodies;
    for (int i = 0; i < count; ++i)
        bodies.append(make(i));
    return bodies;
}

} // namespace

// Seeding comes first and is not timed. Then /fleet and /containers are measured one after the
// other, and the figures are printed only when both have succeeded.
int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server;
    if (!serverStarted(server))
        return 1;
    server.seedRecords(
        u"vehicles"_s, numbered(kVehicles, [](int i) {
            return QJsonObject{{u"nickname"_s, u"LKW %1"_s.arg(i)}, {u"type"_s, u"abroller"_s}};
        }));
    // The number is padded to four digits, so 7 becomes G-0007 and the sort by identifier follows
    // the numeric order.
    server.seedRecords(u"equipment"_s, numbered(kEquipment, [](int i) {
                           return QJsonObject{{u"name"_s, u"Rüttelplatte %1"_s.arg(i)},
                                              {u"identifier"_s, u"G-%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                              {u"category"_s, u"verdichtung"_s},
                                              {u"is_rentable"_s, true}};
                       }));
    // The day is 1 + i % 28, padded to two digits, so it stays between 01 and 28: rental 30 starts
    // on 2026-06-03. With 2000 rentals, 71 or 72 share each day.
    server.seedRecords(u"equipment_rentals"_s, numbered(kRentals, [](int i) {
                           return QJsonObject{
                               {u"status"_s, u"pending"_s},
                               {u"requested_category"_s, u"verdichtung"_s},
                               {u"start_date"_s, u"2026-06-%1"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))},
                               {u"city"_s, u"Leipzig"_s},
                               {u"notes"_s, u"Vermietung %1"_s.arg(i)}};
                       }));
    server.seedRecords(u"containers"_s, numbered(kContainers, [](int i) {
                           return QJsonObject{{u"identifier"_s, u"C-%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                              {u"container_type"_s, u"m7"_s},
                                              {u"is_at_homebase"_s, true}};
                       }));
    // Latitude runs from 51.00 to 51.99 and longitude from 12.00 to 12.69; booking 150 lies at
    // 51.50, 12.10. The pairs repeat after 700 bookings, so several share a point.
    server.seedRecords(u"container_bookings"_s, numbered(kBookings, [](int i) {
                           return QJsonObject{{u"requested_container_type"_s, u"m7"_s},
                                              {u"status"_s, u"pending"_s},
                                              {u"start_date"_s, u"2026-06-01"_s},
                                              {u"street"_s, u"Lieferweg %1"_s.arg(i)},
                                              {u"city"_s, u"Leipzig"_s},
                                              {u"latitude"_s, 51.0 + (i % 100) / 100.0},
                                              {u"longitude"_s, 12.0 + (i % 70) / 100.0}};
                       }));
    const auto store = signedInStore(server);
    // The raw reads and the repositories share this one client, which is why its pendingRequests
    // can tell timePage when the page's reads are back.
    pb::PbClient client(QUrl(server.url()), store);

    // The factories hold the client by reference. It is declared before the registry and so is
    // destroyed after it; keep that order.
    ServiceRegistry registry;
    registry.registerLazy<EquipmentRentalRepository>(
        [&client] { return std::make_shared<EquipmentRentalRepository>(client); });
    registry.registerLazy<VehicleRepository>(
        [&client] { return std::make_shared<VehicleRepository>(client); });
    registry.registerLazy<EquipmentRepository>(
        [&client] { return std::make_shared<EquipmentRepository>(client); });
    // Tours, pricing and construction sites have no counterpart among the raw reads below. A page
    // that fetched a list through one of them would add to allRead but not to the baseline.
    registry.registerLazy<TourRepository>([&client] { return std::make_shared<TourRepository>(client); });
    registry.registerLazy<PricingRepository>(
        [&client] { return std::make_shared<PricingRepository>(client); });
    registry.registerLazy<ContainerBookingRepository>(
        [&client] { return std::make_shared<ContainerBookingRepository>(client); });
    registry.registerLazy<ContainerRepository>(
        [&client] { return std::make_shared<ContainerRepository>(client); });
    registry.registerLazy<ConstructionSiteRepository>(
        [&client] { return std::make_shared<ConstructionSiteRepository>(client); });

    // the same requests as the repositories send
    Read rentals{u"equipment_rentals"_s, {}};
    // Sort and expansions have to follow the repositories when those change, or the ratios compare
    // different requests. The seeded bodies set none of the relations named in the expansions.
    rentals.options.sort = u"-start_date"_s;
    rentals.options.expand = u"client,equipment,construction_site,linked_offers"_s;
    Read vehicles{u"vehicles"_s, {}};
    vehicles.options.sort = u"nickname"_s;
    vehicles.options.expand = u"assigned_user,truck_configuration"_s;
    Read equipment{u"equipment"_s, {}};
    equipment.options.sort = u"identifier"_s;
    equipment.options.expand = u"current_site"_s;
    Read bookings{u"container_bookings"_s, {}};
    bookings.options.sort = u"-created"_s;
    // With skipTotal PocketBase leaves out the count query.
    bookings.options.skipTotal = true;
    bookings.options.expand = u"client,construction_site,assigned_container,vehicle,linked_offers"_s;
    Read stock{u"containers"_s, {}};
    stock.options.sort = u"identifier"_s;
    stock.options.expand = u"current_site"_s;

    // The shell holds just the measured page's route, and the initial location leads straight to
    // it.
    RouterConfig fleetConfig;
    fleetConfig.initialLocation = u"/fleet"_s;
    fleetConfig.shellRoutes = {fleetRoute()};
    fleetConfig.registry = &registry;
    const auto fleet = timePage(client, {rentals, vehicles, equipment}, kRentals + kVehicles + kEquipment,
                                fleetConfig, [](Router &router) {
                                    // the rentals' list: the other tabs' views are not built yet
                                    return router.pages().value(0)->findChild<CardListView *>();
                                });
    if (!fleet)
        return 1;

    RouterConfig containersConfig;
    containersConfig.initialLocation = u"/containers"_s;
    containersConfig.shellRoutes = {containersRoute()};
    containersConfig.registry = &registry;
    // The page is asked for its booking list directly, so the choice does not depend on which
    // other card lists it has built.
    const auto containers =
        timePage(client, {bookings, stock}, kBookings + kContainers, containersConfig, [](Router &router) {
            return qobject_cast<ContainerListPage *>(router.pages().value(0))->bookingList()->listView();
        });
    if (!containers)
        return 1;

    std::printf("overviews with their tabs' lists, median of %d rounds, %s\n", kRounds,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  /fleet (%d rentals, %d vehicles, %d machines)\n", kRentals, kVehicles, kEquipment);
    std::printf("    raw reads (the three at once):         %8.2f ms\n", fleet->raw);
    std::printf("    open to the rentals' first cards:      %8.2f ms\n", fleet->firstPaint);
    std::printf("    open to every list read:               %8.2f ms\n", fleet->allRead);
    std::printf("  /containers (%d bookings, %d containers)\n", kBookings, kContainers);
    std::printf("    raw reads (the two at once):           %8.2f ms\n", containers->raw);
    std::printf("    open to the bookings' first cards:     %8.2f ms\n", containers->firstPaint);
    std::printf("    open to every list read:               %8.2f ms\n", containers->allRead);
    // Page median over raw median, so the machine's speed largely cancels out. With raw reads of
    // 200 ms, first cards at 220 ms give 1.10, within 1.15, and all reads done at 250 ms give
    // 1.25, within 1.3. The first ratio can fall below 1, since the raw side waits for every list
    // and the first cards need only the shown one.
    printResultLine({{"fleet_open/raw", fleet->firstPaint / fleet->raw, "<=", 1.15},
                     {"fleet_all/raw", fleet->allRead / fleet->raw, "<=", 1.3},
                     {"containers_open/raw", containers->firstPaint / containers->raw, "<=", 1.15},
                     {"containers_all/raw", containers->allRead / containers->raw, "<=", 1.3}});
    return 0;
}
