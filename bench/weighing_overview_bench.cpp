// The weighing overview with 50,000 weighings in the history, on a record server of its own: the
// time from choosing a day to its painted cards (the day is read by a server filter on the
// weigh-in time), against the repository's read of the same day in the same run; and the cost of
// one keystroke in the search over a shown day (records kept, model updated, list repainted),
// against a 16 ms frame. The history is written straight into the server's database file. Run it
// from a Release build.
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
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

constexpr int kWeighings = 50000;
constexpr int kDays = 1000; // the history spreads over these days before today
constexpr int kOnYard = 20; // still weighed in
constexpr int kRounds = 20;

// Weighing n of the history: every value both ways of writing it use.
struct Weighing {
    QString id;
    QString plate;
    QString plateKey;
    QDateTime in;
    QDateTime out;
    bool completed = false;
};

Weighing weighingOf(int n, const QDate &today)
{
    Weighing w;
    w.id = u"bench%1"_s.arg(n, 10, 10, QChar(u'0'));
    w.plate = u"L-%1 %2"_s.arg(QChar(u'A' + n % 26)).arg(n % 9000 + 1);
    w.plateKey = w.plate;
    w.plateKey.remove(u'-').remove(u' ');
    w.in = QDateTime(today.addDays(-(n % kDays)), QTime(6 + n % 12, n % 60)).toUTC();
    w.out = w.in.addSecs(900);
    w.completed = n >= kOnYard;
    return w;
}

// The line the server writes for the weigh-out of 12.34 t after 24.56 t in.
QJsonObject priceLine(const Weighing &w)
{
    const QString description = u"Abladung / Annahme; Kennzeichen: "_s + w.plate +
                                u"; Einfahrt: 24.560 t; Ausfahrt: 12.340 t; Netto: 12.220 t"_s;
    return {{u"name"_s, u"Bauschutt"_s}, {u"description"_s, description}, {u"quantity"_s, 12.22},
            {u"unitName"_s, u"t"_s},     {u"unitPriceNet"_s, 12.5},       {u"taxRate"_s, 19}};
}

QJsonObject request(const QString &method, const QString &url, const QJsonObject &body)
{
    return {{u"method"_s, method}, {u"url"_s, url}, {u"body"_s, body}};
}

// The weigh-in of a weighing as the station sends it, here through the batch route.
void appendRequests(QJsonArray &requests, const Weighing &w, const QString &client)
{
    requests.append(request(u"POST"_s, u"/api/collections/weighing_records/records"_s,
                            {{u"id"_s, w.id},
                             {u"number_plate"_s, w.plate},
                             {u"plate_key"_s, w.plateKey},
                             {u"client"_s, client},
                             {u"weight_in"_s, 24.56},
                             {u"weight_in_time"_s, w.in.toString(Qt::ISODateWithMs)},
                             {u"status"_s, u"weighed_in"_s},
                             {u"weighing_session"_s, w.id}}));
}

// A date as the server stores it.
QString storedTime(const QDateTime &time)
{
    return time.toUTC().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + u'Z';
}

struct Database {
    QString name = u"bench_seed"_s;
    QSqlDatabase db;
    explicit Database(const QString &file)
    {
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(file);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    }
    ~Database()
    {
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(name);
    }
};

