/*
 * Runs OfferRepository against the shared test server and checks three things: line items survive
 * storage, offers with a weighing receipt can't be changed or deleted, and partial invoices are
 * found by their parent. Where the requests themselves matter, records are seeded directly on the
 * server and the repository's client is pointed at a RecordingProxy, so the recorded list holds
 * the repository's traffic and not the seeding.
 */
#include "features/offers/data/repositories/offer_repository.h"
#include "support/recording_proxy.h"
#include "support/seed.h"
#include "support/signed_in_client.h"
#include "support/weighing_receipt_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Keeps the order in which the proxy recorded the requests, so a comparison shows both which
// methods went out and that no others did.
QStringList methodsOf(const RecordingProxy &proxy)
{
    QStringList methods;
    for (const auto &request : proxy.requests())
        methods.append(QString::fromLatin1(request.method));
    return methods;
}

// Turns a refusal into a comparable value: the FormatError's text, or a fixed marker if the task
// completes, which then shows up in the failed comparison. Other exceptions pass through and fail
// the test.
QString refusal(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const FormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return u"nicht abgelehnt"_s;
}

// Drops the record that update yields, because refusal takes a task without a result. The id and
// body are taken by value so that they live in the coroutine; the repository must outlive it.
QCoro::Task<> updateOnly(const OfferRepository *repository, QString id, QJsonObject body)
{
    co_await repository->update(std::move(id), std::move(body));
}

} // namespace

TEST(OfferRepository, LinesAreStoredWithCamelCaseKeysAndReadBack)
{
    auto &server = TestServer::shared();
    SignedInClient dispatcher(u"dispatcher"_s);
    OfferRepository repository(*dispatcher);
    ClientFormValues values;
    values.name = unique(u"Kunde"_s);
    const auto client = seed<ClientModel>(server, u"clients"_s, clientFormBody(values));

    OfferModel draft;
    draft.client = client.id;
    draft.title = unique(u"Angebot"_s);
    // Half an hour before midnight UTC: converted to German summer time this would be 01:30 on 2
    // June, so the date check below catches a shift into local time.
    draft.voucherDate = QDateTime(QDate(2024, 6, 1), QTime(23, 30), Qt::UTC);
    draft.lineItems = {LineItemModel{u"Bagger"_s, std::nullopt, 2, u"Stunde"_s, 10, 19},
                       LineItemModel{u"Schotter"_s, u"0/32"_s, 1.5, u"t"_s, 18.4, 7}};
    // the server holds the totals to the lines
    draft.totalNet = draft.calculatedTotalNet();
    draft.totalGross = draft.calculatedTotalGross();
    const auto created = await(repository.create(draft.toJson()));

    const QJsonObject stored = server.getRecord(u"offers"_s, created.id);
    const QJsonObject first = stored.value(u"line_items_json"_s).toArray().at(0).toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list; an extra or missing key
    // fails.
    EXPECT_EQ(first.keys(), (QStringList{u"description"_s, u"name"_s, u"quantity"_s, u"taxRate"_s,
                                         u"unitName"_s, u"unitPriceNet"_s}));
    // An absent key would be undefined, not null, so the empty description must be stored as an
    // explicit null.
    EXPECT_TRUE(first.value(u"description"_s).isNull());
    EXPECT_TRUE(stored.value(u"voucher_date"_s).toString().startsWith(u"2024-06-01"_s));

    EXPECT_EQ(created.lineItems, draft.lineItems);
    // The first line gives 2 × 10 × 1.19 = 23.8, the second 27.6 × 1.07 = 29.532, together 53.332.
    EXPECT_DOUBLE_EQ(created.calculatedTotalGross(), 23.8 + 1.5 * 18.4 * 1.07);
    ASSERT_TRUE(created.expandedClient.has_value()); // every write asks for the expansion
    EXPECT_EQ(created.expandedClient->id, draft.client);
    EXPECT_EQ(await(repository.getById(created.id)).lineItems, draft.lineItems);

    const auto updated = await(repository.update(created.id, offerStatusChange(OfferStatus::open)));
    EXPECT_EQ(updated.status, OfferStatus::open);
    EXPECT_EQ(updated.lineItems, draft.lineItems);
    await(repository.remove(created.id));
    EXPECT_ANY_THROW(await(repository.getById(created.id)));
}

