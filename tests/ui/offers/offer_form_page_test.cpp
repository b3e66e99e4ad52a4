/*
 * Walks the offer wizard through a real route against the test server and checks both what the
 * page shows and what ends up stored. A fixture opens the wizard page above the orders list with a
 * payload, then a test drives it through its own buttons and fields, from step 0 (sources) over 1
 * (lines) and 2 (details) to 3 (review). Client lists and source lines arrive asynchronously, so a
 * test waits for them before it reads fields or picks by index. The tests share one server, which
 * is why they give their records unique names and look them up by id.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/segmented_button.h"
#include "features/offers/presentation/pages/offer_form_page.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "support/offer_wizard_services.h"
#include "support/orders_route.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"
#include "support/seed.h"
#include "support/seed_offers.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// One repository here; the registration helper adds the rest.
using Base = RouteFixture<QWidget, OfferRepository>;

// The orders routes with the wizard's repositories, at /orders; the wizard is pushed on top.
struct Wizard : Base {
    // An empty url is handed on as it is; a test that wants to intercept traffic passes its
    // proxy's url instead. The registry and the user belong to the base, so the wizard's
    // repositories can only be registered in the body, once the base exists.
    explicit Wizard(QUrl url = {}) : Base(ordersRouteOptions(u"dispatcher"_s, url))
    {
        // A function-local static runs its initializer once, so the theme is applied for the first
        // wizard of the process and skipped for later ones.
        static const bool themed = [] {
            AppTheme::apply(*qApp);
            return true;
        }();
        Q_UNUSED(themed);
        registerOfferWizardServices(registry, *user.client);
    }
    // Runs before the base is torn down, so pending work can finish while the window, the registry
    // and the client still exist.
    ~Wizard() { waitIdle(); }

    // EXPECT_TRUE records a failure but doesn't stop the test, so the result can be null and
    // callers assert it before use.
    OfferFormPage *openWith(NewOrderPayload payload)
    {
        OfferFormPage *page = open<OfferFormPage>(u"/orders/new"_s, std::move(payload));
        EXPECT_TRUE(page);
        return page;
    }
    // Until the lists are in (or failed).
    bool loaded(OfferFormPage *page)
    {
        // A filled client field is the sign that loading is over. It needs at least one client on
        // the server, so the tests create theirs before opening the page.
        return waitFor([page] { return page->clientField()->items().size() > 0; }, 20000);
    }

    // The member hides the free function of the same name, hence the qualified call. The callback
    // gets a width and checks that no label is cut off there, so long texts in the test data
    // matter.
    void shoot(const QString &name)
    {
        testsupport::shoot(window, u"offer_form_"_s + name, nullptr, [this, &name](int width) {
            EXPECT_EQ(cutLabels(&window), QStringList()) << name.toStdString() << " at " << width;
        });
    }
};

ClientModel createClient(const QString &name)
{
    ClientFormValues client;
    client.name = name;
    client.city = u"Nordheim"_s;
    return seed<ClientModel>(TestServer::shared(), u"clients"_s, clientFormBody(client));
}

QStringList names(const QList<LineItemModel> &lines)
{
    QStringList result;
    for (const auto &line : lines)
        result.append(line.name);
    return result;
}

OfferModel newestOfferOf(const QString &clientId)
{
    // Sorting by descending creation time puts the newest offer first. The %3D is an encoded
    // equals sign: it belongs to the filter expression, not to the query string's own syntax. With
    // no match, first() yields an undefined value and the model is built from an empty object, so
    // the caller's comparisons fail instead of the lookup.
    const auto reply = TestServer::shared().admin(
        "GET", u"/api/collections/offers/records?sort=-created&filter=client%3D'"_s + clientId + u"'"_s);
    return OfferModel::fromRecord(
        pb::RecordModel(reply.object().value(u"items"_s).toArray().first().toObject()));
}

} // namespace

TEST(OfferFormPageTest, ABookingBecomesAnOrderConfirmationThatRecordsItsSource)
{
    Wizard wizard;
    auto &server = wizard.server;
    const ClientModel client = createClient(unique(u"Baufirma Sonnenschein mit langem Namen "_s));
    const QString clientId = client.id;
    // right(9) keeps at most the last nine characters. The price row and the booking share this
    // code, which ties the booking to the prices below.
    const QString postalCode = unique(u"B"_s).right(9);
    LocationPriceFormValues place;
    place.cityName = u"Nordheim"_s;
    place.postalCode = postalCode;
    // These two prices become the two lines of the order: 95 + 85 gives the net total of 180
    // checked at the end.
    place.muldeAnstellen = 95;
    place.muldeAbholenTauschen = 85;
    server.createRecord(u"location_prices"_s, locationPriceFormBody(place));
    const QString bookingId = idOf(
        server.createRecord(u"container_bookings"_s,
                            containerBookingFormBody({.clientId = clientId,
                                                      .requestedContainerType = ContainerStructureType::m7,
                                                      .postalCode = postalCode,
                                                      .city = u"Nordheim"_s})));
    // The payload carries a model, not an id, so the stored booking is rebuilt here by hand. Its
    // fields have to agree with the record created above, because the saved offer is later
    // compared with that record's id.
    ContainerBookingModel booking;
    booking.id = bookingId;
    booking.clientId = clientId;
    booking.client = client;
    booking.requestedContainerType = ContainerStructureType::m7;
    booking.city = u"Nordheim"_s;
    booking.postalCode = postalCode;

    OfferFormPage *page = wizard.openWith(
        NewOrderPayload{OfferSourceType::containerBooking, booking, DocumentType::orderConfirmation});
    ASSERT_TRUE(page);
    // The page leaves step 0 by itself here; no button is clicked.
    ASSERT_TRUE(waitFor([page] { return page->currentStep() == 1; }, 20000))
        << "moves on once the lines are in";
    EXPECT_EQ(page->stepIndicator()->current(), 1);
    EXPECT_EQ(page->documentTypeChoice()->selected(), 1) << "Auftragsbestätigung";
    EXPECT_EQ(page->lines().size(), 2);
    ASSERT_TRUE(wizard.loaded(page));
    wizard.shoot(u"lines"_s);

    page->nextButton()->click();
    EXPECT_EQ(page->currentStep(), 2);
    EXPECT_EQ(page->clientField()->value().toString(), clientId) << "the booking's client is preset";
    // The surrounding blanks are deliberate: the stored title is expected without them.
    page->titleField()->setValue(u"  Container Nordheim  "_s);
    wizard.shoot(u"details"_s);
    page->nextButton()->click();
    EXPECT_EQ(page->currentStep(), 3);
    EXPECT_FALSE(page->nextButton()->isVisible());
    wizard.shoot(u"review"_s);

    page->draftButton()->click();
    // A successful save closes the wizard, so its absence from the top is the signal to go on. If
    // it stays, the notice printed with the failure tells why.
    ASSERT_TRUE(waitFor([&wizard] { return wizard.top<OfferFormPage>() == nullptr; }, 20000))
        << wizard.notice().toStdString();
    EXPECT_EQ(wizard.notice(), u"Angebot gespeichert"_s);
    const OfferModel offer = newestOfferOf(clientId);
    EXPECT_EQ(offer.documentType, DocumentType::orderConfirmation);
    EXPECT_EQ(offer.sourceType, OfferSourceType::containerBooking);
    EXPECT_EQ(offer.sourceId, bookingId);
    EXPECT_EQ(offer.title, u"Container Nordheim"_s);
    EXPECT_EQ(offer.totalNet, 180);
    // The link is kept in both directions: the offer names the booking as its source, and the
    // booking lists the offer.
    EXPECT_EQ(storedOfferLinks(server, u"container_bookings"_s, bookingId), QStringList{offer.id});
}

TEST(OfferFormPageTest, SourcesComeAndGoWithExactlyTheirLines)
{
    Wizard wizard;
    auto &server = wizard.server;
    const QString clientId = createClient(unique(u"Kunde "_s)).id;
    // The number of days becomes the line's quantity, with the end date not counted: 4 May plus 2
    // days ends on 6 May and gives quantity 2. The two rentals differ in days so that their lines
    // can be told apart later.
    auto rental = [&](int days, double rate) {
        EquipmentRentalFormValues values;
        values.clientId = clientId;
        values.requestedCategory = EquipmentCategory::minibagger;
        values.startDate = QDate(2026, 5, 4);
        values.endDate = values.startDate.addDays(days);
        values.dailyRate = rate;
        values.city = u"Nordheim"_s;
        return idOf(server.createRecord(u"equipment_rentals"_s, equipmentRentalFormBody(values)));
    };
    const QString first = rental(2, 100);
    const QString second = rental(3, 50);

    OfferFormPage *page = wizard.openWith(NewOrderPayload{});
    ASSERT_TRUE(page);
    ASSERT_TRUE(wizard.loaded(page));
    EXPECT_EQ(page->documentTypeChoice()->selected(), 0) << "Angebot";
    EXPECT_EQ(page->effectiveSourceType(), OfferSourceType::manual);

    // "Weiter" from the lines with none refuses.
    page->nextButton()->click();
    ASSERT_EQ(page->currentStep(), 1);
    page->nextButton()->click();
    EXPECT_EQ(page->currentStep(), 1);
    EXPECT_EQ(wizard.notice(), u"Bitte fügen Sie mindestens eine Position hinzu"_s);
    wizard.shoot(u"no_lines"_s);
    page->backButton()->click();

    // Choosing "Manuell" opens no picker; the rentals picker opens and closes by its card.
    page->chooseSourceType(OfferSourceType::manual);
    page->chooseSourceType(OfferSourceType::equipmentRental);
    EXPECT_EQ(page->openType(), OfferSourceType::equipmentRental);
    wizard.shoot(u"rental_picker"_s);
    // pickRental() takes a position in the loaded list, which may also hold other tests' rentals,
    // so the position is looked up by id. -1 means the rental isn't in the list.
    auto indexOf = [page](const QString &id) {
        const auto &rentals = page->lists().rentals;
        for (int i = 0; i < rentals.size(); ++i)
            if (rentals.at(i).id == id)
                return i;
        return -1;
    };
    ASSERT_GE(indexOf(first), 0);
    page->pickRental(indexOf(first));
    EXPECT_FALSE(page->openType().has_value()) << "the picker closes";
    page->chooseSourceType(OfferSourceType::equipmentRental);
    page->pickRental(indexOf(second));
    ASSERT_EQ(page->addedSources().size(), 2);
    EXPECT_EQ(page->addedSources().at(0).lineCount, 1);
    EXPECT_EQ(page->effectiveSourceType(), OfferSourceType::equipmentRental);
    EXPECT_FALSE(page->singleSource().has_value()) << "two rentals are no single source";
    wizard.shoot(u"sources"_s);

    // In "Positionen" a free line goes first and the first rental's line last; removing the first
    // rental then takes its line alone.
    page->nextButton()->click();
    LineItemEditor *editor = page->editor();
    editor->freeLineButton()->click();
    ASSERT_EQ(page->lines().size(), 3);
    // The lines start as first rental, second rental, free line. Moving 2 to 0 gives free, first,
    // second. The second argument is a gap counted before the line is taken out, so moving 1 to 3
    // puts the first rental at the very end: free, second, first.
    editor->dropLine(2, 0);
    editor->dropLine(1, 3);
    const QString firstLine = page->lines().at(2).name;
    const QString secondLine = page->lines().at(1).name;
    EXPECT_EQ(page->lines().at(2).quantity, 2);
    page->backButton()->click();
    // Sources keep the order in which they were added, so 0 is still the first rental although its
    // line now stands last. Removal therefore can't go by line position.
    page->removeSource(0);
    EXPECT_EQ(names(page->lines()), (QStringList{QString(), secondLine}));
    // The free line's name is empty; were the rental's line empty too, comparing names would not
    // show which one was removed.
    EXPECT_NE(firstLine, QString());
    ASSERT_EQ(page->addedSources().size(), 1);
    EXPECT_EQ(page->lines().at(1).quantity, 3);
    // With one rental left, the offer has a single source again.
    EXPECT_EQ(page->singleSource(), (OfferFormSource{OfferSourceType::equipmentRental, second}));
}

TEST(OfferFormPageTest, ARefusedSaveKeepsTheChoicesAndSaysWhy)
{
    auto &server = TestServer::shared();
    // Declared before the wizard, so it is destroyed after it and outlives the wizard's requests.
    RecordingProxy proxy(QUrl(server.url()));
    // Only the POST that creates an offer is answered with a 400. For the rest nullopt lets the
    // request through, so the lists still load from the server.
    proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.method == "POST" && request.path.contains("/collections/offers/records"))
            return RecordingProxy::Answer{400, R"({"code":400,"message":"Speichern abgelehnt.","data":{}})"};
        return std::nullopt;
    });
    Wizard wizard(proxy.url());
    const QString clientId = createClient(unique(u"Kunde "_s)).id;

    OfferFormPage *page = wizard.openWith(NewOrderPayload{});
    ASSERT_TRUE(page);
    ASSERT_TRUE(wizard.loaded(page));
    const qsizetype clients = page->clientField()->items().size();
    page->nextButton()->click();
    page->editor()->freeLineButton()->click();
    page->nextButton()->click();
    // Moving from details to review doesn't check the client; the missing field is reported only
    // when saving.
    page->nextButton()->click();
    ASSERT_EQ(page->currentStep(), 3);

    // Without a client nothing is sent: the details show what is missing.
    page->syncButton()->click();
    EXPECT_EQ(page->currentStep(), 2);
    EXPECT_EQ(page->clientField()->errorText(), u"Pflichtfeld"_s);

    page->clientField()->setValue(clientId);
    page->nextButton()->click();
    page->draftButton()->click();
    ASSERT_TRUE(waitFor([&wizard] { return wizard.notice() == u"Speichern abgelehnt."_s; }, 20000))
        << wizard.notice().toStdString();
    EXPECT_EQ(page->currentStep(), 3);
    // The button has to be usable again after the refusal, so that the user can retry from the
    // same step.
    EXPECT_TRUE(page->draftButton()->isEnabled());
    wizard.shoot(u"refused"_s);
    page->backButton()->click();
    EXPECT_EQ(page->clientField()->items().size(), clients) << "the lists stay after a failed save";
    EXPECT_EQ(page->clientField()->value().toString(), clientId);
}