// Writes the weighings straight into the server's database file, in the shape the record API stores
// them (the server hook's revision count included). The server's checks do not run: that is what
// makes 50,000 take seconds instead of a quarter of an hour. The server is the benchmark's own.
bool insertWeighings(QSqlDatabase &db, const QList<Weighing> &weighings, const QString &client,
                     const QString &price)
{
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(
        u"INSERT INTO weighing_records (id, created, updated, number_plate, plate_key, client, weight_in, "
        "weight_in_time, status, weighing_session, material, material_name, weight_out, net_weight, "
        "weight_out_time, direction, price_snapshot, quantity, quantity_unit, measurement_mode, revision) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    for (const Weighing &w : weighings) {
        const bool done = w.completed;
        const QString line = QString::fromUtf8(QJsonDocument(priceLine(w)).toJson(QJsonDocument::Compact));
        const QVariantList values{w.id,
                                  storedTime(w.in),
                                  storedTime(done ? w.out : w.in),
                                  w.plate,
                                  w.plateKey,
                                  client,
                                  24.56,
                                  storedTime(w.in),
                                  done ? u"completed"_s : u"weighed_in"_s,
                                  w.id,
                                  done ? price : QString(u""_s),
                                  done ? u"Bauschutt"_s : QString(u""_s),
                                  done ? 12.34 : 0.0,
                                  done ? 12.22 : 0.0,
                                  done ? storedTime(w.out) : QString(u""_s),
                                  done ? u"intake"_s : QString(u""_s),
                                  done ? QVariant(line) : QVariant(QMetaType(QMetaType::QString)),
                                  done ? 12.22 : 0.0,
                                  done ? u"t"_s : QString(u""_s),
                                  done ? u"weight"_s : QString(u""_s),
                                  done ? 1 : 0};
        for (qsizetype i = 0; i < values.size(); ++i)
            insert.bindValue(static_cast<int>(i), values.at(i));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert refused: %s\n", qPrintable(insert.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Sends one batch as the signed-in user; false when it is refused.
bool sendBatch(PrivateServer &server, const QString &userToken, const QJsonArray &requests)
{
    const QJsonObject body{{u"requests"_s, requests}};
    const auto result = httpRequest(
        "POST", QUrl(server.url() + u"/api/batch"_s), QJsonDocument(body).toJson(QJsonDocument::Compact),
        {{"Content-Type", "application/json"}, {"Authorization", userToken.toUtf8()}});
    if (result.status != 200)
        std::fprintf(stderr, "batch refused: %s\n", result.body.constData());
    return result.status == 200;
}

// The weigh-out of a weighing as the station sends it: the server writes the rest.
bool sendWeighOut(PrivateServer &server, const QString &userToken, const QString &id, const QString &client,
                  const QString &price)
{
    const QJsonObject record = server.getRecord(u"weighing_records"_s, id);
    const QJsonObject body{{u"action"_s, u"complete"_s},
                           {u"weight_out"_s, 12.34},
                           {u"client"_s, client},
                           {u"material"_s, price},
                           {u"expected_price"_s, 12.5},
                           {u"revision"_s, record.value(u"revision"_s)},
                           {u"updated"_s, record.value(u"updated"_s).toString().replace(u' ', u'T')}};
    const auto result =
        httpRequest("POST", QUrl(server.url() + u"/api/brantel/weighings/%1/action"_s.arg(id)),
                    QJsonDocument(body).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}, {"Authorization", userToken.toUtf8()}});
    if (result.status != 200)
        std::fprintf(stderr, "weigh-out refused: %s\n", result.body.constData());
    return result.status == 200;
}

// What the record API answers for a weighing, without the times of its writes and the weigh-out's
// request key.
QJsonObject storedShape(PrivateServer &server, const QString &id)
{
    QJsonObject record = server.getRecord(u"weighing_records"_s, id);
    for (const auto &key : {u"created"_s, u"updated"_s, u"weight_out_time"_s, u"completion_key"_s})
        record.remove(key);
    return record;
}

