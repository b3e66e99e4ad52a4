/*
 * Exercises the rental pages through their real widgets against a test server, and through a
 * client aimed at an unused port where a failure is wanted. Helpers at the top store machines,
 * clients and rentals as administrator and read them back as models. The tests then open a page on
 * the fixture's router, click, and wait for a dialog, a notice or the page's departure before
 * judging. Where a change counts, the record is fetched again from the server, because the page
 * alone would not prove it was written. The server is shared between tests, so names that are
 * searched for or looked up are made unique.
 */
#include "core/map/location_picker_field.h"
#include "core/pocketbase/pb_client.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/search_field.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_form_cubit.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_detail_page.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_form_page.h"
#include "features/equipment_rentals/presentation/widgets/approve_rental_dialog.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "support/screenshots.h"
#include "support/seed_fleet.h"
#include "ui/equipment_rentals/rentals_route_fixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Keeps the order of the buttons, so comparing the result checks their sequence as well as their
// labels.
QStringList buttonTexts(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (const auto *button : buttons)
        texts.append(button->text());
    return texts;
}

// What a rental of these tests holds unless a test says otherwise: a digger for three days in June.
EquipmentRentalFormValues rentalValues()
{
    // No client and no daily rate are set; a test that must find its rental in the list adds a
    // client of its own.
    return {.requestedCategory = EquipmentCategory::bagger,
            .startDate = QDate(2031, 6, 1),
            .endDate = QDate(2031, 6, 3),
            .street = u"Hafenstr. 4"_s,
            .postalCode = u"04109"_s,
            .city = u"Leipzig"_s};
}

// A rental stored by the fixture's administrator, read back as the list reads it.
EquipmentRentalModel storedRental(const EquipmentRentalFormValues &values,
                                  RentalStatus status = RentalStatus::pending,
                                  const std::optional<QString> &equipmentId = std::nullopt)
{
    auto &server = TestServer::shared();
    // Status and machine are written directly, so a test can begin with an approved rental without
    // first going through the approval.
    const auto created = server.createRecord(u"equipment_rentals"_s, rentalBody(values, status, equipmentId));
    // The created record is used just for its id. The second request asks for the related records
    // to be expanded, so that the model can carry client, machine, site and offers and not merely
    // their ids.
    const auto record =
        server.admin("GET", u"/api/collections/equipment_rentals/records/"_s + idOf(created) +
                                u"?expand=client,equipment,construction_site,linked_offers"_s);
    return EquipmentRentalModel::fromRecord(pb::RecordModel(record.object()));
}

// Stores a rentable machine and returns its id. The identifier also ends up in the name: "K1"
// gives "Maschine K1". Callers pass a unique one, since the machines stay visible to other tests
// on the shared server.
QString createMachine(const QString &identifier, EquipmentCategory category)
{
    return idOf(TestServer::shared().createRecord(u"equipment"_s,
                                                  equipmentFormBody({.name = u"Maschine "_s + identifier,
                                                                     .identifier = identifier,
                                                                     .category = category,
                                                                     .isRentable = true})));
}

// Stores a client with nothing but a name and returns its id for a rental's clientId. A unique
// name then serves as the search text that singles out that client's rentals in the list.
QString createClient(const QString &name)
{
    ClientFormValues client;
    client.name = name;
    return idOf(TestServer::shared().createRecord(u"clients"_s, clientFormBody(client)));
}

// Reads the status from the server and not from a page, so a test sees what was really written.
RentalStatus storedStatus(const QString &id)
{
    return EquipmentRentalModel::fromRecord(
               pb::RecordModel(TestServer::shared().getRecord(u"equipment_rentals"_s, id)))
        .status;
}

// The detail page of the rental, opened on the fixture's router.
EquipmentRentalDetailPage *openDetail(RentalsRoute &f, const EquipmentRentalModel &rental)
{
    // The model travels with the route, and the page shows what it holds. That lets a test open a
    // rental that was never stored, or one whose stored status has since moved on.
    return f.open<EquipmentRentalDetailPage>(u"/equipment-rentals/"_s + rental.id, rental);
}

// The dialog is asked for again on each poll, because it does not exist until the page has opened
// it. Being visible is not enough: its machines are looked up first, and the choices can't be
// judged before that has ended.
ApproveRentalDialog *waitForApproveDialog(EquipmentRentalDetailPage *page)
{
    ApproveRentalDialog *dialog = nullptr;
    waitFor([&] {
        dialog = page->approveDialog();
        return dialog && dialog->isVisible() && !dialog->isLoading();
    });
    return dialog;
}

