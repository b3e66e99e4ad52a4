// What the record server keeps as it was made: the links of completed weighings, stock movements,
// issued offers and receipts; an issued offer's content and number; and the values no form lets
// through. Each refused write with its status and a check that nothing was written, through the
// record API and the batch.
#include "server_api.h"
#include "support/weighing_receipt_fixture.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::count;
using servertest::idOf;
using servertest::messageOf;
using servertest::newId;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

// Drives the record server over HTTP and checks both halves of a refusal: what the server answers
// and what is still stored afterwards. The helpers build a yard of linked records and take it
// through the server's own routes to a booked or cancelled weighing, a saved draft or an issued
// offer. Most tests first collect their bad writes as Refusal entries, which send nothing until
// expectRefused runs them in order. So the fixtures must be complete, and any "before" state read,
// ahead of that call. Writes that must succeed follow it or stand in a test of their own, because
// they change the records the refusals are compared with.
class LockedRecords : public servertest::ServerTest
{
};

namespace
{

// Text for a failed expectation: the status, a space and the start of the body. The body is cut at
// 600 bytes before decoding, so a long answer does not flood the test log.
std::string dump(const HttpResult &answer)
{
    return QString(QString::number(answer.status) + u' ' + QString::fromUtf8(answer.body.left(600)))
        .toStdString();
}

// A write that must be refused: how it is sent, the status, the message (empty: not checked) and
// what must still be stored afterwards.
struct Refusal {
    // Shown as the trace of a failure, so it has to tell the direct write from its batch twin; the
    // tests append " in a batch" for that.
    QString name;
    // Runs later than the code that builds the entry. Whatever it captures by reference must live
    // until expectRefused returns; values from an inner block or a loop are captured by copy.
    std::function<HttpResult()> send;
    int status;
    QString message;
    // Called straight after its own send and before the next entry's, so it sees the effect of
    // this write on top of those sent earlier in the list.
    std::function<void()> nothingWritten;
};

// Works through the list in order on the same server. The checks are EXPECTs, so one wrong answer
// does not stop the remaining entries from being sent and judged.
void expectRefused(const QList<Refusal> &refusals)
{
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name.toStdString());
        const auto answer = r.send();
        EXPECT_EQ(answer.status, r.status) << dump(answer);
        if (!r.message.isEmpty()) {
            EXPECT_EQ(messageOf(answer), r.message) << dump(answer);
        }
        // Runs even when the status or message was wrong, so a write that was answered with
        // success by mistake also shows whether it was stored.
        r.nothingWritten();
    }
}

// Has the same signature as deleteInBatch, so a test can pick either one as its way of sending. A
// delete that goes through answers 204 here but 200 in the batch, where the status is that of the
// batch as a whole.
HttpResult deleteOne(TestServer &server, const QString &token, const QString &collection, const QString &id)
{
    return call(server, "DELETE", records(collection, id), {}, token);
}

HttpResult deleteInBatch(TestServer &server, const QString &token, const QString &collection,
                         const QString &id)
{
    // The batch holds this single request, so a refusal of the delete is expected as the status
    // and message of the whole batch.
    return batch(server, token, {batchRequest(u"DELETE"_s, records(collection, id))});
}

// A business client with a site, a tonne price for intake, an article, an office user and a worker.
struct Yard {
    // The two users are kept as their sign-in tokens, ready to be passed to call and batch.
    QString office;
    QString worker;
    // From here on the fields hold record ids. The site belongs to this client, and weighings,
    // drafts and stock movements built from the yard link to these same records.
    QString client;
    QString site;
    QString price;
    QString article;
};

// Each call makes new records, so what one test case links to its yard cannot get in the way of
// deleting another yard's site, price or article. A failed sign-in or creation is not checked
// here.
Yard openYard(TestServer &server)
{
    Yard yard;
    yard.office = servertest::signInAs(server, u"dispatcher"_s).token;
    yard.worker = servertest::signInAs(server, u"worker"_s).token;
    yard.client = idOf(server.createRecord(
        u"clients"_s,
        {{u"name"_s, u"Eva Bauer"_s}, {u"company_name"_s, u"Bauer Bau"_s}, {u"is_company"_s, true}}));
    yard.site = idOf(server.createRecord(u"construction_sites"_s,
                                         {{u"nickname"_s, u"Neubau"_s}, {u"client"_s, yard.client}}));
    // The direction, customer type and unit fit the booking that bookedWeighing sends for the
    // company client, and the price of 10 is the expected_price it repeats. Change the two
    // together.
    yard.price =
        idOf(server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, testsupport::unique(u"Kies"_s)},
                                                          {u"direction"_s, u"intake"_s},
                                                          {u"customer_type"_s, u"business"_s},
                                                          {u"unit"_s, u"pro Tonne"_s},
                                                          {u"price"_s, 10},
                                                          {u"tax_rate"_s, 19}}));
    yard.article =
        idOf(server.createRecord(u"articles"_s, {{u"name"_s, u"Aushub"_s}, {u"unit_price_net"_s, 8}}));
    return yard;
}

