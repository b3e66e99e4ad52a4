#include "features/offer_builder/data/offer_builder_repository.h"
#include "features/offer_builder/domain/offer_document.h"
#include "features/shared/data/models/offer_model.h"
#include "support/hanging_server.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

QStringList idsOf(const QList<pb::RecordModel> &records)
{
    QStringList ids;
    for (const auto &record : records)
        ids.append(record.id());
    return ids;
}

// The ids of `wanted` in the order `records` holds them.
QStringList orderOf(const QList<pb::RecordModel> &records, const QStringList &wanted)
{
    QStringList found;
    for (const auto &id : idsOf(records))
        if (wanted.contains(id))
            found.append(id);
    return found;
}

QList<pb::RecordModel> favouritesOf(TestServer &server, const QString &userId)
{
    const auto reply =
        server.admin("GET", u"/api/collections/offer_favourites/records?perPage=500&filter="_s +
                                QString::fromLatin1(QUrl::toPercentEncoding(u"user = '%1'"_s.arg(userId))));
    QList<pb::RecordModel> records;
    for (const auto &item : reply.object().value(u"items"_s).toArray())
        records.append(pb::RecordModel(item.toObject()));
    return records;
}

QByteArray decodedQuery(const RecordedRequest &request)
{
    return QUrl::fromPercentEncoding(request.path).toUtf8();
}

} // namespace

TEST(OfferBuilderRepository, CostingsOfAnOfferWithoutCostingsAreEmpty)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const auto client = server.createRecord(u"clients"_s, {{u"name"_s, unique(u"Kunde"_s)}});
    const auto offer =
        server.createRecord(u"offers"_s, {{u"client"_s, idOf(client)}, {u"document_type"_s, u"quotation"_s}});
    EXPECT_EQ(await(repository.getCosts(idOf(offer))), QJsonObject());
    // an id that was never saved: no record, no failure
    EXPECT_EQ(await(repository.getCosts(u"0123456789abcde"_s)), QJsonObject());

    server.createRecord(
        u"offer_costings"_s,
        {{u"offer"_s, idOf(offer)}, {u"data"_s, QJsonObject{{u"r1"_s, QJsonObject{{u"unitCost"_s, 4.5}}}}}});
    EXPECT_EQ(await(repository.getCosts(idOf(offer))),
              (QJsonObject{{u"r1"_s, QJsonObject{{u"unitCost"_s, 4.5}}}}));
    EXPECT_EQ(await(repository.get(idOf(offer))).getString(u"client"_s), idOf(client));
}

TEST(OfferBuilderRepository, TogglingAFavouriteDeletesTheFirstMatchOrCreatesOne)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const QString block = u"offer_blocks:"_s + unique(u"b"_s);
    const QString article = u"articles:"_s + unique(u"a"_s);

    await(repository.toggleFavourite(block, {}));
    auto stored = favouritesOf(server, dispatcher.user.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().getString(u"source"_s), block);
    EXPECT_EQ(stored.first().getString(u"user"_s), dispatcher.user.id);

    // a second record of the same source, as a duplicate left by another workstation
    await(repository.toggleFavourite(article, stored));
    await(repository.toggleFavourite(block, {}));
    stored = favouritesOf(server, dispatcher.user.id);
    ASSERT_EQ(stored.size(), 3);

    QList<pb::RecordModel> held;
    for (const auto &record : stored)
        if (record.getString(u"source"_s) == block)
            held.append(record);
    ASSERT_EQ(held.size(), 2);
    await(repository.toggleFavourite(block, held));
    const auto left = idsOf(favouritesOf(server, dispatcher.user.id));
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(held.first().id()));
    EXPECT_TRUE(left.contains(held.last().id()));
}