// The share of the widget's pixels drawn in exactly this colour.
double shareOf(QWidget *widget, const QColor &colour)
{
    // Alpha is ignored and there is no tolerance, so blended pixels at the edges of letters and
    // rounded corners don't count. A button of 100 by 40 pixels with 2400 in the colour gives 0.6.
    // Both numbers come from the grabbed image, so the screen's scale factor cancels out.
    const QImage image = widget->grab().toImage();
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    // A widget without a size grabs a null image; returning 0 avoids dividing zero by zero, whose
    // result would fail every comparison.
    return image.isNull() ? 0 : double(count) / double(image.width() * image.height());
}

// With BRANTEL_SCREENSHOT_DIR set: the window at 1280 and 600 wide, and the dialog beside it.
void shoot(RentalsRoute &f, const QString &name, QWidget *dialog = nullptr)
{
    // The namespace is needed here: the bare name would find this function, which takes the route
    // and not its window.
    testsupport::shoot(f.window, u"rental_"_s + name, dialog);
}

// The names are in the order of the dialog's choices, so an index found here also picks the
// matching choice to click.
QStringList choiceNames(const ApproveRentalDialog *dialog)
{
    QStringList names;
    for (const auto *choice : dialog->choices())
        names.append(choice->accessibleName());
    return names;
}

} // namespace

// Rejected and completed are end states without a next step, yet creating an offer, editing and
// deleting stay available in all five statuses.
TEST(EquipmentRentalDetailPage, OffersTheButtonsOfItsStatus)
{
    RentalsRoute f;
    const struct {
        RentalStatus status;
        QStringList buttons;
    } cases[] = {
        {RentalStatus::pending, {u"Genehmigen"_s, u"Ablehnen"_s}},
        {RentalStatus::approved, {u"Aktivieren"_s}},
        {RentalStatus::active, {u"Abschließen"_s}},
        {RentalStatus::rejected, {}},
        {RentalStatus::completed, {}},
    };
    for (const auto &c : cases) {
        EquipmentRentalModel rental;
        // Nothing is stored under this id; the buttons follow from the status in the model alone.
        rental.id = u"r1"_s;
        rental.status = c.status;
        auto *page = openDetail(f, rental);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(buttonTexts(page->statusButtons()), c.buttons) << displayName(c.status).toStdString();
        // Asks whether the action would show once the page does, so the result doesn't depend on
        // the window being on screen.
        for (auto *action : {page->createOfferAction(), page->editAction(), page->deleteAction()})
            EXPECT_TRUE(action->isVisibleTo(page));
        // The wait matters because the next round opens the same type of page: while the old one
        // is still on top, it could be taken for the new one.
        f.router->pop();
        ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() == nullptr; }));
    }
}