TEST(OfferRepository, WeighingReceiptsAreRefusedBeforeAnyWrite)
{
    auto &server = TestServer::shared();
    const QJsonObject checkout = testsupport::receiptMap();
    const LineItemModel line{u"Bauschutt"_s, std::nullopt, 16, u"t"_s, 12.5, 19};
    // The net total matches the line: 16 × 12.5 = 200.
    const QString id = idOf(server.createRecord(u"offers"_s, offerBody({.title = u"Wiegeschein"_s,
                                                                        .totalNet = 200,
                                                                        .lineItems = {line},
                                                                        .weighingCheckout = checkout})));
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient dispatcher(u"dispatcher"_s, server, proxy.url());
    OfferRepository repository(*dispatcher);

    // the whole record written again under another title
    const QJsonObject patch = offerBody({.title = u"geändert"_s});
    EXPECT_EQ(refusal(updateOnly(&repository, id, patch)),
              u"Gespeicherte Wiegescheine können nicht verändert werden."_s);
    EXPECT_EQ(refusal(repository.remove(id)), u"Gespeicherte Wiegescheine können nicht gelöscht werden."_s);
    // One GET for each refused call: the stored record is read first, and neither a PATCH nor a
    // DELETE follows.
    EXPECT_EQ(methodsOf(proxy), (QStringList{u"GET"_s, u"GET"_s}));

    // the server holds the line as well when the program is bypassed
    try {
        await(dispatcher->collection(u"offers"_s).update(id, patch));
        // Unlike FAIL, this doesn't leave the test, so the stored record is still compared below.
        ADD_FAILURE() << "the server took the change";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400);
    }
    const auto stored = OfferModel::fromRecord(pb::RecordModel(server.getRecord(u"offers"_s, id)));
    EXPECT_EQ(stored.title, u"Wiegeschein"_s);
    EXPECT_EQ(stored.weighingCheckout, checkout);
}

TEST(OfferRepository, PartialInvoicesComeByNumberAndTheIdIsBound)
{
    auto &server = TestServer::shared();
    const QString parent = idOf(server.createRecord(u"offers"_s, offerBody({.title = unique(u"Auftrag"_s)})));
    const auto partial = [&](int number) {
        return idOf(server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::invoice,
                                                                .parentOffer = parent,
                                                                .abschlagNumber = number})));
    };
    // Number 2 is created before number 1, so a result in order of creation would fail the checks
    // below.
    const QString second = partial(2);
    const QString first = partial(1);
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient dispatcher(u"dispatcher"_s, server, proxy.url());
    OfferRepository repository(*dispatcher);

    const auto invoices = await(repository.getByParentOffer(parent));
    // Must stop the test on a mismatch, since the indexed reads below need both entries.
    ASSERT_EQ(invoices.size(), 2);
    EXPECT_EQ(invoices.at(0).id, first);
    EXPECT_EQ(invoices.at(1).id, second);
    EXPECT_EQ(invoices.at(0).parentOffer, parent);
    // Decoding the query undoes the percent-encoding, so the filter can be compared as plain text.
    const QUrlQuery query(QUrl(QString::fromLatin1(proxy.requests().at(0).path)));
    EXPECT_EQ(query.queryItemValue(u"filter"_s, QUrl::FullyDecoded), u"parent_offer = '%1'"_s.arg(parent));
    EXPECT_EQ(query.queryItemValue(u"expand"_s, QUrl::FullyDecoded), u"client,construction_site"_s);

    // an id that would end the literal early if it were pasted into the expression
    for (const QString &id :
         {u"x' || parent_offer != '"_s, u"' || id != '"_s, u"nobodyhasthisid"_s, u""_s, u"ends\\"_s})
        EXPECT_TRUE(await(repository.getByParentOffer(id)).isEmpty()) << id.toStdString();
}
