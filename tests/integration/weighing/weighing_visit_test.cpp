/*
 * Plays weighing visits against the shared test server: weigh-in, weigh-out, further loads,
 * corrections, checkout and billing, with replies held, replaced or lost on the way. A Yard plants
 * a client, a site and prices; a Station signs a user in behind a recording proxy and opens the
 * cubits that hold a visit from step to step. The tests look at three places: the cubit's state or
 * message, the requests the proxy saw, and the records the server stored, read as administrator.
 * Since a cubit carries the visit along, the order of its calls is part of the scenario.
 */
#include "core/services/scale_service.h"
#include "core/state/launch.h"
#include "core/utils/random_id.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/weighing/data/models/inventory_transaction_model.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/domain/weighing_calculation.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/time_zone.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <variant>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

QString kind(const WeighingFormState &state)
{
    // Looked up by index(), so the eight names must stay in the order of WeighingFormState's
    // alternatives and grow with them.
    static const char *names[] = {"Initial",       "Loading",           "Ready", "Saving", "Success",
                                  "StepCompleted", "WeighingCompleted", "Error"};
    return QString::fromLatin1(names[state.index()]);
}

QString messageOf(const WeighingFormState &state)
{
    // States without a text give an empty string, so the same helper serves to compare an expected
    // message and to explain an unexpected state in a failed check.
    if (const auto *error = std::get_if<WeighingFormError>(&state))
        return error->message;
    if (const auto *success = std::get_if<WeighingFormSuccess>(&state))
        return success->message;
    return {};
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    // An empty or broken body gives an empty object, so a predicate looking for an action in it
    // finds an empty string and does not match.
    return QJsonDocument::fromJson(request.body).object();
}

bool isPost(const RecordedRequest &request, QByteArrayView pathStart)
{
    return request.method == "POST" && request.path.startsWith(pathStart);
}

// The weigh-in is a plain create in the collection, while the later steps are posted to the
// server's own routes below. Counting the one therefore says nothing about the other.
const QByteArray weighingCreate = "/api/collections/weighing_records/records";
const QByteArray routes = "/api/brantel/weighings/";

// Records of a collection as the fixture administrator sees them.
QList<QJsonObject> adminList(const QString &collection, const QString &filter)
{
    QUrlQuery query;
    // QUrlQuery takes its values as already encoded, so the filter's quotes, blanks and equals
    // signs are encoded first. Handed over raw, a & in a filter would start a new parameter.
    query.addQueryItem(u"filter"_s, QString::fromLatin1(QUrl::toPercentEncoding(filter)));
    // Just one page is read, so counts made from this list are right as long as a filter matches
    // at most 500 records.
    query.addQueryItem(u"perPage"_s, u"500"_s);
    const auto result = TestServer::shared().admin(
        "GET", u"/api/collections/%1/records?%2"_s.arg(collection, query.toString(QUrl::FullyEncoded)));
    QList<QJsonObject> items;
    for (const auto &item : result.object().value(u"items"_s).toArray())
        items.append(item.toObject());
    return items;
}

QJsonObject storedRecordOf(const QString &id)
{
    return TestServer::shared().getRecord(u"weighing_records"_s, id);
}

// The same read as the program reads it.
WeighingRecordModel storedModelOf(const QString &id)
{
    return WeighingRecordModel::fromRecord(pb::RecordModel(storedRecordOf(id)));
}

QString storedStatus(const QString &id)
{
    return storedRecordOf(id).value(u"status"_s).toString();
}

// A client of the yard with its site and its prices, each test its own.
struct Yard {
    QString clientId;
    QString siteId;
    QString intakePrice; // 10.005 €/t, 19 %
    QString otherIntakePrice;
    QString salePrice;
    // Set before the constructor's body runs, which builds the names from it. Tests use it again
    // to form plates and further materials that belong to this yard.
    QString tag = unique();

    Yard()
    {
        auto &server = TestServer::shared();
        ClientFormValues client;
        client.name = u"Waage "_s + tag;
        client.companyName = u"Waage GmbH "_s + tag;
        client.isCompany = true;
        client.priceGroup = u"gewerblich"_s;
        client.paymentMethod = u"bar"_s;
        // The client is written first because the site refers to its id, and the site before any
        // weighing that names both.
        clientId = idOf(server.createRecord(u"clients"_s, clientFormBody(client)));
        ConstructionSiteInput site;
        site.nickname = u"Grube "_s + tag;
        site.clientId = clientId;
        siteId = idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));
        // At 10.005 a load of 3 t costs 30.015, exactly half a cent too much, so the sums in the
        // tests depend on the rounding.
        intakePrice = price(u"Bauschutt "_s + tag, u"intake"_s, 10.005);
        otherIntakePrice = price(u"Boden "_s + tag, u"intake"_s, 8.5);
        salePrice = price(u"Kies "_s + tag, u"sale"_s, 12.0);
    }

    // A price of rubble's waste code for businesses, valid since 2020.
    static BulkGoodsPriceFormValues priceValues(const QString &name, const QString &direction, double price,
                                                const QString &unit = u"t"_s, double taxRate = 19)
    {
        // Kept apart from price() so that a test can build the same form again with another price
        // and send it as an edit, leaving the remaining fields as they were.
        return {.name = name,
                .eakNumber = u"170107"_s,
                .direction = direction,
                .customerType = u"business"_s,
                .unit = unit,
                .price = price,
                .taxRate = taxRate,
                .validFrom = QDate(2020, 1, 1)};
    }

    static QString price(const QString &name, const QString &direction, double price,
                         const QString &unit = u"t"_s, double taxRate = 19)
    {
        return idOf(TestServer::shared().createRecord(
            u"bulk_goods_prices"_s,
            bulkGoodsPriceFormBody(priceValues(name, direction, price, unit, taxRate))));
    }

    // A plate of its own in the form an operator might type it.
    QString plate(const QString &suffix = u"1"_s) const
    {
        // Lower case, outer blanks and a run of inner blanks exercise the clean-up: suffix 1 is
        // stored as TV-, six upper-case characters of the tag, one blank and 1. Another suffix
        // gives a second vehicle of the same yard.
        return u"  tv-"_s + tag.left(6) + u"   "_s + suffix + u" "_s;
    }
};

// One weighing station: a signed-in user behind a recording proxy and the shared repositories.
struct Station {
    // Member order matters: the client needs the proxy's address and the repositories need the
    // client. Destruction runs the other way round, so the proxy goes last.
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
    SignedInClient user{u"dispatcher"_s, TestServer::shared(), proxy.url()};
    std::shared_ptr<WeighingRepository> weighings = std::make_shared<WeighingRepository>(*user);
    std::shared_ptr<ClientRepository> clients = std::make_shared<ClientRepository>(*user);
    std::shared_ptr<ConstructionSiteRepository> sites = std::make_shared<ConstructionSiteRepository>(*user);
    std::shared_ptr<PricingRepository> pricing = std::make_shared<PricingRepository>(*user);
    std::shared_ptr<OfferRepository> offers = std::make_shared<OfferRepository>(*user);
    std::shared_ptr<NumberPlateRepository> plates = std::make_shared<NumberPlateRepository>(*user);
    std::shared_ptr<AppSettingsRepository> settings = std::make_shared<AppSettingsRepository>(*user);
    std::shared_ptr<ScaleService> scale = std::make_shared<ScaleService>();
    // Keeps the cubits alive until the destructor has closed them, even when a test has dropped
    // its own pointer.
    QList<std::shared_ptr<WeighingFormCubit>> opened;

