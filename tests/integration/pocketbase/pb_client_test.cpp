#include "core/pocketbase/filter.h"
#include "core/pocketbase/page_reader.h"
#include "core/pocketbase/pb_client.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QPromise>
#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;

// Pages travel several at a time: the list still comes whole and in the order asked for, across
// pages the server caps at 500, with a last page that is full or short.
// One test per size: seeding 5,000 records takes most of one test's time limit on a busy machine.
class PbClientFullList : public ::testing::TestWithParam<int>
{
};

TEST_P(PbClientFullList, ArrivesWholeAndInOrderAcrossCappedPages)
{
    SignedInClient pb(QStringLiteral("dispatcher"));
    const int size = GetParam();
    const auto prefix = unique(QStringLiteral("full"));
    QList<QJsonObject> bodies;
    for (int i = 0; i < size; ++i)
        bodies.append(
            {{QStringLiteral("name"), QStringLiteral("%1-%2").arg(prefix).arg(i, 4, 10, QChar(u'0'))},
             {QStringLiteral("sort_order"), size - i}});
    TestServer::shared().createRecords(QStringLiteral("articles"), bodies);

    pb::QueryOptions options;
    options.filter = pb::filter(QStringLiteral("name ~ {:p}"), {{QStringLiteral("p"), prefix}});
    options.sort = QStringLiteral("sort_order");
    const auto records = await(pb->collection(QStringLiteral("articles")).getFullList(options));
    ASSERT_EQ(records.size(), size);
    QSet<QString> ids;
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records.at(i).getInt(QStringLiteral("sort_order")), i + 1);
        ids.insert(records.at(i).id());
    }
    EXPECT_EQ(ids.size(), size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PbClientFullList, ::testing::Values(1201, 5000));

namespace
{
// Articles named prefix-i with sort order i, for i from `from` to `to`.
QList<QJsonObject> numberedArticles(const QString &prefix, int from, int to)
{
    QList<QJsonObject> list;
    for (int i = from; i <= to; ++i)
        list.append({{QStringLiteral("name"), QStringLiteral("%1-%2").arg(prefix).arg(i)},
                     {QStringLiteral("sort_order"), i}});
    return list;
}

// The full list of the articles named with the prefix, by sort order, on its way.
QCoro::Task<> readNumbered(pb::PbClient &client, const QString &prefix,
                           std::optional<QList<pb::RecordModel>> *list, std::exception_ptr *error,
                           int batch = 1000)
{
    pb::QueryOptions options;
    options.filter = pb::filter(QStringLiteral("name ~ {:p}"), {{QStringLiteral("p"), prefix}});
    options.sort = QStringLiteral("sort_order");
    return detail::capture(client.collection(QStringLiteral("articles")).getFullList(options, batch), list,
                           error);
}

int pageOf(const RecordedRequest &request)
{
    return QUrlQuery(QUrl(QString::fromUtf8(request.path))).queryItemValue(QStringLiteral("page")).toInt();
}

// A list read to its end: `size` articles by sort order from 1 on, each once.
void expectNumbered(const std::optional<QList<pb::RecordModel>> &list, const std::exception_ptr &error,
                    int size)
{
    if (error)
        std::rethrow_exception(error);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), size);
    for (int i = 0; i < list->size(); ++i)
        ASSERT_EQ(list->at(i).getInt(QStringLiteral("sort_order")), i + 1) << "at " << i;
}
} // namespace

