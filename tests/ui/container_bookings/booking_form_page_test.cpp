/*
 * Drives the booking form and its quick-entry sheets against the test server, from the default
 * values to the records that get stored. Most of the traffic passes through a recording proxy,
 * which shows what was written and can hold back chosen requests, so that answers arrive late or
 * after the data has changed. A typical test creates its records, opens a new booking, fills the
 * required fields and submits, then waits for a notice, a route or a record. Names come from
 * unique(), since the server is shared and keeps records of other tests.
 */
#include "app/routes.h"
#include "core/map/location_picker_field.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/clients/presentation/pages/client_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/cubits/container_booking_form_cubit.h"
#include "features/container_bookings/presentation/pages/container_booking_form_page.h"
#include "features/container_bookings/presentation/widgets/quick_entry_sheets.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/data/models/new_order_payload.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/offer_wizard_services.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Exists to settle the order of construction: bases are built in the order they are listed, so the
// proxy is running before RouteFixture asks for its URL. It is destroyed after RouteFixture for
// the same reason.
struct BookingProxy {
    explicit BookingProxy(TestServer &on) : proxy(QUrl(on.url())) {}
    RecordingProxy proxy;
};

// The booking routes beside the client list, signed in as a dispatcher through a recording proxy.
struct BookingRoute
    : BookingProxy,
      RouteFixture<ClientListPage, ClientRepository, ConstructionSiteRepository, VehicleRepository,
                   PricingRepository, ContainerBookingRepository, TourRepository> {
    // The same server goes to both bases: the signed-in user's client reaches it through the
    // proxy, and the records the tests prepare are made on it directly.
    BookingRoute(TestServer &on = TestServer::shared())
        : BookingProxy(on), RouteFixture({.initialLocation = u"/clients"_s,
                                          .shellRoutes = {clientsRoute(), bookingsRoute(), ordersRoute()},
                                          .clientUrl = proxy.url()},
                                         on)
    {
        // the offer saves open the new-document wizard
        registerOfferWizardServices(registry, *user.client);
    }
    // The wizard a test opened last may still be loading.
    ~BookingRoute() { waitIdle(); }

    ContainerBookingFormPage *openNew()
    {
        auto *page = open<ContainerBookingFormPage>(u"/bookings/new"_s);
        // EXPECT instead of ASSERT, because ASSERT can only be used in functions returning void.
        // After a timeout the page is still returned and the test goes on.
        EXPECT_TRUE(waitFor([page] { return page->form()->isVisibleTo(page); }, 20000));
        return page;
    }
    QList<QJsonObject> bookingWrites() const
    {
        // Collects the bodies of the booking POSTs in the order of the requests. Refused attempts
        // count as well, so one refusal followed by a success gives two entries.
        QList<QJsonObject> bodies;
        for (const auto &request : proxy.requests())
            if (request.method == "POST" &&
                request.path.startsWith("/api/collections/container_bookings/records"))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
    QStringList vehicleLabels(ContainerBookingFormPage *page) const
    {
        // Gives the labels as the dropdown holds them, including the " (belegt)" added to a truck
        // that is busy on the chosen day.
        QStringList labels;
        for (const auto &item : page->vehicleField()->items())
            labels.append(item.label);
        return labels;
    }
};

// A truck of the fleet with nothing but its name and type.
QString truckNamed(const QString &nickname, VehicleType type)
{
    VehicleFormValues values;
    values.type = type;
    values.nickname = nickname;
    return idOf(TestServer::shared().createRecord(u"vehicles"_s, vehicleFormBody(values)));
}

// Fills what a booking needs, for the client given.
void fillRequired(ContainerBookingFormPage *page, const QString &clientId)
{
    // The blanks around the street are deliberate: the form must keep them as typed, while the
    // written booking must carry "Lindenweg 4".
    Form *form = page->form();
    form->setValue(u"clientId"_s, clientId);
    form->setValue(u"street"_s, u"  Lindenweg 4 "_s);
    form->setValue(u"postalCode"_s, u"04109"_s);
    form->setValue(u"city"_s, u"Leipzig"_s);
    // The position is a field beside the form's named values and has to be set separately.
    page->locationField()->setValue(GeoPoint{51.34, 12.37});
}

} // namespace