// A quantity booked at the station: a completed weighing of the yard's site and price, with its
// stock movement under the same id.
QString bookedWeighing(TestServer &server, const Yard &yard)
{
    // The id is chosen here and sent in the address, so it can be returned without reading it from
    // the answer, and it also finds the stock movement in inventory_transactions.
    const QString id = newId();
    const auto answer = call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(id),
                             QJsonObject{{u"action"_s, u"quantity"_s},
                                         {u"number_plate"_s, u"L-LR 1"_s},
                                         {u"client"_s, yard.client},
                                         {u"construction_site"_s, yard.site},
                                         {u"construction_site_text"_s, QString()},
                                         {u"material"_s, yard.price},
                                         {u"quantity"_s, 2},
                                         {u"expected_price"_s, 10},
                                         {u"measurement_mode"_s, u"quantity"_s}},
                             yard.worker);
    // An EXPECT, since a fatal ASSERT can only be used in a function that returns void. After a
    // failure the caller goes on with an id that may have no record.
    EXPECT_EQ(answer.status, 200) << dump(answer);
    return id;
}

// Needs the weighing as it is stored now: the revision and the time of the last update are read
// first and sent along with the reason. The stored time separates date and time with a space,
// which is turned into the "T" the request uses.
void cancel(TestServer &server, const Yard &yard, const QString &id)
{
    const auto record = server.getRecord(u"weighing_records"_s, id);
    const auto answer =
        call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(id),
             QJsonObject{{u"action"_s, u"cancel"_s},
                         {u"reason"_s, u"Fehlbuchung"_s},
                         {u"revision"_s, record.value(u"revision"_s)},
                         {u"updated"_s, record.value(u"updated"_s).toString().replace(u' ', u'T')}},
             yard.worker);
    EXPECT_EQ(answer.status, 200) << dump(answer);
}

// A row of the offer builder's document, unlike line, which makes an entry of line_items_json. The
// source has the form "articles:" plus the article's id and ties the row to that article; left
// empty, it is sent as null and the row points to nothing.
QJsonObject position(const QString &text, double quantity, double price, const QString &source = {})
{
    return {{u"id"_s, QString(newId() + u'0')},
            {u"kind"_s, u"position"_s},
            {u"text"_s, text},
            {u"unit"_s, u"Stk"_s},
            {u"quantity"_s, quantity},
            {u"price"_s, price},
            {u"taxRate"_s, 19},
            {u"optional"_s, false},
            {u"source"_s, source.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(source)},
            {u"measurements"_s, QJsonArray{}}};
}

// A draft saved through the offer builder for the yard's client and site (revision 1).
QString savedDraft(TestServer &server, const Yard &yard, const QJsonArray &rows)
{
    // The id is chosen before the save, and an expected revision of 0 says that no such offer
    // exists yet. The costings are an empty object, so none of the rows carries a cost.
    const QString id = newId();
    const QJsonObject body{{u"id"_s, id},
                           {u"expectedRevision"_s, 0},
                           {u"header"_s, QJsonObject{{u"title"_s, u"Angebot"_s},
                                                     {u"voucher_date"_s, u"2026-12-16"_s},
                                                     {u"client"_s, yard.client},
                                                     {u"construction_site"_s, yard.site}}},
                           {u"document"_s, QJsonObject{{u"version"_s, 1}, {u"rows"_s, rows}}},
                           {u"costings"_s, QJsonObject{}}};
    const auto saved = call(server, "POST", u"/api/brantel/offers/save"_s, body, yard.office);
    EXPECT_EQ(saved.status, 200) << dump(saved);
    return id;
}

// Sends revision 1, which is what a draft has after its first save. A draft saved a second time
// would need a higher number here.
HttpResult finalize(TestServer &server, const QString &token, const QString &id)
{
    return call(server, "POST", u"/api/brantel/offers/%1/finalize"_s.arg(id),
                QJsonObject{{u"expectedRevision"_s, 1}}, token);
}