    ~Station()
    {
        for (const auto &cubit : opened)
            cubit->close();
        // The client and the proxy are destroyed right after this body, so requests still on their
        // way are given up to 15 s to finish first. The cubits are closed before that, so late
        // answers no longer change their state.
        waitFor([&] { return user->pendingRequests() == 0; }, 15000);
    }

    // A visit screen as the route opens it: lists loaded, the record's visit resumed.
    std::shared_ptr<WeighingFormCubit> open(std::optional<WeighingRecordModel> record = std::nullopt)
    {
        // The cubits of one station share its repositories, so an edit made through
        // station.pricing reaches a visit that is already open.
        auto cubit = std::make_shared<WeighingFormCubit>(weighings, clients, sites, pricing, offers, plates,
                                                         settings, scale);
        opened.append(cubit);
        // Awaited, so callers get a cubit whose lists are loaded and whose visit, if a record was
        // given, is resumed.
        await(cubit->loadData(record));
        return cubit;
    }

    // A request sent again by the test itself, as if the held one had reached the server.
    HttpResult replay(const RecordedRequest &request) const
    {
        // Sent to the server's own address and not through the proxy, so the copy is neither held
        // nor counted among the station's requests. The original Authorization header makes it
        // come from the same user.
        return httpRequest(
            request.method, QUrl(TestServer::shared().url() + QString::fromUtf8(request.path)), request.body,
            {{"Authorization", request.header("Authorization")}, {"Content-Type", "application/json"}});
    }

    // Runs the step while the first request the predicate picks is held; the test delivers that
    // request itself, then lets the held copy go on: the server has the writes, the program only
    // sees a refusal of the repeat.
    template <class Step> void withLostReply(std::function<bool(const RecordedRequest &)> pick, Step step)
    {
        std::optional<RecordedRequest> held;
        proxy.holdWhen([&](const RecordedRequest &request) {
            // One request is held and no more. Later ones pass, among them the reads with which
            // the program finds out what was stored.
            if (held || !pick(request))
                return false;
            held = request;
            return true;
        });
        // Launched and not awaited: the step cannot finish while its request is held, so waiting
        // for it here would block the test.
        launch(step());
        const bool caught = waitFor([&] { return proxy.heldCount() == 1; });
        if (caught) {
            // The copy arrives first and must be accepted; the held original then meets data that
            // is already stored, as after a lost reply.
            const auto delivered = replay(*held);
            EXPECT_EQ(delivered.status, 200) << delivered.body.toStdString();
        }
        proxy.holdWhen({}); // the predicate refers to this frame
        proxy.releaseHeld();
        // Checked last, because a failed assertion leaves the function: the predicate is removed
        // and the request released beforehand in either case. The step may still be running on
        // return, so callers wait for its result.
        ASSERT_TRUE(caught);
    }

    qsizetype countSent(QByteArrayView method, QByteArrayView pathStart) const
    {
        // Counts from the last proxy.clear() on, so tests clear the record first when only the
        // coming step matters.
        const auto sent = proxy.requests();
        return std::count_if(sent.begin(), sent.end(), [&](const RecordedRequest &r) {
            return r.method == method && r.path.startsWith(pathStart);
        });
    }
};

void settled(const std::shared_ptr<WeighingFormCubit> &cubit)
{
    // Needed after withLostReply, which returns while the step is still running. A failed
    // assertion ends just this helper and not the test, so callers check the state again.
    ASSERT_TRUE(waitFor([&] { return !cubit->busy(); }, 20000));
}

WeighInInput weighIn(const Yard &yard, const QString &plate, double tons)
{
    // The blanks around the notes and the simulated flag are there to be checked: the stored notes
    // are trimmed, and the weigh-in body carries no weight_simulated.
    return {.numberPlate = plate,
            .weightIn = tons,
            .clientId = yard.clientId,
            .siteId = yard.siteId,
            .siteText = u"Tor 2"_s,
            .notes = u"  erste Fahrt  "_s,
            .weightSimulated = true};
}

WeighOutInput weighOut(const Yard &yard, double tons, const QString &material, std::optional<double> expected)
{
    // The material is given as the id of a price record. expected is the price the operator
    // confirmed, which is held against the price the visit knows.
    return {.weightOut = tons,
            .clientId = yard.clientId,
            .siteId = yard.siteId,
            .siteText = u"Tor 2"_s,
            .materialId = material,
            .tierId = std::nullopt,
            .expectedPrice = expected,
            .quantity = std::nullopt};
}

const QByteArray actionPathEnd = "/action";

// Weigh-outs sent to the server.
bool isWeighOut(const RecordedRequest &request)
{
    // Actions on a weighing share one path ending, so the body decides: a weigh-out is the action
    // named complete.
    return isPost(request, routes) && request.path.endsWith(actionPathEnd) &&
           bodyOf(request).value(u"action"_s).toString() == u"complete"_s;
}

qsizetype weighOutsSent(const Station &station)
{
    const auto sent = station.proxy.requests();
    return std::count_if(sent.begin(), sent.end(), isWeighOut);
}

// An open weighing made through the visit, for the steps after it.
WeighingRecordModel weighedIn(Station &station, const Yard &yard, const QString &plate, double tons)
{
    // A cubit of its own does the weigh-in, and the test then opens another one with the record,
    // as when a vehicle is called up again later.
    auto cubit = station.open();
    await(cubit->createWeighIn(weighIn(yard, plate, tons)));
    // An expectation, because the function returns a value and ASSERT works in void functions
    // alone. After a failure the caller gets an empty record and its own checks fail in turn.
    EXPECT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
    return cubit->currentRecord().value_or(WeighingRecordModel{});
}

} // namespace

