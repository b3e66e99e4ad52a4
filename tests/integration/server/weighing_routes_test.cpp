// The weighing station on the record server: the record actions with their revision check and
// stock effects, collective billing, the receipt mail as the SMTP server on loopback receives it,
// and what the record API no longer lets through for weighings and stock movements.
#include "server_api.h"

#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/services/weighing_receipt.h"
#include "support/hanging_server.h"
#include "support/seed_bookings.h"
#include "support/wait.h"
#include "support/weighing_receipt_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using servertest::at;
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

// Drives the weighing, billing, receipt mail and record routes over HTTP and then reads the stored
// records back, so that each answer is checked against what was really written. A test opens a
// yard with its own worker, client and prices, weighs in, and passes the record's revision and
// update time along with the next action. A weighing's stock movement is stored under the
// weighing's own id, which is how the stock checks find it. Most tests share one server and
// therefore count only by ids, markers or addresses of their own; the hanging mail server test
// starts a private one.
class WeighingRoutes : public servertest::ServerTest
{
};

namespace
{

// The refusal when the price or flat-rate tier the user was shown is not the one the server works
// out itself. The tests compare the whole text, so a new wording on the server has to be made here
// too.
const QString priceChanged =
    u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s;

// Gives a QString, unlike the helper of the same name in servertest, which this file leaves out of
// its using list. Callers add toStdString() for the test output, and the mail tests can cut a long
// answer with left(300) first.
QString dump(const HttpResult &answer)
{
    return QString::number(answer.status) + u' ' + QString::fromUtf8(answer.body);
}

// For most actions the id names a stored weighing. A quantity booking is the exception: its id is
// new, and the server creates the completed record under it.
HttpResult action(TestServer &server, const QString &token, const QString &id, const QJsonObject &body)
{
    return call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(id), body, token);
}

// The record's revision and `updated` as the program sends them (ISO-8601 with "T").
QJsonObject stampOf(const QJsonObject &record)
{
    // Both values come from the record exactly as it was read, so a record kept from before a
    // later write gives a stale stamp. Several tests use that on purpose. Stored "2026-12-16
    // 07:00:00.000Z" becomes "2026-12-16T07:00:00.000Z".
    return {{u"revision"_s, record.value(u"revision"_s)},
            {u"updated"_s, record.value(u"updated"_s).toString().replace(u' ', u'T')}};
}

// Lays more over a copy of body: a key in both takes the value from more, and the caller's object
// stays as it was. Only top-level keys are merged, so a nested object is replaced whole. The
// tables of refused cases rely on this to change one field of a valid body.
QJsonObject with(QJsonObject body, const QJsonObject &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

// A business client, a worker of the yard and two tonne prices: one for intake, one for sale.
struct Yard {
    // The sign-in token of the worker, not a user id; it goes straight into the Authorization
    // header.
    QString worker;
    QString client;
    QString intakePrice; // 12.50 €/t, 19 %
    QString salePrice;   // 20.00 €/t, 7 %
    // names of their own: prices of one name, waste code and unit stand for one another
    QString intakeName = u"Bauschutt "_s + testsupport::unique();
    QString saleName = u"Kies "_s + testsupport::unique();
};

// Each call makes a new worker, client and pair of prices. Limits counted per user, such as the
// receipt mails of a minute, therefore start afresh in every test that opens a yard, even on the
// shared server.
Yard openYard(TestServer &server)
{
    Yard yard;
    yard.worker = servertest::signInAs(server, u"worker"_s).token;
    // The client is a company, which is what makes the two business prices below apply to it. A
    // private client with the same prices is refused.
    yard.client = idOf(server.createRecord(
        u"clients"_s,
        {{u"name"_s, u"Eva Bauer"_s}, {u"company_name"_s, u"Bauer Bau GmbH"_s}, {u"is_company"_s, true}}));
    const auto price = [&](const QString &name, const QString &direction, double unitPrice, double tax) {
        return idOf(server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, name},
                                                                 {u"direction"_s, direction},
                                                                 {u"customer_type"_s, u"business"_s},
                                                                 {u"unit"_s, u"pro Tonne"_s},
                                                                 {u"price"_s, unitPrice},
                                                                 {u"tax_rate"_s, tax}}));
    };
    yard.intakePrice = price(yard.intakeName, u"intake"_s, 12.5, 19);
    yard.salePrice = price(yard.saleName, u"sale"_s, 20, 7);
    return yard;
}

// A weigh-in as the program sends it: its visit is its own.
QJsonObject weighIn(TestServer &server, const Yard &yard, double weightIn, const QString &client = {})
{
    // Posted through the record API rather than an action, because a weigh-in is a plain create.
    // An empty client means the yard's own. The plate "L-WS 1" and its key "LWS1" are the same for
    // all weigh-ins made here, so tests tell weighings apart by id and not by plate.
    const auto created = call(server, "POST", records(u"weighing_records"_s),
                              QJsonObject{{u"id"_s, newId()},
                                          {u"number_plate"_s, u"L-WS 1"_s},
                                          {u"plate_key"_s, u"LWS1"_s},
                                          {u"client"_s, client.isEmpty() ? yard.client : client},
                                          {u"weight_in"_s, weightIn},
                                          {u"weight_in_time"_s, u"2026-12-16T07:00:00.000Z"_s},
                                          {u"status"_s, u"weighed_in"_s}},
                              yard.worker);
    // An ASSERT would not compile in a helper that returns a value. After a failed create the test
    // goes on with the error body, and this message is then the one to read first.
    EXPECT_EQ(created.status, 200) << dump(created).toStdString();
    return created.object();
}

// The weigh-out as the program sends it, for the record as read.
QJsonObject completeBody(const QJsonObject &record, double weightOut, const QString &client,
                         const QString &material, const QJsonValue &expected)
{
    // expected is the unit price the user saw, which the server compares with the one it finds for
    // client, material and direction. The record supplies only the stamp; its weight in is not
    // sent, because the server takes that from the stored weighing.
    return with({{u"action"_s, u"complete"_s},
                 {u"weight_out"_s, weightOut},
                 {u"client"_s, client},
                 {u"construction_site"_s, u""_s},
                 {u"construction_site_text"_s, u"Tor 2"_s},
                 {u"material"_s, material},
                 {u"expected_price"_s, expected}},
                stampOf(record));
}

// 24.56 t in, 12.34 t out: 12.22 t of rubble delivered to the yard.
QJsonObject rubbleOut(const Yard &yard, const QJsonObject &record, double weightOut = 12.34)
{
    // Fits the yard's client and intake price, so with the default weights it is accepted as it
    // stands. Other weights out give other nets from the same 24.56 t: 10.0 gives 14.56 t, and
    // 24.56 gives nothing to bill and is refused.
    return completeBody(record, weightOut, yard.client, yard.intakePrice, 12.5);
}

// Leaves a completed intake of 12.22 t with its stock movement, but without receipt or offer.
QJsonObject completedWeighing(TestServer &server, const Yard &yard)
{
    const auto open = weighIn(server, yard, 24.56);
    const auto done = action(server, yard.worker, idOf(open), rubbleOut(yard, open));
    EXPECT_EQ(done.status, 200) << dump(done).toStdString();
    // Read again after the weigh-out, because the record from the weigh-in carries the old
    // revision and update time. The returned record can go straight into stampOf for the next
    // action.
    return server.getRecord(u"weighing_records"_s, idOf(open));
}

// The visit goes on with further material: the next weighing, open.
QJsonObject continued(TestServer &server, const Yard &yard, const QJsonObject &record)
{
    // The record passed in has to be completed and its stamp current. Continuing from an open
    // weighing gives that same weighing back instead of a new one.
    const auto answer =
        action(server, yard.worker, idOf(record),
               with({{u"action"_s, u"continue"_s}, {u"next_id"_s, newId()}}, stampOf(record)));
    EXPECT_EQ(answer.status, 200) << dump(answer).toStdString();
    // Looked up by the id in the answer and not by the id posted, since the server may go on with
    // a weighing that the visit already has open.
    return server.getRecord(u"weighing_records"_s, answer.object().value(u"id"_s).toString());
}

// Carries no revision or update time, because no record exists yet to compare them with. The sale
// price and the 20 € expected belong together; changing one alone gets the booking refused.
QJsonObject quantityBody(const Yard &yard, double quantity)
{
    return {{u"action"_s, u"quantity"_s},
            {u"number_plate"_s, u" l-ws  2 "_s},
            {u"client"_s, yard.client},
            {u"construction_site"_s, u""_s},
            {u"construction_site_text"_s, u"Hofeinfahrt"_s},
            {u"material"_s, yard.salePrice},
            {u"quantity"_s, quantity},
            {u"expected_price"_s, 20},
            {u"measurement_mode"_s, u"quantity"_s}};
}

// Puts the receipt on the client's account, which leaves the weighing open for collective billing;
// one paid by card at the scale is refused there. The record passed in is out of date afterwards,
// so a caller that goes on with an action has to read it again.
QJsonObject receiptOnAccount(TestServer &server, const Yard &yard, const QJsonObject &record)
{
    const auto answer = action(server, yard.worker, idOf(record),
                               with({{u"action"_s, u"receipt"_s},
                                     {u"payment_method"_s, u"onAccount"_s},
                                     {u"cash_received"_s, QJsonValue::Null}},
                                    stampOf(record)));
    EXPECT_EQ(answer.status, 200) << dump(answer).toStdString();
    return answer.object().value(u"receipt"_s).toObject();
}

// A request id of the mail route's form (24 characters of [a-z0-9]).
QString requestIdOf()
{
    // newId gives 15 characters, so two of them make 30, of which 24 are kept.
    return QString(newId() + newId()).left(24);
}

// The signed tonnes of the one movement stored under this id: positive for an intake, negative for
// a sale. Without a movement the result is -1e9, so a missing one cannot pass for a stock change
// of 0 or for an expected weight.
double stockOf(TestServer &server, const QString &id)
{
    return server.getRecord(u"inventory_transactions"_s, id).value(u"quantity_tons"_s).toDouble(-1e9);
}

} // namespace

TEST_F(WeighingRoutes, TheServerSetsTheRevisionOnCreate)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const QString id = newId();
    const auto created =
        call(server, "POST", records(u"weighing_records"_s),
             QJsonObject{{u"id"_s, id}, {u"number_plate"_s, u"L-WS 9"_s}, {u"revision"_s, 41}}, yard.worker);
    ASSERT_EQ(created.status, 200) << dump(created).toStdString();
    // The default of -1 tells a missing revision from a real 0. The 41 sent with the create is
    // accepted but ignored, so a client cannot start a record at a revision of its choice.
    EXPECT_EQ(created.object().value(u"revision"_s).toInt(-1), 0);

    const QString booked = newId();
    // The same for the other way a weighing comes into being: the 9 sent with a quantity booking
    // does not become the record's revision.
    ASSERT_EQ(action(server, yard.worker, booked, with(quantityBody(yard, 1), {{u"revision"_s, 9}})).status,
              200);
    EXPECT_EQ(server.getRecord(u"weighing_records"_s, booked).value(u"revision"_s).toInt(-1), 0);
}