// Judges colours by the pixels actually drawn, so a style that is set but not painted would fail.
// The questions are cancelled throughout, which keeps the stored rental pending while the test
// walks through the later statuses.
TEST(EquipmentRentalDetailPage, ApprovingAndActivatingAreGreenAndRejectingIsRed)
{
    // Applied before the route builds its window, so the widgets are drawn with the same scheme
    // that the expected colours are read from.
    AppTheme::apply(*qApp);
    const ColorScheme &c = AppTheme::scheme();
    RentalsRoute f({}, {1280, 800});
    // Gives the approval dialog at least one machine of the requested category; with none there
    // would be nothing to choose and the approve button would stay disabled.
    createMachine(unique(u"GR"_s), EquipmentCategory::walze);
    auto values = rentalValues();
    values.requestedCategory = EquipmentCategory::walze;
    values.notes = u"Anlieferung über die Hofeinfahrt, Schlüssel beim Pförtner"_s;
    auto rental = storedRental(values);
    auto *page = openDetail(f, rental);
    ASSERT_EQ(buttonTexts(page->statusButtons()), (QStringList{u"Genehmigen"_s, u"Ablehnen"_s}));
    // Both buttons belong to this page and must not be used after it has been popped.
    QPushButton *approve = page->statusButtons().at(0);
    QPushButton *reject = page->statusButtons().at(1);
    settle();
    EXPECT_GT(shareOf(approve, c.success), 0.5);
    // outlined: a red border and label, no fill
    EXPECT_GT(shareOf(reject, c.error), 0.02);
    // The upper bound tells an outline from a fill: a filled button passes 0.5, while border and
    // label alone stay well below 0.3.
    EXPECT_LT(shareOf(reject, c.error), 0.3);
    EXPECT_EQ(shareOf(reject, c.success), 0);
    shoot(f, u"pending"_s);

    reject->click();
    ConfirmDialog *question = shownDialog<ConfirmDialog>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), u"Ablehnen"_s);
    EXPECT_GT(shareOf(question->confirmButton(), c.error), 0.5);
    // Cancelling leaves the rental pending, so the approval that follows still starts from the
    // same page and buttons.
    question->cancelButton()->click();
    settle();

    approve->click();
    ApproveRentalDialog *dialog = waitForApproveDialog(page);
    ASSERT_TRUE(dialog);
    ASSERT_FALSE(dialog->choices().isEmpty());
    // Approving needs a machine, so the button is enabled, and takes on its full colour, only
    // after a choice.
    dialog->choices().first()->click();
    ASSERT_TRUE(dialog->approveButton()->isEnabled());
    settle();
    EXPECT_GT(shareOf(dialog->approveButton(), c.success), 0.5);
    shoot(f, u"approve"_s, dialog);
    dialog->cancelButton()->click();
    // The dialog has to be gone before its page is popped.
    ASSERT_TRUE(waitFor([page] { return page->approveDialog() == nullptr; }));
    f.router->pop();
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() == nullptr; }));

    // Changed in the local model only; the server still holds the rental as pending. That is
    // enough here, as the activation is asked for but never confirmed.
    rental.status = RentalStatus::approved;
    page = openDetail(f, rental);
    ASSERT_EQ(buttonTexts(page->statusButtons()), QStringList{u"Aktivieren"_s});
    settle();
    EXPECT_GT(shareOf(page->statusButtons().at(0), c.success), 0.5);
    page->statusButtons().at(0)->click();
    question = shownDialog<ConfirmDialog>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), u"Aktivieren"_s);
    EXPECT_GT(shareOf(question->confirmButton(), c.success), 0.5);
    shoot(f, u"activate"_s, question);
    question->cancelButton()->click();
    settle();
    f.router->pop();
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() == nullptr; }));

    // completing keeps the theme's own colour
    rental.status = RentalStatus::active;
    page = openDetail(f, rental);
    settle();
    EXPECT_GT(shareOf(page->statusButtons().at(0), c.primary), 0.5);
}