TEST(BookingFormPageTest, OpensWithDefaultsAndRefusesAnEndBeforeTheStart)
{
    BookingRoute f;
    const QString tag = unique(u"BF"_s);
    // Street and house number are stored apart, so the copied address has to join "Ring" and "7a".
    // The client has no position.
    const QString client =
        idOf(f.server.createRecord(u"clients"_s, clientFormBody({.name = tag,
                                                                 .street = u"Ring"_s,
                                                                 .postalCode = u"04103"_s,
                                                                 .city = u"Leipzig"_s,
                                                                 .houseNumber = u"7a"_s})));
    ContainerBookingFormPage *page = f.openNew();
    Form *form = page->form();
    // Read after the page has opened; the default booking runs from today to 7 days later.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->value(u"transportAction"_s).toString(), u"anstellen"_s);
    EXPECT_EQ(form->value(u"requestedContainerType"_s).toString(), u"m7"_s);
    EXPECT_EQ(form->value(u"wasteType"_s).toString(), u"schutt"_s);
    EXPECT_EQ(form->value(u"startDate"_s).toDate(), today);
    EXPECT_EQ(form->value(u"endDate"_s).toDate(), today.addDays(7));

    // A client without a position: its address is copied, the picker stays empty.
    fillRequired(page, client);
    // Replaces the address from fillRequired() and also clears the position set there, which would
    // otherwise point to the old address.
    page->copyClientAddress();
    EXPECT_EQ(form->value(u"street"_s).toString(), u"Ring 7a"_s);
    EXPECT_EQ(form->value(u"postalCode"_s).toString(), u"04103"_s);
    EXPECT_FALSE(page->locationField()->value().has_value());
    // Set again so that the end date is the one thing left to stop the save below.
    page->locationField()->setValue(GeoPoint{51.34, 12.37});

    // The start is still today, so yesterday as the end breaks the order. The message appears on
    // the change itself, before a save is tried.
    form->setValue(u"endDate"_s, today.addDays(-1));
    EXPECT_EQ(form->field(u"endDate"_s)->errorText(), u"Enddatum liegt vor dem Startdatum"_s);
    page->submit(ContainerBookingFormPage::SaveAction::save);
    // Waits for requests to finish first, so a booking sent by mistake would already be among the
    // recorded writes.
    f.waitIdle();
    EXPECT_TRUE(f.bookingWrites().isEmpty());
    form->setValue(u"endDate"_s, today); // the same day is fine
    EXPECT_TRUE(form->field(u"endDate"_s)->errorText().isEmpty());
}

// A refused save keeps the form filled, with its lists, and the next save goes through.
TEST(BookingFormPageTest, AfterARefusedSaveTheFormSavesAgain)
{
    BookingRoute f;
    const QString tag = unique(u"BR"_s);
    // Two clients: the first is deleted after being chosen, to provoke the refusal; the second
    // lets the retry succeed.
    const QString doomed =
        idOf(f.server.createRecord(u"clients"_s, clientFormBody({.name = tag + u" weg"_s})));
    const QString kept = idOf(f.server.createRecord(u"clients"_s, clientFormBody({.name = tag + u" da"_s})));
    ContainerBookingFormPage *page = f.openNew();
    fillRequired(page, doomed);
    ASSERT_EQ(f.server.admin("DELETE", u"/api/collections/clients/records/"_s + doomed).status, 204);
    page->submit(ContainerBookingFormPage::SaveAction::save);
    // The prefix is enough, as the rest of the notice depends on the server's answer. On failure
    // the notice seen is printed.
    ASSERT_TRUE(waitFor([&] { return f.notice().startsWith(u"Fehler 400"_s); }, 15000))
        << f.notice().toStdString();
    // After the refusal the same page object is still on top, enabled and no longer busy, with the
    // street as typed and the client list still filled.
    EXPECT_TRUE(f.top<ContainerBookingFormPage>() == page);
    EXPECT_TRUE(page->form()->isEnabled());
    EXPECT_FALSE(page->saveButton()->isBusy());
    EXPECT_EQ(page->form()->value(u"street"_s).toString(), u"  Lindenweg 4 "_s);
    EXPECT_FALSE(page->clientField()->items().isEmpty());

    // Saved with the quotation: the page closes and the offer form opens for this booking.
    page->form()->setValue(u"clientId"_s, kept);
    page->submit(ContainerBookingFormPage::SaveAction::saveAndQuotation);
    // The pattern of the current route is awaited because the save has to be answered before the
    // order form opens.
    ASSERT_TRUE(waitFor([&] { return f.router->currentState().pattern == u"/orders/new"_s; }, 15000));
    EXPECT_EQ(f.top<ContainerBookingFormPage>(), nullptr);
    const auto writes = f.bookingWrites();
    // The refused attempt and the accepted one; last() is therefore the retry, with the kept
    // client and the trimmed street.
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes.last().value(u"client"_s), kept);
    EXPECT_EQ(writes.last().value(u"street"_s), u"Lindenweg 4"_s);
    // The state is held in a local variable, since the payload is read through a pointer taken
    // from it.
    const RouteState opened = f.router->currentState();
    const auto *payload = opened.payloadAs<NewOrderPayload>();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->sourceType, OfferSourceType::containerBooking);
    EXPECT_EQ(payload->documentType, DocumentType::quotation);
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
    // source fails the ASSERT below.
    const auto *source = std::any_cast<ContainerBookingModel>(&payload->source);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clientId, kept);
    EXPECT_EQ(source->status, BookingStatus::pending);
}