TEST_F(WeighingRoutes, TheWeighOutChoosesThePriceAsACorrectionDoes)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    // Serves two cases: as a client to whom business prices do not apply, and as the owner of a
    // building site that the yard's client may not use.
    const QString privateClient = idOf(server.createRecord(
        u"clients"_s,
        {{u"name"_s, u"Paul Privat"_s}, {u"is_company"_s, false}, {u"price_group"_s, u"privat"_s}}));
    const QString otherSite = idOf(server.createRecord(
        u"construction_sites"_s, {{u"nickname"_s, u"Fremd"_s}, {u"client"_s, privateClient}}));
    // Defaults to a business intake price per tonne at 19 %. Fields in more win over these, which
    // is how the flat rates below turn the unit "t" into "pauschal".
    const auto price = [&](const QString &name, double unitPrice, const QJsonObject &more) {
        return idOf(server.createRecord(u"bulk_goods_prices"_s, with({{u"name"_s, name},
                                                                      {u"direction"_s, u"intake"_s},
                                                                      {u"customer_type"_s, u"business"_s},
                                                                      {u"unit"_s, u"t"_s},
                                                                      {u"price"_s, unitPrice},
                                                                      {u"tax_rate"_s, 19}},
                                                                     more)));
    };
    const QString soil = u"Erde "_s + testsupport::unique();
    // Shares name, direction, customer type and unit with the 6 € price on the next line, so the
    // two count as one price over time. Choosing this older one by its id is refused, even though
    // the record still exists.
    const QString replaced = price(soil, 5, {{u"valid_from"_s, u"2020-01-01 00:00:00.000Z"_s}});
    price(soil, 6, {{u"valid_from"_s, u"2026-01-01 00:00:00.000Z"_s}});
    const QString future =
        price(u"Zukunft "_s + testsupport::unique(), 4, {{u"valid_from"_s, u"2099-01-01 00:00:00.000Z"_s}});
    // flat rates of one group: up to 1 t for 30 €, up to 20 t for 50 €
    const QString group = u"Pauschale "_s + testsupport::unique();
    // The tiers have different names but the same flat_rate_group, and the group is what ties them
    // together. The limit is in kilograms while weighings are in tonnes: 12.22 t is 12220 kg,
    // above the small tier's 1000 and within the large tier's 20000.
    const auto tier = [&](double limitKg, double unitPrice) {
        return price(
            group + QString::number(limitKg), unitPrice,
            {{u"unit"_s, u"pauschal"_s}, {u"flat_rate_group"_s, group}, {u"flat_rate_limit_kg"_s, limitKg}});
    };
    const QString small = tier(1000, 30);
    const QString large = tier(20000, 50);
    const QString wrongDay =
        u"Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen."_s;
    const QString noPrice =
        u"Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen."_s;

    struct Case {
        const char *what;
        // A function and not a finished body, because the stamp has to come from the weighing that
        // the loop creates for this case.
        std::function<QJsonObject(const QJsonObject &)> body;
        int status;
        QString message;
    };
    // Each entry differs from an acceptable weigh-out in the one point it names, so the message
    // shows which check refused it. Mistakes in the data give 400, a stamp that does not match
    // gives 409.
    const QList<Case> refused{
        {"a business price for a private client",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, privateClient, yard.intakePrice, 12.5); },
         400, noPrice},
        {"a price valid only from 2099",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, future, 4); }, 400, noPrice},
        {"a 2020 price that a 2026 one replaced",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, replaced, 5); }, 400,
         noPrice},
        {"a sale price for an intake",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, yard.salePrice, 20); }, 400,
         noPrice},
        {"a price that does not exist",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, newId(), 12.5); }, 400,
         noPrice},
        {"a unit price other than the one that applies",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, yard.intakePrice, 11.9); },
         400, priceChanged},
        {"the small flat rate for 12.22 t",
         [&](const QJsonObject &r) {
             // tier names the flat rate the user was shown. Here it is the small one at 30 €,
             // while 12.22 t need the large one at 50 €, so the user would be confirming a price
             // that does not apply.
             return with(completeBody(r, 12.34, yard.client, small, 30), {{u"tier"_s, small}});
         },
         400, priceChanged},
        {"the tier that applies, shown with the small tier's price",
         [&](const QJsonObject &r) { return completeBody(r, 12.34, yard.client, small, 30); }, 400,
         priceChanged},
        {"a site of another client",
         [&](const QJsonObject &r) {
             return with(rubbleOut(yard, r), {{u"construction_site"_s, otherSite}});
         },
         400, u"Bitte eine Baustelle dieses Kunden auswählen."_s},
        {"no client",
         [&](const QJsonObject &r) {
             return with(rubbleOut(yard, r), {{u"client"_s, QJsonValue::Null}});
         },
         400, u"Bitte einen Kunden aus der Liste auswählen."_s},
        {"both weights the same", [&](const QJsonObject &r) { return rubbleOut(yard, r, 24.56); }, 400,
         u"Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen."_s},
        {"a stale revision",
         [&](const QJsonObject &r) {
             // One ahead of the stored revision, not behind. The check asks for equality, so a
             // higher number is refused as well as a lower one.
             return with(rubbleOut(yard, r), {{u"revision"_s, r.value(u"revision"_s).toInt() + 1}});
         },
         409, wrongDay},
        {"no revision",
         [&](const QJsonObject &r) {
             auto body = rubbleOut(yard, r);
             body.remove(u"revision"_s);
             return body;
         },
         409, wrongDay},
    };
    for (const auto &c : refused) {
        // A new weighing for each case, so that one accepted by mistake cannot change the outcome
        // of the next.
        const auto open = weighIn(server, yard, 24.56);
        const auto answer = action(server, yard.worker, idOf(open), c.body(open));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << dump(answer).toStdString();
        EXPECT_EQ(messageOf(answer), c.message) << c.what;
        // A refusal has to leave nothing half done: the weighing is still open, its revision has
        // not moved and there is no movement. The unchanged revision also means the user can
        // correct the input and send again with the same stamp.
        const auto after = server.getRecord(u"weighing_records"_s, idOf(open));
        EXPECT_EQ(after.value(u"status"_s).toString(), u"weighed_in"_s) << c.what;
        EXPECT_EQ(after.value(u"revision"_s), open.value(u"revision"_s)) << c.what;
        EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(open))), 0)
            << c.what;
    }

    // the flat rate that covers the weight, chosen through any tier of its group
    const auto flat = weighIn(server, yard, 24.56);
    // The material names the small tier, but expected price and tier are those of the large one.
    // The server goes from the small tier to its group and stores the large tier as the material.
    const auto byTier = action(server, yard.worker, idOf(flat),
                               with(completeBody(flat, 12.34, yard.client, small, 50), {{u"tier"_s, large}}));
    ASSERT_EQ(byTier.status, 200) << dump(byTier).toStdString();
    const auto flatStored = server.getRecord(u"weighing_records"_s, idOf(flat));
    EXPECT_EQ(flatStored.value(u"material"_s).toString(), large);
    EXPECT_DOUBLE_EQ(flatStored.value(u"price_snapshot"_s).toObject().value(u"unitPriceNet"_s).toDouble(),
                     50);
    // A flat rate is billed once, so the quantity is 1 and not 12.22.
    EXPECT_DOUBLE_EQ(flatStored.value(u"price_snapshot"_s).toObject().value(u"quantity"_s).toDouble(), 1);
    EXPECT_DOUBLE_EQ(stockOf(server, idOf(flat)), 12.22) << "stock moves in tonnes, whatever is billed";

    // the weigh-out the server works out: net, direction, line and movement
    const auto open = weighIn(server, yard, 24.56);
    // Kept in a variable because the very same body, old stamp included, is sent a second time
    // below.
    const QJsonObject body = rubbleOut(yard, open);
    const auto done = action(server, yard.worker, idOf(open), body);
    ASSERT_EQ(done.status, 200) << dump(done).toStdString();
    // The answer lists the records of the visit with their relations expanded, so the station can
    // redraw it without another read. This visit has one weighing, hence index 0.
    const auto shown = at(done.json(), u"records.0"_s).toObject();
    EXPECT_EQ(idOf(shown), idOf(open));
    EXPECT_EQ(shown.value(u"status"_s).toString(), u"completed"_s);
    EXPECT_EQ(at(shown, u"expand.client.id"_s).toString(), yard.client) << "the visit comes back as read";
    const auto stored = server.getRecord(u"weighing_records"_s, idOf(open));
    EXPECT_DOUBLE_EQ(stored.value(u"net_weight"_s).toDouble(), 12.22);
    // The direction is not part of the request. It follows from the weights: 24.56 t in and 12.34
    // t out means the truck left material here.
    EXPECT_EQ(stored.value(u"direction"_s).toString(), u"intake"_s);
    EXPECT_EQ(stored.value(u"construction_site_text"_s).toString(), u"Tor 2"_s);
    const auto line = stored.value(u"price_snapshot"_s).toObject();
    EXPECT_EQ(line.value(u"name"_s).toString(), yard.intakeName);
    EXPECT_DOUBLE_EQ(line.value(u"quantity"_s).toDouble(), 12.22);
    EXPECT_DOUBLE_EQ(line.value(u"unitPriceNet"_s).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stockOf(server, idOf(open)), 12.22);

    // the same request again (its reply was lost): the stored result, nothing written
    const auto repeat = action(server, yard.worker, idOf(open), body);
    // The stamp in the body is the one from before the weigh-out, yet the answer is 200 and not
    // 409. A completed weighing is first compared with what was sent, and equal data counts as the
    // same request arriving again.
    ASSERT_EQ(repeat.status, 200) << dump(repeat).toStdString();
    EXPECT_EQ(at(repeat.json(), u"records.0.id"_s).toString(), idOf(open));
    EXPECT_EQ(server.getRecord(u"weighing_records"_s, idOf(open)).value(u"revision"_s),
              stored.value(u"revision"_s));
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(open))), 1);
    // another weigh-out of the completed weighing
    const auto other = action(server, yard.worker, idOf(open), with(body, {{u"weight_out"_s, 10.0}}));
    // 10.0 t out would make a net of 14.56 t. The old stamp is the same as in the accepted repeat,
    // so the different weight alone decides, and the stored 12.22 t stay.
    EXPECT_EQ(other.status, 409) << dump(other).toStdString();
    EXPECT_EQ(messageOf(other),
              u"Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen."_s);
    EXPECT_DOUBLE_EQ(server.getRecord(u"weighing_records"_s, idOf(open)).value(u"net_weight"_s).toDouble(),
                     12.22);
}