// Records added while the pages travel and sorted after the counted ones are read on to the end:
// a full page past the count asks for one more. Only the first page has the server count the table.
TEST(PbClient, AFullListThatGrowsWhileItsPagesTravelComesWholeAndInOrder)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient pb(QStringLiteral("dispatcher"), server, proxy.url());
    const auto prefix = unique(QStringLiteral("grow"));
    server.createRecords(QStringLiteral("articles"),
                         numberedArticles(prefix, 1, 1000)); // two full pages of 500
    proxy.holdWhen([](const RecordedRequest &request) { return pageOf(request) == 2; });

    std::optional<QList<pb::RecordModel>> list;
    std::exception_ptr error;
    auto running = readNumbered(*pb, prefix, &list, &error);
    ASSERT_TRUE(waitFor([&] { return proxy.heldCount() == 1; }));
    server.createRecords(QStringLiteral("articles"), numberedArticles(prefix, 1001, 1700));
    proxy.holdWhen({});
    proxy.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return running.isReady(); }));
    ASSERT_NO_FATAL_FAILURE(expectNumbered(list, error, 1700));

    QList<int> pages;
    for (const auto &request : proxy.requests()) {
        pages.append(pageOf(request));
        const bool counted =
            !QUrlQuery(QUrl(QString::fromUtf8(request.path))).hasQueryItem(QStringLiteral("skipTotal"));
        EXPECT_EQ(counted, pageOf(request) == 1) << request.path.constData();
    }
    EXPECT_EQ(pages, (QList<int>{1, 2, 3, 4}));
}

// A list read before has as many pages asked along with its first as that read had, and those may
// show the list as it was before the first page counted it. A list that grew at its end or shrank
// meanwhile still comes whole and in order, without records that are gone.
TEST(PbClient, AListThatChangedSinceItsLastReadComesWholeAndInOrder)
{
    struct Case {
        const char *name;
        int before;  // in pages of 10
        int added;   // at the end
        int removed; // from the end
    };
    const Case cases[] = {
        {"a short last page grows", 35, 20, 0},
        {"full pages grow", 40, 5, 0},
        {"shrinks", 35, 0, 20},
        {"shrinks to its first page", 35, 0, 30},
    };
    auto &server = TestServer::shared();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProxy proxy(QUrl(server.url()));
        SignedInClient pb(QStringLiteral("dispatcher"), server, proxy.url());
        const auto prefix = unique(QStringLiteral("again"));
        server.createRecords(QStringLiteral("articles"), numberedArticles(prefix, 1, c.before));
        std::optional<QList<pb::RecordModel>> list;
        std::exception_ptr error;
        auto running = readNumbered(*pb, prefix, &list, &error, 10);
        ASSERT_TRUE(waitFor([&] { return running.isReady(); }));
        ASSERT_NO_FATAL_FAILURE(expectNumbered(list, error, c.before));
        const auto firstRead = *list;

        // the second read's first page waits while its other pages are answered
        proxy.clear();
        proxy.holdWhen([](const RecordedRequest &request) { return pageOf(request) == 1; });
        list.reset();
        running = readNumbered(*pb, prefix, &list, &error, 10);
        ASSERT_TRUE(waitFor([&] { return proxy.heldCount() == 1 && pb->pendingRequests() == 1; }));
        ASSERT_GE(proxy.requests().size(), 4) << "pages 2 to 4 go along with the first";
        if (c.added > 0)
            server.createRecords(QStringLiteral("articles"),
                                 numberedArticles(prefix, c.before + 1, c.before + c.added));
        for (int i = c.before - c.removed; i < c.before; ++i)
            ASSERT_EQ(server
                          .admin("DELETE",
                                 QStringLiteral("/api/collections/articles/records/") + firstRead.at(i).id())
                          .status,
                      204);
        proxy.holdWhen({});
        proxy.releaseHeld();
        ASSERT_TRUE(waitFor([&] { return running.isReady(); }));
        ASSERT_NO_FATAL_FAILURE(expectNumbered(list, error, c.before + c.added - c.removed));
        EXPECT_EQ(pb->pendingRequests(), 0);
    }
}