// The busy marks answer the day the form asks now: an answer for a day asked before that comes
// late is dropped.
TEST(BookingFormPageTest, ALateAnswerForAnEarlierDayIsDropped)
{
    BookingRoute f;
    const QString tag = unique(u"BL"_s);
    // Two trucks with one tour each on different days: whichever day's answer is applied last
    // decides which of them is marked busy.
    const QString early = truckNamed(tag + u" früh"_s, VehicleType::absetzer);
    const QString late = truckNamed(tag + u" spät"_s, VehicleType::absetzer);
    // The hold rule below matches this day as the text 2032-02-03, so the two have to be changed
    // together.
    const QDate firstDay(2032, 2, 3);
    const QDate secondDay(2032, 2, 4);
    f.server.createRecord(
        u"tours"_s,
        tourFormBody(
            {.vehicleId = early, .date = firstDay, .status = TourStatus::geplant, .notes = std::nullopt}));
    f.server.createRecord(
        u"tours"_s,
        tourFormBody(
            {.vehicleId = late, .date = secondDay, .status = TourStatus::geplant, .notes = std::nullopt}));
    ContainerBookingFormPage *page = f.openNew();

    // Holds only tour reads that name the first day. The path is decoded before the search because
    // the query travels percent-encoded.
    f.proxy.holdWhen([](const RecordedRequest &request) {
        const QString path = QUrl::fromPercentEncoding(request.path);
        return path.startsWith(u"/api/collections/tours/records"_s) && path.contains(u"2032-02-03"_s);
    });
    page->form()->setValue(u"startDate"_s, firstDay);
    // The first request must be caught by the proxy before the day changes; otherwise there might
    // be no late answer to test.
    ASSERT_TRUE(waitFor([&] { return f.proxy.heldCount() == 1; }));
    page->form()->setValue(u"startDate"_s, secondDay);
    // The second day's request is not held, so its answer comes first and marks the later truck.
    ASSERT_TRUE(
        waitFor([&] { return f.vehicleLabels(page).contains(QString(tag + u" spät (belegt)"_s)); }, 15000));
    // The rule is removed before the release, so that no further request is caught. The old answer
    // then arrives last.
    f.proxy.holdWhen({});
    f.proxy.releaseHeld();
    f.waitIdle();
    // contains() compares whole labels. Had the late answer been applied, the early truck would
    // read "(belegt)" and the late one would have lost it.
    const QStringList labels = f.vehicleLabels(page);
    EXPECT_TRUE(labels.contains(QString(tag + u" spät (belegt)"_s))) << labels.join(u", "_s).toStdString();
    EXPECT_TRUE(labels.contains(QString(tag + u" früh"_s))) << labels.join(u", "_s).toStdString();
}