// Two writers of one weighing at the same moment: one wins, the other is refused, and the stored
// weighing and its stock are the winner's.
TEST_F(WeighingRoutes, ParallelWritesOfOneWeighingEndOneWay)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const QString path = u"/api/brantel/weighings/%1/action"_s;
    int doubleWeighOuts = 0;
    int completedAndCancelled = 0;
    int reopenedByPatch = 0;
    // A single pair of requests may happen to run one after the other, so the race is tried 50
    // times. The counters collect what must not happen in any round, and the checks inside the
    // loop name the round that went wrong.
    for (int round = 0; round < 50; ++round) {
        const auto open = weighIn(server, yard, 24.56);
        // The two weights out differ, 12.34 and 10.0, so the second cannot pass as a repeat of the
        // first. Both carry the same stamp, and whichever is written first makes it stale for the
        // other.
        const auto answers = servertest::parallel(
            server, {{"POST", path.arg(idOf(open)), rubbleOut(yard, open, 12.34), yard.worker},
                     {"POST", path.arg(idOf(open)), rubbleOut(yard, open, 10.0), yard.worker}});
        if (answers.at(0).status == 200 && answers.at(1).status == 200)
            ++doubleWeighOuts;
        const auto stored = server.getRecord(u"weighing_records"_s, idOf(open));
        // The winner is read from the status, and both weighing and stock have to agree with it:
        // 12.22 t for the first request, 14.56 t for the second. A weighing of one with the
        // movement of the other fails one of the two checks.
        const double net = answers.at(0).status == 200 ? 12.22 : 14.56;
        EXPECT_DOUBLE_EQ(stored.value(u"net_weight"_s).toDouble(), net) << "round " << round;
        EXPECT_DOUBLE_EQ(stockOf(server, idOf(open)), net) << "round " << round;

        // Weigh-out and cancel both start from the open record. Without a check inside the write
        // both could succeed and leave a cancelled weighing whose 12.22 t still count as stock.
        const auto raced = weighIn(server, yard, 24.56);
        const auto cancelBody =
            with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}}, stampOf(raced));
        const auto race = servertest::parallel(
            server, {{"POST", path.arg(idOf(raced)), rubbleOut(yard, raced), yard.worker},
                     {"POST", path.arg(idOf(raced)), cancelBody, yard.worker}});
        if (race.at(0).status == 200 && race.at(1).status == 200)
            ++completedAndCancelled;
        const auto after = server.getRecord(u"weighing_records"_s, idOf(raced));
        // The cancel's own status decides what to expect: if it won, there is no movement; if it
        // lost, the weighing is completed and has exactly one.
        const bool cancelled = race.at(1).status == 200;
        EXPECT_EQ(after.value(u"status"_s).toString(), cancelled ? u"cancelled"_s : u"completed"_s)
            << "round " << round;
        EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(raced))),
                  cancelled ? 0 : 1)
            << "round " << round;

        // a note written through the record API from the record as read before the weigh-out
        const auto noted = weighIn(server, yard, 24.56);
        // The note may arrive before or after the weigh-out, and its own status is left open. What
        // matters is that saving it does not write back the older status: if the weigh-out was
        // accepted, the weighing has to be completed at the end.
        const auto mixed = servertest::parallel(
            server, {{"POST", path.arg(idOf(noted)), rubbleOut(yard, noted), yard.worker},
                     {"PATCH", records(u"weighing_records"_s, idOf(noted)),
                      QJsonObject{{u"notes"_s, u"Plane"_s}}, yard.worker}});
        const auto last = server.getRecord(u"weighing_records"_s, idOf(noted));
        if (mixed.at(0).status == 200 && last.value(u"status"_s).toString() != u"completed"_s)
            ++reopenedByPatch;
    }
    EXPECT_EQ(doubleWeighOuts, 0);
    EXPECT_EQ(completedAndCancelled, 0);
    EXPECT_EQ(reopenedByPatch, 0);
}

// Stock of a weighing is moved by the weighing routes alone; by hand only a checked movement of
// the stock tab's kind.
TEST_F(WeighingRoutes, StockMovesOnlyThroughTheStationOrAsACheckedManualMovement)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto open = weighIn(server, yard, 24.56);
    const QString marker = u"Anschlag "_s + testsupport::unique();
    // Valid as it stands and posted unchanged further down, so each refusal in the table comes
    // from the fields its entry lays over it. The marker in the notes finds all movements of this
    // test, whatever id they were given.
    const QJsonObject manual{{u"material_name"_s, yard.intakeName},
                             {u"bulk_goods_price"_s, yard.intakePrice},
                             {u"quantity_tons"_s, 2.5},
                             {u"transaction_type"_s, u"manual_add"_s},
                             {u"notes"_s, marker}};
    struct Case {
        const char *what;
        QJsonObject body;
    };
    // The first three entries guard the link between a weighing and its stock: the id of a
    // movement and its weighing_record belong to the server. The next ones keep the weighing types
    // away from manual entry, and the rest check size, sign and the match between quantity and
    // tonnes.
    const QList<Case> refused{
        {"a movement under the open weighing's id", with(manual, {{u"id"_s, idOf(open)}})},
        {"a movement of another id chosen by the client", with(manual, {{u"id"_s, newId()}})},
        {"a movement linked to the weighing", with(manual, {{u"weighing_record"_s, idOf(open)}})},
        {"an intake of a weighing", with(manual, {{u"transaction_type"_s, u"weighing_intake"_s}})},
        {"a sale of a weighing",
         with(manual, {{u"transaction_type"_s, u"weighing_sale"_s}, {u"quantity_tons"_s, -500}})},
        {"no type", with(manual, {{u"transaction_type"_s, u""_s}})},
        {"1e300 t", with(manual, {{u"quantity_tons"_s, 1e300}})},
        {"just over 1,000,000 t", with(manual, {{u"quantity_tons"_s, 1000000.001}})},
        {"nothing", with(manual, {{u"quantity_tons"_s, 0}})},
        {"an addition that removes", with(manual, {{u"quantity_tons"_s, -2.5}})},
        {"a withdrawal that adds", with(manual, {{u"transaction_type"_s, u"manual_subtract"_s}})},
        {"a quantity 1,000 times its tonnes", with(manual, {{u"quantity"_s, 2500}})},
        {"tonnes beside a quantity in m³", with(manual, {{u"quantity"_s, 4}, {u"quantity_unit"_s, u"m³"_s}})},
    };
    // Both ways in are tried because a batch reaches the same collection by another route. A rule
    // that held for the direct create alone would be passed by wrapping the same body in a batch.
    for (const auto &c : refused) {
        const auto direct = call(server, "POST", records(u"inventory_transactions"_s), c.body, yard.worker);
        EXPECT_EQ(direct.status, 400) << c.what << ": " << dump(direct).toStdString();
        const auto batched = batch(server, yard.worker,
                                   {batchRequest(u"POST"_s, records(u"inventory_transactions"_s), c.body)});
        EXPECT_EQ(batched.status, 400) << c.what << ": " << dump(batched).toStdString();
    }
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"notes='%1'"_s.arg(marker)), 0);
    // Had a manual movement taken the weighing's id, the later weigh-out would have found its own
    // place in the stock already filled.
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(open))), 0);
    EXPECT_TRUE(server.getRecord(u"inventory_transactions"_s, idOf(open)).isEmpty());

    const auto added = call(server, "POST", records(u"inventory_transactions"_s), manual, yard.worker);
    ASSERT_EQ(added.status, 200) << dump(added).toStdString();
    // The limit itself is allowed: -1000000 t passes, while 1000000.001 t in the table does not. A
    // withdrawal carries its sign in the tonnes, so it has to be negative.
    const auto withdrawn =
        call(server, "POST", records(u"inventory_transactions"_s),
             with(manual, {{u"transaction_type"_s, u"manual_subtract"_s}, {u"quantity_tons"_s, -1000000}}),
             yard.worker);
    EXPECT_EQ(withdrawn.status, 200) << dump(withdrawn).toStdString();

    // the weighing moves its own stock once, and its cancel takes exactly that back
    const auto done = action(server, yard.worker, idOf(open), rubbleOut(yard, open));
    ASSERT_EQ(done.status, 200) << dump(done).toStdString();
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(open))), 1);
    EXPECT_DOUBLE_EQ(stockOf(server, idOf(open)), 12.22);
    // Read again after the weigh-out, since the cancel needs the current stamp.
    const auto completed = server.getRecord(u"weighing_records"_s, idOf(open));
    ASSERT_EQ(action(server, yard.worker, idOf(open),
                     with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}}, stampOf(completed)))
                  .status,
              200);
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"weighing_record='%1'"_s.arg(idOf(open))), 0);
    // The addition of 2.5 t and the withdrawal both remain. They name the same material and price
    // as the weighing, so the cancel has to find its movement by the weighing and not by the
    // material.
    EXPECT_EQ(count(server, u"inventory_transactions"_s, u"notes='%1'"_s.arg(marker)), 2);
}

// After its create, a weighing's status, weights, prices, snapshot and visit change only through
// the actions: the record API and the batch refuse each of them.
TEST_F(WeighingRoutes, TheRecordApiAndTheBatchLeaveTheWeighingToTheActions)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    // A visit of someone else, completed, whose session is named after its own id. Two entries
    // below try to get into a session that is not the weighing's own: this one, and one that does
    // not exist.
    const auto other = completedWeighing(server, yard);
    const QJsonObject line{{u"name"_s, yard.intakeName},
                           {u"quantity"_s, 1},
                           {u"unitName"_s, u"t"_s},
                           {u"unitPriceNet"_s, 0.01},
                           {u"taxRate"_s, 19}};
    // One field in each entry, so a field that slips through is named in the message. Some values
    // would be right for a real weigh-out, such as the net of 12.22; they are refused because of
    // the way they come in, not because of the number.
    const QList<std::pair<const char *, QJsonObject>> closed{
        {"status completed", {{u"status"_s, u"completed"_s}}},
        {"status cancelled", {{u"status"_s, u"cancelled"_s}}},
        {"weight_in", {{u"weight_in"_s, 30.0}}},
        {"weight_out", {{u"weight_out"_s, 12.34}}},
        {"net_weight", {{u"net_weight"_s, 12.22}}},
        {"direction", {{u"direction"_s, u"sale"_s}}},
        {"material", {{u"material"_s, yard.intakePrice}}},
        {"material_name", {{u"material_name"_s, u"Gold"_s}}},
        {"price_snapshot", {{u"price_snapshot"_s, line}}},
        {"quantity", {{u"quantity"_s, 3}}},
        {"quantity_unit", {{u"quantity_unit"_s, u"t"_s}}},
        {"measurement_mode", {{u"measurement_mode"_s, u"quantity"_s}}},
        {"receipt_snapshot", {{u"receipt_snapshot"_s, testsupport::receiptMap()}}},
        {"weighing_session of another visit", {{u"weighing_session"_s, idOf(other)}}},
        {"weighing_session of no visit", {{u"weighing_session"_s, newId()}}},
        {"weight_out_time", {{u"weight_out_time"_s, u"2026-12-16T08:00:00.000Z"_s}}},
        {"completion_key", {{u"completion_key"_s, u"x"_s}}},
    };
    // One open weighing serves all entries. Since each change is refused, its revision has to be
    // the same after the loop as before, and a single check there covers them all.
    const auto open = weighIn(server, yard, 24.56);
    for (const auto &[what, body] : closed) {
        const auto patched =
            call(server, "PATCH", records(u"weighing_records"_s, idOf(open)), body, yard.worker);
        EXPECT_EQ(patched.status, 400) << "PATCH " << what << ": " << dump(patched).toStdString();
        const auto batched =
            batch(server, yard.worker,
                  {batchRequest(u"PATCH"_s, records(u"weighing_records"_s, idOf(open)), body)});
        EXPECT_EQ(batched.status, 400) << "batch PATCH " << what << ": " << dump(batched).toStdString();

        // a weigh-in that brings it along
        const QString id = newId();
        // The plate and the weight make it an ordinary weigh-in, and only the field under test is
        // too much. The order of the merge gives the entry for weight_in the normal 24.56 again,
        // which would be accepted.
        const auto created =
            with(body, {{u"id"_s, id}, {u"number_plate"_s, u"L-WS 7"_s}, {u"weight_in"_s, 24.56}});
        // Matches the one entry "weight_in" and none of the others, since weight_out and
        // weighing_session begin differently. PATCH has already been checked for it at this point.
        if (QString::fromLatin1(what).startsWith(u"weight_in"_s))
            continue; // a weigh-in sets its weight
        const auto direct = call(server, "POST", records(u"weighing_records"_s), created, yard.worker);
        EXPECT_EQ(direct.status, 400) << "POST " << what << ": " << dump(direct).toStdString();
        const auto inBatch =
            batch(server, yard.worker, {batchRequest(u"POST"_s, records(u"weighing_records"_s), created)});
        EXPECT_EQ(inBatch.status, 400) << "batch POST " << what << ": " << dump(inBatch).toStdString();
        // The id was chosen here, so the lookup can show that neither the direct create nor the
        // batch left a record.
        EXPECT_TRUE(server.getRecord(u"weighing_records"_s, id).isEmpty()) << what;
    }
    const auto after = server.getRecord(u"weighing_records"_s, idOf(open));
    EXPECT_EQ(after.value(u"revision"_s), open.value(u"revision"_s));
    EXPECT_EQ(after.value(u"status"_s).toString(), u"weighed_in"_s);
    // Only the completed weighing itself belongs to its visit, so none of the attempts joined it.
    EXPECT_EQ(count(server, u"weighing_records"_s, u"weighing_session='%1'"_s.arg(idOf(other))), 1);

    // what the station sends for a weigh-in: the server makes it an open weighing of its own visit
    const auto fresh = call(server, "POST", records(u"weighing_records"_s),
                            QJsonObject{{u"id"_s, newId()},
                                        {u"number_plate"_s, u" l-ws  8"_s},
                                        {u"weight_in"_s, 20.0},
                                        {u"plate_key"_s, u"FALSCH"_s}},
                            yard.worker);
    ASSERT_EQ(fresh.status, 200) << dump(fresh).toStdString();
    EXPECT_EQ(fresh.object().value(u"status"_s).toString(), u"weighed_in"_s);
    // A create without a session starts a visit, and the visit takes the id of its first weighing.
    EXPECT_EQ(fresh.object().value(u"weighing_session"_s).toString(), idOf(fresh.object()));
    // The key is worked out from the plate, and the one sent is dropped: " l-ws  8" without blanks
    // and hyphen, in capitals, is "LWS8".
    EXPECT_EQ(fresh.object().value(u"plate_key"_s).toString(), u"LWS8"_s);
}

