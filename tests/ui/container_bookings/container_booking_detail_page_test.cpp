/*
 * Drives the booking detail page and its accept dialog through clicks and checks both what the
 * window shows and what the server has stored. Most tests first store a booking, then build the
 * route fixture and open the page with that model; a change made behind the page's back makes its
 * copy stale, and the server must refuse the outdated step. The tests share one server, so they
 * tell their containers apart by unique identifiers, some also by a container type and waste type
 * of their own. Requests run asynchronously, so results are awaited before they are checked.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/error_panel.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/widgets/accept_booking_dialog.h"
#include "support/page_helpers.h"
#include "support/screenshots.h"
#include "ui/container_bookings/bookings_route_fixture.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Returns the record id, which holdingBooking() and the dialog's pick() take. The identifier is
// the text the dialog shows, so tests looking for an offered row need that one instead.
QString yardContainer(const QString &identifier, ContainerStructureType type = ContainerStructureType::m7,
                      std::optional<WasteType> waste = WasteType::schutt)
{
    return idOf(TestServer::shared().createRecord(
        u"containers"_s,
        containerFormBody(
            {.identifier = identifier, .containerType = type, .wasteType = waste, .isAtHomebase = true})));
}

// An accepted booking from 1 June 2025 without an end: it holds the container from then on.
void holdingBooking(const QString &container)
{
    // Stored directly because storedBooking() would fill in 3 June 2025 for the missing end, and
    // the container would no longer be held without limit.
    TestServer::shared().createRecord(
        u"container_bookings"_s,
        bookingBodyAfter({.startDate = QDate(2025, 6, 1)}, {containerBookingAcceptBody(container)}));
}

// Read raw: the model reads an unknown status as pending too.
QString storedStatus(const QString &id)
{
    return TestServer::shared().getRecord(u"container_bookings"_s, id).value(u"status"_s).toString();
}

// Asks for no expansions, unlike storedBooking(), so checks go by ids such as assignedContainerId,
// not by assignedContainer.
ContainerBookingModel storedRecord(const QString &id)
{
    return ContainerBookingModel::fromRecord(
        pb::RecordModel(TestServer::shared().getRecord(u"container_bookings"_s, id)));
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
// waits.
void confirm(QMainWindow &window)
{
    ConfirmDialog *dialog = nullptr;
    // The condition also stores the pointer it finds, so the dialog that ended the wait is the one
    // clicked below.
    ASSERT_TRUE(waitFor([&] { return (dialog = window.findChild<ConfirmDialog *>()) != nullptr; }));
    dialog->confirmButton()->click();
}

// Null when no dialog turns up in time. ASSERT macros need a void function, so the callers check
// the result themselves.
AcceptBookingDialog *acceptDialog(QMainWindow &window)
{
    AcceptBookingDialog *dialog = nullptr;
    waitFor([&] { return (dialog = window.findChild<AcceptBookingDialog *>()) != nullptr; });
    return dialog;
}

// The radio row of that container, scrolled into view so that a click reaches it.
QRadioButton *offeredRow(AcceptBookingDialog *dialog, const QString &identifier)
{
    for (auto *radio : dialog->findChildren<QRadioButton *>())
        if (radio->text() == identifier) {
            if (auto *scroll = dialog->findChild<QScrollArea *>())
                scroll->ensureWidgetVisible(radio);
            return radio;
        }
    // Null as long as the row is not there, so callers can poll this function until the lookup has
    // filled the dialog.
    return nullptr;
}

} // namespace

// These bookings are never stored: openDetail() hands the model over with the route. The titles
// are compared as a whole list, so a section that is missing, extra or out of order fails the
// case.
TEST(ContainerBookingDetailPageTest, SectionsFollowWhatTheBookingHas)
{
    BookingsRoute f;
    struct Case {
        const char *what;
        ContainerBookingModel booking;
        QStringList titles;
        QStringList clientTexts;
    };
    ContainerBookingModel bare;
    bare.id = u"detailbare00001"_s;
    bare.status = BookingStatus::declined;
    bare.assignedContainerId = u"somecontainer01"_s; // set, but a declined booking never shows it
    bare.preferredTimeEnd = u"09:00"_s;
    // Starts as a copy, so whatever is not overwritten below carries over from the bare booking,
    // the container id included.
    ContainerBookingModel full = bare;
    full.id = u"detailfull00001"_s;
    full.status = BookingStatus::accepted;
    ClientModel client;
    client.name = u"Erika Muster"_s;
    client.street = u"Weg 1"_s;
    client.postalCode = u"04109"_s;
    client.city = u"Leipzig"_s;
    full.client = client;
    ContainerModel container;
    container.identifier = u"K-77"_s;
    full.assignedContainer = container;
    // Without a start or end time the "Zeitfenster" section has to be absent, which the expected
    // titles below rely on.
    full.preferredTimeEnd.reset();
    full.notes = u"Bitte klingeln"_s;
    full.latitude = 51.3;
    full.longitude = 12.4;
    const QList<Case> cases{
        {"without client, with an end time only",
         bare,
         {u"Kunde"_s, u"Angefragter Container"_s, u"Zeitraum"_s, u"Zeitfenster"_s, u"Lieferadresse"_s,
          u"Dokumente"_s},
         {u"Unbekannt"_s}},
        {"accepted with container, client and notes",
         full,
         {u"Kunde"_s, u"Angefragter Container"_s, u"Zugewiesener Container"_s, u"Zeitraum"_s,
          u"Lieferadresse"_s, u"Notizen"_s, u"Dokumente"_s},
         {u"Erika Muster"_s, u"Weg 1, 04109 Leipzig"_s, u"Tel: "_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ContainerBookingDetailPage *page = f.openDetail(c.booking);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->sectionTitles(), c.titles);
        EXPECT_EQ(page->sectionTexts(u"Kunde"_s), c.clientTexts);
        // the workflow buttons are there for pending bookings only; the bar's actions always
        EXPECT_EQ(page->acceptButton(), nullptr);
        EXPECT_TRUE(page->offerButton()->isEnabled() && page->editButton()->isEnabled());
        // The page has to be gone before the next case opens its own, or detailPage() could still
        // return the old one.
        f.router->pop();
        ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
    }
    ContainerBookingDetailPage *page = f.openDetail(bare);
    EXPECT_EQ(page->sectionTexts(u"Zeitfenster"_s), QStringList{u"?? - 09:00"_s});
    EXPECT_EQ(page->map(), nullptr); // no position, no pin at 0/0
}

// The page keeps its model after the record is gone, so its delete button sends a request for a
// booking the server no longer has.
TEST(ContainerBookingDetailPageTest, ARefusedDeleteShowsTheServersTextAndThePageStays)
{
    const ContainerBookingModel booking = storedBooking({});
    BookingsRoute f;
    ContainerBookingDetailPage *page = f.openDetail(booking);
    // another user deletes it first
    ASSERT_EQ(f.server.admin("DELETE", u"/api/collections/container_bookings/records/"_s + booking.id).status,
              204);
    page->deleteButton()->click();
    confirm(f.window);
    // Needs both: the refusal is reported, and the button can be used again instead of staying
    // disabled after the failure.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->deleteButton()->isEnabled(); }, 15000));
    // A notice of success would also have ended the wait, so it is ruled out here; the next check
    // keeps the exception's class name out of the text shown to the user.
    EXPECT_NE(f.notice(), u"Buchung gelöscht"_s);
    EXPECT_FALSE(f.notice().contains(u"ClientException"_s)) << f.notice().toStdString();
    EXPECT_EQ(f.detailPage(), page);
    testsupport::shoot(f.window, u"booking_detail_refused"_s);
}

// The page offers the decline button by the status it was opened with, while the server decides by
// the stored one. Here they differ: pending on the page, accepted in the record.
TEST(ContainerBookingDetailPageTest, ADeclineTheStoredStatusNoLongerAllowsIsRefusedByTheServer)
{
    const QString container = yardContainer(unique(u"K"_s));
    const ContainerBookingModel booking = storedBooking({});
    BookingsRoute f;
    ContainerBookingDetailPage *page = f.openDetail(booking);
    ASSERT_NE(page->declineButton(), nullptr);
    // a second user accepts it while this page still shows it pending
    ASSERT_EQ(f.server
                  .admin("PATCH", u"/api/collections/container_bookings/records/"_s + booking.id,
                         containerBookingAcceptBody(container))
                  .status,
              200);
    page->declineButton()->click();
    confirm(f.window);
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->declineButton()->isEnabled(); }, 15000));
    EXPECT_TRUE(
        f.notice().contains(u"Die Buchung wurde bereits angenommen und kann nicht mehr abgelehnt werden."_s))
        << f.notice().toStdString();
    EXPECT_EQ(f.detailPage(), page);
    // The refused decline must leave the other user's acceptance in place.
    EXPECT_EQ(storedStatus(booking.id), u"accepted"_s);
}

// Four containers of the same type, of which one may be offered. The others each fail for a single
// reason: held by another booking, a different waste type, or no waste type.
TEST(ContainerBookingDetailPageTest, TheAcceptDialogOffersNoContainerAnotherBookingHolds)
{
    const QString tag = unique(u"K"_s);
    // a waste type of its own, so that only this test's containers match
    const QString held = yardContainer(tag + u"-1"_s, ContainerStructureType::c33, WasteType::gruenschnitt);
    const QString free = yardContainer(tag + u"-2"_s, ContainerStructureType::c33, WasteType::gruenschnitt);
    yardContainer(tag + u"-3"_s, ContainerStructureType::c33, WasteType::erde); // another waste
    yardContainer(tag + u"-4"_s, ContainerStructureType::c33, std::nullopt);    // set aside for no waste
    // Stored before the dialog opens, so its lookup already finds the container taken.
    holdingBooking(held);
    const ContainerBookingModel booking = storedBooking(
        {.requestedContainerType = ContainerStructureType::c33, .wasteType = WasteType::gruenschnitt});
    BookingsRoute f;
    ContainerBookingDetailPage *page = f.openDetail(booking);
    page->acceptButton()->click();
    AcceptBookingDialog *dialog = acceptDialog(f.window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }, 15000));
    // Containers left by other tests may be offered as well, so only identifiers with this test's
    // tag are compared.
    QStringList ours;
    for (const QString &identifier : dialog->offeredIdentifiers())
        if (identifier.startsWith(tag))
            ours.append(identifier);
    // The booking runs from 1 to 3 June 2025 by storedBooking()'s defaults, and "-1" is held from
    // 1 June onwards, so the two overlap. "-3" and "-4" drop out by their waste, which leaves
    // "-2".
    EXPECT_EQ(ours, QStringList{tag + u"-2"_s});
    EXPECT_FALSE(dialog->acceptButton()->isEnabled()); // until a row is picked
    dialog->pick(free);
    ASSERT_TRUE(dialog->acceptButton()->isEnabled());
    testsupport::shoot(f.window, u"booking_accept_dialog"_s, dialog);
    dialog->acceptButton()->click();
    ASSERT_TRUE(waitFor([&] { return f.notice() == u"Buchung angenommen"_s; }, 15000))
        << f.notice().toStdString();
    // After a successful accept the page closes by itself; nothing here pops the route.
    ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
    // Read back from the server, so the check covers what was saved and not just what the page
    // reported.
    const auto stored = storedRecord(booking.id);
    EXPECT_EQ(stored.status, BookingStatus::accepted);
    EXPECT_EQ(stored.assignedContainerId, free);
}

// The dialog's offer is a snapshot. A container can be taken between the lookup and the click, and
// then the server's refusal is what prevents a double assignment.
TEST(ContainerBookingDetailPageTest, AContainerTakenWhileTheDialogWasOpenIsRefused)
{
    const QString tag = unique(u"K"_s);
    const QString container = yardContainer(tag, ContainerStructureType::kombi15, WasteType::sperrmuell);
    const ContainerBookingModel booking = storedBooking(
        {.requestedContainerType = ContainerStructureType::kombi15, .wasteType = WasteType::sperrmuell});
    BookingsRoute f;
    ContainerBookingDetailPage *page = f.openDetail(booking);
    page->acceptButton()->click();
    AcceptBookingDialog *dialog = acceptDialog(f.window);
    ASSERT_NE(dialog, nullptr);
    // The order matters: the container must be on offer before the other booking takes it.
    // Otherwise the lookup would leave it out and there would be nothing to pick.
    ASSERT_TRUE(waitFor([&] { return dialog->offeredIdentifiers().contains(tag); }, 15000));
    holdingBooking(container);
    dialog->pick(container);
    dialog->acceptButton()->click();
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->acceptButton()->isEnabled(); }, 15000));
    EXPECT_TRUE(
        f.notice().contains(u"Der Container "_s + tag + u" ist bereits einer anderen angenommenen Buchung"_s))
        << f.notice().toStdString();
    EXPECT_EQ(f.detailPage(), page);
    // A refused accept changes nothing, so the booking can still be accepted with another
    // container.
    EXPECT_EQ(storedStatus(booking.id), u"pending"_s);
}

// Builds the dialog directly on a plain widget, without page, router or test server, so that its
// lookups fail.
TEST(ContainerBookingDetailPageTest, AFailedLookupInTheAcceptDialogShowsItsErrorWithARetry)
{
    // a client whose server does not answer: every lookup fails at once
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient nowhere(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto containers = std::make_shared<ContainerRepository>(nowhere);
    auto bookings = std::make_shared<ContainerBookingRepository>(nowhere);
    QWidget parent;
    parent.resize(800, 600);
    // Has to be shown: isVisible() on the error panel is true only if all its ancestors are
    // visible too.
    parent.show();
    ContainerBookingModel booking;
    booking.id = u"lookupfails0001"_s;
    auto cubit = std::make_shared<ContainerBookingListCubit>(bookings, containers);
    auto *dialog = new AcceptBookingDialog(&parent, booking, cubit);
    dialog->open();
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }, 15000));
    EXPECT_FALSE(dialog->showsNoContainer()); // not "nothing to offer": the lookup failed
    EXPECT_TRUE(dialog->errorPanel()->isVisible());
    EXPECT_FALSE(dialog->errorPanel()->message().isEmpty());
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    testsupport::shoot(parent, u"booking_accept_failed"_s, dialog);
    dialog->errorPanel()->retryButton()->click();
    // Checked right after the click, without a wait, so the retry must switch to loading at once.
    // That way the wait below ends with the second lookup and not with the state left by the
    // first.
    EXPECT_TRUE(dialog->isLoading());
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }, 15000));
    EXPECT_TRUE(dialog->errorPanel()->isVisible());
    dialog->reject();
    // The client is a local of this test, so its requests have to end before it goes out of scope.
    ASSERT_TRUE(waitFor([&] { return nowhere.pendingRequests() == 0; }));
    settle();
}

// The accept dialog as the office meets it: opened from the booking's page, answered by a mouse
// click on its own buttons, or left behind when the page goes. Each way it answers once and is
// gone; the guard on it would read freed tracking data (a sanitizer report) if anything along
// the way let go of the dialog twice.
TEST(ContainerBookingDetailPageTest, TheAcceptDialogAnswersOnceByEachWayOut)
{
    enum class Way { Accept, Cancel, PageGoes };
    struct Case {
        const char *what;
        Way way;
        const char *status;
    };
    for (const Case &c :
         {Case{"Annehmen", Way::Accept, "accepted"}, Case{"Abbrechen", Way::Cancel, "pending"},
          Case{"the page goes", Way::PageGoes, "pending"}}) {
        SCOPED_TRACE(c.what);
        // Each way gets a container and a booking of its own, since the accepted pass leaves its
        // container assigned and no longer on offer.
        const QString tag = unique(u"K"_s);
        const QString container = yardContainer(tag, ContainerStructureType::md7, WasteType::erde);
        const ContainerBookingModel booking = storedBooking(
            {.requestedContainerType = ContainerStructureType::md7, .wasteType = WasteType::erde});
        BookingsRoute f;
        ContainerBookingDetailPage *page = f.openDetail(booking);
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->acceptButton(), Qt::LeftButton);
        // Turns null when the dialog is destroyed, which is how the wait further down notices that
        // it is really gone and not just hidden.
        QPointer<AcceptBookingDialog> dialog = acceptDialog(f.window);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ASSERT_TRUE(waitFor([&] { return offeredRow(dialog, tag) != nullptr; }, 15000));
        QRadioButton *row = offeredRow(dialog, tag);
        // A radio button takes clicks only on its indicator and text. The default point is the
        // middle of the widget, which in a wide row can lie beyond both, so the click goes near
        // the left edge.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
        ASSERT_TRUE(row->isChecked());
        ASSERT_TRUE(dialog->acceptButton()->isEnabled());
        switch (c.way) {
        case Way::Accept:
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
            break;
        case Way::Cancel:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Way::PageGoes:
            // Leaves the page with the dialog still open and a row picked, which must not count as
            // an answer.
            f.router->pop();
            break;
        }
        ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
        if (c.way == Way::Accept) {
            ASSERT_TRUE(waitFor([&] { return f.notice() == u"Buchung angenommen"_s; }, 15000))
                << f.notice().toStdString();
        } else if (c.way == Way::Cancel) {
            EXPECT_EQ(f.detailPage(), page); // nothing done: the page stays until it is left
            // Leaves by the back button, so that the page is gone in all three cases before the
            // shared checks below.
            QTest::mouseClick(page->findChild<AppBar *>()->backButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
        // Lets outstanding requests finish first, so that a late write would still show up in the
        // checks below.
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(storedStatus(booking.id), QString::fromLatin1(c.status));
        // A status of "pending" alone would not show that nothing was sent, as a refused accept
        // leaves it too. The recorded requests do: no PATCH on bookings may have left the client.
        if (c.way == Way::Accept)
            EXPECT_EQ(storedRecord(booking.id).assignedContainerId, container);
        else
            EXPECT_TRUE(f.bookingRequests("PATCH").isEmpty());
    }
}
