/*
 * Runs an OfferBuilderRepository against a real test server and checks what it sends, returns and
 * leaves stored. The helpers in the unnamed namespace seed records and read them back through the
 * server object, so a repository result is often compared with data that did not pass through the
 * repository. Where the requests or a failure matter, a recording proxy stands between client and
 * server and can replace single answers; a server that never answers covers the time limit. Most
 * tests share one server, so the names they seed are made unique, and the shared lists are
 * searched for known ids instead of being counted.
 */
#include "features/offer_builder/data/offer_builder_repository.h"
#include "features/offer_builder/domain/offer_document.h"
#include "features/shared/data/models/offer_model.h"
#include "support/hanging_server.h"
#include "support/recording_proxy.h"
#include "support/seed.h"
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

// Works for models that carry their own id; the order of the list is kept, and duplicates stay.
template <class Model> QStringList idsOf(const QList<Model> &models)
{
    QStringList ids;
    for (const auto &model : models)
        ids.append(model.id);
    return ids;
}

// Overload resolution prefers this plain function to the template for a list of CatalogueArticle,
// so the id comes from the nested article.
QStringList idsOf(const QList<CatalogueArticle> &articles)
{
    QStringList ids;
    for (const auto &article : articles)
        ids.append(article.article.id);
    return ids;
}

// The ids of `wanted` in the order `models` holds them.
template <class Model> QStringList orderOf(const QList<Model> &models, const QStringList &wanted)
{
    // The outer loop runs over the models, so their order decides the result. With models b, x, a
    // and wanted a, b the result is b, a; an id that is not in the models is simply absent, which
    // makes a comparison with the full list fail.
    QStringList found;
    for (const auto &id : idsOf(models))
        if (wanted.contains(id))
            found.append(id);
    return found;
}

QList<OfferFavouriteModel> favouritesOf(TestServer &server, const QString &userId)
{
    // Reads with the server's admin access rather than through the repository under test. The
    // filter holds spaces, quotes and an equals sign, so it must be percent-encoded to survive as
    // one query value. Only one page of up to 500 records is read.
    const auto reply =
        server.admin("GET", u"/api/collections/offer_favourites/records?perPage=500&filter="_s +
                                QString::fromLatin1(QUrl::toPercentEncoding(u"user = '%1'"_s.arg(userId))));
    QList<OfferFavouriteModel> favourites;
    for (const auto &item : reply.object().value(u"items"_s).toArray())
        favourites.append(OfferFavouriteModel::fromRecord(pb::RecordModel(item.toObject())));
    return favourites;
}

QString newClient(TestServer &server, const QString &name)
{
    ClientFormValues client;
    client.name = name;
    return seed<ClientModel>(server, u"clients"_s, clientFormBody(client)).id;
}

OfferBlockModel newBlock(TestServer &server, const QString &text, double sortOrder)
{
    OfferBlockModel block;
    block.text = text;
    block.sortOrder = sortOrder;
    return seed<OfferBlockModel>(server, u"offer_blocks"_s, block.toJson());
}

OfferTemplateModel newTemplate(TestServer &server, const QString &name, bool active)
{
    OfferTemplateModel offerTemplate;
    offerTemplate.name = name;
    offerTemplate.active = active;
    return seed<OfferTemplateModel>(server, u"offer_templates"_s, offerTemplate.toJson());
}

ArticleModel newArticle(TestServer &server, const QString &name, bool active)
{
    ArticleFormValues article;
    article.name = name;
    article.isActive = active;
    return seed<ArticleModel>(server, u"articles"_s, articleFormBody(article));
}

// One priced row and its costing.
OfferDraftValues draftWithOneRow(const QString &id, const QString &client, double unitCost, double markup)
{
    OfferEntry row;
    row.id = u"r1"_s;
    row.text = u"Container"_s;
    row.unit = u"Stk"_s;
    row.quantity = 2;
    row.price = 80;
    OfferDraftValues draft;
    draft.id = id;
    draft.header.client = client;
    draft.document = OfferDocument{{row}}.toJson();
    // Costings are a separate object keyed by row id, here a single entry under r1. The key has to
    // equal the id of the row in the document, or the costing would belong to no row.
    draft.costings = {{row.id, OfferCost{unitCost, markup}.toJson()}};
    return draft;
}

QByteArray decodedQuery(const RecordedRequest &request)
{
    // Decodes the whole path with its query, so a test can look for a filter as readable text
    // instead of its percent-encoded form.
    return QUrl::fromPercentEncoding(request.path).toUtf8();
}

} // namespace

