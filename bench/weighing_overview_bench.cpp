// The weighing overview with 50,000 weighings in the history, on a record server of its own: the
// time from choosing a day to its painted cards (the day is read by a server filter on the
// weigh-in time), and the cost of one keystroke in the search over a shown day (records kept,
// model updated, list repainted). Run it from a Release build.
#include "app/routes.h"
#include "bench/bench_support.h"
#include "core/pocketbase/pb_client.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/pages/weighing_page.h"
#include "features/weighing/presentation/widgets/weighing_list_tab.h"
#include "support/test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QToolButton>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

constexpr int kWeighings = 50000;
constexpr int kDays = 1000;   // the history spreads over these days before today
constexpr int kOnYard = 20;   // still weighed in
constexpr int kPerBatch = 25; // a weigh-in and its completion per record: 50 requests
constexpr int kParallel = 6;
constexpr int kRounds = 5;

QString recordId(int n)
{
    return u"bench%1"_s.arg(n, 10, 10, QChar(u'0'));
}

QJsonObject request(const QString &method, const QString &url, const QJsonObject &body)
{
    return {{u"method"_s, method}, {u"url"_s, url}, {u"body"_s, body}};
}

// The weigh-in and the completion of weighing n, as the station writes them.
void appendWeighing(QJsonArray &requests, int n, const QString &client, const QString &price,
                    const QDate &today)
{
    const QString id = recordId(n);
    const QDateTime in(today.addDays(-(n % kDays)), QTime(6 + n % 12, n % 60));
    const QString plate = u"L-%1 %2"_s.arg(QChar(u'A' + n % 26)).arg(n % 9000 + 1);
    QString key = plate;
    key.remove(u'-').remove(u' ');
    requests.append(request(u"POST"_s, u"/api/collections/weighing_records/records"_s,
                            {{u"id"_s, id},
                             {u"number_plate"_s, plate},
                             {u"plate_key"_s, key},
                             {u"client"_s, client},
                             {u"weight_in"_s, 24.56},
                             {u"weight_in_time"_s, in.toUTC().toString(Qt::ISODateWithMs)},
                             {u"status"_s, u"weighed_in"_s},
                             {u"weighing_session"_s, id}}));
    if (n < kOnYard)
        return;
    const QJsonObject line{{u"name"_s, u"Bauschutt"_s}, {u"description"_s, u"Wiegung"_s},
                           {u"quantity"_s, 12.22},      {u"unitName"_s, u"t"_s},
                           {u"unitPriceNet"_s, 12.5},   {u"taxRate"_s, 19}};
    requests.append(request(u"PATCH"_s, u"/api/collections/weighing_records/records/"_s + id,
                            {{u"material"_s, price},
                             {u"material_name"_s, u"Bauschutt"_s},
                             {u"weight_out"_s, 12.34},
                             {u"net_weight"_s, 12.22},
                             {u"weight_out_time"_s, in.addSecs(900).toUTC().toString(Qt::ISODateWithMs)},
                             {u"direction"_s, u"intake"_s},
                             {u"status"_s, u"completed"_s},
                             {u"price_snapshot"_s, line},
                             {u"quantity"_s, 12.22},
                             {u"quantity_unit"_s, u"t"_s},
                             {u"measurement_mode"_s, u"weight"_s}}));
}

