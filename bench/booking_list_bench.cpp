// The booking list with 5,000 bookings, each with its client, site, assigned container, vehicle and
// a linked offer, on a record server of its own: time from opening /bookings (cubit load with the
// five expansions and page build) to the first painted cards, against the raw full-list read of the
// same pages with the same expansions in the same run; then the cost of one keystroke in the search
// (shown bookings recomputed, model updated, list repainted). Run it from a Release build.
#include "app/routes.h"
#include "bench/bench_support.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/search_field.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/pages/container_booking_list_page.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/containers/data/repositories/container_repository.h"
#include "support/test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMainWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

const int kBookings = benchRecords(5000);
constexpr int kRelated = 50; // clients, sites, containers, offers; a fifth as many vehicles
constexpr int kRounds = 5;

QStringList created(PrivateServer &server, const QString &collection, const QList<QJsonObject> &bodies)
{
    QStringList ids;
    for (const auto &body : bodies)
        ids.append(server.createRecord(collection, body).value(u"id"_s).toString());
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server; // its own data folder, so the list holds exactly these bookings
    if (!serverStarted(server))
        return 1;
    QList<QJsonObject> clients, sites, containers, vehicles, offers;
    for (int i = 0; i < kRelated; ++i) {
        clients.append({{u"name"_s, u"Kunde %1"_s.arg(i)},
                        {u"company_name"_s, u"Bau und Transport %1 GmbH"_s.arg(i)},
                        {u"is_company"_s, i % 2 == 1},
                        {u"street"_s, u"Hauptstraße %1"_s.arg(i)},
                        {u"postal_code"_s, u"04109"_s},
                        {u"city"_s, u"Leipzig"_s}});
        sites.append({{u"nickname"_s, u"Baustelle %1"_s.arg(i)}, {u"city"_s, u"Leipzig"_s}});
        containers.append(
            {{u"identifier"_s, u"C-%1"_s.arg(i, 3, 10, QChar(u'0'))}, {u"container_type"_s, u"m7"_s}});
        offers.append({{u"title"_s, u"Angebot %1"_s.arg(i)},
                       {u"document_type"_s, i % 3 ? u"quotation"_s : u"invoice"_s}});
        if (i % 5 == 0)
            vehicles.append({{u"nickname"_s, u"LKW %1"_s.arg(i)}, {u"type"_s, u"absetzer"_s}});
    }
    const QStringList clientIds = created(server, u"clients"_s, clients);
    const QStringList siteIds = created(server, u"construction_sites"_s, sites);
    const QStringList containerIds = created(server, u"containers"_s, containers);
    const QStringList vehicleIds = created(server, u"vehicles"_s, vehicles);
    const QStringList offerIds = created(server, u"offers"_s, offers);
    const QStringList statuses{u"pending"_s, u"accepted"_s, u"declined"_s};
    QList<QJsonObject> bodies;
    for (int i = 0; i < kBookings; ++i)
        bodies.append({{u"client"_s, clientIds.at(i % kRelated)},
                       {u"construction_site"_s, siteIds.at((i / 3) % kRelated)},
                       {u"assigned_container"_s, containerIds.at((i / 7) % kRelated)},
                       {u"vehicle"_s, vehicleIds.at(i % vehicleIds.size())},
                       {u"linked_offers"_s, QJsonArray{offerIds.at(i % kRelated)}},
                       {u"requested_container_type"_s, u"m7"_s},
                       {u"waste_type"_s, u"schutt"_s},
                       {u"start_date"_s, u"2025-06-01"_s},
                       {u"end_date"_s, u"2025-06-05"_s},
                       {u"street"_s, u"Lieferweg %1"_s.arg(i)},
                       {u"postal_code"_s, u"04109"_s},
                       {u"city"_s, u"Leipzig"_s},
                       {u"latitude"_s, 51.0 + (i % 100) / 100.0},
                       {u"longitude"_s, 12.0 + (i % 70) / 100.0},
                       {u"status"_s, statuses.at(i % 3)}});
    server.seedRecords(u"container_bookings"_s, bodies);
    const auto store = signedInStore(server);
    pb::PbClient client(QUrl(server.url()), store);

    ServiceRegistry registry;
    registry.registerLazy<ContainerBookingRepository>(
        [&client] { return std::make_shared<ContainerBookingRepository>(client); });
    registry.registerLazy<ContainerRepository>(
        [&client] { return std::make_shared<ContainerRepository>(client); });

    pb::QueryOptions options;
    options.sort = u"-created"_s;
    options.skipTotal = true;
    options.expand = u"client,construction_site,assigned_container,vehicle,linked_offers"_s;
    RouterConfig config;
    config.initialLocation = u"/bookings"_s;
    config.shellRoutes = {bookingsRoute()};
    config.registry = &registry;
    // Typing "kunde 12" letter by letter: each keystroke filters all 5,000 and repaints.
    const auto rounds = timeListRounds(
        client, u"container_bookings"_s, options, kBookings, config, kRounds,
        [](Router &router) {
            BookingListContent *list =
                qobject_cast<ContainerBookingListPage *>(router.pages().value(0))->listContent();
            return ListUnderTest{list->searchField(), list->listView()};
        },
        u"kunde 12"_s);
    if (!rounds)
        return 1;
    std::printf("booking list of %d bookings with five expansions, median of %d rounds, %s\n", kBookings,
                kRounds, qPrintable(QGuiApplication::platformName()));
    reportListRounds("raw full list (getFullList, expanded):", "open /bookings to first painted cards:",
                     kBookings, *rounds);
    return 0;
}