TEST_F(WeighingRoutes, TheRecordApiChangesOnlyOpenWeighingsAndNeverStockMovements)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto completed = completedWeighing(server, yard);
    const QString completedId = idOf(completed);

    // The receipt on account comes first and the billing after it. Billing needs the office's
    // token, because a worker is refused there with 403.
    const auto billed = completedWeighing(server, yard);
    receiptOnAccount(server, yard, billed);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto bill =
        call(server, "POST", u"/api/brantel/weighings/bill"_s,
             QJsonObject{{u"id"_s, newId()}, {u"record_ids"_s, QJsonArray{idOf(billed)}}}, office.token);
    ASSERT_EQ(bill.status, 200) << dump(bill).toStdString();

    const auto cancelled = completedWeighing(server, yard);
    ASSERT_EQ(action(server, yard.worker, idOf(cancelled),
                     with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}}, stampOf(cancelled)))
                  .status,
              200);
    // Together with the three above there is now one weighing in each state: completed, invoiced,
    // cancelled and open.
    const QString open = idOf(weighIn(server, yard, 20));

    struct Case {
        const char *what;
        QByteArray method;
        QString path;
        QJsonObject body;
        // Sends the request with the server administrator's rights instead of the worker's. Those
        // entries show that the refusal does not depend on the role: even the administrator cannot
        // change or delete a movement or delete a weighing.
        bool asServerAdmin;
    };
    // The movement in the stock entries is addressed with the weighing's id, because both records
    // share it.
    const QList<Case> cases{
        {"an invoiced weighing set back to weighed_in",
         "PATCH",
         records(u"weighing_records"_s, idOf(billed)),
         {{u"status"_s, u"weighed_in"_s}, {u"net_weight"_s, 0.001}},
         false},
        {"a completed weighing set back to weighed_in",
         "PATCH",
         records(u"weighing_records"_s, completedId),
         {{u"status"_s, u"weighed_in"_s}},
         false},
        {"a completed weighing's notes",
         "PATCH",
         records(u"weighing_records"_s, completedId),
         {{u"notes"_s, u"x"_s}},
         false},
        {"a cancelled weighing reopened",
         "PATCH",
         records(u"weighing_records"_s, idOf(cancelled)),
         {{u"status"_s, u"weighed_in"_s}},
         false},
        {"an open weighing marked invoiced",
         "PATCH",
         records(u"weighing_records"_s, open),
         {{u"status"_s, u"invoiced"_s}},
         false},
        {"an open weighing given a receipt",
         "PATCH",
         records(u"weighing_records"_s, open),
         {{u"receipt_snapshot"_s, testsupport::receiptMap()}},
         false},
        {"a weighing created completed",
         "POST",
         records(u"weighing_records"_s),
         {{u"number_plate"_s, u"L-WS 3"_s}, {u"status"_s, u"completed"_s}},
         false},
        {"a weighing created with an offer",
         "POST",
         records(u"weighing_records"_s),
         {{u"number_plate"_s, u"L-WS 3"_s}, {u"offer"_s, bill.object().value(u"offer_id"_s)}},
         false},
        {"a stock movement changed by the server administrator",
         "PATCH",
         records(u"inventory_transactions"_s, completedId),
         {{u"quantity_tons"_s, 99}},
         true},
        {"a stock movement deleted by the server administrator",
         "DELETE",
         records(u"inventory_transactions"_s, completedId),
         {},
         true},
        {"a weighing deleted by the server administrator",
         "DELETE",
         records(u"weighing_records"_s, completedId),
         {},
         true},
    };
    for (const auto &c : cases) {
        const auto answer = c.asServerAdmin ? server.admin(c.method, c.path, c.body)
                                            : call(server, c.method, c.path, c.body, yard.worker);
        EXPECT_EQ(answer.status, 400) << c.what << ": " << dump(answer).toStdString();
        // The text itself differs from case to case and is not compared here, but the user has to
        // be told something.
        EXPECT_FALSE(messageOf(answer).isEmpty()) << c.what;
    }
    // a worker does not even reach the stock movement
    EXPECT_EQ(call(server, "PATCH", records(u"inventory_transactions"_s, completedId),
                   QJsonObject{{u"quantity_tons"_s, 99}}, yard.worker)
                  .status,
              403);
    // Workers get 403 here and the administrator 400 above: the worker has no right to the record
    // at all, while the administrator has it and is stopped by the rule about movements.
    EXPECT_EQ(
        call(server, "DELETE", records(u"inventory_transactions"_s, completedId), {}, yard.worker).status,
        403);

    const auto invoiced = server.getRecord(u"weighing_records"_s, idOf(billed));
    EXPECT_EQ(invoiced.value(u"status"_s).toString(), u"invoiced"_s);
    // The first entry tried to set 0.001 along with the status, so a partial write would show
    // here.
    EXPECT_DOUBLE_EQ(invoiced.value(u"net_weight"_s).toDouble(), 12.22);
    // Neither the 99 t nor the deletes reached the movement.
    EXPECT_DOUBLE_EQ(stockOf(server, completedId), 12.22);
    EXPECT_EQ(server.getRecord(u"weighing_records"_s, open).value(u"status"_s).toString(), u"weighed_in"_s);

    // an open weighing stays open for the program's own writes
    const auto note = call(server, "PATCH", records(u"weighing_records"_s, open),
                           QJsonObject{{u"notes"_s, u"Plane fehlt"_s}}, yard.worker);
    EXPECT_EQ(note.status, 200) << dump(note).toStdString();
}

TEST_F(WeighingRoutes, ActionsOnARecordThatChangedMeanwhileAreRefused)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    // The four actions that start from a completed weighing, each with just enough to be accepted
    // once the stamp is right. The amendment names no client or material and keeps those of the
    // record.
    const QList<QJsonObject> bodies{
        {{u"action"_s, u"receipt"_s}, {u"payment_method"_s, u"card"_s}},
        {{u"action"_s, u"amend"_s}, {u"weight_out"_s, 10.0}, {u"reason"_s, u"Waage"_s}},
        {{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}},
        {{u"action"_s, u"continue"_s}, {u"next_id"_s, newId()}},
    };
    for (const auto &body : bodies) {
        // A new weighing for each action, because the last request of the round is accepted and
        // changes it.
        const auto record = completedWeighing(server, yard);
        const auto stamp = stampOf(record);
        // One millisecond after the stored time, written in the same form as the stamp, so the
        // instant is the only difference.
        const QString later = QDateTime::fromString(stamp.value(u"updated"_s).toString(), Qt::ISODateWithMs)
                                  .addMSecs(1)
                                  .toString(Qt::ISODateWithMs);
        // Either half of the stamp is enough to refuse: a revision one too low with the right
        // time, or the right revision with a time 1 ms off. The empty entry leaves the stamp out,
        // which counts as a mismatch and not as permission to skip the check.
        const QList<QJsonObject> stale{
            {{u"revision"_s, record.value(u"revision"_s).toInt() - 1},
             {u"updated"_s, stamp.value(u"updated"_s)}},
            {{u"revision"_s, stamp.value(u"revision"_s)}, {u"updated"_s, later}},
            {},
        };
        for (const auto &s : stale) {
            const auto answer = action(server, yard.worker, idOf(record), with(body, s));
            EXPECT_EQ(answer.status, 409)
                << body.value(u"action"_s).toString().toStdString() << ": " << dump(answer).toStdString();
        }
        const auto after = server.getRecord(u"weighing_records"_s, idOf(record));
        // None of the three refused attempts wrote anything, so the original stamp still holds for
        // the accepted request that follows.
        EXPECT_EQ(after.value(u"revision"_s), record.value(u"revision"_s));
        EXPECT_EQ(after.value(u"status"_s).toString(), u"completed"_s);

        // the stored form with a blank is the same instant
        const auto fresh = action(server, yard.worker, idOf(record),
                                  with(body, {{u"revision"_s, stamp.value(u"revision"_s)},
                                              {u"updated"_s, record.value(u"updated"_s)}}));
        EXPECT_EQ(fresh.status, 200) << body.value(u"action"_s).toString().toStdString() << ": "
                                     << dump(fresh).toStdString();
    }
}