// Opens one rental with little in it and one with nearly everything. Client and documents keep
// their sections and show a placeholder when empty, while machine, site, rate and both kinds of
// notes lose theirs.
TEST(EquipmentRentalDetailPage, ShowsItsSectionsAsTheRentalHoldsThem)
{
    RentalsRoute f;
    EquipmentRentalModel bare;
    bare.id = u"r1"_s;
    bare.requestedCategory = EquipmentCategory::walze;
    bare.startDate = QDate(2024, 5, 1);
    bare.endDate = QDate(2024, 5, 3);
    bare.dailyRate = 45.5;
    bare.street = u"Weg 1"_s;
    bare.postalCode = u"04109"_s;
    bare.city = u"Leipzig"_s;
    auto *page = openDetail(f, bare);
    EXPECT_EQ(page->sectionTitles(), (QStringList{u"Kunde"_s, u"Angefragte Kategorie"_s, u"Zeitraum"_s,
                                                  u"Tagessatz"_s, u"Lieferadresse"_s, u"Dokumente"_s}));
    EXPECT_EQ(page->sectionTexts(u"Kunde"_s), QStringList{u"Unbekannt"_s});
    EXPECT_EQ(page->sectionTexts(u"Angefragte Kategorie"_s), QStringList{u"Walze"_s});
    // The length is the difference between the dates, not the number of calendar days touched: 1
    // May to 3 May is 2 days.
    EXPECT_EQ(page->sectionTexts(u"Zeitraum"_s),
              (QStringList{u"Startdatum"_s, u"01.05.2024"_s, u"Enddatum"_s, u"03.05.2024"_s, u"2 Tage"_s}));
    // The total follows from that same length: 2 days at 45.50 make 91.00.
    EXPECT_EQ(page->sectionTexts(u"Tagessatz"_s), (QStringList{u"45.50 €/Tag"_s, u"Gesamt: 91.00 €"_s}));
    EXPECT_EQ(page->sectionTexts(u"Dokumente"_s), QStringList{u"Keine Dokumente vorhanden"_s});
    // no position: no map to centre and no marker
    EXPECT_EQ(page->mapView(), nullptr);
    f.router->pop();

    auto full = bare;
    // Without a rate the whole section disappears, total included.
    full.dailyRate.reset();
    // Start and end on the same day are allowed and count as 0 days.
    full.endDate = full.startDate;
    full.latitude = 51.3;
    full.longitude = 12.4;
    full.client = ClientModel{};
    full.client->name = u"Max Muster"_s;
    full.client->street = u"Ring"_s;
    full.client->houseNumber = u"5"_s;
    full.client->postalCode = u"04109"_s;
    full.client->city = u"Leipzig"_s;
    full.equipment = EquipmentModel{};
    full.equipment->identifier = u"W-1"_s;
    full.equipment->name = u"Bomag"_s;
    full.constructionSite = ConstructionSiteModel{};
    full.constructionSite->nickname = u"Nordbaustelle"_s;
    full.notes = u"Tor 3"_s;
    full.adminNotes = u"Kaution"_s;
    OfferModel invoice;
    invoice.id = u"o1"_s;
    invoice.documentType = DocumentType::invoice;
    invoice.title = u"Schlussrechnung"_s;
    invoice.totalGross = 119;
    // Only the id is set, so this offer shows the fallbacks: the type's name in place of a title,
    // and no amount at all instead of a zero.
    OfferModel quotation;
    quotation.id = u"o2"_s;
    full.linkedOffers = {invoice, quotation};
    page = openDetail(f, full);
    EXPECT_EQ(
        page->sectionTitles(),
        (QStringList{u"Kunde"_s, u"Angefragte Kategorie"_s, u"Zugewiesenes Gerät"_s, u"Baustelle"_s,
                     u"Zeitraum"_s, u"Lieferadresse"_s, u"Notizen"_s, u"Interne Notizen"_s, u"Dokumente"_s}));
    // Street and house number are joined before the town. The missing phone number leaves its
    // label standing with nothing behind it.
    EXPECT_EQ(page->sectionTexts(u"Kunde"_s),
              (QStringList{u"Max Muster"_s, u"Ring 5, 04109 Leipzig"_s, u"Tel: "_s}));
    EXPECT_EQ(page->sectionTexts(u"Zugewiesenes Gerät"_s), QStringList{u"W-1 - Bomag"_s});
    EXPECT_TRUE(page->sectionTexts(u"Zeitraum"_s).contains(u"0 Tage"_s));
    ASSERT_NE(page->mapView(), nullptr);
    ASSERT_NE(page->documentsView(), nullptr);
    // The rows keep the order of the linked offers, and the icon depends on the document type.
    const auto rows = page->documentsView()->cardModel()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).card.avatarIcon, u"receipt"_s);
    EXPECT_EQ(rows.at(0).card.title, u"Schlussrechnung"_s);
    EXPECT_EQ(rows.at(0).card.trailingText, u"119.00 €"_s);
    EXPECT_EQ(rows.at(1).card.avatarIcon, u"description"_s);
    EXPECT_EQ(rows.at(1).card.title, displayName(DocumentType::quotation)); // no title: the type
    EXPECT_TRUE(rows.at(1).card.trailingText.isEmpty());
}

// The page works from a model read before the status changed, so it offers a step that the stored
// rental no longer permits. The refusal has to come from comparing with the server, not from the
// page's own copy.
TEST(EquipmentRentalDetailPage, AChangeAStalePageOffersIsRefusedAndThePageStays)
{
    RentalsRoute f;
    const QString machine = createMachine(unique(u"ST"_s), EquipmentCategory::walze);
    const auto rental = storedRental(rentalValues());
    // meanwhile a second user approved it
    ASSERT_EQ(f.server
                  .admin("PATCH", u"/api/collections/equipment_rentals/records/"_s + rental.id,
                         rentalStatusBody(RentalStatus::approved, machine))
                  .status,
              200);
    // This model still says pending, which is why both buttons of a pending rental appear although
    // the record is approved by now.
    auto *page = openDetail(f, rental);
    ASSERT_EQ(buttonTexts(page->statusButtons()), (QStringList{u"Genehmigen"_s, u"Ablehnen"_s}));
    page->statusButtons().at(1)->click();
    ASSERT_TRUE(answerDialog(true));
    ASSERT_TRUE(waitFor([&f] { return !f.notice().isEmpty(); }));
    // The message names the status found on the server, not the one the page shows.
    EXPECT_EQ(f.notice(), u"Eine Vermietung mit dem Status „Genehmigt“ kann nicht abgelehnt werden."_s);
    EXPECT_EQ(f.top<EquipmentRentalDetailPage>(), page);
    // After a refusal the buttons must be usable again; left disabled, they would strand the user
    // on a page that stays open.
    EXPECT_TRUE(page->statusButtons().at(1)->isEnabled());
    EXPECT_TRUE(page->deleteAction()->isEnabled());
    // The rejection must not have overwritten the other user's approval.
    EXPECT_EQ(storedStatus(rental.id), RentalStatus::approved);
    testsupport::shoot(f.window, u"rental_detail_refused"_s);
}