// The weigh-in writes one record however its reply goes astray, and a vehicle already on the yard
// is resumed instead of weighed in twice.
TEST(WeighingVisit, WeighInWritesOneRecordPerVehicleOnTheYard)
{
    Yard yard;
    Station station;
    auto cubit = station.open();
    ASSERT_EQ(kind(cubit->state()), u"Ready"_s) << messageOf(cubit->state()).toStdString();

    // a create that never reached the server: the error is shown and the id is kept
    station.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        // Answered by the proxy itself, so the server never sees this create and nothing is stored
        // yet.
        if (isPost(request, weighingCreate))
            return RecordingProxy::Answer{503, R"({"code":503,"message":"unterwegs verloren","data":{}})"};
        return std::nullopt;
    });
    // The odd 0.0004 t tests the rounding: the body below carries 13.0.
    await(cubit->createWeighIn(weighIn(yard, yard.plate(), 13.0004)));
    EXPECT_EQ(kind(cubit->state()), u"Error"_s);
    EXPECT_TRUE(
        messageOf(cubit->state()).startsWith(u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. ("_s));
    // The record's id is chosen before sending and survives the error. The retry reuses it, so
    // both attempts stand for the same record.
    const auto pending = cubit->pendingId();
    ASSERT_TRUE(pending);
    // Removed before the retry, which would otherwise get the 503 again.
    station.proxy.answerInstead({});

    // the retry arrives although its reply is lost: the record is found again by its plate
    station.withLostReply([](const RecordedRequest &r) { return isPost(r, weighingCreate); },
                          [&] { return cubit->createWeighIn(weighIn(yard, yard.plate(), 13.0004)); });
    settled(cubit);
    ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
    const auto record = std::get<WeighingFormStepCompleted>(cubit->state()).record;
    EXPECT_EQ(record.id, *pending);
    EXPECT_FALSE(cubit->pendingId());

    QList<QJsonObject> creates;
    for (const auto &request : station.proxy.requests())
        if (isPost(request, weighingCreate))
            creates.append(bodyOf(request));
    // Two and not three: the failed attempt and the held one. The copy sent by replay() went past
    // the proxy.
    ASSERT_EQ(creates.size(), 2);
    EXPECT_EQ(creates[0].value(u"id"_s), creates[1].value(u"id"_s)) << "the retry sends the same id";
    const QJsonObject &body = creates[1];
    const QString plate = u"TV-"_s + yard.tag.left(6).toUpper() + u" 1"_s;
    EXPECT_EQ(body.value(u"number_plate"_s).toString(), plate);
    // The key is what plates are compared by: it is the same for TV-ABC 1 and tv abc-1, so a
    // different way of typing still finds the vehicle.
    EXPECT_EQ(body.value(u"plate_key"_s).toString(), WeighingCalculation::plateKey(plate));
    EXPECT_EQ(body.value(u"weight_in"_s).toDouble(), 13.0);
    EXPECT_EQ(body.value(u"status"_s).toString(), u"weighed_in"_s) << "sent as an open weighing";
    EXPECT_EQ(storedStatus(record.id), u"weighed_in"_s);
    EXPECT_EQ(body.value(u"weighing_session"_s).toString(), cubit->sessionId());
    EXPECT_EQ(body.value(u"notes"_s).toString(), u"erste Fahrt"_s);
    EXPECT_EQ(body.value(u"construction_site_text"_s).toString(), u"Tor 2"_s);
    EXPECT_FALSE(body.contains(u"weight_simulated"_s));
    EXPECT_EQ(
        adminList(u"weighing_records"_s, u"plate_key = '%1'"_s.arg(WeighingCalculation::plateKey(plate)))
            .size(),
        1);

    // the new plate is remembered with the weigh-in's client and site
    ASSERT_TRUE(waitFor([&] {
        // Remembering the plate runs on after the step has reported StepCompleted, so the test
        // waits for the list instead of reading it at once.
        return std::any_of(cubit->plates().begin(), cubit->plates().end(),
                           [&](const NumberPlateModel &p) { return p.numberPlate == plate; });
    }));
    const auto stored = adminList(u"number_plates"_s, u"number_plate = '%1'"_s.arg(plate));
    ASSERT_EQ(stored.size(), 1);
    const auto remembered = NumberPlateModel::fromRecord(pb::RecordModel(stored[0]));
    EXPECT_EQ(remembered.client, yard.clientId);
    EXPECT_EQ(remembered.constructionSite, yard.siteId);

    // another station weighs the same vehicle in, its plate typed otherwise: nothing is written
    Station other;
    auto second = other.open();
    // Blank and hyphen are swapped and the weight is different. The vehicle is recognised by its
    // plate key, and the 20 t are dropped in favour of the open record.
    await(second->createWeighIn(weighIn(yard, u"tv "_s + yard.tag.left(6) + u"-1"_s, 20)));
    ASSERT_EQ(kind(second->state()), u"StepCompleted"_s) << messageOf(second->state()).toStdString();
    EXPECT_EQ(std::get<WeighingFormStepCompleted>(second->state()).record.id, record.id);
    EXPECT_EQ(second->sessionId(), cubit->sessionId()) << "the resumed record brings its visit";
    EXPECT_EQ(other.countSent("POST", weighingCreate), 0);

    // a plate the list knows in another form is not registered again
    const QString knownPlate = u"TV-"_s + yard.tag.left(6).toUpper() + u" 2"_s;
    // Stored before the third cubit opens, so that its list already contains the plate when the
    // weigh-in looks for it.
    TestServer::shared().createRecord(u"number_plates"_s, numberPlateBody({.numberPlate = knownPlate}));
    auto third = other.open();
    await(third->createWeighIn(weighIn(yard, yard.plate(u"2"_s), 15)));
    ASSERT_EQ(kind(third->state()), u"StepCompleted"_s) << messageOf(third->state()).toStdString();
    // Checked directly after the step, when a registration would still be pending. Together with
    // the count below it rules out both a running and a finished one.
    EXPECT_EQ(other.user->pendingRequests(), 0) << "no registration on its way";
    EXPECT_EQ(other.countSent("POST", "/api/collections/number_plates"), 0);
}

// The weigh-out's price is checked before it is sent: a confirmed price other than the one held,
// or a material without a price, sends nothing.
TEST(WeighingVisit, WeighOutRefusesAPriceThatIsNotTheOneConfirmed)
{
    Yard yard;
    Station station;
    const auto open = weighedIn(station, yard, yard.plate(), 13);

    auto cubit = station.open(open);
    // Drops the requests of loading the visit, so the counts below belong to the two refused
    // weigh-outs.
    station.proxy.clear();
    // The visit holds 10.005 and the operator confirmed 9.99, so the cubit stops on the difference
    // without asking the server.
    await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, 9.99)));
    EXPECT_EQ(messageOf(cubit->state()),
              u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s);
    EXPECT_EQ(weighOutsSent(station), 0);

    // No price is confirmed here, so the refusal comes from the failed lookup of the material and
    // not from a comparison.
    await(cubit->completeWeighOut(open.id, weighOut(yard, 10, u"kein0preis00000"_s, std::nullopt)));
    EXPECT_EQ(
        messageOf(cubit->state()),
        u"Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen."_s);
    EXPECT_EQ(weighOutsSent(station), 0);
}

