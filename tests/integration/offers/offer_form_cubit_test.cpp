/*
 * Checks how the offer form's state holder turns tours, bookings and rentals into line items, and
 * how it saves and transfers the finished offer. A wizard signs in one user and wires the holder
 * to its repositories. The tests write fixtures straight to a shared record server, wait for a
 * holder call to end and then compare the returned lines, the current state or the stored records.
 * The two retry tests send the wizard's traffic through a proxy that refuses one chosen request.
 * As the server is shared, names and postal codes are made unique.
 */
#include "features/articles/data/repositories/article_repository.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "support/recording_proxy.h"
#include "support/seed_offers.h"
#include "support/signed_in_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The wizard's holder on one signed-in client, with every repository it is given at start-up.
struct Wizard {
    // With a proxy's address the wizard's requests go through that proxy; the tests that need no
    // recording leave the address empty.
    explicit Wizard(QUrl url = {})
        : office(u"dispatcher"_s, TestServer::shared(), url),
          api(std::make_shared<InvoiceNinjaApiService>(*office)),
          prices(std::make_shared<PricingRepository>(*office)),
          offers(std::make_shared<OfferRepository>(*office)),
          cubit(std::make_shared<OfferFormCubit>(offers, std::make_shared<ClientRepository>(*office),
                                                 std::make_shared<ConstructionSiteRepository>(*office),
                                                 std::make_shared<ArticleRepository>(*office),
                                                 std::make_shared<InvoiceNinjaClientRepository>(api, *office),
                                                 std::make_shared<InvoiceNinjaDocumentRepository>(api),
                                                 prices, std::make_shared<TourRepository>(*office),
                                                 std::make_shared<ContainerBookingRepository>(*office),
                                                 std::make_shared<EquipmentRentalRepository>(*office)))
    {
    }
    // Closes the holder, then waits up to 15 seconds for open requests. A proxy passed in by
    // address has to be declared before the wizard, so that it is still there during this wait.
    ~Wizard()
    {
        cubit->close();
        waitFor([this] { return office->pendingRequests() == 0; }, 15000);
    }

    // Empty unless the current state is an error, so it can be printed after any call.
    QString errorText() const
    {
        const auto *error = std::get_if<OfferFormError>(&cubit->state());
        return error ? error->message : QString();
    }
    // Reads the id from the current state, which the next call replaces. Take it before saving
    // again. An empty result means the last save did not succeed, and errorText() then gives the
    // reason.
    QString savedId() const
    {
        const auto *success = std::get_if<OfferFormSuccess>(&cubit->state());
        return success ? success->offerId : QString();
    }

    // The declaration order is the construction order: the constructor uses office for all the
    // others, and api, prices and offers for the holder.
    SignedInClient office;
    std::shared_ptr<InvoiceNinjaApiService> api;
    std::shared_ptr<PricingRepository> prices;
    std::shared_ptr<OfferRepository> offers;
    std::shared_ptr<OfferFormCubit> cubit;
};

QString createTruck(double hourlyRate)
{
    return idOf(TestServer::shared().createRecord(
        u"truck_configurations"_s,
        truckConfigurationFormBody({.name = unique(u"LKW "_s), .hourlyRate = hourlyRate})));
}

// Built in memory and not stored. Without a truck id it stands for a vehicle that has no hourly
// rate to offer.
VehicleModel vehicleWith(const std::optional<QString> &truckId)
{
    VehicleModel vehicle;
    vehicle.id = u"v1"_s;
    vehicle.nickname = u"Atego"_s;
    vehicle.truckConfigurationId = truckId;
    return vehicle;
}

// A place of its own in the shared price list, under a postal code no other test uses, with
// prices for skips only: placing, collecting and their tolls.
QString createPlace(const QString &city, double placing, double collecting, double placingToll,
                    double collectingToll = 0)
{
    LocationPriceFormValues place;
    place.cityName = city;
    // The postal code is cut to nine characters at most and returned, as it is the key by which a
    // stop or booking finds these prices.
    place.postalCode = unique(u"P"_s).right(9);
    place.muldeAnstellen = placing;
    place.muldeAbholenTauschen = collecting;
    place.mautMuldeAnstellen = placingToll;
    place.mautMuldeAbholenTauschen = collectingToll;
    TestServer::shared().createRecord(u"location_prices"_s, locationPriceFormBody(place));
    return place.postalCode;
}