// A page after the first that the server refuses fails the whole list with the server's status, and
// no page of the list is left on its way once it has failed.
TEST(PbClient, AFullListWithARefusedPageFailsWithItAndLeavesNothingOnItsWay)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient pb(QStringLiteral("dispatcher"), server, proxy.url());
    const auto prefix = unique(QStringLiteral("refused"));
    server.createRecords(QStringLiteral("articles"),
                         numberedArticles(prefix, 1, 1600)); // the last page short
    proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (QUrlQuery(QUrl(QString::fromUtf8(request.path))).queryItemValue(QStringLiteral("page")) != u"2")
            return std::nullopt;
        return RecordingProxy::Answer{503, R"({"code":503,"message":"busy","data":{}})"};
    });

    std::optional<QList<pb::RecordModel>> list;
    std::exception_ptr error;
    auto running = readNumbered(*pb, prefix, &list, &error);
    ASSERT_TRUE(waitFor([&] { return running.isReady(); }));
    EXPECT_EQ(pb->pendingRequests(), 0);
    EXPECT_FALSE(list);
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const pb::ClientException &failure) {
        EXPECT_EQ(failure.statusCode(), 503);
    }
}

// A client that goes while its requests are on their way ends each of them with an abort.
TEST(PbClient, DroppingTheClientAbortsWhatIsOnItsWay)
{
    auto pb = std::make_unique<SignedInClient>(QStringLiteral("dispatcher"));
    std::optional<QList<pb::RecordModel>> list;
    std::exception_ptr error;
    auto running =
        detail::capture((*pb)->collection(QStringLiteral("articles")).getFullList(), &list, &error);
    ASSERT_GT((*pb)->pendingRequests(), 0);
    pb.reset();
    ASSERT_TRUE(running.isReady());
    ASSERT_TRUE(error);
    EXPECT_FALSE(list);
    try {
        std::rethrow_exception(error);
    } catch (const pb::ClientException &failure) {
        EXPECT_TRUE(failure.isAbort());
        EXPECT_EQ(failure.statusCode(), 0);
    }
}

// Models made off the main thread outlive no client: a reader whose client ended while the work
// ran ends with an abort, as one waiting for an answer does, and does not go on with the client.
TEST(PbClient, WorkOffTheMainThreadEndsWithAnAbortWhenItsClientEndedMeanwhile)
{
    for (const bool clientEnds : {false, true}) {
        SCOPED_TRACE(clientEnds ? "client ended" : "client kept");
        auto pb = std::make_unique<SignedInClient>(QStringLiteral("dispatcher"));
        QPromise<void> work;
        work.start();
        std::exception_ptr error;
        auto waiting = detail::captureVoid(pb::finishedWork(**pb, work.future()), &error);
        if (clientEnds)
            pb.reset();
        ASSERT_FALSE(waiting.isReady());
        work.finish();
        ASSERT_TRUE(waitFor([&] { return waiting.isReady(); }));
        if (!clientEnds) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const pb::ClientException &failure) {
            EXPECT_TRUE(failure.isAbort());
        }
    }
}

TEST(PbClient, BoundFilterValuesMatchOnlyTheLiteralValue)
{
    SignedInClient pb(QStringLiteral("dispatcher"));
    const auto tag = unique(QStringLiteral("flt"));
    const QStringList names{QStringLiteral("O'Brien"),     QStringLiteral("say \"hi\""),
                            QStringLiteral("back\\slash"), QStringLiteral("two\\\\back"),
                            QStringLiteral("plain"),       QStringLiteral("x")};
    for (const auto &name : names)
        TestServer::shared().createRecord(QStringLiteral("articles"), {{QStringLiteral("name"), name},
                                                                       {QStringLiteral("description"), tag}});
    auto articles = pb->collection(QStringLiteral("articles"));
    const auto find = [&](const QString &value) {
        pb::QueryOptions options;
        options.filter = pb::filter(QStringLiteral("description = {:tag} && name = {:name}"),
                                    {{QStringLiteral("tag"), tag}, {QStringLiteral("name"), value}});
        QStringList found;
        for (const auto &record : await(articles.getFullList(options)))
            found.append(record.getString(QStringLiteral("name")));
        return found;
    };
    for (const auto &name : names)
        EXPECT_EQ(find(name), QStringList{name}) << name.toStdString();
    // An attempt to widen the expression finds nothing.
    EXPECT_TRUE(find(QStringLiteral("x' || name != '")).isEmpty());
    EXPECT_TRUE(find(QStringLiteral("x\" || name != \"")).isEmpty());
    // A value ending in a backslash cannot be written: refused before any request.
    EXPECT_THROW(find(QStringLiteral("back\\")), pb::FilterException);
}