// A price edited after the visit opened, with the old one still on the screen: edited on this
// workstation (through the shared pricing repository) the weigh-out's own check refuses it before
// sending; edited on another one the server refuses it. Either way nothing is stored, the visit
// then holds the new price, and the press with it is stored.
TEST(WeighingVisit, APriceEditedSinceTheVisitOpenedIsRefusedOnceAndThenStored)
{
    struct Case {
        const char *name;
        bool here;
    };
    for (const Case &c : {Case{"on this workstation", true}, Case{"on another workstation", false}}) {
        SCOPED_TRACE(c.name);
        Yard yard;
        Station station;
        const auto open = weighedIn(station, yard, yard.plate(), 13);
        auto cubit = station.open(open);
        // The original form with nothing changed but the price, 11.5 instead of 10.005.
        const auto edited =
            bulkGoodsPriceFormBody(Yard::priceValues(u"Bauschutt "_s + yard.tag, u"intake"_s, 11.5));
        if (c.here) {
            await(station.pricing->updateBulkGoodsPrice(yard.intakePrice, edited));
        } else {
            // Goes past the station's repositories, so the open visit does not learn of the edit
            // and its own check still passes with the old price.
            const auto changed = TestServer::shared().admin(
                "PATCH", u"/api/collections/bulk_goods_prices/records/"_s + yard.intakePrice, edited);
            ASSERT_EQ(changed.status, 200);
        }
        station.proxy.clear();

        await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, 10.005)));
        EXPECT_EQ(
            messageOf(cubit->state()),
            u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s);
        // An edit made here is known to the visit, so nothing leaves it. An edit made elsewhere
        // costs one request, which the server refuses; hence 0 or 1.
        EXPECT_EQ(weighOutsSent(station), c.here ? 0 : 1);
        EXPECT_EQ(storedStatus(open.id), u"weighed_in"_s);
        // The refusal covers the whole step: the record stays open and no movement is left behind.
        EXPECT_TRUE(
            adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(open.id)).isEmpty());
        const auto &held = cubit->prices();
        const auto shown = std::find_if(
            held.begin(), held.end(), [&](const BulkGoodsPriceModel &p) { return p.id == yard.intakePrice; });
        ASSERT_NE(shown, held.end());
        // The refusal has brought the new price into the visit, so the operator can confirm it
        // without opening the record again.
        EXPECT_EQ(shown->price, 11.5);

        await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, shown->price)));
        ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
        const auto stored = storedModelOf(open.id);
        ASSERT_TRUE(stored.priceSnapshot);
        EXPECT_EQ(stored.priceSnapshot->unitPriceNet, 11.5);
    }
}

// The weigh-out completes the record and moves the stock in one step of the server, in tonnes and
// signed by direction; a repeat after a lost reply is answered with what was stored, and a repeat
// with other values is refused.
TEST(WeighingVisit, WeighOutMovesTheStockOnceAndAcceptsItsLostReply)
{
    struct Case {
        const char *name;
        double in, out;
        bool sale;
        double tons;
        const char *type;
    };
    // tons is weight in minus weight out: 13 - 10 = 3 adds to the stock, 10 - 18.4 = -8.4 takes
    // from it. The direction of the price decides which of the two is allowed.
    for (const Case &c : {Case{"intake", 13, 10, false, 3, "weighing_intake"},
                          Case{"sale", 10, 18.4, true, -8.4, "weighing_sale"}}) {
        SCOPED_TRACE(c.name);
        Yard yard;
        Station station;
        const auto open = weighedIn(station, yard, yard.plate(), c.in);
        const QString material = c.sale ? yard.salePrice : yard.intakePrice;
        const double price = c.sale ? 12.0 : 10.005;
        auto cubit = station.open(open);

        // The copy completes the weighing and the original then asks for the same again. Equal
        // values are answered with the stored result, so the visit still ends as completed.
        station.withLostReply(
            [](const RecordedRequest &r) { return isWeighOut(r); },
            [&] { return cubit->completeWeighOut(open.id, weighOut(yard, c.out, material, price)); });
        settled(cubit);
        ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
        const auto records = std::get<WeighingFormWeighingCompleted>(cubit->state()).records;
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].status, WeighingStatus::completed);
        ASSERT_TRUE(records[0].priceSnapshot);
        // The receipt's quantity has no sign while the movement below has one. The tolerance is
        // there because 10 - 18.4 is not exact in binary.
        EXPECT_NEAR(records[0].priceSnapshot->quantity, std::abs(c.tons), 1e-9);
        EXPECT_EQ(records[0].priceSnapshot->unitPriceNet, price);

        const auto moves = adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(open.id));
        ASSERT_EQ(moves.size(), 1);
        // The movement takes the weighing's own id. Ids are unique within a collection, so a
        // repeated weigh-out cannot add a second movement under it.
        EXPECT_EQ(moves[0].value(u"id"_s).toString(), open.id);
        EXPECT_NEAR(moves[0].value(u"quantity_tons"_s).toDouble(), c.tons, 1e-9);
        EXPECT_EQ(moves[0].value(u"quantity_unit"_s).toString(), u"t"_s);
        EXPECT_EQ(moves[0].value(u"transaction_type"_s).toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(moves[0].value(u"bulk_goods_price"_s).toString(), material);

        // pressed again with the same values: done, nothing written
        const int revision = storedModelOf(open.id).revision;
        await(cubit->completeWeighOut(open.id, weighOut(yard, c.out, material, price)));
        EXPECT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
        // An unchanged revision shows that the repeat did not even rewrite the record with equal
        // values.
        EXPECT_EQ(storedModelOf(open.id).revision, revision);
        EXPECT_EQ(adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(open.id)).size(), 1);
        if (!c.sale) {
            // Another intake material with its own correct price, so the price check passes and
            // the refusal is about the values that differ from the stored ones.
            await(cubit->completeWeighOut(open.id, weighOut(yard, c.out, yard.otherIntakePrice, 8.5)));
            EXPECT_EQ(messageOf(cubit->state()),
                      u"Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen."_s);
        }
    }
}

namespace
{
// The visit's record as the server holds it now.
QJsonObject storedRecord(const QString &id)
{
    return TestServer::shared().getRecord(u"weighing_records"_s, id);
}

double stockOf(const QString &recordId)
{
    // Adds up all movements of the record, so the result is right whether a correction rewrites a
    // movement or adds a balancing one.
    double sum = 0;
    for (const auto &move : adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(recordId)))
        sum += InventoryTransactionModel::fromRecord(pb::RecordModel(move)).quantityTons;
    return sum;
}

QCoro::Task<> billInto(std::shared_ptr<WeighingRepository> repository, QStringList ids, QString key,
                       QString *offerId, QString *failure)
{
    // Repository, ids and key are taken by value because a launched coroutine outlives the
    // caller's expression. Both target strings must live until it ends. An error is stored as
    // text, so a caller that cannot await can wait for either string to fill.
    try {
        *offerId = co_await repository->bill(ids, key);
    } catch (const std::exception &error) {
        *failure = QString::fromUtf8(error.what());
    }
}

// Weighs the visit's open record out so that its net is `tons` of intake.
void weighOutIntake(const std::shared_ptr<WeighingFormCubit> &cubit, const Yard &yard, double tons)
{
    ASSERT_TRUE(cubit->currentRecord());
    // A copy, because the weigh-out below replaces the cubit's current record.
    const auto current = *cubit->currentRecord();
    // For an intake the net is weight in minus weight out, so the vehicle leaves lighter: in at 20
    // with 3 t wanted means out at 17. The confirmed price is fixed, so it fits a yard whose
    // intake price was not edited.
    await(cubit->completeWeighOut(current.id,
                                  weighOut(yard, current.weightIn - tons, yard.intakePrice, 10.005)));
    ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
}
} // namespace

