// The client list with 5,000 clients on a record server of its own: time from opening /clients
// (cubit load and page build) to the first painted rows, against the raw full-list read of the
// same pages in the same run; then the cost of one keystroke in the search (shown clients
// recomputed, model updated, list repainted). Run it from a Release build.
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
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/pages/client_list_page.h"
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

const int kClients = benchRecords(5000);
constexpr int kRounds = 7;

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server; // its own data folder, so the list holds exactly these clients
    if (!serverStarted(server))
        return 1;
    const QStringList cities{u"Leipzig"_s, u"Nürnberg"_s, u"Halle"_s, u"Dresden"_s, u"Chemnitz"_s};
    QList<QJsonObject> bodies;
    for (int i = 0; i < kClients; ++i)
        bodies.append({{u"name"_s, u"Kunde %1"_s.arg(i)},
                       {u"company_name"_s, i % 2 ? u"Bau und Transport %1 GmbH"_s.arg(i) : QString()},
                       {u"is_company"_s, i % 2 == 1},
                       {u"street"_s, u"Hauptstraße"_s},
                       {u"house_number"_s, QString::number(i % 200)},
                       {u"postal_code"_s, u"04109"_s},
                       {u"city"_s, cities.at(i % cities.size())},
                       {u"latitude"_s, 51.0 + (i % 100) / 100.0},
                       {u"longitude"_s, 12.0 + (i % 70) / 100.0},
                       {u"email"_s, u"kunde%1@example.de"_s.arg(i)}});
    server.seedRecords(u"clients"_s, bodies);
    const auto store = signedInStore(server);
    pb::PbClient client(QUrl(server.url()), store);

    ServiceRegistry registry;
    registry.registerLazy<ClientRepository>([&client] { return std::make_shared<ClientRepository>(client); });

    pb::QueryOptions options;
    options.sort = u"-created"_s;
    RouterConfig config;
    config.initialLocation = u"/clients"_s;
    config.shellRoutes = {clientsRoute()};
    config.registry = &registry;
    // Typing "Kunde 12" letter by letter, then taking it back.
    const auto rounds = timeListRounds(
        client, u"clients"_s, options, kClients, config, kRounds,
        [](Router &router) {
            auto *page = qobject_cast<ClientListPage *>(router.pages().value(0));
            return ListUnderTest{page->searchField(), page->listView()};
        },
        u"kunde 12"_s);
    if (!rounds)
        return 1;
    std::printf("client list of %d clients, median of %d rounds, %s\n", kClients, kRounds,
                qPrintable(QGuiApplication::platformName()));
    reportListRounds("raw full list (getFullList):", "open /clients to first painted rows:", kClients,
                     *rounds);
    return 0;
}