// An offer issued through the builder, with one row taken from the yard's article.
QString issuedOffer(TestServer &server, const Yard &yard)
{
    // Only the first row has a source, so the article is held by one row of two. The draft goes
    // straight from saving to finalize with no save between, which keeps the revision at 1.
    const QString id = savedDraft(
        server, yard,
        {position(u"Aushub"_s, 3, 8, u"articles:"_s + yard.article), position(u"Abfuhr"_s, 1, 120.5)});
    const auto issued = finalize(server, yard.office, id);
    EXPECT_EQ(issued.status, 200) << dump(issued);
    return id;
}

// The rate is a JSON value and not a number so that a test can also send null, meaning no rate, or
// one out of range such as 500.
QJsonObject line(double quantity, double price, const QJsonValue &taxRate = 19)
{
    return {{u"name"_s, u"Container"_s}, {u"description"_s, QJsonValue::Null}, {u"quantity"_s, quantity},
            {u"unitName"_s, u"Stk"_s},   {u"unitPriceNet"_s, price},           {u"taxRate"_s, taxRate}};
}

} // namespace

TEST_F(LockedRecords, WhatLockedRecordsPointToIsNotDeleted)
{
    auto &server = TestServer::shared();
    QList<Refusal> refusals;
    // The part of the message that names weighings, put in for %1 below. The same words cover
    // completed and cancelled weighings, so both cases expect the same text.
    const QString weighings = u"abgeschlossene, abgerechnete oder stornierte Wiegungen"_s;

    // each row on a yard of its own, so that its message names exactly what is in the way
    const auto siteKept = [&server](const QString &site, const QString &weighing) {
        // The revision is read when siteKept is called, while the list is being built, and
        // compared after the delete was sent. A cancelled weighing must therefore be cancelled
        // before siteKept is called, or its own cancellation would count as a change. An equal
        // revision and an unchanged link show that the refused delete did not touch the weighing.
        return [&server, site, weighing,
                revision = server.getRecord(u"weighing_records"_s, weighing).value(u"revision"_s).toInt()] {
            EXPECT_FALSE(server.getRecord(u"construction_sites"_s, site).isEmpty());
            const auto record = server.getRecord(u"weighing_records"_s, weighing);
            EXPECT_EQ(record.value(u"construction_site"_s).toString(), site);
            EXPECT_EQ(record.value(u"revision"_s).toInt(), revision);
        };
    };
    // The whole set is built twice, once for each way of deleting, with new yards in the second
    // round. Nothing is deleted until expectRefused runs after the loop.
    for (const bool inBatch : {false, true}) {
        const QString way = inBatch ? u" in a batch"_s : QString();
        // Both choices are plain functions of one type, so send is a function pointer that the
        // lambdas can copy.
        const auto send = inBatch ? deleteInBatch : deleteOne;
        {
            // The yard lives only to the end of this block while the request is sent after the
            // loop, so the lambdas copy it instead of keeping a reference.
            const auto yard = openYard(server);
            const QString weighing = bookedWeighing(server, yard);
            refusals.append(
                {u"deleting the site of a completed weighing"_s + way,
                 [&server, send, yard] {
                     return send(server, yard.worker, u"construction_sites"_s, yard.site);
                 },
                 400,
                 u"Die Baustelle kann nicht gelöscht werden, solange noch %1 darauf verweisen."_s.arg(
                     weighings),
                 siteKept(yard.site, weighing)});
        }
        {
            const auto yard = openYard(server);
            const QString weighing = bookedWeighing(server, yard);
            // Comes before the entry is built because siteKept reads the revision there.
            // Cancelling does not release the site: the link stays and still blocks the delete.
            cancel(server, yard, weighing);
            refusals.append(
                {u"deleting the site of a cancelled weighing"_s + way,
                 [&server, send, yard] {
                     return send(server, yard.office, u"construction_sites"_s, yard.site);
                 },
                 400,
                 u"Die Baustelle kann nicht gelöscht werden, solange noch %1 darauf verweisen."_s.arg(
                     weighings),
                 siteKept(yard.site, weighing)});
        }
        {
            const auto yard = openYard(server);
            const QString weighing = bookedWeighing(server, yard);
            // One booking puts two records in the way, the weighing through its material and the
            // stock movement through its bulk_goods_price, so the message names both kinds and
            // both links are checked afterwards.
            refusals.append(
                {u"deleting the price of a completed weighing and its stock movement"_s + way,
                 [&server, send, yard] {
                     return send(server, yard.worker, u"bulk_goods_prices"_s, yard.price);
                 },
                 400,
                 u"Der Schüttgutpreis kann nicht gelöscht werden, solange noch %1 und Lagerbewegungen darauf "
                 u"verweisen."_s.arg(weighings),
                 [&server, yard, weighing] {
                     EXPECT_FALSE(server.getRecord(u"bulk_goods_prices"_s, yard.price).isEmpty());
                     EXPECT_EQ(
                         server.getRecord(u"weighing_records"_s, weighing).value(u"material"_s).toString(),
                         yard.price);
                     EXPECT_EQ(server.getRecord(u"inventory_transactions"_s, weighing)
                                   .value(u"bulk_goods_price"_s)
                                   .toString(),
                               yard.price);
                 }});
        }
        {
            const auto yard = openYard(server);
            // A movement entered by hand has no weighing behind it, so this message names stock
            // movements alone. Its id comes from the answer, since the server assigns it here.
            const auto movement = call(server, "POST", records(u"inventory_transactions"_s),
                                       QJsonObject{{u"material_name"_s, u"Kies"_s},
                                                   {u"bulk_goods_price"_s, yard.price},
                                                   {u"quantity_tons"_s, 5},
                                                   {u"transaction_type"_s, u"manual_add"_s}},
                                       yard.worker);
            EXPECT_EQ(movement.status, 200) << dump(movement);
            const QString movementId = idOf(movement.object());
            refusals.append(
                {u"deleting the price of a manual stock movement"_s + way,
                 [&server, send, yard] {
                     return send(server, yard.worker, u"bulk_goods_prices"_s, yard.price);
                 },
                 400,
                 u"Der Schüttgutpreis kann nicht gelöscht werden, solange noch Lagerbewegungen darauf verweisen."_s,
                 [&server, yard, movementId] {
                     EXPECT_EQ(server.getRecord(u"inventory_transactions"_s, movementId)
                                   .value(u"bulk_goods_price"_s)
                                   .toString(),
                               yard.price);
                 }});
        }
        {
            const auto yard = openYard(server);
            const QString offer = issuedOffer(server, yard);
            // The whole record is kept, not just the link, so any change the refused delete made
            // to the offer shows up. The site and the article are both tried against this one
            // offer.
            const auto before = server.getRecord(u"offers"_s, offer);
            const auto offerKept = [&server, offer, before] {
                EXPECT_EQ(server.getRecord(u"offers"_s, offer), before);
            };
            refusals.append(
                {u"deleting the site of an issued offer"_s + way,
                 [&server, send, yard] {
                     return send(server, yard.office, u"construction_sites"_s, yard.site);
                 },
                 400,
                 u"Die Baustelle kann nicht gelöscht werden, solange noch ausgestellte Angebote darauf "
                 u"verweisen."_s,
                 [&server, yard, offerKept] {
                     EXPECT_FALSE(server.getRecord(u"construction_sites"_s, yard.site).isEmpty());
                     offerKept();
                 }});
            refusals.append(
                {u"deleting an article a row of an issued offer was taken from"_s + way,
                 [&server, send, yard] { return send(server, yard.office, u"articles"_s, yard.article); },
                 400,
                 u"Der Artikel kann nicht gelöscht werden, solange noch ausgestellte Angebote darauf "
                 u"verweisen."_s,
                 [&server, yard, offerKept] {
                     EXPECT_FALSE(server.getRecord(u"articles"_s, yard.article).isEmpty());
                     offerKept();
                 }});
        }
    }
    expectRefused(refusals);

    // what only open or editable records point to still goes, and their links are cleared as before
    const auto yard = openYard(server);
    const QString draft =
        savedDraft(server, yard, {position(u"Aushub"_s, 1, 8, u"articles:"_s + yard.article)});
    // This weighing has a weight in and no material, so it points to the site but not to the
    // yard's price.
    const auto open = call(server, "POST", records(u"weighing_records"_s),
                           QJsonObject{{u"number_plate"_s, u"L-LR 2"_s},
                                       {u"client"_s, yard.client},
                                       {u"construction_site"_s, yard.site},
                                       {u"weight_in"_s, 20},
                                       {u"status"_s, u"weighed_in"_s}},
                           yard.worker);
    // Fatal, because without the open weighing the deletes below would no longer show that such a
    // record lets its site go.
    ASSERT_EQ(open.status, 200) << dump(open);
    EXPECT_EQ(deleteOne(server, yard.office, u"construction_sites"_s, yard.site).status, 204);
    // The draft outlives its site and holds an empty link instead of the id of a deleted record.
    EXPECT_EQ(server.getRecord(u"offers"_s, draft).value(u"construction_site"_s).toString(), QString());
    EXPECT_EQ(deleteInBatch(server, yard.office, u"articles"_s, yard.article).status, 200);
    // Neither the draft nor the open weighing names the price, so nothing stands in the way. It is
    // the counterpart to the two refusals for a price above.
    EXPECT_EQ(deleteOne(server, yard.office, u"bulk_goods_prices"_s, yard.price).status, 204);
}

