// Full list of 5,000 records through PbClient into RecordModels (pages travelling several at a
// time), against the same list read page after page through PbClient, and against the pages
// fetched with a bare QNetworkAccessManager loop, in the same run against the same local server.
// A list read before has its later pages asked along with its first; the first read of a list
// (here: one with a query key of its own each round, which the server ignores) does not.
#include "bench/bench_support.h"
#include "core/pocketbase/pb_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>

using namespace testsupport;

namespace
{

// With 1,000 records asked per page, 5,000 records fill five pages exactly. If the server grants
// that size, page 5 looks full to both page loops below, so they ask for a sixth page and stop on
// its empty list.
constexpr int kRecords = 5000;
constexpr int kRounds = 15;

// Returns the number of records counted over all pages and builds no RecordModel, so it stands for
// the bare cost of transfer and JSON parsing. A failed reply without a JSON object gives an empty
// item list, which ends the loop; the short total is then caught by the count check in main.
int bareFetch(QNetworkAccessManager &nam, const QString &base, const QByteArray &token)
{
    int total = 0;
    for (int page = 1;; ++page) {
        QNetworkRequest request(QUrl(
            base +
            QStringLiteral("/api/collections/articles/records?page=%1&perPage=1000&skipTotal=1").arg(page)));
        request.setRawHeader("Authorization", token);
        request.setRawHeader("Accept-Language", "en-US");
        QNetworkReply *reply = nam.get(request);
        // The local event loop turns the asynchronous request into a blocking one: quit is
        // connected before exec, and the next page is asked for only after this reply has
        // finished.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const auto object = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        const auto items = object.value(QStringLiteral("items")).toArray();
        total += items.size();
        // The page size is taken from the reply and not from the 1000 asked for, so a server that
        // grants fewer per page does not end the loop early. The isEmpty test is still needed:
        // without a perPage value toInt gives 0, and 0 < 0 would never stop the loop.
        if (items.size() < object.value(QStringLiteral("perPage")).toInt() || items.isEmpty())
            break;
    }
    return total;
}

// The page-after-page read: each page asked for once the one before it has arrived.
QCoro::Task<QList<pb::RecordModel>> pageAfterPage(pb::PbClient *client)
{
    QList<pb::RecordModel> all;
    pb::QueryOptions options;
    // No total is requested, as in bareFetch, so both loops have to find the end from the page
    // sizes.
    options.skipTotal = true;
    for (int page = 1;; ++page) {
        // Suspends until this page is here, so one request at most is under way. The client is
        // held by plain pointer and must outlive the task; main ensures that by blocking in
        // waitFor.
        auto result = co_await client->collection(QStringLiteral("articles")).getList(page, 1000, options);
        // Taken before the move below, because a list that has been moved from may be empty, and a
        // count of 0 would end the read after page 1.
        const auto count = result.items.size();
        all.append(std::move(result.items));
        if (count == 0 || count < result.perPage)
            break;
    }
    co_return all;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateServer server;
    if (!serverStarted(server))
        return 1;
    QList<QJsonObject> bodies;
    for (int i = 0; i < kRecords; ++i)
        bodies.append({{QStringLiteral("name"), QStringLiteral("Artikel %1").arg(i)},
                       {QStringLiteral("description"),
                        QStringLiteral("Beschreibung des Artikels %1 mit etwas Text").arg(i)},
                       {QStringLiteral("unit_name"), QStringLiteral("Stück")},
                       {QStringLiteral("unit_price_net"), 10.5 + i},
                       {QStringLiteral("tax_rate"), 19},
                       {QStringLiteral("category"), QStringLiteral("material")},
                       {QStringLiteral("is_active"), true},
                       {QStringLiteral("sort_order"), i}});
    server.createRecords(QStringLiteral("articles"), bodies);
    const auto user = server.createUser(QStringLiteral("dispatcher"));
    const auto auth = server.signIn(user.email);
    const QString token = auth.value(QStringLiteral("token")).toString();

    // The store holds the token before the client is used, so PbClient reads as the same user
    // whose token bareFetch sends.
    auto store = std::make_shared<pb::AuthStore>();
    store->save(token, pb::RecordModel(auth.value(QStringLiteral("record")).toObject()));
    pb::PbClient client(QUrl(server.url()), store);
    QNetworkAccessManager nam;

    std::vector<double> ours, firstRead, bare, sequential;
    QElapsedTimer timer;
    // one warm-up round of each
    bareFetch(nam, server.url(), token.toUtf8());
    // More than a warm-up: it makes this the first read of the plain list, so the getFullList
    // calls without options in the rounds below all count as reads of a known list.
    QCoro::waitFor(client.collection(QStringLiteral("articles")).getFullList());
    QCoro::waitFor(pageAfterPage(&client));
    // The four ways of reading take turns within each round, so a slow phase of the machine falls
    // on all of them and not on one alone.
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        const int n = bareFetch(nam, server.url(), token.toUtf8());
        bare.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const auto records = QCoro::waitFor(client.collection(QStringLiteral("articles")).getFullList());
        ours.push_back(timer.nsecsElapsed() / 1e6);
        pb::QueryOptions fresh;
        // The key value changes with the round; a fixed one would be a list read before from the
        // second round on.
        fresh.extra.append({QStringLiteral("round"), QString::number(round)});
        timer.start();
        const auto unread = QCoro::waitFor(client.collection(QStringLiteral("articles")).getFullList(fresh));
        firstRead.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const auto oneByOne = QCoro::waitFor(pageAfterPage(&client));
        sequential.push_back(timer.nsecsElapsed() / 1e6);
        // Checked after the timing, since a read that lost records would otherwise look fast. One
        // short list ends the run before a result line is printed.
        if (n != kRecords || records.size() != kRecords || unread.size() != kRecords ||
            oneByOne.size() != kRecords) {
            std::fprintf(stderr, "incomplete list: bare %d, client %lld\n", n,
                         static_cast<long long>(records.size()));
            return 1;
        }
    }
    const double oursMs = median(ours), bareMs = median(bare), sequentialMs = median(sequential),
                 firstMs = median(firstRead);
    std::printf("full list of %d records, median of %d rounds\n", kRecords, kRounds);
    std::printf("  bare QNetworkAccessManager loop, page after page: %8.2f ms\n", bareMs);
    std::printf("  PbClient, page after page:                        %8.2f ms\n", sequentialMs);
    std::printf("  PbClient::getFullList, pages in parallel:         %8.2f ms\n", oursMs);
    std::printf("  the same, a list not read before:                 %8.2f ms\n", firstMs);
    std::printf("  parallel / page after page: %.3f\n", oursMs / sequentialMs);
    std::printf("  parallel / bare loop:       %.3f\n", oursMs / bareMs);
    std::printf("  first read / page after page: %.3f\n", firstMs / sequentialMs);
    // The limit applies to the first ratio: with 100 ms page after page, getFullList may take up
    // to 45 ms.
    printResultLine({{"parallel/sequential", oursMs / sequentialMs, "<=", 0.45},
                     {"first-read/sequential", firstMs / sequentialMs, "", 0}});
    return 0;
}