TourStepModel stop(const QString &id, TourStepAction action, const QString &postalCode,
                   std::optional<ContainerStructureType> type, std::optional<double> hours = {})
{
    TourStepModel step;
    step.id = id;
    step.action = action;
    step.siteName = QString(u"Baustelle "_s + id);
    step.siteCity = u"Musterstadt"_s;
    // An empty argument becomes a missing postal code, not an empty one, which is how a stop
    // without a site is made.
    step.sitePostalCode = postalCode.isEmpty() ? std::nullopt : std::optional<QString>(postalCode);
    step.containerIdentifier = QString(u"C-"_s + id);
    step.containerType = type;
    step.estimatedHours = hours;
    return step;
}

// A line item cut down to what the pricing tests compare. Equality is exact, also for the numbers,
// so expected values have to be written as the code computes them.
struct Line {
    QString name;
    double quantity;
    QString unit;
    double price;
    bool operator==(const Line &) const = default;
};

QList<Line> linesOf(const QList<LineItemModel> &lines)
{
    QList<Line> result;
    for (const auto &line : lines) {
        // The tax rate is not part of Line, so it is checked here for every generated line. The
        // description is dropped as well; a test that cares for it has to look at the original
        // item.
        EXPECT_EQ(line.taxRate, 19) << line.name.toStdString();
        result.append({line.name, line.quantity, line.unitName, line.unitPriceNet});
    }
    return result;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line.
// It makes a failed comparison readable.
void PrintTo(const Line &line, std::ostream *out)
{
    *out << line.name.toStdString() << " " << line.quantity << " " << line.unit.toStdString() << " "
         << line.price;
}

QString createClient()
{
    ClientFormValues client;
    client.name = unique(u"Kunde "_s);
    client.city = u"Musterstadt"_s;
    return idOf(TestServer::shared().createRecord(u"clients"_s, clientFormBody(client)));
}

// Fills in the fields every save here needs. Document type, source and title keep their defaults
// unless a test sets them.
OfferFormInput inputFor(const QString &clientId, QList<LineItemModel> lines)
{
    OfferFormInput input;
    input.clientId = clientId;
    input.lines = std::move(lines);
    input.voucherDate = QDate(2026, 3, 14);
    return input;
}

} // namespace

// For each stop the price list of its postal code comes first; if the place has no entry, the
// estimated hours times the truck's rate are used.
TEST(OfferFormCubit, TourStopsArePricedFromThePlaceOrTheTrucksHours)
{
    Wizard wizard;
    const QString priced = createPlace(u"Musterstadt"_s, 120, 110, 8.5, 7.25);
    // No price record is made for this code, which sends stops c and d to the hourly calculation.
    const QString unpriced = unique(u"U"_s).right(9);
    const QString truck = createTruck(90);

    TourModel tour;
    tour.vehicle = vehicleWith(truck);
    // One stop for each way through the pricing: a and b have a priced place, c has hours, d has
    // none, e lacks the postal code and f the container type.
    tour.steps = {
        stop(u"a"_s, TourStepAction::containerBringen, priced, ContainerStructureType::m7),
        stop(u"b"_s, TourStepAction::containerHolen, priced, ContainerStructureType::m7),
        stop(u"c"_s, TourStepAction::containerBringen, unpriced, ContainerStructureType::m7, 2.5),
        stop(u"d"_s, TourStepAction::containerBringen, unpriced, ContainerStructureType::m7),
        stop(u"e"_s, TourStepAction::containerBringen, QString(), ContainerStructureType::m7),
        stop(u"f"_s, TourStepAction::containerBringen, priced, std::nullopt),
    };
    const auto lines = await(wizard.cubit->generateFromTour(tour));
    // The descriptions come from the model, so the test does not depend on their wording.
    const QString a = tour.steps[0].actionDescription();
    const QString b = tour.steps[1].actionDescription();
    // The lines follow the order of the stops, each toll right after its own. Stop c costs 2.5 h ×
    // 90 = 225; stop d has no hours and stays in the list at 0, to be priced by hand or removed.
    EXPECT_EQ(linesOf(lines), (QList<Line>{
                                  {a, 1, u"Pauschale"_s, 120},
                                  {u"Maut - "_s + a, 1, u"Pauschale"_s, 8.5},
                                  {b, 1, u"Pauschale"_s, 110},
                                  {u"Maut - "_s + b, 1, u"Pauschale"_s, 7.25},
                                  {tour.steps[2].actionDescription(), 1, u"Pauschale"_s, 225},
                                  {tour.steps[3].actionDescription(), 1, u"Pauschale"_s, 0},
                              }))
        << "stops without site or container are left out; no hours price 0 without a toll line";

    TourModel noTruck = tour;
    noTruck.vehicle.reset();
    noTruck.steps = {tour.steps[2]};
    // Stop c again, with its 2.5 hours but no rate to multiply them by: the line is kept at 0.
    EXPECT_EQ(linesOf(await(wizard.cubit->generateFromTour(noTruck))),
              (QList<Line>{{tour.steps[2].actionDescription(), 1, u"Pauschale"_s, 0}}));
    // Stops that lack the postal code or the container type give no line at all, in contrast to
    // the line at 0 above.
    TourModel unpriceable;
    unpriceable.steps = {tour.steps[4], tour.steps[5]};
    EXPECT_TRUE(await(wizard.cubit->generateFromTour(unpriceable)).isEmpty());
}