// The visit's sums round each line to cents before adding, and the tax comes from the rounded net.
TEST(WeighingVisit, VisitSumsRoundEachLineBeforeTheyAreAdded)
{
    struct Load {
        double netTons;
    };
    struct Case {
        const char *name;
        double price;
        const char *unit;
        double rate;
        QList<Load> loads;
        double net, tax, gross;
    };
    // 0.35 t are 350 kg, times 0.012 is 4.20; 7 % is 0.294, so 0.29. Half a cent becomes 0.01, and
    // its tax of 0.0019 becomes 0. Two loads of 30.015 become 30.02 each, 60.04 together, where
    // adding first would give 60.03. Tax is rounded per line too: 5.70 twice is 11.40, while 19 %
    // of 60.04 would be 11.41.
    const QList<Case> cases{
        {"kilograms at reduced tax", 0.012, "kg", 7, {{0.35}}, 4.20, 0.29, 4.49},
        {"a half cent rounds away from zero", 0.005, "t", 19, {{1}}, 0.01, 0.0, 0.01},
        {"two loads of 30.015", 10.005, "t", 19, {{3}, {3}}, 60.04, 11.40, 71.44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Yard yard;
        const QString material =
            Yard::price(u"Sand "_s + yard.tag, u"intake"_s, c.price, QString::fromLatin1(c.unit), c.rate);
        Station station;
        const auto open = weighedIn(station, yard, yard.plate(), 20);
        auto cubit = station.open(open);
        for (qsizetype i = 0; i < c.loads.size(); ++i) {
            // The first load uses the weighing the visit was opened with. Each further one needs
            // continueVisit() first, which makes the next record current.
            if (i > 0) {
                await(cubit->continueVisit());
                ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s)
                    << messageOf(cubit->state()).toStdString();
            }
            // Read anew for each load, since the weigh-out weight is worked out from the current
            // record's own weightIn.
            const auto current = *cubit->currentRecord();
            await(cubit->completeWeighOut(
                current.id, weighOut(yard, current.weightIn - c.loads[i].netTons, material, c.price)));
            ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s)
                << messageOf(cubit->state()).toStdString();
        }
        EXPECT_EQ(cubit->lineItems().size(), c.loads.size());
        EXPECT_DOUBLE_EQ(cubit->totalNet(), c.net);
        EXPECT_DOUBLE_EQ(cubit->totalTax(), c.tax);
        EXPECT_DOUBLE_EQ(cubit->totalGross(), c.gross);
    }
}

// Corrections and cancellations go through the server with the revision last read; a weigh-out
// corrected or cancelled moves its stock along.
TEST(WeighingVisit, CorrectionAndCancellationKeepTheStockInStep)
{
    Yard yard;
    Station station;
    const auto open = weighedIn(station, yard, yard.plate(), 13);
    auto cubit = station.open(open);
    weighOutIntake(cubit, yard, 3);
    EXPECT_NEAR(stockOf(open.id), 3, 1e-9);
    auto stale = station.open(open); // a second screen that read the record before the correction

    // 9 t out instead of 10 raises the net from 3 to 4, so the stock has to rise by one tonne and
    // not by another four.
    WeighOutInput corrected = weighOut(yard, 9.0, yard.intakePrice, 10.005);
    corrected.weightSimulated = true;
    await(cubit->amend(WeighingCorrection{corrected, u"Waage neu kalibriert"_s}));
    ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
    const auto amended = std::get<WeighingFormStepCompleted>(cubit->state()).record;
    EXPECT_EQ(amended.weightOut, 9.0);
    EXPECT_EQ(amended.netWeight, 4.0);
    // A correction raises the revision. That is how the server can tell the second screen's older
    // copy from the current one.
    EXPECT_GT(amended.revision, open.revision);
    EXPECT_TRUE(storedRecord(open.id).value(u"weight_simulated"_s).toBool()) << "the screen's word is kept";
    EXPECT_NEAR(stockOf(open.id), 4, 1e-9);

    // Sent with the revision from before the correction, so it is refused and the weighing stays
    // completed.
    await(stale->cancel(u"alter Stand"_s));
    EXPECT_EQ(kind(stale->state()), u"Error"_s) << "a change of a record that changed meanwhile is refused";
    EXPECT_EQ(storedModelOf(open.id).status, WeighingStatus::completed);

    // Works from this cubit, because the answer to the correction gave it the new revision.
    await(cubit->cancel(u"Fehlwiegung"_s));
    ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
    EXPECT_EQ(std::get<WeighingFormStepCompleted>(cubit->state()).record.status, WeighingStatus::cancelled);
    EXPECT_TRUE(cubit->records().isEmpty()) << "cancelled records leave the visit";
    // The cancellation takes back the corrected 4 t and not the 3 t first booked; otherwise 1 t
    // would remain.
    EXPECT_NEAR(stockOf(open.id), 0, 1e-9);
}

// A whole visit: two loads on one order, paid in cash; a second checkout shows the stored receipt.
TEST(WeighingVisit, CashCheckoutOfAVisitWithTwoLoads)
{
    Yard yard;
    Station station;
    const auto open = weighedIn(station, yard, yard.plate(), 13);
    auto cubit = station.open(open);
    weighOutIntake(cubit, yard, 3);

    await(cubit->continueVisit());
    ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
    const auto next = std::get<WeighingFormStepCompleted>(cubit->state()).record;
    // A further load is a weighing of its own, tied to the first by the session they share.
    EXPECT_NE(next.id, open.id);
    EXPECT_EQ(next.weighingSession, open.weighingSession);
    if (next.status == WeighingStatus::weighedIn)
        weighOutIntake(cubit, yard, 3);
    ASSERT_EQ(cubit->records().size(), 2);
    EXPECT_DOUBLE_EQ(cubit->totalNet(), 60.04);
    EXPECT_DOUBLE_EQ(cubit->totalTax(), 11.40);
    EXPECT_DOUBLE_EQ(cubit->totalGross(), 71.44);

    station.proxy.clear();
    // No amount at all, and one cent less than the total of 71.44. Both are refused before
    // sending, as the count below shows.
    for (const auto cash : {std::optional<double>{}, std::optional<double>{71.43}}) {
        await(cubit->checkout(cash, WeighingPaymentMethod::cash));
        EXPECT_EQ(messageOf(cubit->state()),
                  u"Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen."_s);
    }
    EXPECT_EQ(station.countSent("POST", routes), 0);

    // Compared in whole cents, 71.435 rounds to 71.44 and is enough, although the receipt keeps
    // the amount unrounded.
    await(cubit->checkout(71.435, WeighingPaymentMethod::cash));
    ASSERT_EQ(messageOf(cubit->state()), u"Wiegeschein gespeichert"_s);
    ASSERT_TRUE(cubit->receiptOffer());
    const auto receipt = *cubit->receiptOffer()->weighingCheckout;
    EXPECT_EQ(receipt.value(u"payment_method"_s).toString(), u"cash"_s);
    EXPECT_EQ(receipt.value(u"cash_received"_s).toDouble(), 71.435) << "sent as entered";
    EXPECT_EQ(cubit->receiptOffer()->lineItems.size(), 2);
    // One checkout covers the visit, so both weighings must carry the receipt and not just the one
    // on the screen.
    for (const auto &record : cubit->records())
        EXPECT_TRUE(storedModelOf(record.id).receiptSnapshot.has_value());

    station.proxy.clear();
    // With a receipt already held, checkout shows it and sends nothing, so pressing again cannot
    // make a second one.
    await(cubit->checkout(71.44, WeighingPaymentMethod::cash));
    EXPECT_EQ(messageOf(cubit->state()), u"Vorhandener Wiegeschein geladen"_s);
    EXPECT_EQ(station.countSent("POST", routes), 0);
}