// While the sheet saves it cannot be left, so the record it makes always reaches the form.
TEST(QuickEntrySheetTest, CannotBeLeftWhileItSaves)
{
    // Uses the sheet on a bare window with a client of its own, without booking page or proxy.
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    auto clients = std::make_shared<ClientRepository>(*office);
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto *sheet =
        new CreateClientSheet(&window, std::make_shared<ClientFormCubit>(clients), MapSettings::fromBuild());
    // Becomes null by itself when the sheet is deleted, so the test can wait for that without
    // touching a dead pointer.
    QPointer<CreateClientSheet> alive(sheet);
    // Empty means not answered yet, which differs from an answer of false.
    std::optional<bool> answer;
    std::optional<ClientModel> created;
    // The record is copied inside the slot because the sheet may be gone by the time the test
    // reads it.
    QObject::connect(sheet, &QuickEntrySheet::answered, &window, [&, sheet](bool saved) {
        answer = saved;
        created = sheet->created(); // the sheet goes once it has answered
    });
    sheet->open();
    const QString name = unique(u"Schnell "_s);
    Form *form = sheet->form();
    // Leading blanks in the name, and nothing but blanks in the two optional fields, show that
    // values are trimmed before they are stored.
    form->setValue(u"name"_s, QString(u"  "_s + name));
    form->setValue(u"street"_s, u"Gasse 2"_s);
    form->setValue(u"postalCode"_s, u"04109"_s);
    form->setValue(u"city"_s, u"Leipzig"_s);
    form->setValue(u"ortsteil"_s, u"   "_s);
    form->setValue(u"phone"_s, u"   "_s);

    sheet->save(); // no position yet: nothing goes out
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_EQ(sheet->locationField()->errorText(), u"Bitte wählen Sie einen Standort aus"_s);
    sheet->locationField()->setValue(GeoPoint{51.3, 12.4});

    // The state is checked right after the call: the reply cannot be handled before the event loop
    // runs again, so the sheet must still be saving.
    sheet->save();
    ASSERT_TRUE(sheet->isSaving());
    EXPECT_TRUE(sheet->saveButton()->isBusy());
    EXPECT_FALSE(sheet->form()->isEnabled());
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    // Escape, reject() and close() are three separate ways out of a dialog, and each must be
    // ignored while the save runs.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->reject();
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    // No answer may have been given either, or the caller would go on without the new record.
    EXPECT_FALSE(answer.has_value());

    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 15000));
    EXPECT_TRUE(*answer);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->name, name);
    EXPECT_EQ(created->ortsteil, u""_s);
    EXPECT_TRUE(created->phone.isEmpty());
    EXPECT_FALSE(created->isCompany);
    // The sheet deletes itself some time after answering, hence a second wait.
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    // Lets requests still under way finish before the client and its repository go out of scope.
    waitFor([&] { return office->pendingRequests() == 0; });
}

// The filing runs after the page has closed; when it fails, the window says so.
TEST(BookingFormPageTest, AFailedFilingIsToldInTheWindow)
{
    BookingRoute f;
    const QString tag = unique(u"BT"_s);
    const QString client = idOf(f.server.createRecord(u"clients"_s, clientFormBody({.name = tag})));
    // The vehicle is what turns the saved booking into a tour to be planned; a booking without one
    // would not test the filing.
    const QString truck = truckNamed(tag, VehicleType::abroller);
    ContainerBookingFormPage *page = f.openNew();
    fillRequired(page, client);
    page->form()->setValue(u"startDate"_s, QDate(2033, 1, 10));
    page->form()->setValue(u"endDate"_s, QDate(2033, 1, 12));
    page->form()->setValue(u"vehicleId"_s, truck);
    // Changing dates and vehicle starts reads of their own. They are let through first, so the
    // hold rule meets just the filing.
    f.waitIdle();

    // The filing's first read waits until the truck is gone, so its tour cannot be made.
    f.proxy.holdWhen([](const RecordedRequest &request) {
        // Two conditions single out the read: the tour_steps collection and a filter on the
        // booking, recognised in the decoded path.
        return request.path.startsWith("/api/collections/tour_steps/records") &&
               QUrl::fromPercentEncoding(request.path).contains(u"booking ="_s);
    });
    page->submit(ContainerBookingFormPage::SaveAction::save);
    // One held request proves that the booking was saved and the filing has begun. The page is
    // already gone at this point, so an error can no longer be shown in it.
    ASSERT_TRUE(waitFor([&] { return f.proxy.heldCount() == 1; }, 15000));
    EXPECT_EQ(f.top<ContainerBookingFormPage>(), nullptr);
    // Deleted while the filing waits, so the tour it then tries to create refers to a missing
    // vehicle.
    ASSERT_EQ(f.server.admin("DELETE", u"/api/collections/vehicles/records/"_s + truck).status, 204);
    f.proxy.holdWhen({});
    f.proxy.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return f.notice().startsWith(u"Tourplanung fehlgeschlagen: "_s); }, 20000))
        << f.notice().toStdString();
    // The kind is read from the window, which outlives the closed page.
    EXPECT_EQ(Notices::currentKind(&f.window), NoticeKind::Error);
}