TEST(OfferBuilderRepository, SavingABlockCreatesOrChangesOnlyTheGivenFields)
{
    auto &server = TestServer::shared();
    SignedInClient admin(u"admin"_s);
    OfferBuilderRepository repository(*admin);
    const QString text = unique(u"Baustelleneinrichtung"_s);
    const QJsonObject fields{{u"kind"_s, u"position"_s},
                             {u"text"_s, text},
                             {u"category"_s, u"Allgemein"_s},
                             {u"unit"_s, u"psch"_s},
                             {u"price"_s, 450.5},
                             {u"has_price"_s, true},
                             {u"tax_rate"_s, 19},
                             {u"reviewed"_s, true},
                             {u"active"_s, true},
                             {u"review_notes"_s, u"geprüft"_s}};
    const auto created = await(repository.saveBlock(QString(), fields));
    ASSERT_FALSE(created.id().isEmpty());
    EXPECT_EQ(created.getString(u"text"_s), text);

    const auto deactivated = await(repository.saveBlock(created.id(), {{u"active"_s, false}}));
    EXPECT_EQ(deactivated.id(), created.id());
    const QJsonObject stored = server.getRecord(u"offer_blocks"_s, created.id());
    EXPECT_FALSE(stored.value(u"active"_s).toBool());
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() != u"active"_s) {
            EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

TEST(OfferBuilderRepository, TheCatalogueHoldsTheSevenListsWithTheirFiltersAndOrder)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    SignedInClient other(u"dispatcher"_s);
    const TestUser driver = server.createUser(u"driver"_s);
    const QString tag = unique(u"Katalog"_s);
    const auto client = server.createRecord(u"clients"_s, {{u"name"_s, tag}});
    const auto site =
        server.createRecord(u"construction_sites"_s, {{u"nickname"_s, tag}, {u"client"_s, idOf(client)}});
    const auto active = server.createRecord(u"articles"_s, {{u"name"_s, tag}, {u"is_active"_s, true}});
    const auto inactive = server.createRecord(u"articles"_s, {{u"name"_s, tag}, {u"is_active"_s, false}});
    const QStringList blocks{
        idOf(server.createRecord(u"offer_blocks"_s, {{u"text"_s, tag}, {u"sort_order"_s, -3}})),
        idOf(server.createRecord(u"offer_blocks"_s, {{u"text"_s, tag}, {u"sort_order"_s, -2}}))};
    const auto later = server.createRecord(u"offer_blocks"_s, {{u"text"_s, tag}, {u"sort_order"_s, -1}});
    const auto first = server.createRecord(u"offer_blocks"_s, {{u"text"_s, tag}, {u"sort_order"_s, -4}});
    const auto shown = server.createRecord(u"offer_templates"_s, {{u"name"_s, tag}, {u"active"_s, true}});
    const auto hidden = server.createRecord(u"offer_templates"_s, {{u"name"_s, tag}, {u"active"_s, false}});
    OfferBuilderRepository mine(*dispatcher);
    OfferBuilderRepository theirs(*other);
    await(mine.toggleFavourite(u"articles:"_s + idOf(active), {}));
    await(theirs.toggleFavourite(u"articles:"_s + idOf(active), {}));

    RecordingProxy proxy(QUrl(server.url()));
    pb::PbClient viaProxy(proxy.url(), dispatcher.store);
    const auto catalogue = await(OfferBuilderRepository(viaProxy).loadCatalogue());

    EXPECT_EQ(catalogue.keys(),
              (QStringList{u"articles"_s, u"clients"_s, u"construction_sites"_s, u"offer_blocks"_s,
                           u"offer_favourites"_s, u"offer_templates"_s, u"users"_s}));
    EXPECT_TRUE(idsOf(catalogue[u"clients"_s]).contains(idOf(client)));
    EXPECT_TRUE(idsOf(catalogue[u"construction_sites"_s]).contains(idOf(site)));
    EXPECT_TRUE(idsOf(catalogue[u"articles"_s]).contains(idOf(active)));
    EXPECT_FALSE(idsOf(catalogue[u"articles"_s]).contains(idOf(inactive)));
    EXPECT_EQ(orderOf(catalogue[u"offer_blocks"_s], QStringList{blocks} << idOf(later) << idOf(first)),
              (QStringList{idOf(first), blocks.at(0), blocks.at(1), idOf(later)}));
    EXPECT_TRUE(idsOf(catalogue[u"offer_templates"_s]).contains(idOf(shown)));
    EXPECT_FALSE(idsOf(catalogue[u"offer_templates"_s]).contains(idOf(hidden)));

    const auto &favourites = catalogue[u"offer_favourites"_s];
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.first().getString(u"user"_s), dispatcher.user.id);

    // colleagues: office users only, and only their id, name and role
    const auto users = catalogue[u"users"_s];
    EXPECT_TRUE(idsOf(users).contains(other.user.id));
    EXPECT_FALSE(idsOf(users).contains(driver.id));
    for (const auto &user : users) {
        EXPECT_EQ(user.data().keys(), (QStringList{u"id"_s, u"name"_s, u"role"_s}));
        EXPECT_TRUE(user.getString(u"role"_s) == u"admin"_s || user.getString(u"role"_s) == u"dispatcher"_s);
    }

    // the favourites filter is bound with the signed-in user's id
    bool sawFavourites = false;
    for (const auto &request : proxy.requests())
        if (request.path.contains("offer_favourites")) {
            sawFavourites = true;
            EXPECT_TRUE(decodedQuery(request).contains(("user = '" + dispatcher.user.id + "'").toUtf8()))
                << request.path.constData();
        }
    EXPECT_TRUE(sawFavourites);
}

TEST(OfferBuilderRepository, OneFailedListFailsTheCatalogueAfterEveryRequestEnded)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    RecordingProxy proxy(QUrl(server.url()));
    proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.path.contains("/offer_templates/"))
            return RecordingProxy::Answer{400, R"({"code":400,"message":"Vorlagen gesperrt","data":{}})"};
        return std::nullopt;
    });
    pb::PbClient viaProxy(proxy.url(), dispatcher.store);
    OfferBuilderRepository repository(viaProxy);
    try {
        await(repository.loadCatalogue());
        ADD_FAILURE() << "the catalogue was read";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400);
        EXPECT_EQ(error.serverMessage(), u"Vorlagen gesperrt"_s);
    }
    EXPECT_EQ(viaProxy.pendingRequests(), 0);
    QSet<QByteArray> collections;
    for (const auto &request : proxy.requests())
        collections.insert(request.path.split('/').value(3));
    EXPECT_EQ(collections.size(), 7);
}