// Sends the batches, kParallel at a time; false at the first refused one.
bool sendBatches(PrivateServer &server, const QString &userToken, const QList<QJsonArray> &batches)
{
    QNetworkAccessManager nam;
    const QByteArray token = userToken.toUtf8();
    const QUrl url(server.url() + u"/api/batch"_s);
    qsizetype next = 0;
    int running = 0;
    bool ok = true;
    QEventLoop loop;
    std::function<void()> sendNext = [&] {
        while (ok && running < kParallel && next < batches.size()) {
            QNetworkRequest post(url);
            post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            post.setRawHeader("Authorization", token);
            const QJsonObject body{{u"requests"_s, batches.at(next++)}};
            auto *reply = nam.post(post, QJsonDocument(body).toJson(QJsonDocument::Compact));
            ++running;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                --running;
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                    if (ok)
                        std::fprintf(stderr, "batch refused: %s\n", reply->readAll().constData());
                    ok = false;
                }
                reply->deleteLater();
                sendNext();
                if (running == 0)
                    loop.quit();
            });
        }
    };
    sendNext();
    if (running > 0)
        loop.exec();
    return ok;
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);
    PrivateServer server; // its own data folder, so the history holds exactly these weighings
    if (!server.ok()) {
        std::fprintf(stderr, "record server did not start\n");
        return 1;
    }
    const QString client = server
                               .createRecord(u"clients"_s, {{u"name"_s, u"Kunde"_s},
                                                            {u"company_name"_s, u"Erdbau Leipzig GmbH"_s},
                                                            {u"is_company"_s, true}})
                               .value(u"id"_s)
                               .toString();
    const QString price = server
                              .createRecord(u"bulk_goods_prices"_s, {{u"name"_s, u"Bauschutt"_s},
                                                                     {u"direction"_s, u"intake"_s},
                                                                     {u"customer_type"_s, u"business"_s},
                                                                     {u"unit"_s, u"pro Tonne"_s},
                                                                     {u"price"_s, 12.5},
                                                                     {u"tax_rate"_s, 19}})
                              .value(u"id"_s)
                              .toString();
    const QDate today = QDate::currentDate();
    QList<QJsonArray> batches;
    for (int n = 0; n < kWeighings; n += kPerBatch) {
        QJsonArray requests;
        for (int i = n; i < std::min(n + kPerBatch, kWeighings); ++i)
            appendWeighing(requests, i, client, price, today);
        batches.append(requests);
    }
    QElapsedTimer timer;
    timer.start();
    // the batch route writes as a signed-in user, under the same rules as the station
    const TestUser seeder = server.createUser(u"dispatcher"_s, u"Waage"_s);
    const QString token = server.signIn(seeder.email).value(u"token"_s).toString();
    if (!sendBatches(server, token, batches))
        return 1;
    std::printf("seeded %d weighings in %.1f s\n", kWeighings, timer.nsecsElapsed() / 1e9);

    const auto store = signedInStore(server);
    pb::PbClient pbClient(QUrl(server.url()), store);
    ServiceRegistry registry;
    registry.registerLazy<WeighingRepository>(
        [&pbClient] { return std::make_shared<WeighingRepository>(pbClient); });
    registry.registerLazy<InventoryRepository>(
        [&pbClient] { return std::make_shared<InventoryRepository>(pbClient); });
    registry.registerLazy<PricingRepository>(
        [&pbClient] { return std::make_shared<PricingRepository>(pbClient); });

    QMainWindow window;
    window.resize(1000, 900);
    window.show();
    RouterConfig config;
    config.initialLocation = u"/weighing"_s;
    config.shellRoutes = {weighingRoute()};
    config.registry = &registry;
    Router router(std::move(config));
    window.setCentralWidget(new RouterView(router));
    auto *page = qobject_cast<WeighingPage *>(router.pages().value(0));
    WeighingListTab *tab = page->weighingsTab();
    const auto shown = [tab] { return tab->panel()->face() == StatePanel::Face::Content; };
    waitUntil(shown);
    if (tab->shownRecords().size() != kOnYard) {
        std::fprintf(stderr, "yard list holds %lld\n", static_cast<long long>(tab->shownRecords().size()));
        return 1;
    }
    tab->statusChips().at(1)->click(); // "Alle": today's weighings
    waitUntil(shown);

    FirstCards watch;
    watch.view = tab->listView();
    tab->listView()->viewport()->installEventFilter(&watch);
    std::vector<double> dayMs, keyMs, worstKey;
    qsizetype perDay = 0;
    for (int round = 0; round <= kRounds; ++round) { // round 0 warms up
        watch.painted = false;
        timer.start();
        tab->previousDayButton()->click();
        waitUntil([&] { return shown() && watch.painted; });
        const double ms = timer.nsecsElapsed() / 1e6;
        perDay = tab->shownRecords().size();

        // "l-a 1" letter by letter over the shown day
        const QString word = u"l-a 1"_s;
        std::vector<double> keys;
        for (int n = 1; n <= word.size(); ++n) {
            timer.start();
            tab->searchField()->setText(word.left(n));
            tab->listView()->viewport()->repaint();
            keys.push_back(timer.nsecsElapsed() / 1e6);
        }
        tab->searchField()->clear();
        if (round > 0) {
            dayMs.push_back(ms);
            keyMs.push_back(median(keys));
            worstKey.push_back(*std::max_element(keys.begin(), keys.end()));
        }
    }
    std::printf("weighing overview over %d weighings (%lld on a day), median of %d rounds, %s\n", kWeighings,
                static_cast<long long>(perDay), kRounds, qPrintable(QGuiApplication::platformName()));
    std::printf("  previous day to its painted cards (server day filter): %8.2f ms (goal < 300)\n",
                median(dayMs));
    std::printf(
        "  one search keystroke (filter, model, repaint): median %.3f ms, slowest %.3f ms (goal < 16)\n",
        median(keyMs), median(worstKey));
    return 0;
}
