// The weigh-out on the visit screen, from the press of "Wiegung speichern & Auftrag prüfen" until the
// checkout step shows, against the bare weigh-out request to the server in the same run (goal: at
// most 1.2 times the request). Prints the medians. Run it from a Release build inside the keyring
// wrapper.
// Both sides send after the same quiet spell (quietSpell): the raw request came straight after
// its weigh-in and was answered some 4 ms sooner for that alone.
#include "app/routes.h"
#include "bench_support.h"
#include "core/services/scale_service.h"
#include "core/state/service_registry.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/literal_text.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/pages/weighing_flow_page.h"
#include "features/weighing/presentation/widgets/search_select_field.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kRounds = 30;

QString idOf(const QJsonObject &record)
{
    return record.value(u"id"_s).toString();
}

struct Raw {
    testsupport::PrivateServer &server;
    QByteArray token;

    testsupport::HttpResult send(const QByteArray &method, const QString &path, const QJsonObject &body) const
    {
        return testsupport::httpRequest(method, QUrl(server.url() + path), QJsonDocument(body).toJson(),
                                        {{"Authorization", token}, {"Content-Type", "application/json"}});
    }

    // An open weighing of 24.56 t, weighed in as the station does.
    QJsonObject weighIn(const QString &client, int n) const
    {
        const QString id = randomId(n);
        return send("POST", u"/api/collections/weighing_records/records"_s,
                    {{u"id"_s, id},
                     {u"number_plate"_s, u"L-WO %1"_s.arg(n)},
                     {u"client"_s, client},
                     {u"weight_in"_s, 24.56},
                     {u"weight_in_time"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}})
            .object();
    }

    static QString randomId(int n)
    {
        const QString text =
            u"bench"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + QString::number(n);
        return text.right(15).toLower();
    }
};

template <class W> W *named(QWidget *root, const QString &text)
{
    for (auto *widget : root->findChildren<W *>())
        if (widget->isVisible() && widget->text() == withoutMnemonic(text))
            return widget;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv, BenchApplication::Look::Plain);
    testsupport::PrivateServer server;
    if (!serverStarted(server))
        return 1;
    const QString client = idOf(server.createRecord(
        u"clients"_s,
        {{u"name"_s, u"Eva Bauer"_s}, {u"company_name"_s, u"Kieswerk Nord"_s}, {u"is_company"_s, true}}));
    const QString price =
        idOf(server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, u"Bauschutt"_s},
                                                          {u"direction"_s, u"intake"_s},
                                                          {u"customer_type"_s, u"business"_s},
                                                          {u"unit"_s, u"pro Tonne"_s},
                                                          {u"price"_s, 12.5},
                                                          {u"tax_rate"_s, 19}}));
    const auto store = signedInStore(server);
    pb::PbClient pbClient(QUrl(server.url()), store);
    const Raw raw{server, store->token().toUtf8()};

    ServiceRegistry registry;
    pb::PbClient *c = &pbClient;
    registry.registerLazy<WeighingRepository>([c] { return std::make_shared<WeighingRepository>(*c); });
    registry.registerLazy<InventoryRepository>([c] { return std::make_shared<InventoryRepository>(*c); });
    registry.registerLazy<PricingRepository>([c] { return std::make_shared<PricingRepository>(*c); });
    registry.registerLazy<ClientRepository>([c] { return std::make_shared<ClientRepository>(*c); });
    registry.registerLazy<ConstructionSiteRepository>(
        [c] { return std::make_shared<ConstructionSiteRepository>(*c); });
    registry.registerLazy<OfferRepository>([c] { return std::make_shared<OfferRepository>(*c); });
    registry.registerLazy<NumberPlateRepository>([c] { return std::make_shared<NumberPlateRepository>(*c); });
    registry.registerLazy<AppSettingsRepository>([c] { return std::make_shared<AppSettingsRepository>(*c); });
    registry.registerLazy<ScaleService>([] { return std::make_shared<ScaleService>(); });

    QMainWindow window;
    RouterConfig config;
    config.initialLocation = u"/weighing"_s;
    config.shellRoutes = {weighingRoute()};
    config.registry = &registry;
    Router router(std::move(config));
    window.setCentralWidget(new RouterView(router));
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }

    std::vector<double> pressMs;
    std::vector<double> requestMs;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        // the screen: the open weighing, its weigh-out weight and price entered, then the press
        const auto open = raw.weighIn(client, 2 * round);
        router.push(u"/weighing/"_s + idOf(open));
        WeighingFlowPage *page = nullptr;
        const bool ready = testsupport::waitFor(
            [&] {
                page = qobject_cast<WeighingFlowPage *>(router.topPage());
                return page && page->isSynced() && !page->isBusy() && page->step() == 1;
            },
            20000);
        if (!ready) {
            std::fprintf(stderr, "the visit did not open\n");
            return 1;
        }
        // the price list comes with a valid second weight
        auto *weight = qobject_cast<TextFormField *>(page->form()->field(u"weight"_s));
        if (!weight) {
            std::fprintf(stderr, "the weight field is missing\n");
            return 1;
        }
        QTest::keyClicks(weight->lineEdit(), u"12,34"_s);
        testsupport::settle();
        auto *material = qobject_cast<SearchSelectField *>(page->form()->field(u"material"_s));
        if (!material) {
            std::fprintf(stderr, "the material field is missing\n");
            return 1;
        }
        Q_EMIT material->picked(price);
        testsupport::settle();
        // the screen as the operator sees it before the press: what the pick left to paint is painted
        window.repaint();
        auto *save = named<QPushButton>(page, u"Wiegung speichern & Auftrag prüfen"_s);
        if (!save || !save->isEnabled()) {
            std::fprintf(stderr, "the weigh-out cannot be saved\n");
            return 1;
        }
        quietSpell();
        timer.start();
        save->click();
        // Asleep until an event comes, as the program waits (and as the request alone below waits):
        // a loop polling for events took a core from the request's own network thread.
        while (page->isBusy() || page->step() != 2)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // the program's next turn: the step is laid out and painted before the clock stops
        QCoreApplication::processEvents();
        pressMs.push_back(timer.nsecsElapsed() / 1e6);
        router.pop();
        testsupport::settle();

        // the request alone, for a weighing of the same kind
        const auto other = raw.weighIn(client, 2 * round + 1);
        const QJsonObject body{
            {u"action"_s, u"complete"_s},
            {u"weight_out"_s, 12.34},
            {u"client"_s, client},
            {u"construction_site"_s, u""_s},
            {u"construction_site_text"_s, u""_s},
            {u"material"_s, price},
            {u"tier"_s, price},
            {u"expected_price"_s, 12.5},
            {u"quantity"_s, QJsonValue::Null},
            {u"revision"_s, other.value(u"revision"_s)},
            {u"updated"_s, other.value(u"updated"_s).toString().replace(u' ', u'T')},
        };
        quietSpell();
        timer.start();
        const auto answer = raw.send("POST", u"/api/brantel/weighings/%1/action"_s.arg(idOf(other)), body);
        requestMs.push_back(timer.nsecsElapsed() / 1e6);
        if (answer.status != 200) {
            std::fprintf(stderr, "weigh-out refused: %s\n", answer.body.constData());
            return 1;
        }
    }
    const double press = median(pressMs);
    const double request = median(requestMs);
    std::printf(
        "weigh-out: press to checkout step %.1f ms, the request alone %.1f ms (median of %d): %.2f times\n",
        press, request, kRounds, press / request);
    printResultLine({{"press/request", press / request, "<=", 1.2}});
    return 0;
}