TEST(OfferBuilderRepository, CostingsOfAnOfferWithoutCostingsAreEmpty)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const QString client = newClient(server, unique(u"Kunde"_s));
    const auto offer = server.createRecord(
        u"offers"_s, offerBody({.documentType = DocumentType::quotation, .client = client}));
    // The offer exists but nothing was saved through the costings yet, so this is the case of a
    // present offer, and the next call that of an unknown id.
    EXPECT_EQ(await(repository.getCosts(idOf(offer))), QJsonObject());
    // an id that was never saved: no record, no failure
    EXPECT_EQ(await(repository.getCosts(u"0123456789abcde"_s)), QJsonObject());

    // the save route keeps the costings beside the offer
    const OfferDraftValues draft = draftWithOneRow(idOf(offer), client, 4.5, 0);
    await(repository.save(offerDraftBody(draft)));
    // The whole object is compared, so the fractional unit cost 4.5 and the markup of 0 must both
    // come back as they were sent.
    EXPECT_EQ(await(repository.getCosts(idOf(offer))), draft.costings);
    EXPECT_EQ(await(repository.get(idOf(offer))).header.client, client);
}

TEST(OfferBuilderRepository, TogglingAFavouriteDeletesTheFirstMatchOrCreatesOne)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const QString block = u"offer_blocks:"_s + unique(u"b"_s);
    const QString article = u"articles:"_s + unique(u"a"_s);

    // The second argument is the list of favourites the caller holds. The choice between creating
    // and deleting is made from that list, so an empty one leads to a new record.
    await(repository.toggleFavourite(block, {}));
    auto stored = favouritesOf(server, dispatcher.user.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().source, block);
    EXPECT_EQ(stored.first().user, dispatcher.user.id);

    // a second record of the same source, as a duplicate left by another workstation
    await(repository.toggleFavourite(article, stored));
    // The block is already stored, but the empty list hides that from the call, so a duplicate is
    // created. Together with the article this gives three records.
    await(repository.toggleFavourite(block, {}));
    stored = favouritesOf(server, dispatcher.user.id);
    ASSERT_EQ(stored.size(), 3);

    QList<OfferFavouriteModel> held;
    for (const auto &favourite : stored)
        if (favourite.source == block)
            held.append(favourite);
    ASSERT_EQ(held.size(), 2);
    // Both held records match the source, yet only the first may go. What remains is the second
    // block record and the article, two in all.
    await(repository.toggleFavourite(block, held));
    const auto left = idsOf(favouritesOf(server, dispatcher.user.id));
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(held.first().id));
    EXPECT_TRUE(left.contains(held.last().id));
}

TEST(OfferBuilderRepository, SavingABlockCreatesOrChangesOnlyTheGivenFields)
{
    auto &server = TestServer::shared();
    SignedInClient admin(u"admin"_s);
    OfferBuilderRepository repository(*admin);
    const QString text = unique(u"Baustelleneinrichtung"_s);
    OfferBlockValues values;
    values.text = text;
    values.category = u"Allgemein"_s;
    values.unit = u"psch"_s;
    values.price = 450.5;
    values.taxRate = 19;
    // An empty id creates a block; the later call with created.id changes that same record.
    const auto created = await(repository.saveBlock(QString(), offerBlockReleaseBody(values)));
    ASSERT_FALSE(created.id.isEmpty());
    // Kind, hasPrice, reviewed and active were not set on the values above, yet the created block
    // must carry them as listed here.
    OfferBlockModel expected;
    expected.id = created.id;
    expected.kind = offer_block_kind::position;
    expected.text = text;
    expected.category = u"Allgemein"_s;
    expected.unit = u"psch"_s;
    expected.price = 450.5;
    expected.hasPrice = true;
    expected.taxRate = 19;
    expected.reviewed = true;
    expected.active = true;
    EXPECT_EQ(created, expected);

    // Only the active flag may change. The stored record is read straight from the server and
    // compared as a whole, so a text, price or category lost in the update would show up.
    const auto deactivated = await(repository.saveBlock(created.id, offerBlockDeactivationBody()));
    EXPECT_EQ(deactivated.id, created.id);
    expected.active = false;
    EXPECT_EQ(OfferBlockModel::fromRecord(pb::RecordModel(server.getRecord(u"offer_blocks"_s, created.id))),
              expected);
}