// Sleeps in the event loop between events, as the program does, instead of spinning beside the
// server on a shared machine.
void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    PrivateServer server; // its own data folder, so the history holds exactly these weighings
    if (!serverStarted(server))
        return 1;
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
    QList<Weighing> history;
    history.reserve(kWeighings);
    QHash<QDate, qsizetype> perLocalDay;
    for (int n = 0; n < kWeighings; ++n) {
        history.append(weighingOf(n, today));
        ++perLocalDay[history.last().in.toLocalTime().date()];
    }

    QElapsedTimer timer;
    timer.start();
    {
        Database database(server.dataDir() + u"/data.db"_s);
        if (!database.db.open() || !insertWeighings(database.db, history, client, price)) {
            std::fprintf(stderr, "seeding failed: %s\n", qPrintable(database.db.lastError().text()));
            return 1;
        }
        const double seededS = timer.nsecsElapsed() / 1e9;

        // The written shape must be the stored one: an open and a completed weighing, read back,
        // then written again as the station writes them (weigh-in through the batch route, weigh-out
        // through the weighing route), must read the same.
        const TestUser seeder = server.createUser(u"dispatcher"_s, u"Waage"_s);
        const QString token = server.signIn(seeder.email).value(u"token"_s).toString();
        for (const int n : {0, kOnYard}) {
            const Weighing &w = history.at(n);
            const QJsonObject written = storedShape(server, w.id);
            QSqlQuery remove(database.db);
            remove.prepare(u"DELETE FROM weighing_records WHERE id = ?"_s);
            remove.addBindValue(w.id);
            QJsonArray requests;
            appendRequests(requests, w, client);
            if (!remove.exec() || !sendBatch(server, token, requests) ||
                (w.completed && !sendWeighOut(server, token, w.id, client, price)))
                return 1;
            const QJsonObject sent = storedShape(server, w.id);
            if (written.isEmpty() || written != sent) {
                std::fprintf(stderr, "written straight:\n%s\nthrough the batch route:\n%s\n",
                             QJsonDocument(written).toJson().constData(),
                             QJsonDocument(sent).toJson().constData());
                return 1;
            }
        }
        std::printf("seeded %d weighings in %.1f s (straight into the database; shape checked)\n", kWeighings,
                    seededS);
    }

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
    const WeighingRepository reader(pbClient);
    std::vector<double> readMs, dayMs, keyMs;
    qsizetype perDay = 0;
    for (int round = 0; round <= kRounds; ++round) { // round 0 warms up
        // the baseline: the same day's server read into models, without the page
        const QDate day = tab->selectedDay().addDays(-1);
        quietSpell();
        timer.start();
        const auto read = testsupport::await(reader.getByDay(day));
        const double rawMs = timer.nsecsElapsed() / 1e6;

        watch.painted = false;
        quietSpell(); // else the page's read came straight after the baseline's, of the same day
        timer.start();
        tab->previousDayButton()->click();
        waitUntil([&] { return shown() && watch.painted; });
        const double ms = timer.nsecsElapsed() / 1e6;
        perDay = tab->shownRecords().size();
        if (perDay != perLocalDay.value(day) || read.size() != perDay) {
            std::fprintf(stderr, "%s shows %lld, read %lld\n", qPrintable(day.toString(Qt::ISODate)),
                         static_cast<long long>(perDay), static_cast<long long>(read.size()));
            return 1;
        }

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
            readMs.push_back(rawMs);
            dayMs.push_back(ms);
            keyMs.insert(keyMs.end(), keys.begin(), keys.end());
        }
    }
    const double rawMedian = median(readMs), dayMedian = median(dayMs), keyMedian = median(keyMs);
    std::printf("weighing overview over %d weighings (%lld on a day), %d rounds, %s\n", kWeighings,
                static_cast<long long>(perDay), kRounds, qPrintable(QGuiApplication::platformName()));
    std::printf("  baseline, the day's server read (getByDay): median %8.2f ms, p95 %8.2f ms\n", rawMedian,
                percentile(readMs, 0.95));
    std::printf("  previous day to its painted cards:          median %8.2f ms, p95 %8.2f ms\n", dayMedian,
                percentile(dayMs, 0.95));
    std::printf("  ratio day shown / server read:              %8.3f\n", dayMedian / rawMedian);
    std::printf(
        "  one search keystroke (filter, model, repaint), %zu keystrokes: median %.3f ms, p95 %.3f ms, "
        "slowest %.3f ms\n",
        keyMs.size(), keyMedian, percentile(keyMs, 0.95), percentile(keyMs, 1.0));
    std::printf("  ratio keystroke / 16 ms frame:               %8.3f (slowest %.3f)\n", keyMedian / 16.0,
                percentile(keyMs, 1.0) / 16.0);
    printResultLine({{"day/read", dayMedian / rawMedian, "<=", 1.3},
                     {"day_ms", dayMedian, "<", 300},
                     {"keystroke_max_ms", percentile(keyMs, 1.0), "<", 16}});
    return 0;
}