// On account: the receipt waits for the collective billing, and a billing repeated with its key
// after a lost reply makes one offer.
TEST(WeighingVisit, OnAccountReceiptIsBilledOnceUnderItsKey)
{
    Yard yard;
    Station station;
    const auto open = weighedIn(station, yard, yard.plate(), 13);
    auto cubit = station.open(open);
    // Reads the list from the server on every call, so the same question can be asked before and
    // after the weigh-out.
    const auto onYard = [&] {
        const auto yardList = await(station.weighings->getWeighedIn());
        return std::any_of(yardList.begin(), yardList.end(),
                           [&](const WeighingRecordModel &r) { return r.id == open.id; });
    };
    EXPECT_TRUE(onYard());
    weighOutIntake(cubit, yard, 3);
    EXPECT_FALSE(onYard()) << "a weighed-out vehicle has left the yard list";
    // No cash amount is needed on account; the missing value that stops a cash checkout is
    // accepted here.
    await(cubit->checkout(std::nullopt, WeighingPaymentMethod::onAccount));
    ASSERT_EQ(messageOf(cubit->state()), u"Wiegeschein gespeichert"_s);
    // The empty snapshot stands in for a missing receipt, so the check fails with a message
    // instead of reading an empty optional.
    EXPECT_EQ(receiptOf(*cubit->receiptOffer()).value_or(WeighingReceiptSnapshot{}).paymentStatus,
              u"unbilled"_s);

    const auto billable = await(station.weighings->getBillable(yard.clientId));
    ASSERT_EQ(billable.size(), 1);
    EXPECT_EQ(billable[0].id, open.id);

    // Made once by the caller and used for all attempts. The server recognises a repeat by it, so
    // a new key per attempt would defeat the purpose.
    const QString key = randomRecordId();
    QString offerId, failure;
    station.withLostReply([](const RecordedRequest &r) { return isPost(r, "/api/brantel/weighings/bill"); },
                          [&] { return billInto(station.weighings, {open.id}, key, &offerId, &failure); });
    // Waits for either outcome, since the launched billing writes to these local strings and has
    // to end before the test leaves the scope.
    ASSERT_TRUE(waitFor([&] { return !offerId.isEmpty() || !failure.isEmpty(); }, 20000));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    QString again;
    // A third attempt after success still returns the first offer's id, so the key stays valid
    // beyond the lost reply.
    await(billInto(station.weighings, {open.id}, key, &again, &failure));
    EXPECT_EQ(again, offerId);
    // Filtered by client, which is the yard's own, so exactly one offer means that none of the
    // repeats made another.
    EXPECT_EQ(adminList(u"offers"_s, u"client = '%1'"_s.arg(yard.clientId)).size(), 1);
    EXPECT_EQ(storedModelOf(open.id).status, WeighingStatus::invoiced);
    EXPECT_EQ(storedModelOf(open.id).offer, offerId);
    EXPECT_TRUE(await(station.weighings->getBillable(yard.clientId)).isEmpty());

    // the invoiced record opens with its offer as the stored receipt
    auto reopened = station.open(*cubit->currentRecord());
    ASSERT_TRUE(reopened->receiptOffer());
    EXPECT_EQ(reopened->receiptOffer()->id, offerId);
}

// The lists of the overview and the billing page are read with server filters; an id that is not a
// record id never reaches a route's path.
TEST(WeighingRepositoryFilters, YardDayAndBillingListsComeFromTheServer)
{
    // The local day is worked out from the process's time zone, so the UTC limits below hold in
    // Berlin alone. The zone applies as long as this object lives.
    ScopedTimeZone berlin("Europe/Berlin");
    Yard yard;
    Yard otherClient;
    Station station;
    auto &server = TestServer::shared();
    const auto make = [&](const QString &client, const QDateTime &time) {
        // Written to the server directly, because the tests need weigh-in times of their own
        // choosing and one record without any.
        return idOf(
            server.createRecord(u"weighing_records"_s, weighInBody({.id = randomRecordId(),
                                                                    .numberPlate = u"TV "_s + yard.tag,
                                                                    .weightIn = 12,
                                                                    .weightInTime = time,
                                                                    .clientId = client})));
    };
    const auto utc = [](int day, int hour) {
        return QDateTime(QDate(2031, 3, day), QTime(hour, 30), Qt::UTC);
    };
    // 30 March 2031 starts summer time in Berlin: the local day runs 23:00 to 22:00 UTC
    const QString early = make(yard.clientId, utc(29, 23));
    const QString late = make(yard.clientId, utc(30, 21));
    const QString nextDay = make(yard.clientId, utc(30, 22));
    const QString dayBefore = make(otherClient.clientId, utc(29, 22));
    // Without a weigh-in time the record belongs to no day, yet the vehicle is on the yard and
    // must appear in that list.
    const QString timeless = make(yard.clientId, QDateTime());
    const QSet<QString> mine{early, late, nextDay, dayBefore, timeless};
    // Collected as a set, so the order is not checked here, and narrowed to the five records
    // because other tests leave weighings on the same server.
    const auto idsOf = [&](const QList<WeighingRecordModel> &records) {
        QSet<QString> ids;
        for (const auto &record : records)
            if (mine.contains(record.id))
                ids.insert(record.id);
        return ids;
    };

    EXPECT_EQ(idsOf(await(station.weighings->getByDay(QDate(2031, 3, 30)))), (QSet<QString>{early, late}));
    EXPECT_EQ(idsOf(await(station.weighings->getByDay(QDate(2031, 3, 29)))), (QSet<QString>{dayBefore}));
    EXPECT_EQ(idsOf(await(station.weighings->getWeighedIn())), mine);

    // an open weighing is found by its plate in any form
    const auto active = await(station.weighings->getActiveByPlate(u"tv-"_s + yard.tag));
    ASSERT_TRUE(active);
    // All five records carry the same plate, so any of them is a right answer.
    EXPECT_TRUE(mine.contains(active->id));
    // The other yard's client has a record, but under the first yard's plate. Its own tag was
    // never weighed in, so the search must find nothing.
    EXPECT_FALSE(await(station.weighings->getActiveByPlate(u"tv-"_s + otherClient.tag)));

    station.proxy.clear();
    // Empty, a path that would lead to another collection, fifteen characters in upper case, and
    // too short: each breaks the form of an id in its own way.
    for (const QString &id : {u""_s, u"../../collections/users/records"_s, u"ABCDEFGHIJKLMNO"_s, u"abc"_s}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(await(station.weighings->action(id, {{u"action"_s, u"cancel"_s}})),
                     std::invalid_argument);
        EXPECT_THROW(await(station.weighings->emailReceipt(id, {})), std::invalid_argument);
    }
    // The exception alone could also come after a request; the empty record proves that the check
    // runs before anything is sent.
    EXPECT_TRUE(station.proxy.requests().isEmpty());
}