// Goes the user's whole way: find the rental in the list, open it, confirm the activation, and
// land on a list that has been read again.
TEST(EquipmentRentalDetailPage, AnActivationWaitsForTheServerAndTheListReloads)
{
    const QString tag = unique(u"Aktiv"_s);
    auto values = rentalValues();
    values.clientId = createClient(tag);
    const QString machine = createMachine(unique(u"AK"_s), EquipmentCategory::walze);
    const auto rental = storedRental(values, RentalStatus::approved, machine);
    // Built after the records are stored, so the list's first load already contains the rental.
    RentalsRoute f;
    ASSERT_TRUE(f.waitLoaded());
    auto *content = f.listPage()->content();
    // The unique client name narrows the shared server's rentals to this one, so row 0 is known to
    // be the right row.
    content->searchField()->setText(tag);
    ASSERT_EQ(content->shownRentals().size(), 1);
    // Opened by a tap on the row and not through the router, so that the list takes part in what
    // happens when the page closes.
    content->listView()->tapRow(0);
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() != nullptr; }));
    auto *page = f.top<EquipmentRentalDetailPage>();
    ASSERT_EQ(buttonTexts(page->statusButtons()), QStringList{u"Aktivieren"_s});
    page->statusButtons().at(0)->click();
    ASSERT_TRUE(answerDialog(true));
    // The page closes by itself once the change has succeeded, which makes its departure the
    // signal to look at notice and record.
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Vermietung aktiviert"_s);
    EXPECT_EQ(storedStatus(rental.id), RentalStatus::active);
    // the list read after the write: the search starts empty again and the rental shows active
    ASSERT_TRUE(f.waitLoaded());
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(content->searchField()->text().isEmpty());
    content->searchField()->setText(tag);
    ASSERT_EQ(content->shownRentals().size(), 1);
    EXPECT_EQ(content->shownRentals().at(0).status, RentalStatus::active);
}

// Both ends of a rental belong to it. One machine is held from 1 to 10 February and the request
// runs from 10 to 12 February, so they share the 10th and that machine must not be offered.
TEST(ApproveRentalDialog, OffersOnlyMachinesFreeOnTheRentalsDaysAndApprovesWithTheChosenOne)
{
    RentalsRoute f;
    const QString tag = unique(u"AP"_s);
    const QString held = createMachine(tag + u"-held"_s, EquipmentCategory::dumper);
    // Same category and same settings as the held one, so the booking is the only reason for one
    // to appear and the other not.
    const QString free = createMachine(tag + u"-free"_s, EquipmentCategory::dumper);
    auto holding = rentalValues();
    holding.startDate = QDate(2033, 2, 1);
    holding.endDate = QDate(2033, 2, 10);
    // The holding rental asks for a digger but has the dumper assigned. What blocks a machine is
    // its assignment on those days, not the category that was requested.
    storedRental(holding, RentalStatus::approved, held);
    auto asked = rentalValues();
    asked.requestedCategory = EquipmentCategory::dumper;
    asked.startDate = QDate(2033, 2, 10);
    asked.endDate = QDate(2033, 2, 12);
    const auto rental = storedRental(asked);
    auto *page = openDetail(f, rental);
    page->statusButtons().at(0)->click();
    auto *dialog = waitForApproveDialog(page);
    ASSERT_NE(dialog, nullptr);
    // Tested for containing the names and not for an exact list, since other tests may have left
    // free dumpers on the server.
    const QStringList offered = choiceNames(dialog);
    EXPECT_TRUE(offered.contains(tag + u"-free"_s));
    EXPECT_FALSE(offered.contains(tag + u"-held"_s));
    EXPECT_FALSE(dialog->approveButton()->isEnabled());
    dialog->choices().at(offered.indexOf(tag + u"-free"_s))->click();
    EXPECT_TRUE(dialog->approveButton()->isEnabled());
    dialog->approveButton()->click();
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalDetailPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Vermietung genehmigt"_s);
    const auto stored = EquipmentRentalModel::fromRecord(
        pb::RecordModel(f.server.getRecord(u"equipment_rentals"_s, rental.id)));
    EXPECT_EQ(stored.status, RentalStatus::approved);
    // Approving stores status and machine together; the status alone would not show that the
    // chosen machine was the one assigned.
    EXPECT_EQ(stored.equipmentId, free);
}

