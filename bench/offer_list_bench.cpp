// The offer list with 5,000 offers (each with its client, site and three lines), on a record
// server of its own: time from opening /orders (the holder's load with both expansions, the
// models read, the cards built) to the first painted cards, against the raw full-list read of
// the same pages with the same expansions in the same run; then the cost of one keystroke in the
// search. Run it from a Release build.
#include "app/routes.h"
#include "bench/bench_support.h"
#include "core/pocketbase/pb_client.h"
#include "core/state/service_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/search_field.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/pages/offer_list_page.h"
#include "features/offers/presentation/widgets/offer_list_content.h"
#include "support/test_server.h"

#include <QApplication>
#include <QDate>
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

const int kOffers = benchRecords(5000);
constexpr int kRelated = 50; // clients and sites
constexpr int kRounds = 5;

QStringList created(PrivateServer &server, const QString &collection, const QList<QJsonObject> &bodies)
{
    QStringList ids;
    for (const auto &body : bodies)
        ids.append(server.createRecord(collection, body).value(u"id"_s).toString());
    return ids;
}

QJsonArray lines(int i)
{
    QJsonArray array;
    for (int n = 0; n < 3; ++n)
        array.append(QJsonObject{{u"name"_s, u"Position %1"_s.arg(n + 1)},
                                 {u"description"_s, u"Leistung zu Auftrag %1"_s.arg(i)},
                                 {u"quantity"_s, 1 + n},
                                 {u"unitName"_s, u"Stk"_s},
                                 {u"unitPriceNet"_s, 10.5 * (n + 1)},
                                 {u"taxRate"_s, 19}});
    return array;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server; // its own data folder, so the list holds exactly these offers
    if (!serverStarted(server))
        return 1;
    QList<QJsonObject> clients, sites;
    for (int i = 0; i < kRelated; ++i) {
        clients.append({{u"name"_s, u"Kunde %1"_s.arg(i)},
                        {u"company_name"_s, u"Bau und Transport %1 GmbH"_s.arg(i)},
                        {u"is_company"_s, i % 2 == 1},
                        {u"street"_s, u"Hauptstraße %1"_s.arg(i)},
                        {u"postal_code"_s, u"04109"_s},
                        {u"city"_s, u"Leipzig"_s}});
        sites.append({{u"nickname"_s, u"Baustelle %1"_s.arg(i)}, {u"city"_s, u"Leipzig"_s}});
    }
    const QStringList clientIds = created(server, u"clients"_s, clients);
    const QStringList siteIds = created(server, u"construction_sites"_s, sites);
    const QStringList types{u"quotation"_s, u"orderConfirmation"_s, u"invoice"_s, u"deliveryNote"_s};
    const QStringList statuses{u"draft"_s, u"open"_s, u"accepted"_s, u"rejected"_s, u"invoiced"_s, u"paid"_s};
    const QDate first(2025, 1, 1);
    QList<QJsonObject> bodies;
    for (int i = 0; i < kOffers; ++i) {
        QJsonObject body{
            {u"document_type"_s, types.at(i % types.size())},
            {u"status"_s, statuses.at(i % statuses.size())},
            {u"client"_s, clientIds.at(i % kRelated)},
            {u"construction_site"_s, siteIds.at((i / 3) % kRelated)},
            {u"voucher_date"_s, QString(first.addDays(i % 700).toString(Qt::ISODate) + u" 00:00:00.000Z"_s)},
            {u"total_net"_s, 147.0},
            {u"total_gross"_s, 174.93}, // the server checks totals against the lines
            {u"line_items_json"_s, lines(i)},
            {u"review_state"_s, i % 4 ? u"draft"_s : u"review"_s}};
        if (i % 3)
            body.insert(u"title"_s, u"Angebot Erdarbeiten %1"_s.arg(i));
        bodies.append(body);
    }
    QElapsedTimer timer;
    timer.start();
    server.seedRecords(u"offers"_s, bodies);
    std::printf("seeded %d offers in %.1f s\n", kOffers, timer.nsecsElapsed() / 1e9);
    const auto store = signedInStore(server);
    pb::PbClient client(QUrl(server.url()), store);

    ServiceRegistry registry;
    registry.registerLazy<OfferRepository>([&client] { return std::make_shared<OfferRepository>(client); });

    // the repository's requests alone: the same pages, sort and expansions, no models
    pb::QueryOptions options;
    options.sort = u"-voucher_date"_s;
    options.skipTotal = true;
    options.expand = u"client,construction_site"_s;
    RouterConfig config;
    config.initialLocation = u"/orders"_s;
    config.shellRoutes = {ordersRoute()};
    config.registry = &registry;
    OfferListContent *list = nullptr;
    // Typing "kunde 12" letter by letter: each keystroke filters all 5,000 and repaints.
    const auto rounds = timeListRounds(
        client, u"offers"_s, options, kOffers, config, kRounds,
        [&list](Router &router) {
            list = qobject_cast<OfferListPage *>(router.pages().value(0))->listContent();
            return ListUnderTest{list->searchField(), list->listView()};
        },
        u"kunde 12"_s,
        [&list] {
            if (list->shownOffers().size() == kOffers)
                return true;
            std::fprintf(stderr, "list shows %lld\n", static_cast<long long>(list->shownOffers().size()));
            return false;
        });
    if (!rounds)
        return 1;
    std::printf("offer list of %d offers with client and site expanded, median of %d rounds, %s\n", kOffers,
                kRounds, qPrintable(QGuiApplication::platformName()));
    reportListRounds(
        "raw full list (getFullList, expanded):", "open /orders to first painted cards:", kOffers, *rounds);
    return 0;
}