TEST(PbClient, CreateUpdateGetDeleteAndExpand)
{
    SignedInClient pb(QStringLiteral("dispatcher"));
    auto clients = pb->collection(QStringLiteral("clients"));
    const auto client = await(clients.create(
        {{QStringLiteral("name"), QStringLiteral("Müller & Söhne")}, {QStringLiteral("is_company"), true}}));
    EXPECT_EQ(client.getString(QStringLiteral("name")), QStringLiteral("Müller & Söhne"));
    EXPECT_EQ(client.id().size(), 15);

    pb::QueryOptions expand;
    expand.expand = QStringLiteral("client");
    const auto site = await(pb->collection(QStringLiteral("construction_sites"))
                                .create({{QStringLiteral("nickname"), QStringLiteral("Halle 3")},
                                         {QStringLiteral("client"), client.id()}},
                                        expand));
    ASSERT_TRUE(site.expandedOne(QStringLiteral("client")));
    EXPECT_EQ(site.expandedOne(QStringLiteral("client"))->getString(QStringLiteral("name")),
              QStringLiteral("Müller & Söhne"));
    const auto fetched =
        await(pb->collection(QStringLiteral("construction_sites")).getOne(site.id(), expand));
    EXPECT_EQ(fetched.expandedList(QStringLiteral("client")).size(), 1);

    const auto updated =
        await(clients.update(client.id(), {{QStringLiteral("city"), QStringLiteral("Leipzig")}}));
    EXPECT_EQ(updated.getString(QStringLiteral("city")), QStringLiteral("Leipzig"));

    await(pb->collection(QStringLiteral("construction_sites")).remove(site.id()));
    try {
        await(pb->collection(QStringLiteral("construction_sites")).getOne(site.id()));
        FAIL() << "a deleted record was found";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 404);
        EXPECT_FALSE(error.isAbort());
        EXPECT_FALSE(error.serverMessage().isEmpty());
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("ClientException: {url: ")));
    }
}

TEST(PbClient, ErrorsCarryStatusAndServerMessage)
{
    SignedInClient pb(QStringLiteral("driver"));
    // a driver may not create users: the rule refuses with 400
    try {
        await(pb->collection(QStringLiteral("users"))
                  .create({{QStringLiteral("email"), QString(unique() + "@brantel.test")}}));
        FAIL() << "a driver created a user";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400);
        EXPECT_TRUE(error.response().contains(QStringLiteral("message")));
    }
    // nothing listens: status 0 and the transport's error text
    pb::PbClient offline(QUrl(QStringLiteral("http://127.0.0.1:1")), std::make_shared<pb::AuthStore>());
    try {
        await(offline.collection(QStringLiteral("clients")).getList());
        FAIL() << "no error without a server";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 0);
        ASSERT_TRUE(error.originalError());
        EXPECT_FALSE(error.originalError()->isEmpty());
    }
}

TEST(PbClient, BatchIsAllOrNothing)
{
    SignedInClient pb(QStringLiteral("dispatcher"));
    const auto tag = unique(QStringLiteral("batch"));
    auto batch = pb->createBatch();
    batch.create(QStringLiteral("articles"), {{QStringLiteral("name"), QString(tag + "-1")}});
    batch.create(QStringLiteral("articles"), {{QStringLiteral("name"), QString(tag + "-2")}});
    const auto results = await(batch.send());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).status, 200);
    EXPECT_EQ(results.at(1).body.toObject().value(QStringLiteral("name")).toString(), tag + "-2");

    auto failing = pb->createBatch();
    failing.create(QStringLiteral("articles"), {{QStringLiteral("name"), QString(tag + "-3")}});
    failing.update(QStringLiteral("articles"), QStringLiteral("doesnotexist123"),
                   {{QStringLiteral("name"), tag}});
    EXPECT_THROW(await(failing.send()), pb::ClientException);

    pb::QueryOptions options;
    options.filter = pb::filter(QStringLiteral("name ~ {:t}"), {{QStringLiteral("t"), tag}});
    EXPECT_EQ(await(pb->collection(QStringLiteral("articles")).getFullList(options)).size(), 2);
}