// Nothing listens on the port, so each request fails. The dialog is built directly with its own
// cubit, because the route's client would reach the working server.
TEST(ApproveRentalDialog, AFailedLookUpSaysSoAndOffersARetry)
{
    RentalsRoute f;
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient dead(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto rentals = std::make_shared<EquipmentRentalRepository>(dead);
    EquipmentRentalModel rental;
    rental.id = u"r1"_s;
    rental.requestedCategory = EquipmentCategory::kran;
    ApproveRentalDialog dialog(rental, std::make_shared<EquipmentRentalListCubit>(
                                           rentals, std::make_shared<EquipmentRepository>(dead)));
    dialog.show();
    ASSERT_TRUE(waitFor([&dialog] { return !dialog.isLoading(); }));
    EXPECT_TRUE(dialog.messageText().startsWith(u"Geräte konnten nicht geladen werden."_s));
    // A failed look-up must not read like a successful one that found nothing, or the user would
    // believe that no machine is free.
    EXPECT_NE(dialog.messageText(), u"Keine passenden Geräte verfügbar"_s);
    EXPECT_TRUE(dialog.retryButton()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.approveButton()->isEnabled());
    testsupport::shoot(f.window, u"rental_approve_failed"_s, &dialog);
    dialog.retryButton()->click();
    // The retry fails as well. Waiting for the client to finish its requests first keeps the
    // checks from passing on the state left by the first failure.
    ASSERT_TRUE(waitIdle(dead));
    ASSERT_TRUE(waitFor([&dialog] { return !dialog.isLoading(); }));
    EXPECT_TRUE(dialog.retryButton()->isVisibleTo(&dialog));
}

// Sends the form's traffic through a recording proxy, so the test can prove that a refused form
// sends nothing, and can read the exact body of the accepted one.
TEST(EquipmentRentalFormPage, RefusesAnEndBeforeTheStartAtTheFieldAndSavesDatesAsDays)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    const QString tag = unique(u"Form"_s);
    ClientFormValues client;
    client.name = tag;
    client.street = u"Ring"_s;
    client.postalCode = u"04109"_s;
    client.city = u"Leipzig"_s;
    client.latitude = 51.3;
    client.longitude = 12.4;
    client.houseNumber = u"5"_s;
    // Created on the server directly and not through the proxy, so this request does not appear
    // among the page's writes counted below.
    server.createRecord(u"clients"_s, clientFormBody(client));
    RentalsRoute f(proxy.url());
    auto *page = f.open<EquipmentRentalFormPage>(u"/equipment-rentals/new"_s);
    ASSERT_TRUE(waitFor([page] { return !page->showsLoading(); }, 15000));
    const QDate today = QDate::currentDate();
    // A new rental is prefilled with today and a week later.
    EXPECT_EQ(page->startField()->date(), today);
    EXPECT_EQ(page->endField()->date(), today.addDays(7));
    EXPECT_EQ(page->form()->value(u"requestedCategory"_s).toString(), u"bagger"_s);
    // The copy buttons depend on a chosen client or site, and a new form has neither.
    EXPECT_FALSE(page->copyClientButton()->isVisibleTo(page));
    EXPECT_FALSE(page->copySiteButton()->isVisibleTo(page));

    QString clientId;
    // Found by its unique label, which also shows that the loaded clients have reached the
    // dropdown.
    for (const auto &item : page->clientField()->items())
        if (item.label == tag)
            clientId = item.value.toString();
    ASSERT_FALSE(clientId.isEmpty());
    page->form()->setValue(u"clientId"_s, clientId);
    ASSERT_TRUE(page->copyClientButton()->isVisibleTo(page));
    page->copyClientButton()->click();
    // The form has one field for the street, so the copy joins "Ring" and "5" into "Ring 5"; the
    // client's position goes to the map field.
    EXPECT_EQ(page->form()->value(u"street"_s).toString(), u"Ring 5"_s);
    EXPECT_EQ(page->locationField()->value(), (GeoPoint{51.3, 12.4}));

    // Counts anew at each call, as the proxy's record grows while the test runs.
    const auto writes = [&proxy] {
        int count = 0;
        for (const auto &request : proxy.requests())
            count += request.method == "POST";
        return count;
    };
    page->form()->setValue(u"startDate"_s, QDate(2026, 3, 28));
    page->form()->setValue(u"endDate"_s, QDate(2026, 3, 27));
    page->save();
    EXPECT_EQ(page->endField()->errorText(), u"Enddatum liegt vor dem Startdatum"_s);
    // Gives a wrongly sent request time to reach the proxy; counting at once could miss it.
    settle();
    EXPECT_EQ(writes(), 0);

    // across the clock change, on the same day, and the typed rate with a comma
    page->form()->setValue(u"endDate"_s, QDate(2026, 3, 30));
    page->form()->setValue(u"dailyRate"_s, u"12,50"_s);
    page->form()->setValue(u"notes"_s, u"   "_s);
    page->save();
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentRentalFormPage>() == nullptr; }));
    // behind the notice of the address copy
    EXPECT_TRUE(waitFor([&f] { return f.notice() == u"Vermietung gespeichert"_s; }));
    QJsonObject body;
    // Runs through to the end, so the last POST is the one examined.
    for (const auto &request : proxy.requests())
        if (request.method == "POST")
            body = QJsonDocument::fromJson(request.body).object();
    // Dates travel as plain days without a time, so the clock change between 28 and 30 March has
    // no hour to shift them by.
    EXPECT_EQ(body.value(u"start_date"_s), u"2026-03-28"_s);
    EXPECT_EQ(body.value(u"end_date"_s), u"2026-03-30"_s);
    // The typed "12,50" arrives as the number 12.5, not as text.
    EXPECT_EQ(body.value(u"daily_rate"_s), 12.5);
    EXPECT_EQ(body.value(u"status"_s), u"pending"_s);
    // Blanks alone count as no notes and are sent as null. The empty ortsteil below goes out as an
    // empty string instead, and a site that was not chosen as null again.
    EXPECT_EQ(body.value(u"notes"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"ortsteil"_s), u""_s);
    EXPECT_EQ(body.value(u"construction_site"_s), QJsonValue(QJsonValue::Null));
}