TEST_F(WeighingRoutes, AQuantityBookingMakesOneCompletedRecordUnderThePostedId)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const QString id = newId();
    // No weigh-in comes before it: the id is new, and this one call creates the record already
    // completed.
    const auto first = action(server, yard.worker, id, quantityBody(yard, 2.5));
    ASSERT_EQ(first.status, 200) << dump(first).toStdString();
    const auto record = server.getRecord(u"weighing_records"_s, id);
    EXPECT_EQ(record.value(u"status"_s).toString(), u"completed"_s);
    EXPECT_EQ(record.value(u"measurement_mode"_s).toString(), u"quantity"_s);
    EXPECT_EQ(record.value(u"number_plate"_s).toString(), u"L-WS 2"_s);
    EXPECT_EQ(record.value(u"plate_key"_s).toString(), u"LWS2"_s);
    EXPECT_EQ(record.value(u"direction"_s).toString(), u"sale"_s);
    const auto line = record.value(u"price_snapshot"_s).toObject();
    EXPECT_EQ(line.value(u"name"_s).toString(), yard.saleName);
    EXPECT_DOUBLE_EQ(line.value(u"quantity"_s).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(line.value(u"unitPriceNet"_s).toDouble(), 20);
    // The price is listed as "pro Tonne", the line on the receipt says "t".
    EXPECT_EQ(line.value(u"unitName"_s).toString(), u"t"_s);
    EXPECT_DOUBLE_EQ(stockOf(server, id), -2.5); // sold in tonnes: out of stock

    // the same request again (its reply was lost) is done; another booking under that id is not
    EXPECT_EQ(action(server, yard.worker, id, quantityBody(yard, 2.5)).status, 200);
    // Same id, but 3 t instead of 2.5 t. The id alone does not make a repeat; the content has to
    // match as well, or a second booking would be lost behind the answer for the first.
    EXPECT_EQ(action(server, yard.worker, id, quantityBody(yard, 3)).status, 409);
    EXPECT_EQ(count(server, u"weighing_records"_s, u"id='%1'"_s.arg(id)), 1);
    EXPECT_DOUBLE_EQ(server.getRecord(u"weighing_records"_s, id).value(u"quantity"_s).toDouble(), 2.5);

    struct Case {
        const char *what;
        QJsonObject body;
        QString message;
    };
    // All four start from the accepted booking with one field spoiled. The plate " - " is not
    // empty as typed, but nothing is left of it once blanks and hyphen are gone.
    const QList<Case> refused{
        {"a price the user did not see", with(quantityBody(yard, 1), {{u"expected_price"_s, 19.5}}),
         priceChanged},
        {"no quantity", with(quantityBody(yard, 1), {{u"quantity"_s, QJsonValue::Null}}),
         u"Bitte eine gültige Menge und einen gültigen Materialpreis eingeben."_s},
        {"no client", with(quantityBody(yard, 1), {{u"client"_s, QJsonValue::Null}}),
         u"Bitte einen Kunden aus der Liste auswählen."_s},
        {"no plate", with(quantityBody(yard, 1), {{u"number_plate"_s, u" - "_s}}),
         u"Bitte ein Kennzeichen eingeben."_s},
    };
    for (const auto &c : refused) {
        // A new id each time, so the answer cannot come from an earlier booking, and the lookup
        // below shows that no record was created.
        const QString other = newId();
        const auto answer = action(server, yard.worker, other, c.body);
        EXPECT_EQ(answer.status, 400) << c.what << ": " << dump(answer).toStdString();
        EXPECT_EQ(messageOf(answer), c.message) << c.what;
        EXPECT_TRUE(server.getRecord(u"weighing_records"_s, other).isEmpty()) << c.what;
    }
}

TEST_F(WeighingRoutes, AmendingRecomputesTheWeighingAndAdjustsItsStock)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto record = completedWeighing(server, yard);
    const QString id = idOf(record);
    // Sets the weight out from 12.34 t to 10.0 t, so the net goes from 12.22 t to 24.56 - 10.0 =
    // 14.56 t. Client, material and price stay the same and are sent along, as the program does
    // after its form was open.
    const auto amended = action(server, yard.worker, id,
                                with({{u"action"_s, u"amend"_s},
                                      {u"weight_out"_s, 10.0},
                                      {u"client"_s, yard.client},
                                      {u"material"_s, yard.intakePrice},
                                      {u"expected_price"_s, 12.5},
                                      {u"weight_simulated"_s, true},
                                      {u"reason"_s, u"Falsche Ausfahrt"_s}},
                                     stampOf(record)));
    ASSERT_EQ(amended.status, 200) << dump(amended).toStdString();
    const auto after = server.getRecord(u"weighing_records"_s, id);
    EXPECT_DOUBLE_EQ(after.value(u"net_weight"_s).toDouble(), 14.56);
    EXPECT_DOUBLE_EQ(after.value(u"price_snapshot"_s).toObject().value(u"quantity"_s).toDouble(), 14.56);
    EXPECT_TRUE(after.value(u"weight_simulated"_s).toBool());
    // The reason ends up in the notes of the record, where the correction can be read later.
    EXPECT_TRUE(after.value(u"notes"_s).toString().contains(u"Falsche Ausfahrt"_s));
    EXPECT_EQ(after.value(u"revision"_s).toInt(), record.value(u"revision"_s).toInt() + 1);
    // The movement is brought to the new net, not added to: a second movement or a sum would show
    // as 12.22 + 14.56 = 26.78 t.
    EXPECT_DOUBLE_EQ(stockOf(server, id), 14.56);

    // out heavier than in: the same material cannot be an intake any more
    const auto turned = action(
        server, yard.worker, id,
        with({{u"action"_s, u"amend"_s}, {u"weight_out"_s, 30.0}, {u"reason"_s, u"x"_s}}, stampOf(after)));
    // 30.0 t out against 24.56 t in would be a sale, and the stored material has only an intake
    // price. The stamp is the current one, so the 400 comes from the material; a stale stamp would
    // give 409.
    EXPECT_EQ(turned.status, 400) << dump(turned).toStdString();
    EXPECT_DOUBLE_EQ(stockOf(server, id), 14.56);

    // an open weighing: the weigh-in is corrected, no stock moves
    const auto open = weighIn(server, yard, 20);
    const auto corrected = action(server, yard.worker, idOf(open),
                                  with({{u"action"_s, u"amend"_s},
                                        {u"number_plate"_s, u"l-ws  5"_s},
                                        {u"weight_in"_s, 21.0004},
                                        {u"reason"_s, u"Tippfehler"_s}},
                                       stampOf(open)));
    ASSERT_EQ(corrected.status, 200) << dump(corrected).toStdString();
    const auto reopened = server.getRecord(u"weighing_records"_s, idOf(open));
    // 21.0004 t is 21000.4 kg, and the fraction of a kilogram is dropped before it is stored.
    EXPECT_DOUBLE_EQ(reopened.value(u"weight_in"_s).toDouble(), 21);
    EXPECT_EQ(reopened.value(u"plate_key"_s).toString(), u"LWS5"_s);
    // An open weighing has no net yet, so correcting it must not create a movement.
    EXPECT_TRUE(server.getRecord(u"inventory_transactions"_s, idOf(open)).isEmpty());
}

TEST_F(WeighingRoutes, CancellingRemovesTheStockMovement)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto record = completedWeighing(server, yard);
    const QString id = idOf(record);
    ASSERT_DOUBLE_EQ(stockOf(server, id), 12.22);

    // Two characters are too short for a reason. The refusal leaves the record as it was, which is
    // why the next request can use the same stamp.
    const auto shortReason = action(
        server, yard.worker, id, with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"ab"_s}}, stampOf(record)));
    EXPECT_EQ(shortReason.status, 400) << dump(shortReason).toStdString();
    const auto cancel =
        action(server, yard.worker, id,
               with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}}, stampOf(record)));
    ASSERT_EQ(cancel.status, 200) << dump(cancel).toStdString();
    EXPECT_EQ(server.getRecord(u"weighing_records"_s, id).value(u"status"_s).toString(), u"cancelled"_s);
    // The movement is deleted, not balanced by a second one with the opposite sign, so the
    // weighing leaves no trace in the stock.
    EXPECT_TRUE(server.getRecord(u"inventory_transactions"_s, id).isEmpty());
    // repeated after a lost reply, with the stamp read before: done
    EXPECT_EQ(action(server, yard.worker, id,
                     with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}}, stampOf(record)))
                  .status,
              200);
}

TEST_F(WeighingRoutes, InvoicedOrReceiptedWeighingsAreNotCorrected)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto receipted = completedWeighing(server, yard);
    // Issuing the receipt changes the record, so the copy held here is older than the stored one.
    // Only its id is used from now on.
    receiptOnAccount(server, yard, receipted);
    const auto invoiced = completedWeighing(server, yard);
    receiptOnAccount(server, yard, invoiced);
    ASSERT_EQ(call(server, "POST", u"/api/brantel/weighings/bill"_s,
                   QJsonObject{{u"id"_s, newId()}, {u"record_ids"_s, QJsonArray{idOf(invoiced)}}},
                   office.token)
                  .status,
              200);

    const QJsonObject amend{{u"action"_s, u"amend"_s}, {u"weight_out"_s, 10.0}, {u"reason"_s, u"Waage"_s}};
    const QJsonObject cancel{{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Fehlwiegung"_s}};
    struct Case {
        const char *what;
        QString id;
        QJsonObject body;
    };
    const QList<Case> cases{
        {"amend an invoiced weighing", idOf(invoiced), amend},
        {"cancel an invoiced weighing", idOf(invoiced), cancel},
        {"amend a weighing with a receipt", idOf(receipted), amend},
    };
    for (const auto &c : cases) {
        // Read just before the request to have the current stamp. The expected 400 then comes from
        // the receipt or the invoice, because a stale stamp would have been answered with 409.
        const auto stored = server.getRecord(u"weighing_records"_s, c.id);
        const auto answer = action(server, yard.worker, c.id, with(c.body, stampOf(stored)));
        EXPECT_EQ(answer.status, 400) << c.what << ": " << dump(answer).toStdString();
        const auto after = server.getRecord(u"weighing_records"_s, c.id);
        EXPECT_EQ(after.value(u"revision"_s), stored.value(u"revision"_s)) << c.what;
        // An amendment to 10.0 t would have made 14.56, and a cancel would have left no movement
        // at all.
        EXPECT_DOUBLE_EQ(stockOf(server, c.id), 12.22) << c.what;
    }
}

TEST_F(WeighingRoutes, ContinueOpensTheNextWeighingOfTheVisit)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto record = completedWeighing(server, yard);
    const QString session = idOf(record); // a visit is named after its first weighing
    const QString next = newId();
    const QJsonObject body = with({{u"action"_s, u"continue"_s}, {u"next_id"_s, next}}, stampOf(record));

    const auto answer = action(server, yard.worker, idOf(record), body);
    // The truck is still in the yard and has just been weighed: its weight out of 12.34 t becomes
    // the weight in of the next weighing, without going over the scale again.
    ASSERT_EQ(answer.status, 200) << dump(answer).toStdString();
    EXPECT_EQ(answer.object().value(u"id"_s).toString(), next);
    const auto opened = server.getRecord(u"weighing_records"_s, next);
    EXPECT_EQ(opened.value(u"status"_s).toString(), u"weighed_in"_s);
    EXPECT_EQ(opened.value(u"weighing_session"_s).toString(), session);
    EXPECT_EQ(opened.value(u"client"_s).toString(), yard.client);
    EXPECT_DOUBLE_EQ(opened.value(u"weight_in"_s).toDouble(), 12.34);

    // a repeat, or a new id while the visit has an open weighing, goes on with that one
    EXPECT_EQ(action(server, yard.worker, idOf(record), body).object().value(u"id"_s).toString(), next);
    const auto again = action(server, yard.worker, idOf(record), with(body, {{u"next_id"_s, newId()}}));
    // The id posted this time is a new one, and the server still answers with the weighing that is
    // open. A visit therefore has at most one open weighing, however often the button is pressed.
    EXPECT_EQ(again.object().value(u"id"_s).toString(), next) << dump(again).toStdString();
    EXPECT_EQ(count(server, u"weighing_records"_s, u"weighing_session='%1'"_s.arg(session)), 2);

    // an open weighing goes on to its weigh-out first
    const auto open = weighIn(server, yard, 20);
    const auto itself = action(server, yard.worker, idOf(open),
                               with({{u"action"_s, u"continue"_s}, {u"next_id"_s, newId()}}, stampOf(open)));
    // Asked to continue from an open weighing, the server hands back that same one, and the posted
    // id stays unused.
    EXPECT_EQ(itself.object().value(u"id"_s).toString(), idOf(open)) << dump(itself).toStdString();
}