// What the operator typed is checked before anything is written.
TEST(WeighingVisit, RefusedInputsWriteNothing)
{
    Yard yard;
    Yard stranger;
    Station station;
    // The weigh-out cases need an open weighing of 13 t. The cubit stays the same throughout, so a
    // refusal must not block the next step.
    const auto open = weighedIn(station, yard, yard.plate(), 13);
    auto cubit = station.open(open);
    const QString customer = u"Bitte einen Kunden aus der Liste auswählen."_s;
    const QString site = u"Bitte eine Baustelle dieses Kunden auswählen."_s;
    struct Case {
        const char *name;
        // The type held decides below whether the weigh-in or the weigh-out is called.
        std::variant<WeighInInput, WeighOutInput> values;
        QString message;
    };
    const auto in = [&](auto change) {
        // Starts from input that would be accepted and lets the case spoil it, so the message can
        // be traced to that change. Suffix 9 is a vehicle not yet on the yard, which keeps the
        // open record from being resumed.
        auto values = weighIn(yard, yard.plate(u"9"_s), 12);
        change(values);
        return values;
    };
    const auto out = [&](auto change) {
        // No confirmed price is given, so the price comparison cannot answer in place of the check
        // under test.
        auto values = weighOut(yard, 10, yard.intakePrice, std::nullopt);
        change(values);
        return values;
    };
    // 13.0002 is not equal to the 13 t weighed in, but rounds to it, so the comparison has to use
    // rounded weights.
    const QList<Case> cases{
        {"plate of blanks and hyphens", in([](WeighInInput &v) { v.numberPlate = u" - "_s; }),
         u"Bitte ein Kennzeichen eingeben."_s},
        {"no plate", in([](WeighInInput &v) { v.numberPlate.clear(); }),
         u"Bitte ein Kennzeichen eingeben."_s},
        {"no weight", in([](WeighInInput &v) { v.weightIn = std::nan(""); }),
         u"Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben."_s},
        {"client not in the list", in([](WeighInInput &v) { v.clientId = u"kein0kunde00000"_s; }), customer},
        {"site without client", in([](WeighInInput &v) { v.clientId.clear(); }), site},
        {"site of another client", in([&](WeighInInput &v) { v.siteId = stranger.siteId; }), site},
        {"weigh-out without client", out([](WeighOutInput &v) {
             // The site has to go as well: a site left without its client is refused with the
             // other message, as the weigh-in case above shows.
             v.clientId.clear();
             v.siteId.clear();
         }),
         customer},
        {"weigh-out at the weigh-in weight", out([](WeighOutInput &v) { v.weightOut = 13.0002; }),
         u"Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen."_s},
        {"weigh-out with a sale price for an intake",
         out([&](WeighOutInput &v) { v.materialId = stranger.salePrice; }),
         u"Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        station.proxy.clear();
        if (const auto *values = std::get_if<WeighOutInput>(&c.values))
            await(cubit->completeWeighOut(open.id, *values));
        else
            await(cubit->createWeighIn(std::get<WeighInInput>(c.values)));
        EXPECT_EQ(messageOf(cubit->state()), c.message);
        // Covers all posts, collection creates as well as actions, because the cases mix both
        // steps.
        EXPECT_EQ(station.countSent("POST", "/api/"), 0);
    }
}

// A visit is checked out only when all its weighings are completed and belong to one client;
// the refusals send nothing.
TEST(WeighingVisit, CheckoutRefusesAVisitThatIsNotReady)
{
    Yard yard;
    Yard stranger;
    Station station;
    {
        auto empty = station.open();
        await(empty->checkout(100, WeighingPaymentMethod::cash));
        EXPECT_EQ(messageOf(empty->state()), u"Keine Wiegung vorhanden."_s);
    }
    const auto open = weighedIn(station, yard, yard.plate(), 20);
    auto cubit = station.open(open);
    weighOutIntake(cubit, yard, 3);
    await(cubit->continueVisit());
    ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();

    // the next load is still on the scale
    station.proxy.clear();
    // 1000 is more than enough, so the refusal cannot come from the cash amount.
    await(cubit->checkout(1000, WeighingPaymentMethod::cash));
    EXPECT_EQ(messageOf(cubit->state()), u"Bitte zuerst alle Wiegungen dieser Einfahrt abschließen."_s);

    // it goes out for another client
    const auto next = *cubit->currentRecord();
    // Client, site and price all come from the other yard, so the weigh-out is consistent in
    // itself and accepted. The mismatch shows when the visit is taken as a whole.
    const auto values = weighOut(stranger, next.weightIn - 2, stranger.intakePrice, 10.005);
    await(cubit->completeWeighOut(next.id, values));
    ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
    await(cubit->checkout(1000, WeighingPaymentMethod::cash));
    EXPECT_EQ(messageOf(cubit->state()), u"Die Wiegungen müssen zum selben Kunden und Fahrzeug gehören."_s);
    const auto sent = station.proxy.requests();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const RecordedRequest &r) {
                                // The weigh-out just above went to the same routes, so a count of
                                // all posts would not be 0. The receipt action alone stands for a
                                // checkout.
                                return isPost(r, routes) &&
                                       bodyOf(r).value(u"action"_s).toString() == u"receipt"_s;
                            }),
              0)
        << "no checkout was sent";
}

// While one step waits for the server, a second press does nothing at all.
TEST(WeighingVisit, AStepWhileAnotherRunsIsIgnored)
{
    Yard yard;
    Station station;
    auto cubit = station.open();
    station.proxy.holdWhen([](const RecordedRequest &r) { return isPost(r, weighingCreate); });
    QStringList seen;
    QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(),
                     [&] { seen.append(kind(cubit->state())); });
    // Launched, because its request is held and awaiting it would never return. The steps below
    // are awaited instead: they come back at once if they are ignored.
    launch(cubit->createWeighIn(weighIn(yard, yard.plate(), 12)));
    const bool held = waitFor([&] { return station.proxy.heldCount() == 1; });
    await(cubit->createWeighIn(weighIn(yard, yard.plate(), 12)));
    await(cubit->checkout(100, WeighingPaymentMethod::card));
    await(cubit->continueVisit());
    // Cleared before the release, and both before the assertion, so a failed check does not leave
    // the request stuck in the proxy.
    station.proxy.holdWhen({});
    station.proxy.releaseHeld();
    ASSERT_TRUE(held);
    settled(cubit);
    // Two changes in all: the ignored presses raise neither an error nor a second Saving that the
    // screen would show.
    EXPECT_EQ(seen, (QStringList{u"Saving"_s, u"StepCompleted"_s}));
    EXPECT_EQ(station.countSent("POST", weighingCreate), 1);
}