// Edits a stored rental while neither the lists nor the save can reach a server. What is already
// chosen or typed must survive, or a later save would lose it.
TEST(EquipmentRentalFormPage, ListsThatFailKeepTheStoredChoicesAndAFailedSaveKeepsTheForm)
{
    RentalsRoute f;
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient dead(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto cubit = std::make_shared<EquipmentRentalFormCubit>(
        std::make_shared<ClientRepository>(dead), std::make_shared<ConstructionSiteRepository>(dead),
        std::make_shared<EquipmentRentalRepository>(dead));
    EquipmentRentalModel stored;
    stored.id = u"r1"_s;
    stored.clientId = u"client000000001"_s;
    stored.client = ClientModel{};
    stored.client->name = u"Max Muster"_s;
    // Only the id of the site is known here, while the client also comes with its name.
    stored.constructionSiteId = u"site00000000001"_s;
    stored.startDate = QDate(2026, 5, 1);
    stored.endDate = QDate(2026, 5, 4);
    stored.dailyRate = 45;
    stored.street = u"Weg 1"_s;
    stored.postalCode = u"04109"_s;
    stored.city = u"Leipzig"_s;
    stored.latitude = 51.3;
    stored.longitude = 12.4;

    EquipmentRentalFormPage page(cubit, *f.router, stored);
    page.resize(800, 1000);
    page.show();
    // The page is built by hand and not by the route, so the test starts the loading itself.
    launch(cubit->loadData());
    ASSERT_TRUE(waitFor([&page] { return page.listsFailedBanner()->isVisible(); }));
    EXPECT_EQ(page.clientField()->value().toString(), stored.clientId);
    // The stored client becomes the single entry, labelled from the model; without it the field
    // could not show its value.
    ASSERT_EQ(page.clientField()->items().size(), 1);
    EXPECT_EQ(page.clientField()->items().at(0).label, u"Max Muster"_s);
    EXPECT_EQ(page.siteField()->value().toString(), stored.constructionSiteId);
    EXPECT_EQ(page.siteField()->items().size(), 2); // "- Keine Baustelle -" and the stored one
    // The rate is turned into text with at least one decimal: 45 becomes "45.0".
    EXPECT_EQ(page.form()->value(u"dailyRate"_s).toString(), u"45.0"_s);
    EXPECT_TRUE(page.copySiteButton()->isVisibleTo(&page));

    // The blanks around the street show below that a failed save gives the text back exactly as
    // typed.
    page.form()->setValue(u"street"_s, u"  Neuer Weg 2  "_s);
    // Two rounds, because the first failure must leave a form that can be saved again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        page.save();
        ASSERT_TRUE(waitFor([&cubit] {
            const auto *error = std::get_if<EquipmentRentalFormError>(&cubit->state());
            return error && !error->message.isEmpty() &&
                   !std::holds_alternative<EquipmentRentalFormReady>(cubit->state());
        }));
        // In the second round the error of the first may still be the current state, so the
        // running requests are waited for before the form is checked.
        ASSERT_TRUE(waitIdle(dead));
        EXPECT_FALSE(Notices::currentText(&page).isEmpty());
        EXPECT_TRUE(page.form()->isEnabled());
        EXPECT_FALSE(page.saveButton()->isBusy());
        EXPECT_EQ(page.form()->value(u"street"_s).toString(), u"  Neuer Weg 2  "_s);
        EXPECT_EQ(page.clientField()->value().toString(), stored.clientId);
        EXPECT_EQ(page.siteField()->value().toString(), stored.constructionSiteId);
        EXPECT_TRUE(page.listsFailedBanner()->isVisible());
    }
}