TEST_F(WeighingRoutes, TheReceiptCoversTheVisitAndIsIssuedOnce)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    // in 24.56 t, out 12.34 t; back in at 12.34 t, out 0.12 t: twice 12.22 t; then in once more
    const auto first = completedWeighing(server, yard);
    // Starts at 12.34 t, the first weight out. The next weigh-out at 0.12 t gives 12.22 t once
    // more, so both lines of the receipt are equal and the totals are easy to check by hand.
    const auto secondOpen = continued(server, yard, first);
    ASSERT_EQ(action(server, yard.worker, idOf(secondOpen), rubbleOut(yard, secondOpen, 0.12)).status, 200);
    const auto second = server.getRecord(u"weighing_records"_s, idOf(secondOpen));
    const auto open = continued(server, yard, second);

    const QJsonObject cash{{u"action"_s, u"receipt"_s}, {u"payment_method"_s, u"cash"_s}};
    // 1000 € is more than enough, so the amount cannot be the reason for the refusal. The weighing
    // named is completed, but a third one of the same visit is still open, and the receipt is for
    // the whole visit.
    const auto whileOpen = action(server, yard.worker, idOf(second),
                                  with(with(cash, {{u"cash_received"_s, 1000}}), stampOf(second)));
    EXPECT_EQ(whileOpen.status, 400) << dump(whileOpen).toStdString();
    EXPECT_EQ(messageOf(whileOpen), u"Bitte zuerst alle Wiegungen dieser Einfahrt abschließen."_s);
    // A cancelled weighing no longer blocks the checkout and does not appear on the receipt, which
    // lists two records below and not three.
    ASSERT_EQ(action(server, yard.worker, idOf(open),
                     with({{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Leerfahrt"_s}}, stampOf(open)))
                  .status,
              200);

    // 2 × 12.22 t × 12.50 € = 2 × 152.75 € net, 2 × 29.02 € tax: 363.54 € in all
    const auto tooLittle = action(server, yard.worker, idOf(second),
                                  with(with(cash, {{u"cash_received"_s, 363.53}}), stampOf(second)));
    EXPECT_EQ(messageOf(tooLittle),
              u"Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen."_s)
        << dump(tooLittle).toStdString();
    // Still the stamp read after the second weigh-out. Continuing from that weighing and the two
    // refusals have not changed it, so it is valid until this receipt is issued.
    const auto paid = action(server, yard.worker, idOf(second),
                             with(with(cash, {{u"cash_received"_s, 400}}), stampOf(second)));
    ASSERT_EQ(paid.status, 200) << dump(paid).toStdString();
    const auto receipt = paid.object().value(u"receipt"_s).toObject();
    EXPECT_DOUBLE_EQ(receipt.value(u"total_net"_s).toDouble(), 305.5);
    EXPECT_DOUBLE_EQ(receipt.value(u"total_gross"_s).toDouble(), 363.54);
    // 400 € less 363.54 €.
    EXPECT_DOUBLE_EQ(receipt.value(u"change"_s).toDouble(), 36.46);
    EXPECT_NE(receipt.value(u"payment_status"_s).toString(), u"unbilled"_s);
    // Both lists are sorted before they are compared, so the test does not depend on the order in
    // which the receipt names its weighings.
    auto covered = receipt.value(u"record_ids"_s).toVariant().toStringList();
    covered.sort();
    auto visit = QStringList{idOf(first), idOf(second)};
    visit.sort();
    EXPECT_EQ(covered, visit);
    EXPECT_EQ(receipt.value(u"line_items"_s).toArray().size(), 2);
    EXPECT_EQ(receipt.value(u"records"_s).toArray().size(), 2);
    EXPECT_EQ(receipt.value(u"client_name"_s).toString(), u"Bauer Bau GmbH"_s);
    EXPECT_TRUE(
        QDateTime::fromString(receipt.value(u"created_at"_s).toString(), Qt::ISODateWithMs).isValid());
    EXPECT_FALSE(receipt.value(u"receipt_number"_s).toString().isEmpty());
    // Every weighing of the visit stores the same whole receipt, so it can be opened from any of
    // them and not only from the one that was checked out.
    for (const auto &id : {idOf(first), idOf(second)})
        EXPECT_EQ(server.getRecord(u"weighing_records"_s, id).value(u"receipt_snapshot"_s).toObject(),
                  receipt);

    // a second checkout, even from the other record and with a stale stamp, shows the same receipt
    const auto again =
        action(server, yard.worker, idOf(first),
               with({{u"action"_s, u"receipt"_s}, {u"payment_method"_s, u"onAccount"_s}}, stampOf(first)));
    // The request asks for payment on account, the stored receipt says cash. The stored one wins
    // completely, and the new payment method is not applied to it.
    ASSERT_EQ(again.status, 200) << dump(again).toStdString();
    EXPECT_EQ(again.object().value(u"receipt"_s).toObject(), receipt);
}

TEST_F(WeighingRoutes, ARepeatedBillingKeyGivesOneOffer)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto first = completedWeighing(server, yard);
    const auto second = completedWeighing(server, yard);
    receiptOnAccount(server, yard, first);
    receiptOnAccount(server, yard, second);
    // The caller chooses the key and sends it as the id of the billing. Sending the same key with
    // the same selection again is the way to ask for the result after a lost reply.
    const QString key = newId();
    QStringList sorted{idOf(first), idOf(second)};
    sorted.sort();
    const auto ids = QJsonArray::fromStringList(sorted);
    const QJsonObject body{{u"id"_s, key}, {u"record_ids"_s, ids}};
    const QString path = u"/api/brantel/weighings/bill"_s;

    // Sent first, while nothing is billed yet, so that the 403 comes from the worker's role. Had
    // it gone through, the two parallel requests would find the work already done.
    EXPECT_EQ(call(server, "POST", path, body, yard.worker).status, 403);
    // Unlike two weigh-outs that race, both callers get 200 here: the one that comes second is
    // given the offer of the first. A button pressed twice must not look like an error.
    const auto answers = servertest::parallel(
        server, {{"POST", path, body, office.token}, {"POST", path, body, office.token}});
    ASSERT_EQ(answers.at(0).status, 200) << dump(answers.at(0)).toStdString();
    ASSERT_EQ(answers.at(1).status, 200) << dump(answers.at(1)).toStdString();
    const QString offerId = answers.at(0).object().value(u"offer_id"_s).toString();
    EXPECT_EQ(answers.at(1).object().value(u"offer_id"_s).toString(), offerId);
    const auto retried = call(server, "POST", path, body, office.token);
    EXPECT_EQ(retried.object().value(u"offer_id"_s).toString(), offerId) << dump(retried).toStdString();
    // Looks for an offer that starts from either weighing, so a second one would be found
    // whichever of the two it names.
    EXPECT_EQ(
        count(server, u"offers"_s, u"source_id='%1' || source_id='%2'"_s.arg(sorted.at(0), sorted.at(1))), 1);

    const auto offer = server.getRecord(u"offers"_s, offerId);
    EXPECT_EQ(offer.value(u"status"_s).toString(), u"draft"_s);
    EXPECT_EQ(offer.value(u"source_type"_s).toString(), u"weighing"_s);
    EXPECT_EQ(offer.value(u"client"_s).toString(), yard.client);
    EXPECT_EQ(offer.value(u"line_items_json"_s).toArray().size(), 2);
    // Two lines of 12.22 t at 12.50 €, each 152.75 € net and 29.02 € tax, as on a receipt for the
    // same weighings.
    EXPECT_DOUBLE_EQ(offer.value(u"total_gross"_s).toDouble(), 363.54);
    for (const auto &id : ids) {
        const auto record = server.getRecord(u"weighing_records"_s, id.toString());
        EXPECT_EQ(record.value(u"status"_s).toString(), u"invoiced"_s);
        EXPECT_EQ(record.value(u"offer"_s).toString(), offerId);
    }

    // billed records are not billed again; the key of this billing names only its own selection
    const auto twice =
        call(server, "POST", path, QJsonObject{{u"id"_s, newId()}, {u"record_ids"_s, ids}}, office.token);
    // A new key with records that already have an offer is a second billing and is refused with
    // 400. The used key with another selection gives 409, since it can neither be a repeat nor
    // start a new offer.
    EXPECT_EQ(twice.status, 400) << dump(twice).toStdString();
    const auto otherSelection =
        call(server, "POST", path, QJsonObject{{u"id"_s, key}, {u"record_ids"_s, QJsonArray{idOf(first)}}},
             office.token);
    EXPECT_EQ(otherSelection.status, 409) << dump(otherSelection).toStdString();
    // a receipt paid at the scale is not billed later
    const auto paid = completedWeighing(server, yard);
    ASSERT_EQ(action(server, yard.worker, idOf(paid),
                     with({{u"action"_s, u"receipt"_s}, {u"payment_method"_s, u"card"_s}}, stampOf(paid)))
                  .status,
              200);
    const auto card =
        call(server, "POST", path, QJsonObject{{u"id"_s, newId()}, {u"record_ids"_s, QJsonArray{idOf(paid)}}},
             office.token);
    EXPECT_EQ(card.status, 400) << dump(card).toStdString();
}

TEST_F(WeighingRoutes, TheReceiptMailIsRecordedOncePerRequestId)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto record = completedWeighing(server, yard);
    const QString number = receiptOnAccount(server, yard, record).value(u"receipt_number"_s).toString();
    const auto pdfOf = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    // Contains bytes above 127 that are not valid UTF-8, so the PDF cannot travel as plain text in
    // JSON and goes as base64. It is 20 bytes long, which leaves exactly one padding character at
    // the end.
    const QByteArray pdfBytes = QByteArrayLiteral("%PDF-1.4\n\xe2\xe3\xcf\xd3\n%%EOF\n");
    const QString pdf = pdfOf(pdfBytes);
    const QString requestId = requestIdOf();
    // Sends a valid mail with the changes laid over it. Unless they name another request_id, calls
    // share the one above and count as repeats of each other.
    const auto mail = [&](const QString &id, const QJsonObject &changes) {
        const QJsonObject body{{u"to"_s, u"kasse@bauer-bau.test"_s},
                               {u"pdf"_s, pdf},
                               {u"request_id"_s, requestId},
                               {u"receipt_number"_s, number},
                               {u"receipt_created_at"_s, u"2026-12-16T07:30:00.000Z"_s}};
        return call(server, "POST", u"/api/brantel/weighings/%1/email"_s.arg(id), with(body, changes),
                    yard.worker);
    };
    const auto sentFor = [&](const QString &request) {
        return count(server, u"weighing_emails"_s, u"request_id='%1'"_s.arg(request));
    };

    const auto sent = mail(idOf(record), {});
    ASSERT_EQ(sent.status, 200) << dump(sent).toStdString();
    // Answered like the first, although the address is another one. The request id alone marks the
    // repeat, so the row keeps the first address and nothing goes to the second.
    const auto repeated = mail(idOf(record), {{u"to"_s, u"andere@bauer-bau.test"_s}});
    EXPECT_EQ(repeated.status, 200) << dump(repeated).toStdString();
    EXPECT_EQ(sentFor(requestId), 1);
    // The filter holds quotes and an equals sign, which have to be encoded to stay one value in
    // the query.
    const auto filter = QString::fromUtf8(QUrl::toPercentEncoding(u"request_id='%1'"_s.arg(requestId)));
    const auto row =
        at(server.admin("GET", records(u"weighing_emails"_s) + u"?filter="_s + filter).json(), u"items.0"_s)
            .toObject();
    EXPECT_EQ(row.value(u"to"_s).toString(), u"kasse@bauer-bau.test"_s);
    // The size of the decoded file, not of the longer base64 text.
    EXPECT_EQ(row.value(u"pdf_size"_s).toInt(), pdfBytes.size());

    const QString withoutReceipt = idOf(weighIn(server, yard, 20));
    struct Case {
        const char *what;
        QString id;
        QJsonObject changes;
        int status;
    };
    // The entry without padding cuts the last character of a valid text, which is its one "=". The
    // route asks for the strict form instead of guessing what was meant.
    const QList<Case> refused{
        {"a weighing without receipt", withoutReceipt, {}, 400},
        {"bytes that are not a PDF", idOf(record), {{u"pdf"_s, pdfOf(QByteArrayLiteral("<html>"))}}, 400},
        {"the PDF as an array of numbers", idOf(record), {{u"pdf"_s, QJsonArray{37, 80, 68, 70, 45}}}, 400},
        {"text that is not base64", idOf(record), {{u"pdf"_s, u"JVBERi0x%"_s}}, 400},
        {"base64 without its padding", idOf(record), {{u"pdf"_s, pdf.chopped(1)}}, 400},
        {"an address without a dot after the @", idOf(record), {{u"to"_s, u"kasse@localhost"_s}}, 400},
    };
    for (const auto &c : refused) {
        // A request id of its own, because the one used above is already recorded and would be
        // answered with 200 before the bad field mattered.
        const QString other = requestIdOf();
        const auto answer = mail(c.id, with(c.changes, {{u"request_id"_s, other}}));
        // An error answer may be long, so only its first 300 characters go into the message.
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << dump(answer).left(300).toStdString();
        EXPECT_EQ(sentFor(other), 0) << c.what;
    }

    // a PDF of one byte more than 5 MB is refused as too large, one of exactly 5 MB is taken
    for (const int size : {5 * 1024 * 1024 + 1, 5 * 1024 * 1024}) {
        const QString other = requestIdOf();
        // The header line has 9 bytes and the rest is filled up, so the file has exactly the size
        // asked for. The limit counts the PDF itself; its base64 text is about a third longer and
        // still has to be let in.
        const QByteArray bytes = QByteArray("%PDF-1.4\n") + QByteArray(size - 9, 'x');
        const auto answer = mail(idOf(record), {{u"request_id"_s, other}, {u"pdf"_s, pdfOf(bytes)}});
        EXPECT_EQ(answer.status, size > 5 * 1024 * 1024 ? 413 : 200) << dump(answer).left(300).toStdString();
        EXPECT_EQ(sentFor(other), size > 5 * 1024 * 1024 ? 0 : 1);
    }
}

namespace
{

// The receipt of one completed weighing as the program mails it: the route's body with the
// receipt PDF as the program renders it.
struct ReceiptMail {
    // A reference, so the server has to outlive this object. A private server is therefore
    // declared before it in a test.
    TestServer &server;
    Yard yard;
    QString recordId;
    QString number;
    QByteArray pdf;

    // Members are set in the order of their declaration, and openYard needs only the server passed
    // in. The body then weighs, issues the receipt and renders it, in that order, because the PDF
    // is built from the receipt the server returned.
    explicit ReceiptMail(TestServer &s) : server(s), yard(openYard(s))
    {
        const auto record = completedWeighing(server, yard);
        recordId = idOf(record);
        const auto receipt = receiptOnAccount(server, yard, record);
        number = receipt.value(u"receipt_number"_s).toString();
        pdf = WeighingReceipt::build(OfferModel::fromWeighingReceipt(receipt, recordId));
    }
    // The request id is left to the caller: the same one again stands for a retry, a new one for
    // another mail.
    QJsonObject body(const QString &to, const QString &requestId) const
    {
        return {{u"to"_s, to},
                {u"pdf"_s, QString::fromLatin1(pdf.toBase64())},
                {u"request_id"_s, requestId},
                {u"receipt_number"_s, number},
                {u"receipt_created_at"_s, u"2026-12-16T07:30:00.000Z"_s}};
    }
    QString path() const { return u"/api/brantel/weighings/%1/email"_s.arg(recordId); }
    // Waits for the answer. Tests that need the request still running build it themselves from
    // path() and body().
    HttpResult send(const QString &to, const QString &requestId) const
    {
        return call(server, "POST", path(), body(to, requestId), yard.worker);
    }
    // Read as the administrator from the row of the mail: "sent" or "failed" in these tests.
    // Without a row the path leads nowhere and the result is an empty string.
    QString status(const QString &requestId) const
    {
        const auto filter = QString::fromUtf8(QUrl::toPercentEncoding(u"request_id='%1'"_s.arg(requestId)));
        const auto rows = server.admin("GET", records(u"weighing_emails"_s) + u"?filter="_s + filter).json();
        return at(rows, u"items.0.status"_s).toString();
    }
};

// A new address for each use, so the mails found for it on the shared server belong to this test
// alone.
QString someAddress()
{
    return testsupport::unique(u"kasse"_s) + u"@bauer-bau.test"_s;
}

} // namespace

TEST_F(WeighingRoutes, TheReceiptArrivesWithItsPdfByteForByteAndOncePerRequestId)
{
    auto &server = TestServer::shared();
    const ReceiptMail receipt(server);
    const QString to = someAddress();
    const QString requestId = requestIdOf();
    const auto sent = receipt.send(to, requestId);
    ASSERT_EQ(sent.status, 200) << dump(sent).toStdString();
    EXPECT_EQ(receipt.status(requestId), u"sent"_s);

    // Reads what arrived at the receiving end. The row's "sent" is only what the route says about
    // itself.
    const auto mails = server.mailsTo(to);
    ASSERT_EQ(mails.size(), 1);
    const auto &mail = mails.first();
    EXPECT_EQ(mail.value(u"subject"_s).toString(), u"Wiegeschein "_s + receipt.number);
    EXPECT_EQ(mail.value(u"from"_s).toString(), u"Kieswerk Test <waage@brantel.test>"_s);
    // The address the mail was really delivered to, which need not be the one in its visible
    // header.
    EXPECT_EQ(mail.value(u"rcpt_to"_s).toArray(), QJsonArray{to});
    const QString text = mail.value(u"text"_s).toString();
    EXPECT_TRUE(text.contains(receipt.number) && text.contains(u"Kieswerk Test"_s)) << text.toStdString();
    const auto attachments = mail.value(u"attachments"_s).toArray();
    ASSERT_EQ(attachments.size(), 1);
    const auto attached = attachments.first().toObject();
    EXPECT_EQ(attached.value(u"filename"_s).toString(), u"Wiegeschein-%1.pdf"_s.arg(receipt.number));
    EXPECT_EQ(attached.value(u"content_type"_s).toString(), u"application/pdf"_s);
    // The comparison is made on the decoded attachment and with the PDF held by this test, so a
    // change of line ends or characters on the way through the mail would show.
    const QByteArray bytes = QByteArray::fromBase64(attached.value(u"data"_s).toString().toLatin1());
    EXPECT_EQ(bytes, receipt.pdf) << "the PDF arrives byte for byte";

    QTemporaryDir dir;
    QFile file(dir.filePath(u"wiegeschein.pdf"_s));
    // write returns the number of bytes taken, so a short write fails here and not as a broken PDF
    // later. Closing the file afterwards puts the buffered bytes on disk before the other program
    // reads them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--check"_s, file.fileName()});
    // Also false when qpdf cannot be started, so the program has to be installed for this test.
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString()
                                  << qpdf.readAllStandardError().toStdString();

    // after a success a repeat sends nothing and answers as the first did
    const auto repeated = receipt.send(to, requestId);
    EXPECT_EQ(repeated.status, 200) << dump(repeated).toStdString();
    EXPECT_EQ(server.mailsTo(to).size(), 1);
}

TEST_F(WeighingRoutes, AReceiptTheMailServerRefusedIsSentByTheRetryOfItsRequestId)
{
    auto &server = TestServer::shared();
    const ReceiptMail receipt(server);
    const QString to = someAddress();
    const QString requestId = requestIdOf();
    // Refuses this one address only, so other tests on the shared server still get their mails.
    server.refuseMailTo(to);
    const auto refused = receipt.send(to, requestId);
    EXPECT_EQ(refused.status, 502) << dump(refused).toStdString();
    EXPECT_EQ(messageOf(refused), u"Der Mailserver hat den Wiegeschein nicht angenommen."_s);
    // The attempt is recorded although no mail went out. The request id is therefore known at the
    // retry, and the status "failed" is what allows it to send.
    EXPECT_EQ(receipt.status(requestId), u"failed"_s);
    server.refuseMailTo(to, false);
    // Checked before the retries, so that the one mail counted below has to come from them.
    EXPECT_TRUE(server.mailsTo(to).isEmpty());

    // The first round sends, since the recorded attempt failed. The second finds a success and
    // only repeats the answer, so the count is 1 in both rounds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto retried = receipt.send(to, requestId);
        EXPECT_EQ(retried.status, 200) << attempt << ": " << dump(retried).toStdString();
        EXPECT_EQ(server.mailsTo(to).size(), 1) << "sent by the first retry only";
    }
}