TEST_F(LockedRecords, AnIssuedOfferChangesOnlyInItsStatus)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const QString offer = issuedOffer(server, yard);
    // Read after issuing and before the first attempt. The later comparisons take in the whole
    // record, so no allowed change may happen until the refusals have run.
    const auto before = server.getRecord(u"offers"_s, offer);
    const QString issued = u"Das Angebot ist ausgestellt und kann nicht mehr geändert werden."_s;
    const auto offerKept = [&server, offer, before] {
        EXPECT_EQ(server.getRecord(u"offers"_s, offer), before);
    };
    const auto otherClient = idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Anderer Kunde"_s}}));

    // The new content is well formed, so that the lock alone is tested: one line of 1 at 19 %
    // gives exactly the 1 net and 1.19 gross sent with it. The title sent with a status shows that
    // an allowed field does not carry a forbidden one through; the patch is refused as a whole and
    // the status stays too.
    const QList<std::pair<QString, QJsonObject>> changes{
        {u"its lines and totals"_s,
         {{u"line_items_json"_s, QJsonArray{line(1, 1)}}, {u"total_net"_s, 1}, {u"total_gross"_s, 1.19}}},
        {u"its client"_s, {{u"client"_s, otherClient}}},
        {u"its date"_s, {{u"voucher_date"_s, u"2020-01-01"_s}}},
        {u"its title together with its status"_s, {{u"title"_s, u"Neu"_s}, {u"status"_s, u"accepted"_s}}},
        {u"its document"_s,
         {{u"offer_document"_s, QJsonObject{{u"version"_s, 1}, {u"rows"_s, QJsonArray{}}}}}},
    };
    QList<Refusal> refusals;
    for (const auto &[what, body] : changes) {
        // The yard can be captured by reference because it lives as long as the test, unlike in
        // the deletion test, where each yard ends with its block.
        refusals.append({u"changing "_s + what,
                         [&server, &yard, offer, body] {
                             return call(server, "PATCH", records(u"offers"_s, offer), body, yard.office);
                         },
                         400, issued, offerKept});
        refusals.append({u"changing "_s + what + u" in a batch"_s,
                         [&server, &yard, offer, body] {
                             return batch(server, yard.office,
                                          {batchRequest(u"PATCH"_s, records(u"offers"_s, offer), body)});
                         },
                         400, issued, offerKept});
    }
    const QString kept = u"Ein ausgestelltes Angebot kann nicht gelöscht werden."_s;
    refusals.append({u"deleting it"_s, [&] { return deleteOne(server, yard.office, u"offers"_s, offer); },
                     400, kept, offerKept});
    refusals.append({u"deleting it in a batch"_s,
                     [&] { return deleteInBatch(server, yard.office, u"offers"_s, offer); }, 400, kept,
                     offerKept});
    // not even the server's administrator, who passes every rule
    refusals.append({u"deleting it as the server administrator"_s,
                     [&] { return server.admin("DELETE", records(u"offers"_s, offer)); }, 400, kept,
                     offerKept});
    // Has to come before the status steps, which change the offer and would make the comparison
    // with its earlier state fail.
    expectRefused(refusals);

    // the program's status steps: accepted, handed to invoicing once (status open), invoiced
    const auto patch = [&](const QJsonObject &body) {
        return call(server, "PATCH", records(u"offers"_s, offer), body, yard.office);
    };
    // The order matters: acceptance first, then the invoicing id together with the status open.
    EXPECT_EQ(patch({{u"status"_s, u"accepted"_s}}).status, 200);
    EXPECT_EQ(patch({{u"invoice_ninja_id"_s, u"q-17"_s}, {u"status"_s, u"open"_s}}).status, 200);
    // The same field was accepted a moment ago while it was still empty. Once it holds q-17 a
    // different id is refused, and the check further down finds q-17 still stored.
    const auto relinked = patch({{u"invoice_ninja_id"_s, u"q-18"_s}});
    EXPECT_EQ(relinked.status, 400) << dump(relinked);
    EXPECT_EQ(batch(server, yard.office,
                    {batchRequest(u"PATCH"_s, records(u"offers"_s, offer), {{u"status"_s, u"invoiced"_s}})})
                  .status,
              200);
    auto after = server.getRecord(u"offers"_s, offer);
    EXPECT_EQ(after.value(u"status"_s).toString(), u"invoiced"_s);
    EXPECT_EQ(after.value(u"invoice_ninja_id"_s).toString(), u"q-17"_s);
    // After three allowed changes the content must equal what was read right after issuing. The
    // record is compared key by key here because its status and invoicing id now differ on
    // purpose.
    for (const auto &key : {u"line_items_json"_s, u"total_gross"_s, u"client"_s, u"issued_number"_s})
        EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
}