TEST(OfferBuilderRepository, TheCatalogueHoldsTheSevenListsWithTheirFiltersAndOrder)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    // A second user of the same role marks the same article, so a favourites list that is not
    // limited to the signed-in user would hold two entries instead of one.
    SignedInClient other(u"dispatcher"_s);
    const TestUser driver = server.createUser(u"driver"_s);
    const QString tag = unique(u"Katalog"_s);
    const QString client = newClient(server, tag);
    ConstructionSiteInput siteValues;
    siteValues.nickname = tag;
    siteValues.clientId = client;
    const auto site =
        seed<ConstructionSiteModel>(server, u"construction_sites"_s, constructionSiteBody(siteValues, true));
    const ArticleModel active = newArticle(server, tag, true);
    const ArticleModel inactive = newArticle(server, tag, false);
    // The blocks are created with sort orders -3, -2, -1 and -4, so creation order differs from
    // sort order. The expected sequence starts with the block created last, which a list left in
    // creation order would not give.
    const QStringList blocks{newBlock(server, tag, -3).id, newBlock(server, tag, -2).id};
    const OfferBlockModel later = newBlock(server, tag, -1);
    const OfferBlockModel first = newBlock(server, tag, -4);
    const OfferTemplateModel shown = newTemplate(server, tag, true);
    const OfferTemplateModel hidden = newTemplate(server, tag, false);
    OfferBuilderRepository mine(*dispatcher);
    OfferBuilderRepository theirs(*other);
    await(mine.toggleFavourite(u"articles:"_s + active.id, {}));
    await(theirs.toggleFavourite(u"articles:"_s + active.id, {}));

    // The proxy comes in only after the seeding and toggling, so it records just the requests of
    // loadCatalogue. Its client uses the dispatcher's auth store and therefore acts as the same
    // user.
    RecordingProxy proxy(QUrl(server.url()));
    pb::PbClient viaProxy(proxy.url(), dispatcher.store);
    // The temporary repository lives until the end of the full expression, so it is still there
    // while await runs.
    const auto catalogue = await(OfferBuilderRepository(viaProxy).loadCatalogue());

    EXPECT_TRUE(catalogue.loaded);
    EXPECT_TRUE(idsOf(catalogue.clients).contains(client));
    EXPECT_TRUE(idsOf(catalogue.sites).contains(site.id));
    EXPECT_TRUE(idsOf(catalogue.articles).contains(active.id));
    EXPECT_FALSE(idsOf(catalogue.articles).contains(inactive.id));
    // Blocks left by other tests on the shared server are skipped by orderOf. The braces copy the
    // const list before the two ids are appended, and the order of this wanted list has no effect.
    EXPECT_EQ(orderOf(catalogue.blocks, QStringList{blocks} << later.id << first.id),
              (QStringList{first.id, blocks.at(0), blocks.at(1), later.id}));
    EXPECT_TRUE(idsOf(catalogue.templates).contains(shown.id));
    EXPECT_FALSE(idsOf(catalogue.templates).contains(hidden.id));

    const auto &favourites = catalogue.favourites;
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.first().user, dispatcher.user.id);

    // colleagues: office users only, and only their id and name
    const auto colleagues = catalogue.colleagues;
    EXPECT_TRUE(idsOf(colleagues).contains(other.user.id));
    EXPECT_FALSE(idsOf(colleagues).contains(driver.id));

    // the favourites filter is bound with the signed-in user's id
    bool sawFavourites = false;
    // Without these two flags the checks inside the loop would pass unnoticed if no request
    // matched.
    bool sawColleagues = false;
    for (const auto &request : proxy.requests()) {
        if (request.path.contains("offer_favourites")) {
            sawFavourites = true;
            EXPECT_TRUE(decodedQuery(request).contains(("user = '" + dispatcher.user.id + "'").toUtf8()))
                << request.path.constData();
        }
        if (request.path.contains("/users/")) {
            sawColleagues = true;
            // The value is fully decoded because the comma between the field names may arrive
            // percent-encoded.
            const QUrlQuery query(QUrl(QString::fromUtf8(request.path)));
            EXPECT_EQ(query.queryItemValue(u"fields"_s, QUrl::FullyDecoded), u"id,name"_s)
                << request.path.constData();
        }
    }
    EXPECT_TRUE(sawFavourites);
    EXPECT_TRUE(sawColleagues);
}