TEST_F(WeighingRoutes, ParallelSendsOfOneRequestIdSendOneMailAndAllAnswerAsItDid)
{
    auto &server = TestServer::shared();
    const ReceiptMail receipt(server);
    const QString to = someAddress();
    // Built once, with one request id for all twenty requests.
    const QJsonObject body = receipt.body(to, requestIdOf());
    QList<QNetworkReply *> replies;
    // The requests are only started here; the answers are handled while waitFor runs below. That
    // way all of them are under way together instead of one after the other.
    for (int i = 0; i < 20; ++i) {
        QNetworkRequest request(QUrl(server.url() + receipt.path()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", receipt.yard.worker.toUtf8());
        replies.append(testsupport::fixtureManager()->post(request, servertest::jsonText(body)));
    }
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return std::all_of(replies.begin(), replies.end(), [](auto *r) { return r->isFinished(); }); },
        60000));
    for (auto *reply : replies) {
        // An EXPECT, so the loop goes on and deletes the remaining replies even when one status is
        // wrong. The late ones must not be told that the mail is already on its way as an error;
        // they get the same 200.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << reply->readAll().toStdString();
        delete reply;
    }
    EXPECT_EQ(server.mailsTo(to).size(), 1);
}

TEST_F(WeighingRoutes, TheReceiptGoesToOneAddressWithoutHeadersOrListsSmuggledIn)
{
    auto &server = TestServer::shared();
    const ReceiptMail receipt(server);
    const QString to = someAddress();
    const QString other = someAddress();
    // Covers line breaks that would add a header, lists of two addresses, display names and
    // brackets, quoted and commented names, doubled dots, a character that turns the reading
    // direction, and a NUL, which the literal keeps because it knows its length. The last has 65
    // characters before the @, one more than the mail standard allows.
    const QStringList refused{
        to + u"\r\nBcc: "_s + other,
        to + u"\nSubject: Rechnung"_s,
        to + u","_s + other,
        to + u";"_s + other,
        to + u" "_s + other,
        u"Eva Bauer <"_s + to + u">"_s,
        u"<"_s + to + u">"_s,
        u"\"eva bauer\"@bauer-bau.test"_s,
        u"eva(kasse)@bauer-bau.test"_s,
        u"eva@bauer-bau..test"_s,
        u"eva..bauer@bauer-bau.test"_s,
        u"\u202eeva@bauer-bau.test"_s,
        to + u"\u0000"_s,
        QString(65, u'e') + u"@bauer-bau.test"_s,
    };
    for (const auto &address : refused) {
        // A new request id, so each address is judged by itself. The count of 0 shows that a
        // refused address does not use its id up.
        const QString requestId = requestIdOf();
        const auto answer = receipt.send(address, requestId);
        EXPECT_EQ(answer.status, 400) << address.toStdString() << ": " << dump(answer).toStdString();
        EXPECT_EQ(messageOf(answer), u"Bitte genau eine gültige E-Mail-Adresse angeben."_s);
        EXPECT_EQ(count(server, u"weighing_emails"_s, u"request_id='%1'"_s.arg(requestId)), 0);
    }
    // Both are checked: the address in front must not get a mail with the rest cut off, and the
    // one behind it must not get a copy.
    EXPECT_TRUE(server.mailsTo(to).isEmpty());
    EXPECT_TRUE(server.mailsTo(other).isEmpty());

    // an address with the usual marks of a mailbox name is one address
    const QString tagged = u"kasse.nord+wiegen-"_s + testsupport::unique() + u"@bauer-bau.test"_s;
    const auto taken = receipt.send(tagged, requestIdOf());
    EXPECT_EQ(taken.status, 200) << dump(taken).toStdString();
    EXPECT_EQ(server.mailsTo(tagged).size(), 1);
}