namespace
{
// Actions of the given kind sent to the server.
std::function<bool(const RecordedRequest &)> isAction(const QString &action)
{
    // The action is copied into the function, which the proxy keeps and calls after the caller's
    // string may be gone.
    return [action](const RecordedRequest &request) {
        return isPost(request, routes) && request.path.endsWith(actionPathEnd) &&
               bodyOf(request).value(u"action"_s).toString() == action;
    };
}
} // namespace

// A write whose reply never arrives although the server stored it (a proxy's 502, a connection
// dropped after the server wrote) goes on as if the reply had come: the weighing read again tells
// that the write took effect, and nothing is written twice.
TEST(WeighingVisit, EveryActionWhoseReplyIsLostAfterTheServerWroteGoesOnWithoutASecondPress)
{
    // Two ways to lose a reply, an error status from in between and a broken connection. The
    // program must treat both as an unknown outcome and look at the record.
    for (const auto how : {RecordingProxy::LostReply::BadGateway, RecordingProxy::LostReply::Dropped}) {
        SCOPED_TRACE(how == RecordingProxy::LostReply::BadGateway ? "502" : "dropped");
        Yard yard;
        Station station;
        // The request still goes through to the server, unlike with answerInstead, so the write
        // takes place and just its answer is lost.
        const auto lose = [&](const QString &action) { station.proxy.loseReplyWhen(isAction(action), how); };
        const auto lost = [&] {
            // At least one reply must have been lost, or the step would have passed undisturbed.
            // The rule is then lifted, so the next step starts with a working connection.
            EXPECT_GE(station.proxy.lostCount(), 1);
            station.proxy.loseReplyWhen({});
        };

        // a quantity booked without the scale
        const QString volume = Yard::price(u"Grünschnitt "_s + yard.tag, u"intake"_s, 20, u"m³"_s);
        auto booking = station.open();
        lose(u"quantity"_s);
        // Plate 9 keeps this booking apart from the vehicle weighed in below. A quantity needs no
        // second weighing, so its record is completed at once.
        await(booking->createQuantity({.numberPlate = yard.plate(u"9"_s),
                                       .clientId = yard.clientId,
                                       .siteId = yard.siteId,
                                       .siteText = {},
                                       .materialId = volume,
                                       .quantity = 3,
                                       .expectedPrice = 20}));
        lost();
        ASSERT_EQ(kind(booking->state()), u"WeighingCompleted"_s)
            << messageOf(booking->state()).toStdString();
        // The id of the attempt is given up as soon as the record is known to be stored; kept, it
        // would be sent again with the next booking.
        EXPECT_FALSE(booking->pendingId());
        ASSERT_EQ(booking->records().size(), 1);
        EXPECT_EQ(booking->records().first().status, WeighingStatus::completed);

        // the weigh-out: its stock moves once
        const auto open = weighedIn(station, yard, yard.plate(), 13);
        auto cubit = station.open(open);
        lose(u"complete"_s);
        await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, 10.005)));
        lost();
        ASSERT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
        EXPECT_EQ(storedStatus(open.id), u"completed"_s);
        // One movement of 13 - 10 = 3 t: the program recognised the stored weigh-out and did not
        // book it again.
        EXPECT_EQ(adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(open.id)).size(), 1);
        EXPECT_NEAR(stockOf(open.id), 3, 1e-9);

        // further material on the same order: the next weighing is the one the server made
        lose(u"continue"_s);
        await(cubit->continueVisit());
        lost();
        ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
        const auto next = std::get<WeighingFormStepCompleted>(cubit->state()).record;
        // The new weighing's id was in the lost reply, so the visit has to find the record by
        // reading. The shared session below confirms that it belongs here.
        EXPECT_NE(next.id, open.id);
        EXPECT_EQ(next.status, WeighingStatus::weighedIn);
        EXPECT_EQ(next.weighingSession, storedModelOf(open.id).weighingSession);

        // a correction of the open weighing
        lose(u"amend"_s);
        // An open weighing is corrected with weigh-in values, a completed one with weigh-out
        // values; the type handed over tells which.
        await(cubit->amend(WeighingCorrection{weighIn(yard, yard.plate(), 12.5), u"Tippfehler"_s}));
        lost();
        ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
        EXPECT_EQ(storedModelOf(next.id).weightIn, 12.5);
        // The reason is added after the notes already there, so just the end of the text is
        // compared.
        EXPECT_TRUE(storedModelOf(next.id).notes.value_or(QString()).endsWith(u"Korrektur: Tippfehler"_s));

        // its cancellation
        lose(u"cancel"_s);
        await(cubit->cancel(u"Fehlwiegung"_s));
        lost();
        ASSERT_EQ(kind(cubit->state()), u"StepCompleted"_s) << messageOf(cubit->state()).toStdString();
        EXPECT_EQ(storedStatus(next.id), u"cancelled"_s);
    }
}

// A write that never reached the server fails with its own error in the condensed German form,
// never the client's dump; pressed again it goes through.
TEST(WeighingVisit, AWriteThatNeverArrivedShowsItsCondensedErrorAndCanBePressedAgain)
{
    Yard yard;
    Station station;
    const auto open = weighedIn(station, yard, yard.plate(), 13);
    auto cubit = station.open(open);
    station.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        // The proxy answers in the server's place with an empty body. The weighing read again is
        // still open, which tells the cubit that the write did not happen and its error must be
        // shown.
        if (isWeighOut(request))
            return RecordingProxy::Answer{502, {}};
        return std::nullopt;
    });
    await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, 10.005)));
    // The empty body offers no message, so the brackets hold the bare status.
    EXPECT_EQ(messageOf(cubit->state()),
              u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. (Fehler 502)"_s);
    EXPECT_EQ(storedStatus(open.id), u"weighed_in"_s);

    station.proxy.answerInstead({});
    // The same cubit with the same values, not reopened: the failed attempt left it with a record
    // that is still current on the server.
    await(cubit->completeWeighOut(open.id, weighOut(yard, 10, yard.intakePrice, 10.005)));
    EXPECT_EQ(kind(cubit->state()), u"WeighingCompleted"_s) << messageOf(cubit->state()).toStdString();
    EXPECT_EQ(adminList(u"inventory_transactions"_s, u"weighing_record = '%1'"_s.arg(open.id)).size(), 1);
}