TEST_F(LockedRecords, AnIssuedNumberNeverComesBack)
{
    // A server of its own, because the test expects exact numbers starting at 0001. On the shared
    // server other tests issue offers too and move the count on.
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto yard = openYard(server);
    const auto numberOf = [&](const QString &id) {
        return server.getRecord(u"offers"_s, id).value(u"issued_number"_s).toString();
    };
    const QString prefix = u"AN-%1-"_s.arg(servertest::officeYear());

    const QString first = issuedOffer(server, yard);
    EXPECT_EQ(numberOf(first), prefix + u"0001"_s);
    // an issue that did not end: the draft keeps its number for the next attempt, and is deleted
    const QString unfinished = issuedOffer(server, yard);
    EXPECT_EQ(numberOf(unfinished), prefix + u"0002"_s);
    // Puts the issued offer into the state of an unfinished issue: no PDF and an uncertain
    // outcome. The number it was given, 0002, stays on the record.
    servertest::forceColumns(server, unfinished, u"issued_pdf = '', finalization_state = 'uncertain'"_s);
    // Reconciling makes the offer a draft again. Without this step the delete below would be
    // refused, as it is for an issued offer.
    ASSERT_EQ(
        call(server, "POST", u"/api/brantel/offers/%1/reconcile"_s.arg(unfinished), {}, yard.office).status,
        200);
    ASSERT_EQ(deleteOne(server, yard.office, u"offers"_s, unfinished).status, 204);

    const QString next = issuedOffer(server, yard);
    // Only 0001 is still stored at this point, so a number worked out from the remaining offers
    // would be 0002 again. Expecting 0003 shows that the deleted draft's number stays used up.
    EXPECT_EQ(numberOf(next), prefix + u"0003"_s);
}