// The form's "+" buttons open the sheets on cubits of their own; what they save is chosen in the
// form, and the new site belongs to the client the form had.
TEST(QuickEntrySheetTest, TheFormsButtonsSaveANewClientAndSiteIntoTheForm)
{
    BookingRoute f;
    ContainerBookingFormPage *page = f.openNew();
    const QString tag = unique(u"Neu "_s);

    page->addClientButton()->click();
    CreateClientSheet *client = nullptr;
    // The sheet is a child of the page, so findChild() can find it. The lambda stores the pointer
    // as it tests it, and the ASSERT keeps a null from being used.
    ASSERT_TRUE(waitFor([&] { return (client = page->findChild<CreateClientSheet *>()) != nullptr; }));
    client->form()->setValue(u"name"_s, tag);
    client->form()->setValue(u"street"_s, u"Gasse 2"_s);
    client->form()->setValue(u"postalCode"_s, u"04109"_s);
    client->form()->setValue(u"city"_s, u"Leipzig"_s);
    client->locationField()->setValue(GeoPoint{51.3, 12.4});
    client->save();
    // The client field was empty before, so a value in it means that the sheet has saved and the
    // form has chosen the new record.
    ASSERT_TRUE(waitFor([&] { return !page->form()->value(u"clientId"_s).toString().isEmpty(); }, 15000));
    const QString clientId = page->form()->value(u"clientId"_s).toString();
    // Reads the record back from the server: a value in the form alone would not prove that it was
    // stored under this name.
    EXPECT_EQ(ClientModel::fromRecord(pb::RecordModel(f.server.getRecord(u"clients"_s, clientId))).name, tag);

    page->addSiteButton()->click();
    CreateSiteSheet *site = nullptr;
    ASSERT_TRUE(waitFor([&] { return (site = page->findChild<CreateSiteSheet *>()) != nullptr; }));
    // The list of responsible users loads after the sheet opens; first() further down needs at
    // least one entry.
    ASSERT_TRUE(waitFor([&] { return !site->responsibleField()->items().isEmpty(); }, 15000));
    // The client chosen in the form is already set in the sheet, so the test does not pick it
    // again.
    EXPECT_EQ(site->form()->value(u"clientId"_s).toString(), clientId);
    site->form()->setValue(u"nickname"_s, tag);
    site->form()->setValue(u"street"_s, u"Gasse 3"_s);
    site->form()->setValue(u"postalCode"_s, u"04109"_s);
    site->form()->setValue(u"city"_s, u"Leipzig"_s);
    site->form()->setValue(u"responsibleUserId"_s, site->responsibleField()->items().first().value);
    site->locationField()->setValue(GeoPoint{51.31, 12.41});
    site->save();
    // As with the client, the filled field shows that the new site was saved and taken over by the
    // form.
    ASSERT_TRUE(
        waitFor([&] { return !page->form()->value(u"constructionSiteId"_s).toString().isEmpty(); }, 15000));
    const QString siteId = page->form()->value(u"constructionSiteId"_s).toString();
    // The stored site is checked for its client as well, which proves that the link was written
    // and not merely shown in the sheet.
    const auto stored = ConstructionSiteModel::fromRecord(
        pb::RecordModel(f.server.getRecord(u"construction_sites"_s, siteId)));
    EXPECT_EQ(stored.nickname, tag);
    EXPECT_EQ(stored.clientId, clientId);
}