TEST(OfferBuilderRepository, ThePreviewCarriesTheBareTokenAndAnEmptyObject)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    RecordingProxy proxy(QUrl(server.url()));
    int status = 200;
    proxy.answerInstead([&status](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.path.endsWith("/preview"))
            return RecordingProxy::Answer{status,
                                          status == 200 ? "%PDF-1.7 Entwurf" : R"({"message":"nein"})"};
        return std::nullopt;
    });
    pb::PbClient viaProxy(proxy.url(), dispatcher.store);
    OfferBuilderRepository repository(viaProxy);

    EXPECT_EQ(await(repository.preview(u"abc123def456789"_s)), QByteArray("%PDF-1.7 Entwurf"));
    ASSERT_EQ(proxy.requests().size(), 1);
    const auto sent = proxy.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/brantel/offers/abc123def456789/preview");
    EXPECT_EQ(sent.header("Authorization"), dispatcher.store->token().toUtf8());
    EXPECT_EQ(sent.body, "{}");

    for (const int refused : {302, 404, 500}) {
        status = refused;
        try {
            await(repository.preview(u"abc123def456789"_s));
            ADD_FAILURE() << "status " << refused << " gave a PDF";
        } catch (const pb::ClientException &error) {
            EXPECT_EQ(error.statusCode(), refused);
        }
    }
    // an id that would change the route's path is refused before anything is sent
    proxy.clear();
    EXPECT_THROW(await(repository.preview(u"../save"_s)), std::exception);
    EXPECT_THROW(await(repository.finalize(u"a/b"_s, 0)), std::exception);
    EXPECT_THROW(await(repository.get(QString())), FormatError);
    EXPECT_TRUE(proxy.requests().isEmpty());
}

TEST(OfferBuilderRepository, APreviewThatNeverAnswersEndsAtTheTimeLimit)
{
    HangingServer hanging;
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient client(hanging.url(), store);
    OfferBuilderRepository repository(client, std::chrono::milliseconds(300));
    try {
        await(repository.preview(u"abc123def456789"_s));
        ADD_FAILURE() << "the preview answered";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 0);
        EXPECT_TRUE(error.originalError().value_or(QString()).contains(u"Sekunden"_s));
    }
}

TEST(OfferBuilderRepository, TheOfferRoutesSaveIssueAndSettleADraft)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const auto client = server.createRecord(u"clients"_s, {{u"name"_s, unique(u"Kunde"_s)}});
    const QString id = newOfferRowId().left(15);
    const QJsonObject row{{u"id"_s, u"r1"_s},
                          {u"kind"_s, u"position"_s},
                          {u"text"_s, u"Container"_s},
                          {u"unit"_s, u"Stk"_s},
                          {u"quantity"_s, 2.0},
                          {u"price"_s, 80.0},
                          {u"taxRate"_s, 19.0},
                          {u"optional"_s, false},
                          {u"source"_s, QJsonValue::Null},
                          {u"measurements"_s, QJsonArray()}};
    const QJsonObject costings{{u"r1"_s, QJsonObject{{u"unitCost"_s, 50.0}, {u"markup"_s, 60.0}}}};
    QJsonObject body{
        {u"id"_s, id},
        {u"expectedRevision"_s, 0},
        {u"header"_s, QJsonObject{{u"client"_s, idOf(client)}, {u"voucher_date"_s, u"2025-03-01"_s}}},
        {u"document"_s, QJsonObject{{u"version"_s, 1}, {u"rows"_s, QJsonArray{row}}}},
        {u"costings"_s, costings}};

    const auto saved = await(repository.save(body));
    EXPECT_EQ(saved.id(), id);
    EXPECT_EQ(saved.getInt(u"edit_revision"_s), 1);
    EXPECT_EQ(await(repository.get(id)).getInt(u"edit_revision"_s), 1);
    EXPECT_EQ(await(repository.getCosts(id)), costings);
    // a body that did not see the last save is refused as a conflict
    try {
        await(repository.save(body));
        ADD_FAILURE() << "saved over a newer revision";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 409);
    }
    try {
        await(repository.finalize(id, 0));
        ADD_FAILURE() << "issued with an old revision";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 409);
    }

    const auto settled = await(repository.reconcile(id));
    EXPECT_EQ(settled.id(), id);
    const auto issued = await(repository.finalize(id, 1));
    EXPECT_FALSE(issued.getString(u"issued_pdf"_s).isEmpty());
    EXPECT_FALSE(issued.getString(u"issued_number"_s).isEmpty());
    EXPECT_TRUE(await(repository.issuedPdf(issued)).startsWith("%PDF"));
    EXPECT_TRUE(await(repository.preview(id)).startsWith("%PDF"));
}