TEST_F(WeighingRoutes, AUserSendsAtMostTwentyReceiptMailsAMinute)
{
    auto &server = TestServer::shared();
    const ReceiptMail receipt(server);
    const QString to = someAddress();
    // Each mail has its own request id, otherwise they would be repeats and only one would go out.
    // They are sent back to back, because the one that is refused has to fall into the same
    // minute.
    for (int i = 0; i < 20; ++i) {
        const auto sent = receipt.send(to, requestIdOf());
        ASSERT_EQ(sent.status, 200) << i << ": " << dump(sent).toStdString();
    }
    const QString requestId = requestIdOf();
    const auto refused = receipt.send(to, requestId);
    EXPECT_EQ(refused.status, 429) << dump(refused).toStdString();
    EXPECT_EQ(messageOf(refused),
              u"Höchstens 20 Wiegeschein-E-Mails pro Minute. Bitte gleich erneut versuchen."_s);
    // The refused mail leaves no row, so its request id is free to be sent later.
    EXPECT_EQ(count(server, u"weighing_emails"_s, u"request_id='%1'"_s.arg(requestId)), 0);
    EXPECT_EQ(server.mailsTo(to).size(), 20);

    // the limit is the user's: another user of the yard still sends
    const QString other = servertest::signInAs(server, u"worker"_s).token;
    // Same weighing, same address and same minute; only the sender differs.
    const auto byOther = call(server, "POST", receipt.path(), receipt.body(to, requestIdOf()), other);
    EXPECT_EQ(byOther.status, 200) << dump(byOther).toStdString();
}

TEST_F(WeighingRoutes, AHangingMailServerHoldsUpNoBookingSaveAndTheRouteGivesUpInTime)
{
    // A server of its own, because the mail port is changed for the whole server and every other
    // test that sends mail would hang with it. The 8 seconds shorten the wait for the mail server.
    testsupport::PrivateServer server({u"MAIL_TIMEOUT_SECONDS=8"_s});
    ASSERT_TRUE(server.ok());
    const ReceiptMail receipt(server);
    testsupport::HangingServer hanging;
    // From here on mail goes to a server that accepts the connection and says nothing. Yard and
    // receipt were made before, and they need no mail server.
    server.setSmtpPort(hanging.url().port());
    const QString to = someAddress();
    const QString requestId = requestIdOf();

    QNetworkRequest request(QUrl(server.url() + receipt.path()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", receipt.yard.worker.toUtf8());
    QElapsedTimer clock;
    clock.start();
    // Posted without waiting, since the test has to act while the route is still busy. The pointer
    // owns the reply and frees it on every way out of the test.
    std::unique_ptr<QNetworkReply> mailing(
        testsupport::fixtureManager()->post(request, servertest::jsonText(receipt.body(to, requestId))));
    // Makes sure the route has got as far as the mail server. A booking saved earlier would prove
    // nothing about the wait.
    ASSERT_TRUE(testsupport::waitFor([&] { return hanging.held() >= 1; }, 15000))
        << "the route reaches the mail server";

    // while the route waits for the mail server, another writer saves a booking
    ContainerBookingFormValues values;
    values.clientId = receipt.yard.client;
    values.startDate = QDate(2026, 12, 21);
    // If the route kept a write transaction open while it talks to the mail server, this save
    // would have to wait for it.
    const auto booking = server.createRecord(u"container_bookings"_s, testsupport::filedBookingBody(values));
    EXPECT_FALSE(idOf(booking).isEmpty());
    EXPECT_FALSE(mailing->isFinished()) << "the booking was saved while the mail route still waited";

    ASSERT_TRUE(testsupport::waitFor([&] { return mailing->isFinished(); }, 30000));
    // The limit lies well above the 8 seconds set, to leave room for a slow machine, and still
    // tells a bounded wait from an endless one.
    EXPECT_LT(clock.elapsed(), 25000) << "the route waits a bounded time";
    EXPECT_EQ(mailing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    EXPECT_EQ(QJsonDocument::fromJson(mailing->readAll()).object().value(u"message"_s).toString(),
              u"Der Mailserver ist nicht erreichbar. Der Wiegeschein wurde nicht versendet."_s);
    // Recorded as failed and not left in between, which is what lets the same request id send once
    // the mail server is back.
    EXPECT_EQ(receipt.status(requestId), u"failed"_s);

    // the mail server back: the same request id sends
    hanging.drop();
    // Puts the ordinary test mail server back in place, after the held connections have been
    // dropped.
    server.setSmtpPort(0);
    const auto retried = receipt.send(to, requestId);
    EXPECT_EQ(retried.status, 200) << dump(retried).toStdString();
    EXPECT_EQ(server.mailsTo(to).size(), 1);
}

TEST_F(WeighingRoutes, AWeighingNeverTakesOverAStockMovement)
{
    auto &server = TestServer::shared();
    const auto yard = openYard(server);
    const auto booked = call(server, "POST", records(u"inventory_transactions"_s),
                             QJsonObject{{u"material_name"_s, yard.intakeName},
                                         {u"bulk_goods_price"_s, yard.intakePrice},
                                         {u"quantity_tons"_s, 2.5},
                                         {u"transaction_type"_s, u"manual_add"_s}},
                             yard.worker);
    ASSERT_EQ(booked.status, 200) << dump(booked).toStdString();
    // The server chose this id for the manual movement. A weighing under the same id would later
    // look for its own stock there and find these 2.5 t.
    const QString movement = idOf(booked.object());
    // Completed before the attempts, as the last of them needs a visit to continue.
    const auto done = completedWeighing(server, yard);
    const QJsonObject weighInBody{{u"id"_s, movement},
                                  {u"number_plate"_s, u"L-WS 1"_s},
                                  {u"client"_s, yard.client},
                                  {u"weight_in"_s, 24.56},
                                  {u"status"_s, u"weighed_in"_s}};

    struct Case {
        const char *what;
        // A call without arguments, because the cases use three different routes and have only
        // their answer in common.
        std::function<HttpResult()> send;
    };
    // These are the ways in which a weighing gets an id from outside. The weigh-ins are refused as
    // well, although an open weighing has no stock yet: its later weigh-out would need the place
    // under that id.
    const QList<Case> cases{
        {"a weigh-in through the record API",
         [&] { return call(server, "POST", records(u"weighing_records"_s), weighInBody, yard.worker); }},
        {"a weigh-in in a batch",
         [&] {
             return batch(server, yard.worker,
                          {batchRequest(u"POST"_s, records(u"weighing_records"_s), weighInBody)});
         }},
        {"a quantity booking", [&] { return action(server, yard.worker, movement, quantityBody(yard, 3)); }},
        {"the next weighing of a visit",
         [&] {
             // The stamp is current and the weighing completed, so nothing but next_id stands in
             // the way.
             return action(server, yard.worker, idOf(done),
                           with({{u"action"_s, u"continue"_s}, {u"next_id"_s, movement}}, stampOf(done)));
         }},
    };
    for (const auto &c : cases) {
        const auto answer = c.send();
        EXPECT_EQ(answer.status, 400) << c.what << ": " << dump(answer).toStdString();
        EXPECT_EQ(servertest::messageOf(answer),
                  u"Unter dieser Kennung gibt es bereits eine Lagerbewegung."_s)
            << c.what;
        EXPECT_EQ(count(server, u"weighing_records"_s, u"id='%1'"_s.arg(movement)), 0) << c.what;
        // Type, tonnes and the empty link are compared one by one, because taking the movement
        // over could change any of them: a booking of 3 t would turn it into a sale of -3 t that
        // belongs to a weighing.
        const auto kept = server.getRecord(u"inventory_transactions"_s, movement);
        EXPECT_EQ(kept.value(u"transaction_type"_s).toString(), u"manual_add"_s) << c.what;
        EXPECT_DOUBLE_EQ(kept.value(u"quantity_tons"_s).toDouble(), 2.5) << c.what;
        EXPECT_EQ(kept.value(u"weighing_record"_s).toString(), u""_s) << c.what;
    }
    // the weighing's own movement is still the one under its id
    EXPECT_DOUBLE_EQ(stockOf(server, idOf(done)), 12.22);
}