TEST_F(LockedRecords, ValuesNoFormWritesAreRefused)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s).token;
    // Written into each record this test tries to create, in a field that accepts text. Counting
    // by it finds just these records on the shared server, whatever other tests have stored.
    const QString marker = testsupport::unique(u"wert"_s);

    struct Value {
        QString name;
        QString collection;
        QString markerField;
        QJsonObject body;
        // Must appear as a key in the answer's "data" object. An empty string skips that check, as
        // for the unreadable lines, and leaves the status and the count.
        QString field; // named in the refusal
    };
    // One line of 100 at 19 %, so the right totals are 100 net and 119 gross. The cases below
    // depart from these: 1 net is refused on total_net, 119.1 gross on total_gross. The line at
    // 500 % comes with totals that do match it, 100 and 600, so its rate is the only thing to
    // refuse.
    const QJsonArray oneLine{line(1, 100)};
    const QList<Value> values{
        {u"a negative bulk-goods price"_s, u"bulk_goods_prices"_s, u"name"_s, {{u"price"_s, -5}}, u"price"_s},
        {u"a VAT rate of -19 %"_s, u"bulk_goods_prices"_s, u"name"_s, {{u"tax_rate"_s, -19}}, u"tax_rate"_s},
        {u"a VAT rate of 500 %"_s, u"bulk_goods_prices"_s, u"name"_s, {{u"tax_rate"_s, 500}}, u"tax_rate"_s},
        {u"an article at 100.5 % VAT"_s, u"articles"_s, u"name"_s, {{u"tax_rate"_s, 100.5}}, u"tax_rate"_s},
        {u"a block at -7 % VAT"_s, u"offer_blocks"_s, u"text"_s, {{u"tax_rate"_s, -7}}, u"tax_rate"_s},
        {u"a stop of -2 hours"_s,
         u"tour_steps"_s,
         u"action"_s,
         {{u"estimated_hours"_s, -2}},
         u"estimated_hours"_s},
        {u"1 € net and 99,999 € gross for one 100 € line"_s,
         u"offers"_s,
         u"title"_s,
         {{u"line_items_json"_s, oneLine}, {u"total_net"_s, 1}, {u"total_gross"_s, 99999}},
         u"total_net"_s},
        {u"the right net with a gross off by 10 cents"_s,
         u"offers"_s,
         u"title"_s,
         {{u"line_items_json"_s, oneLine}, {u"total_net"_s, 100}, {u"total_gross"_s, 119.1}},
         u"total_gross"_s},
        {u"totals without lines"_s, u"offers"_s, u"title"_s, {{u"total_gross"_s, 50}}, u"total_gross"_s},
        {u"a line at 500 % VAT"_s,
         u"offers"_s,
         u"title"_s,
         {{u"line_items_json"_s, QJsonArray{line(1, 100, 500)}},
          {u"total_net"_s, 100},
          {u"total_gross"_s, 600}},
         u"line_items_json"_s},
        {u"lines the program cannot read"_s,
         u"offers"_s,
         u"title"_s,
         {{u"line_items_json"_s, QJsonArray{QJsonObject{{u"name"_s, u"x"_s}, {u"quantity"_s, u"viel"_s}}}}},
         QString()},
        {u"a forged weighing receipt"_s,
         u"offers"_s,
         u"title"_s,
         {{u"weighing_checkout"_s, testsupport::receiptMap()}},
         u"weighing_checkout"_s},
    };
    QList<Refusal> refusals;
    for (const auto &v : values) {
        QJsonObject body = v.body;
        body.insert(v.markerField, marker);
        const QString filter = u"%1='%2'"_s.arg(v.markerField, marker);
        const auto nothingStored = [&server, v, filter] {
            EXPECT_EQ(count(server, v.collection, filter), 0);
        };
        // The field name is checked inside send, since only the direct answer carries it at this
        // place; the batch entry below checks the status and what was stored.
        refusals.append({v.name,
                         [&server, &office, v, body] {
                             const auto answer = call(server, "POST", records(v.collection), body, office);
                             if (!v.field.isEmpty()) {
                                 EXPECT_TRUE(answer.object().value(u"data"_s).toObject().contains(v.field))
                                     << dump(answer);
                             }
                             return answer;
                         },
                         400, QString(), nothingStored});
        // A valid client goes first in the batch, marked like the refused record. Finding no such
        // client afterwards shows that the batch is undone as a whole, including the part that
        // would have succeeded alone.
        refusals.append({v.name + u" in a batch"_s,
                         [&server, &office, v, body, marker] {
                             return batch(
                                 server, office,
                                 {batchRequest(u"POST"_s, records(u"clients"_s), {{u"name"_s, marker}}),
                                  batchRequest(u"POST"_s, records(v.collection), body)});
                         },
                         400, QString(),
                         [&server, nothingStored, marker] {
                             nothingStored();
                             EXPECT_EQ(count(server, u"clients"_s, u"name='%1'"_s.arg(marker)), 0);
                         }});
    }

    // changes of stored records
    const auto price =
        idOf(server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, u"Sand"_s}, {u"price"_s, 4}}));
    const auto step = idOf(server.createRecord(u"tour_steps"_s, {{u"estimated_hours"_s, 1.5}}));
    // Sent without totals, so the server fills them in from the line: 100 net and 119 gross. The
    // kept values in the table below rely on this.
    const auto offer = call(server, "POST", records(u"offers"_s),
                            QJsonObject{{u"title"_s, u"Angebot"_s}, {u"line_items_json"_s, oneLine}}, office);
    ASSERT_EQ(offer.status, 200) << dump(offer);
    const QString offerId = idOf(offer.object());
    const auto stored = [&server](const QString &collection, const QString &id, const QString &key) {
        // A missing value, or one that is not a number, reads as -1. None of the expected values
        // is -1, so a lost field cannot pass for a kept one.
        return server.getRecord(collection, id).value(key).toDouble(-1);
    };
    // Each entry holds a patch and the number that must still be stored under key afterwards. The
    // offer cases each send only part of what has to agree: a gross of 99999 against stored lines
    // worth 119, and new lines worth 200 with a net of 100.
    const struct Change {
        QString name;
        QString collection;
        QString id;
        QJsonObject body;
        QString key;
        double kept;
    } changes[] = {
        {u"pricing down below 0"_s, u"bulk_goods_prices"_s, price, {{u"price"_s, -0.01}}, u"price"_s, 4},
        {u"a stop's hours set below 0"_s,
         u"tour_steps"_s,
         step,
         {{u"estimated_hours"_s, -1}},
         u"estimated_hours"_s,
         1.5},
        {u"an offer's gross alone"_s,
         u"offers"_s,
         offerId,
         {{u"total_gross"_s, 99999}},
         u"total_gross"_s,
         119},
        {u"an offer's lines with the old totals"_s,
         u"offers"_s,
         offerId,
         {{u"line_items_json"_s, QJsonArray{line(2, 100)}}, {u"total_net"_s, 100}},
         u"total_net"_s,
         100},
    };
    for (const auto &c : changes) {
        // Copies the entry and the reader, and is used for the direct and the batch attempt alike,
        // so the stored value is read again after each.
        const auto kept = [stored, c] { EXPECT_EQ(stored(c.collection, c.id, c.key), c.kept); };
        refusals.append({c.name,
                         [&server, &office, c] {
                             return call(server, "PATCH", records(c.collection, c.id), c.body, office);
                         },
                         400, QString(), kept});
        refusals.append({c.name + u" in a batch"_s,
                         [&server, &office, c] {
                             return batch(server, office,
                                          {batchRequest(u"PATCH"_s, records(c.collection, c.id), c.body)});
                         },
                         400, QString(), kept});
    }
    refusals.append(
        {u"turning an ordinary offer into a receipt"_s,
         [&] {
             return call(server, "PATCH", records(u"offers"_s, offerId),
                         QJsonObject{{u"weighing_checkout"_s, testsupport::receiptMap()}}, office);
         },
         400, u"Ein Wiegeschein (weighing_checkout) wird nur von der Waage ausgestellt."_s,
         [&] {
             // isNull is true for a stored JSON null but not for a key that is absent, so the
             // field must be present in the record and empty.
             EXPECT_TRUE(server.getRecord(u"offers"_s, offerId).value(u"weighing_checkout"_s).isNull());
         }});
    expectRefused(refusals);
}