TEST(PbClient, AnExpiredTokenEndsTheSessionWithoutARequest)
{
    RecordingProxy proxy(QUrl(TestServer::shared().url()));
    SignedInClient pb(QStringLiteral("dispatcher"), TestServer::shared(), proxy.url());
    const auto token = pb.store->token();
    QSignalSpy expired(pb.client.get(), &pb::PbClient::sessionExpired);

    await(pb->collection(QStringLiteral("clients")).getList(1, 1));
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().at(0).header("Authorization"), token.toUtf8());
    EXPECT_EQ(proxy.requests().at(0).header("Accept-Language"), QByteArray("en-US"));

    // past its lifetime the token is not sent, nor is the request sent without it
    const auto parts = token.split(u'.');
    const QByteArray past = QByteArray(R"({"exp":1000,"id":"x"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    pb.store->save(parts.at(0) + u'.' + QString::fromLatin1(past) + u'.' + parts.at(2), pb.store->record());
    proxy.clear();
    EXPECT_THROW(await(pb->collection(QStringLiteral("clients")).getList(1, 1)), pb::ClientException);
    EXPECT_TRUE(proxy.requests().isEmpty());
    EXPECT_EQ(expired.count(), 1);
    EXPECT_TRUE(pb.store->token().isEmpty());
    EXPECT_FALSE(pb.store->record());

    // signed out, requests go without authorisation and end no session
    await(pb->collection(QStringLiteral("clients")).getList(1, 1));
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(proxy.requests().at(0).header("Authorization").isEmpty());
    EXPECT_EQ(expired.count(), 1);
}

TEST(PbClient, ATokenTheServerRefusesEndsTheSession)
{
    auto &server = TestServer::shared();
    SignedInClient pb(QStringLiteral("dispatcher"));
    QSignalSpy expired(pb.client.get(), &pb::PbClient::sessionExpired);
    // a new password gives the user a new token key: the token in hand is refused from now on
    const QString password = unique();
    const auto changed =
        server.admin("PATCH", QStringLiteral("/api/collections/users/records/") + pb.user.id,
                     {{QStringLiteral("password"), password}, {QStringLiteral("passwordConfirm"), password}});
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    try {
        await(pb->collection(QStringLiteral("users")).authRefresh());
        FAIL() << "the server took a refused token";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 401);
    }
    EXPECT_EQ(expired.count(), 1);
    EXPECT_TRUE(pb.store->token().isEmpty());
}

TEST(PbClient, CustomRoutesAndFileTokens)
{
    SignedInClient pb(QStringLiteral("dispatcher"));
    const auto health = await(pb->send(QStringLiteral("/api/health")));
    EXPECT_EQ(health.toObject().value(QStringLiteral("code")).toInt(), 200);

    const auto token = await(pb->getFileToken());
    EXPECT_FALSE(token.isEmpty());
    const pb::RecordModel offer(QJsonObject{{QStringLiteral("id"), QStringLiteral("abc123def456ghi")},
                                            {QStringLiteral("collectionName"), QStringLiteral("offers")}});
    const auto url = pb->fileUrl(offer, QStringLiteral("a b.pdf"), token, true);
    EXPECT_TRUE(url.path().endsWith(QStringLiteral("/api/files/offers/abc123def456ghi/a b.pdf")));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("download")), QStringLiteral("1"));
    // the address shown in an error never carries the token
    EXPECT_FALSE(pb::ClientException::displayUrl(url).contains(token));
}