// A booking differs from a tour stop in two ways: a priced place is charged for placing and
// collecting together, and when no price or rate can be found there is no line instead of one at
// 0.
TEST(OfferFormCubit, BookingsTakeThePlacesPricesOrTheTrucksHourlyRate)
{
    Wizard wizard;
    // The toll for collecting keeps its default of 0, which is why the first case expects a toll
    // line for placing (4) but none for the pickup.
    const QString skipsOnly = createPlace(u"Nordheim"_s, 95, 85, 4);
    const QString truck = createTruck(95);
    const QString label7 = displayName(ContainerStructureType::m7);
    const QString labelRolloff = displayName(ContainerStructureType::c15);

    auto booking = [](ContainerStructureType type, const QString &postalCode,
                      std::optional<VehicleModel> vehicle) {
        ContainerBookingModel model;
        model.id = u"b1"_s;
        model.requestedContainerType = type;
        // The first case bills placing and pickup even with this action set, so the action does
        // not select the prices.
        model.transportAction = ContainerTransportAction::tauschen; // plays no part
        model.city = u"Nordheim"_s;
        model.postalCode = postalCode;
        // Both the id and the expanded vehicle are set, as the truck's configuration hangs on the
        // vehicle and not on the booking.
        if (vehicle) {
            model.vehicleId = vehicle->id;
            model.vehicle = vehicle;
        }
        return model;
    };
    const QString nowhere = unique(u"N"_s).right(9);
    // The deciding question is whether the postal code has an entry. If so, its prices apply even
    // where they are missing for the container type; the truck's rate of 95 comes in only where
    // there is no entry.
    const struct {
        const char *what;
        ContainerBookingModel booking;
        QList<Line> expected;
    } cases[] = {
        {"priced place: placing, its toll, pickup",
         booking(ContainerStructureType::m7, skipsOnly, vehicleWith(truck)),
         {{label7 + u" anstellen - Nordheim"_s, 1, u"Pauschale"_s, 95},
          {u"Maut - "_s + label7 + u" anstellen"_s, 1, u"Pauschale"_s, 4},
          {label7 + u" abholen - Nordheim"_s, 1, u"Pauschale"_s, 85}}},
        {"priced place without this category: nothing, not even hours",
         booking(ContainerStructureType::c15, skipsOnly, vehicleWith(truck)),
         {}},
        {"no place: the truck's hourly rate",
         booking(ContainerStructureType::c15, nowhere, vehicleWith(truck)),
         {{labelRolloff + u" Transport - Stundenbasiert"_s, 1, u"Stunde"_s, 95}}},
        {"no place, no vehicle", booking(ContainerStructureType::c15, nowhere, std::nullopt), {}},
        {"no place, vehicle without truck",
         booking(ContainerStructureType::c15, nowhere, vehicleWith(std::nullopt)),
         {}},
        {"no place, unknown truck",
         booking(ContainerStructureType::c15, nowhere, vehicleWith(u"unknowntruck123"_s)),
         {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(linesOf(await(wizard.cubit->generateFromBooking(c.booking))), c.expected) << c.what;

    // linesOf() leaves out the description, so the hourly case is generated once more to check it.
    // The index depends on the order of the table above.
    const auto hourly = await(wizard.cubit->generateFromBooking(cases[2].booking));
    ASSERT_EQ(hourly.size(), 1);
    EXPECT_EQ(hourly.first().description, u"Abrechnung nach Aufwand"_s);
}

// The days are the difference between the two dates, with a minimum of one: 4 May to 7 May is 3
// days, the same day is 0 and becomes 1, and an end two days earlier is -2 and becomes 1 as well.
TEST(OfferFormCubit, RentalsBillWholeDaysAtTheDailyRate)
{
    Wizard wizard;
    // Without equipment the model has just the requested category, whose display name then takes
    // the place of the machine's name in the line.
    auto rental = [](QDate start, QDate end, std::optional<double> rate, bool withEquipment) {
        EquipmentRentalModel model;
        model.startDate = start;
        model.endDate = end;
        model.dailyRate = rate;
        model.requestedCategory = EquipmentCategory::minibagger;
        if (withEquipment) {
            EquipmentModel equipment;
            equipment.name = u"Kubota KX019"_s;
            model.equipment = equipment;
        }
        return model;
    };
    const QDate day(2026, 5, 4);
    const QString category = displayName(EquipmentCategory::minibagger);
    const struct {
        const char *what;
        EquipmentRentalModel rental;
        QList<Line> expected;
    } cases[] = {
        {"same day counts one", rental(day, day, 150, true), {{u"Miete Kubota KX019"_s, 1, u"Tag"_s, 150}}},
        {"three days", rental(day, day.addDays(3), 150, true), {{u"Miete Kubota KX019"_s, 3, u"Tag"_s, 150}}},
        {"without equipment the category",
         rental(day, day.addDays(2), 80.5, false),
         {{u"Miete "_s + category, 2, u"Tag"_s, 80.5}}},
        {"end before start still one day",
         rental(day, day.addDays(-2), 80, true),
         {{u"Miete Kubota KX019"_s, 1, u"Tag"_s, 80}}},
        {"no rate", rental(day, day.addDays(3), std::nullopt, true), {}},
        {"rate 0", rental(day, day.addDays(3), 0, true), {}},
    };
    // Unlike the other two generators this one returns its lines directly, so there is nothing to
    // await. A rate of 0 is treated like a missing one and gives no line.
    for (const auto &c : cases)
        EXPECT_EQ(linesOf(wizard.cubit->generateFromRental(c.rental)), c.expected) << c.what;
}

// A saved draft names its source, and for bookings and rentals the source record lists the offer
// in return. Both directions are checked, as the save writes them in separate steps.
TEST(OfferFormCubit, DraftsRecordTheirOneSourceAndItsLink)
{
    Wizard wizard;
    auto &server = TestServer::shared();
    const QString client = createClient();
    const QString bookingId = idOf(server.createRecord(
        u"container_bookings"_s, containerBookingFormBody({.clientId = client, .city = u"Nordheim"_s})));
    EquipmentRentalFormValues rental;
    rental.clientId = client;
    rental.city = u"Nordheim"_s;
    const QString rentalId =
        idOf(server.createRecord(u"equipment_rentals"_s, equipmentRentalFormBody(rental)));
    TourFormValues tour;
    tour.date = QDate(2026, 3, 14);
    const QString tourId = idOf(server.createRecord(u"tours"_s, tourFormBody(tour)));

    // Two rates, so the totals show that tax is taken per line: net 2 × 100 + 50 = 250, tax 38 +
    // 3.5, gross 291.5.
    const QList<LineItemModel> lines{{u"a"_s, std::nullopt, 2, u"Stk"_s, 100, 19},
                                     {u"b"_s, u"mit Text"_s, 1, u"Stk"_s, 50, 7}};
    const struct {
        OfferSourceType type;
        QString id;
        QString collection; // where the link is kept; tours keep none
    } sources[] = {
        {OfferSourceType::containerBooking, bookingId, u"container_bookings"_s},
        {OfferSourceType::equipmentRental, rentalId, u"equipment_rentals"_s},
        {OfferSourceType::tours, tourId, QString()},
    };
    for (const auto &source : sources) {
        OfferFormInput input = inputFor(client, lines);
        input.sourceType = source.type;
        input.source = OfferFormSource{source.type, source.id};
        input.title = u"Entwurf"_s;
        await(wizard.cubit->saveDraft(input));
        const QString offerId = wizard.savedId();
        // Ends the test with the holder's message if the save failed, since the lookups below need
        // a real id.
        ASSERT_FALSE(offerId.isEmpty()) << wizard.errorText().toStdString();

        const OfferModel record = storedOffer(server, offerId);
        EXPECT_EQ(record.sourceId, source.id);
        EXPECT_EQ(record.sourceType, source.type);
        EXPECT_EQ(record.status, OfferStatus::draft);
        EXPECT_EQ(record.invoiceNinjaId, std::nullopt);
        EXPECT_EQ(record.totalNet, 250);
        EXPECT_EQ(record.totalGross, 291.5);
        EXPECT_EQ(record.voucherDate.date(), QDate(2026, 3, 14));
        EXPECT_EQ(record.lineItems.size(), 2);
        EXPECT_EQ(record.constructionSite, std::nullopt);
        // Tours have an empty collection name in the table, so there is no link to look up for
        // them.
        if (!source.collection.isEmpty()) {
            EXPECT_EQ(storedOfferLinks(server, source.collection, source.id), QStringList{offerId});
        }
    }

    // A second document of the same booking joins the first link; several sources record none.
    OfferFormInput second = inputFor(client, lines);
    second.source = OfferFormSource{OfferSourceType::containerBooking, bookingId};
    await(wizard.cubit->saveDraft(second));
    const QString secondId = wizard.savedId();
    // The link is a list that grows: the first offer's id must survive the second save.
    EXPECT_EQ(storedOfferLinks(server, u"container_bookings"_s, bookingId).size(), 2);
    EXPECT_TRUE(storedOfferLinks(server, u"container_bookings"_s, bookingId).contains(secondId));

    OfferFormInput combined = inputFor(client, lines);
    // The type is combined and no source is given, so the stored source id has to be missing and
    // not empty.
    combined.sourceType = OfferSourceType::combined;
    await(wizard.cubit->saveDraft(combined));
    EXPECT_EQ(storedOffer(server, wizard.savedId()).sourceId, std::nullopt);
}

// Saving takes two steps, creating the offer and then linking the source. The second is refused
// once, so the retry has to continue with the offer already made.
TEST(OfferFormCubit, AFailedSaveKeepsTheListsAndARetryMakesOneRecord)
{
    auto &server = TestServer::shared();
    // Declared before the wizard and so destroyed after it, which keeps the wizard's last requests
    // served.
    RecordingProxy proxy(QUrl(server.url()));
    Wizard wizard(proxy.url());
    const QString client = createClient();
    const QString bookingId = idOf(server.createRecord(
        u"container_bookings"_s, containerBookingFormBody({.clientId = client, .city = u"Nordheim"_s})));

    await(wizard.cubit->loadData());
    ASSERT_TRUE(std::holds_alternative<OfferFormInitial>(wizard.cubit->state()))
        << wizard.errorText().toStdString();
    // A copy, not a reference, so that later changes to the holder's lists would show up in the
    // comparison.
    const OfferFormLists loaded = wizard.cubit->lists();
    // The client and booking created above must be in the lists; two empty lists would compare
    // equal and prove nothing.
    ASSERT_FALSE(loaded.clients.isEmpty());
    ASSERT_FALSE(loaded.bookings.isEmpty());

    // The record is made, but linking it to the booking is refused once.
    int linkRefusals = 1;
    // The condition picks the link write alone. Creating the offer passes, which puts the holder
    // in the half-finished state this test needs.
    proxy.answerInstead(
        [&linkRefusals](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
            if (request.method == "PATCH" && request.path.contains("/collections/container_bookings/") &&
                linkRefusals > 0) {
                --linkRefusals;
                return RecordingProxy::Answer{
                    400, R"({"code":400,"message":"Vorübergehend nicht möglich.","data":{}})"};
            }
            return std::nullopt;
        });
    OfferFormInput input = inputFor(client, {{u"a"_s, std::nullopt, 1, u"Stk"_s, 10, 19}});
    input.source = OfferFormSource{OfferSourceType::containerBooking, bookingId};
    await(wizard.cubit->saveDraft(input));
    EXPECT_EQ(wizard.errorText(), u"Vorübergehend nicht möglich."_s);
    EXPECT_EQ(wizard.cubit->lists(), loaded) << "the lists stay for the next attempt";

    // The same input is passed unchanged, so the holder can treat this call as a continuation of
    // the failed one.
    await(wizard.cubit->saveDraft(input));
    const QString offerId = wizard.savedId();
    ASSERT_FALSE(offerId.isEmpty()) << wizard.errorText().toStdString();
    // The creating requests are counted at the proxy, since the first attempt's offer would be
    // easy to overlook when looking at the final record alone.
    int creates = 0;
    for (const auto &request : proxy.requests())
        if (request.method == "POST" && request.path.contains("/collections/offers/records"))
            ++creates;
    EXPECT_EQ(creates, 1) << "the retry only links the record made before";
    EXPECT_EQ(storedOfferLinks(server, u"container_bookings"_s, bookingId), QStringList{offerId});

    // A refused record (unknown client) leaves the lists too.
    await(wizard.cubit->saveDraft(inputFor(u"nosuchclient123"_s, input.lines)));
    EXPECT_FALSE(wizard.errorText().isEmpty());
    // A refusal by the server itself must leave the lists as they were, just like the answer made
    // up by the proxy.
    EXPECT_EQ(wizard.cubit->lists(), loaded);
}

// The transfer makes the service's document first and the offer record second. Refusing the record
// once leaves a document without an offer, which the retry has to pick up.
TEST(OfferFormCubit, ARetriedTransferMakesOneServiceDocument)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    Wizard wizard(proxy.url());
    const QString client = createClient();

    int refusals = 1;
    // Matches the creation of the offer record; requests to the invoicing routes pass, so the
    // first attempt gets its document.
    proxy.answerInstead([&refusals](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.method == "POST" && request.path.contains("/collections/offers/records") &&
            refusals > 0) {
            --refusals;
            return RecordingProxy::Answer{
                400, R"({"code":400,"message":"Vorübergehend nicht möglich.","data":{}})"};
        }
        return std::nullopt;
    });
    OfferFormInput input = inputFor(client, {{u"Bagger"_s, std::nullopt, 2, u"Stunde"_s, 95, 19}});
    input.documentType = DocumentType::invoice;
    input.title = u"Rechnung"_s;
    await(wizard.cubit->saveAndSync(input));
    EXPECT_EQ(wizard.errorText(), u"Vorübergehend nicht möglich."_s);
    await(wizard.cubit->saveAndSync(input));
    const QString offerId = wizard.savedId();
    ASSERT_FALSE(offerId.isEmpty()) << wizard.errorText().toStdString();

    // Requests for the client go to the same group of routes and are left out. One document
    // request in two attempts shows that the holder remembered the first result and did not send
    // it again.
    int documents = 0;
    for (const auto &request : proxy.requests())
        if (request.method == "POST" && request.path.contains("/api/brantel/ninja/") &&
            !request.path.contains("/clients"))
            ++documents;
    EXPECT_EQ(documents, 1) << "the retry uses the document the first attempt made";
    const OfferModel record = storedOffer(server, offerId);
    // A transferred offer is stored as open at once, while saveDraft() leaves it a draft.
    EXPECT_EQ(record.status, OfferStatus::open);
    EXPECT_TRUE(record.invoiceNinjaId.has_value());
    EXPECT_TRUE(ClientModel::fromRecord(pb::RecordModel(server.getRecord(u"clients"_s, client)))
                    .invoiceNinjaClientId.has_value());
}