TEST_F(LockedRecords, TheProgramsOwnValuesAndTotalsPass)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s).token;
    // Returns the stored record on success. A refusal is reported but does not end the test, and
    // the caller then gets the body of the error instead.
    const auto created = [&](const QString &collection, const QJsonObject &body) {
        const auto answer = call(server, "POST", records(collection), body, office);
        EXPECT_EQ(answer.status, 200) << collection.toStdString() << ": " << dump(answer);
        return answer.object();
    };
    // The outermost values still allowed: a price of 0 and a rate of 100 %, then a rate of 0 % and
    // a stop of 0 hours. The test before this one has -0.01 and 100.5 refused, just beyond them.
    created(u"bulk_goods_prices"_s, {{u"name"_s, u"Gratis"_s}, {u"price"_s, 0}, {u"tax_rate"_s, 100}});
    created(u"articles"_s, {{u"name"_s, u"Steuerfrei"_s}, {u"tax_rate"_s, 0}});
    created(u"tour_steps"_s, {{u"estimated_hours"_s, 0}});

    // the program's sums, unrounded; a deduction line; a line without a rate counts 19 %
    const QJsonArray lines{line(3, 0.335), line(1, -50, 7), line(2.5, 12.99, QJsonValue::Null)};
    // The lines come to 1.005, -50 and 32.475, together -16.52. A negative sum is accepted, so a
    // deduction may outweigh the rest of an offer.
    const double net = 3 * 0.335 - 50 + 2.5 * 12.99;
    // With each line's own rate this is 1.19595 - 53.5 + 38.64525 = -13.6588. The third line has a
    // null rate and is counted at 19 %.
    const double gross = 3 * 0.335 * 1.19 - 50 * 1.07 + 2.5 * 12.99 * 1.19;
    const auto sent = created(
        u"offers"_s, {{u"line_items_json"_s, lines}, {u"total_net"_s, net}, {u"total_gross"_s, gross}});
    // The gross is stored as it was sent, -13.6588, and not rounded to cents. The rounded totals
    // sent next differ from it by less than a cent, and pass as well: 1.20 - 53.50 + 38.65 =
    // -13.65.
    EXPECT_DOUBLE_EQ(sent.value(u"total_gross"_s).toDouble(), gross);
    // the same rounded to cents line by line, as the offer builder and the weighing routes do
    created(u"offers"_s,
            {{u"line_items_json"_s, lines}, {u"total_net"_s, -16.51}, {u"total_gross"_s, -13.65}});
    // lines without totals: the server fills them in from the lines, in cents
    const auto filled = created(u"offers"_s, {{u"line_items_json"_s, lines}});
    // The server adds up first and rounds the sum, giving -16.52 and -13.66, while rounding line
    // by line gives -16.51 and -13.65. Both are accepted, so the comparison of totals with lines
    // must leave room for such a cent, yet the 10 cents in the refused case above are too much.
    EXPECT_DOUBLE_EQ(filled.value(u"total_net"_s).toDouble(), -16.52);
    EXPECT_DOUBLE_EQ(filled.value(u"total_gross"_s).toDouble(), -13.66);
}