// Search and status chip work together: a row must match both. The numbers on the chips do not
// follow the chosen chip.
TEST(EquipmentRentalListPage, AChipNarrowsTheSearchWhileTheCountsStayAndAReloadClearsBoth)
{
    const QString tag = unique(u"Chip"_s);
    auto values = rentalValues();
    // Both rentals share the client, so one search finds the two and only their status tells them
    // apart.
    values.clientId = createClient(tag);
    storedRental(values);
    storedRental(values, RentalStatus::rejected);
    RentalsRoute f;
    ASSERT_TRUE(f.waitLoaded());
    auto *content = f.listPage()->content();
    const auto chips = content->statusChips();
    ASSERT_EQ(chips.size(), 6);
    QStringList names;
    // Cuts the count off the label: "Aktiv (3)" becomes "Aktiv". The counts can't be fixed numbers
    // on a shared server.
    for (const auto *chip : chips)
        names.append(chip->text().section(u" ("_s, 0, 0));
    EXPECT_EQ(names, (QStringList{u"Alle"_s, u"Ausstehend"_s, u"Genehmigt"_s, u"Aktiv"_s, u"Abgeschlossen"_s,
                                  u"Abgelehnt"_s}));
    EXPECT_TRUE(chips.at(0)->isChecked());
    // In the order of the chips. The first, for all rentals, has an invalid colour, meaning none
    // of its own.
    const QColor selected[] = {QColor(),
                               StatusTints::warning,
                               StatusTints::info,
                               StatusTints::success,
                               StatusTints::neutral,
                               StatusTints::error};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(chips.at(i)->selectedColor(), selected[i]) << i;

    content->searchField()->setText(tag.toUpper()); // any case
    ASSERT_EQ(content->shownRentals().size(), 2);
    // Taken once the search is in place and before a chip is clicked, so a later difference could
    // only come from the chips.
    const QStringList countsBefore = [&chips] {
        QStringList texts;
        for (const auto *chip : chips)
            texts.append(chip->text());
        return texts;
    }();
    chips.at(3)->click(); // "Aktiv": none of this client's
    EXPECT_TRUE(content->shownRentals().isEmpty());
    EXPECT_TRUE(content->showsEmpty());
    EXPECT_EQ(content->searchField()->text(), tag.toUpper()); // a chip keeps the search
    chips.at(3)->click();                                     // the chosen chip again keeps it chosen
    EXPECT_TRUE(chips.at(3)->isChecked());
    chips.at(5)->click();
    ASSERT_EQ(content->shownRentals().size(), 1);
    EXPECT_EQ(content->shownRentals().at(0).status, RentalStatus::rejected);
    for (int i = 0; i < chips.size(); ++i)
        EXPECT_EQ(chips.at(i)->text(), countsBefore.at(i));

    // Identified by its tooltip among the tool buttons of the page.
    QToolButton *refresh = nullptr;
    for (auto *button : f.listPage()->findChildren<QToolButton *>())
        if (button->toolTip() == u"Aktualisieren"_s)
            refresh = button;
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    // The list was loaded before the click too, so the loaded state alone could be the old one;
    // the reload's requests have to end first.
    ASSERT_TRUE(f.waitIdle());
    ASSERT_TRUE(f.waitLoaded());
    EXPECT_TRUE(content->searchField()->text().isEmpty());
    // The chips fetched at the start are still in use here: a reload resets them and does not
    // replace them.
    EXPECT_TRUE(chips.at(0)->isChecked());
    EXPECT_FALSE(chips.at(5)->isChecked());
}