TEST(OfferBuilderRepository, OneFailedListFailsTheCatalogueAfterEveryRequestEnded)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    RecordingProxy proxy(QUrl(server.url()));
    proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        // Only the templates request gets the made-up 400; nullopt lets the others through to the
        // real server.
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
    // Checked directly after the exception arrives: the failure may be reported only once the
    // other requests have ended too, so none is still running when the caller handles it.
    EXPECT_EQ(viaProxy.pendingRequests(), 0);
    // Splitting /api/collections/offer_blocks/records at the slashes gives an empty part, api,
    // collections and then the name at index 3. The set counts a collection once even if it was
    // asked for repeatedly, and seven names show that the failing list did not keep the others
    // from being requested.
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
    // The status is captured by reference, so the loop further down changes the proxy's answer
    // just by assigning to it.
    proxy.answerInstead([&status](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.path.endsWith("/preview"))
            return RecordingProxy::Answer{status,
                                          status == 200 ? "%PDF-1.7 Entwurf" : R"({"message":"nein"})"};
        return std::nullopt;
    });
    pb::PbClient viaProxy(proxy.url(), dispatcher.store);
    OfferBuilderRepository repository(viaProxy);

    EXPECT_EQ(await(repository.preview(u"abc123def456789"_s)), QByteArray("%PDF-1.7 Entwurf"));
    // A fatal check, since taking the first request of an empty list would not be valid.
    ASSERT_EQ(proxy.requests().size(), 1);
    const auto sent = proxy.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/brantel/offers/abc123def456789/preview");
    // The header holds the token alone, without a scheme such as Bearer in front.
    EXPECT_EQ(sent.header("Authorization"), dispatcher.store->token().toUtf8());
    EXPECT_EQ(sent.body, "{}");

    // A redirect has to surface as an error with its own status, just like 404 and 500, and must
    // not be taken for a PDF.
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
    // Placed in the preview route, this id would give offers/../save/preview, which resolves to a
    // path outside offers; a/b would add a segment. The cleared proxy must stay empty, which
    // proves the refusal happens before sending.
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
    // The second argument replaces the default time limit with 300 milliseconds, so the test ends
    // quickly.
    OfferBuilderRepository repository(client, std::chrono::milliseconds(300));
    try {
        await(repository.preview(u"abc123def456789"_s));
        ADD_FAILURE() << "the preview answered";
    } catch (const pb::ClientException &error) {
        // Status 0 stands for a request that got no HTTP answer at all. The reason is then in the
        // original error, and an absent one becomes an empty string that fails the next check.
        EXPECT_EQ(error.statusCode(), 0);
        EXPECT_TRUE(error.originalError().value_or(QString()).contains(u"Sekunden"_s));
    }
}

TEST(OfferBuilderRepository, TheOfferRoutesSaveIssueAndSettleADraft)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferBuilderRepository repository(*dispatcher);
    const QString client = newClient(server, unique(u"Kunde"_s));
    // The caller picks the record id before the first save, cut to the 15 characters of a
    // PocketBase id.
    const QString id = newOfferRowId().left(15);
    OfferDraftValues draft = draftWithOneRow(id, client, 50, 60);
    draft.header.voucherDate = u"2025-03-01"_s;
    // Built once and sent twice. The first save raises the stored revision to 1, while this body
    // still carries the state from before it, which is why the second save ends in 409.
    const QJsonObject body = offerDraftBody(draft);

    const auto saved = await(repository.save(body));
    EXPECT_EQ(saved.id, id);
    EXPECT_EQ(saved.editRevision, 1);
    EXPECT_EQ(await(repository.get(id)).editRevision, 1);
    EXPECT_EQ(await(repository.getCosts(id)), draft.costings);
    // a body that did not see the last save is refused as a conflict
    try {
        await(repository.save(body));
        ADD_FAILURE() << "saved over a newer revision";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 409);
    }
    try {
        // The second argument is the revision the caller last saw. The save left 1, so 0 is out of
        // date and nothing is issued.
        await(repository.finalize(id, 0));
        ADD_FAILURE() << "issued with an old revision";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 409);
    }

    const auto settled = await(repository.reconcile(id));
    EXPECT_EQ(settled.id, id);
    // Revision 1 is still accepted here, so neither the refused calls nor reconcile may have
    // raised it.
    const auto issued = await(repository.finalize(id, 1));
    EXPECT_FALSE(issued.issuedPdf.isEmpty());
    EXPECT_FALSE(issued.issuedNumber.isEmpty());
    EXPECT_TRUE(await(repository.issuedPdf(issued)).startsWith("%PDF"));
    // The preview route must keep giving a PDF after the offer has been issued.
    EXPECT_TRUE(await(repository.preview(id)).startsWith("%PDF"));
}
