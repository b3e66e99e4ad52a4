/*
 * Checks ContainerBookingRepository against a real server: what it sends, what it reads back, and
 * which changes of a booking the server refuses. Bookings in a given status are written straight
 * to the server by storedBooking, which applies step bodies in order, and the repository call
 * under test then runs on them. A refusal arrives as a pb::ClientException, which refusalOf turns
 * into text for comparison with the German message. Where the request itself matters, a
 * RecordingProxy stands between the repository and the server. Seeding goes around that proxy, so
 * its last request belongs to the repository.
 */
#include "core/utils/date_utils.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "support/recording_proxy.h"
#include "support/seed_bookings.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Compared as one text, so the order of the relations counts as well.
const QString bookingExpand = u"client,construction_site,assigned_container,vehicle,linked_offers"_s;

// Each call makes a new container, so bookings of one test cannot hold a container that another
// test wants to assign.
QString containerAtYard(TestServer &server, const QString &identifier)
{
    return idOf(
        server.createRecord(u"containers"_s, containerFormBody({.identifier = identifier,
                                                                .containerType = ContainerStructureType::m7,
                                                                .wasteType = WasteType::schutt,
                                                                .isAtHomebase = true})));
}

// A booking from 1 January 2025 to the end given (none: open), as the steps' bodies left it.
QString storedBooking(TestServer &server, std::initializer_list<QJsonObject> steps, QDate endDate = {})
{
    return idOf(
        server.createRecord(u"container_bookings"_s,
                            bookingBodyAfter({.startDate = QDate(2025, 1, 1), .endDate = endDate}, steps)));
}

// The body of a new booking, with status pending. It serves as the first step of a stored booking
// and also as the update that tries to set an accepted or declined booking back to pending.
const QJsonObject filed = containerBookingCreateBody({});

// Leaves preferredTimeEnd and notes unset: the first test checks that the missing end time comes
// back without a value, and adds the notes in a later change.
ContainerBookingFormValues formValues(const QString &clientId, const QString &siteId)
{
    ContainerBookingFormValues values;
    values.clientId = clientId;
    values.constructionSiteId = siteId;
    values.requestedContainerType = ContainerStructureType::c15;
    values.wasteType = WasteType::erde;
    values.transportAction = ContainerTransportAction::tauschen;
    values.startDate = QDate(2025, 6, 1);
    values.endDate = QDate(2025, 6, 4);
    values.preferredTimeStart = QTime(7, 0);
    values.street = u"Hauptstraße 1"_s;
    values.postalCode = u"04109"_s;
    values.city = u"Leipzig"_s;
    values.latitude = 51.34;
    values.longitude = 12.37;
    return values;
}

// The server's own refusal text, as a user would read it.
std::string refusalOf(const std::function<void()> &call)
{
    // Catches only pb::ClientException. Any other exception leaves this function and fails the
    // test instead of passing for a refusal.
    try {
        call();
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400);
        return error.serverMessage().toStdString();
    }
    // A text that is no server message, so a call that unexpectedly succeeds fails the comparison
    // with a readable outcome.
    return "(went through)";
}

} // namespace

TEST(ContainerBookingRepository, CreatesPendingBookingsAndReadsThemExpanded)
{
    auto &server = TestServer::shared();
    // The client gets the proxy's address while the seeding calls keep using the server object
    // directly.
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerBookingRepository bookings(*office);
    const QString tag = unique(u"B"_s);
    const QString client = idOf(server.createRecord(u"clients"_s, clientFormBody({.name = tag})));
    const QString site =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody({.nickname = tag}, true)));

    // whatever status the caller's body holds
    const auto created =
        await(bookings.create(bookingBodyAfter(formValues(client, site), {containerBookingDeclineBody()})));
    // Looks at the body that was sent, since the stored status alone would not show whether the
    // repository or the server had replaced the declined one.
    const auto sent = QJsonDocument::fromJson(proxy.requests().last().body).object();
    EXPECT_EQ(sent.value(u"status"_s), u"pending"_s);
    // Decoded fully, because the commas between the relations may be percent-encoded in the path.
    EXPECT_EQ(QUrlQuery(QUrl(QString::fromUtf8(proxy.requests().last().path)))
                  .queryItemValue(u"expand"_s, QUrl::FullyDecoded),
              bookingExpand);
    EXPECT_EQ(created.status, BookingStatus::pending);
    // Asserted before the access below, since reading an empty optional would be undefined.
    ASSERT_TRUE(created.client.has_value());
    EXPECT_EQ(created.client->name, tag);
    ASSERT_TRUE(created.constructionSite.has_value());
    EXPECT_EQ(created.constructionSite->nickname, tag);
    // the calendar dates as written, with no shift through a time zone
    EXPECT_EQ(server.getRecord(u"container_bookings"_s, created.id).value(u"start_date"_s),
              u"2025-06-01 00:00:00.000Z"_s);
    EXPECT_EQ(created.startDate, QDate(2025, 6, 1));
    EXPECT_EQ(created.endDate, QDate(2025, 6, 4));
    // The form's QTime(7, 0) is kept as text with two-digit hours and minutes.
    EXPECT_EQ(created.preferredTimeStart, u"07:00"_s);
    EXPECT_FALSE(created.preferredTimeEnd.has_value());

    const auto all = await(bookings.getAll());
    const auto query = QUrlQuery(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"-created"_s);
    EXPECT_EQ(query.queryItemValue(u"expand"_s, QUrl::FullyDecoded), bookingExpand);
    const auto listed =
        std::find_if(all.cbegin(), all.cend(), [&](const auto &b) { return b.id == created.id; });
    // Must stop the test here if nothing was found, as the next line dereferences the iterator.
    ASSERT_NE(listed, all.cend());
    // Compares the entire model, expanded records included, so a create answers with the same
    // booking that a later list shows.
    EXPECT_EQ(*listed, created);

    // a change leaves the status alone
    auto values = formValues(client, site);
    values.notes = u"Bitte klingeln"_s;
    // The form body replaces the booking's fields, so the unchanged values are sent along with the
    // new notes.
    const auto changed = await(bookings.update(created.id, containerBookingFormBody(values)));
    EXPECT_EQ(changed.notes, u"Bitte klingeln"_s);
    EXPECT_EQ(changed.status, BookingStatus::pending);
    // Holds only if the answer to an update is expanded too; otherwise the client would be empty
    // here.
    EXPECT_EQ(changed.client, created.client);

    await(bookings.remove(created.id));
    // Asked with admin rights, so a 404 means the record is gone and not merely hidden from the
    // dispatcher.
    EXPECT_EQ(server.admin("GET", u"/api/collections/container_bookings/records/"_s + created.id).status,
              404);
}

TEST(ContainerBookingRepository, AcceptingAssignsTheContainerButLeavesItsRecordAlone)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    ContainerBookingRepository bookings(*office);
    const QString container = containerAtYard(server, unique(u"K"_s));
    // The raw record, taken before the booking is accepted, so the comparison at the end covers
    // every field the server returns, the yard flag among them. Accepting a booking does not move
    // the container.
    const auto before = server.getRecord(u"containers"_s, container);
    const QString booking = storedBooking(server, {filed});

    const auto accepted = await(bookings.acceptBooking(booking, container));
    EXPECT_EQ(accepted.status, BookingStatus::accepted);
    EXPECT_EQ(accepted.assignedContainerId, container);
    ASSERT_TRUE(accepted.assignedContainer.has_value());
    EXPECT_EQ(accepted.assignedContainer->identifier,
              ContainerModel::fromRecord(pb::RecordModel(before)).identifier);
    EXPECT_EQ(server.getRecord(u"containers"_s, container), before);
}

TEST(ContainerBookingRepository, TheServerRefusesWhatTheStoredStatusNoLongerAllows)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    ContainerBookingRepository bookings(*office);
    const QString container = containerAtYard(server, unique(u"K"_s));
    // A second container, so that accepting with it on an already accepted booking is a real
    // change of container.
    const QString other = containerAtYard(server, unique(u"K"_s));

    // reopen and swapContainer have no repository method of their own: the first is an update with
    // a pending body, the second an accept with another container.
    enum class Action { accept, decline, reopen, swapContainer };
    struct Case {
        // Used only to label the case in a failure trace; the status actually stored comes from
        // step.
        const char *stored;
        QJsonObject step;
        Action action;
        const char *refusal; // nullptr: goes through
    };
    const QJsonObject accepted = containerBookingAcceptBody(container);
    const QJsonObject declined = containerBookingDeclineBody();
    // No step of the program writes an unknown status; another writer might.
    const QJsonObject unknown{{u"status"_s, u"unbekannt"_s}};
    // Each row is a stored status, the action tried on it and the expected refusal. For example,
    // an accepted booking that is declined must yield the second message, while a declined one
    // that is declined again goes through.
    const Case cases[] = {
        {"pending", filed, Action::decline, nullptr},
        {"unbekannt", unknown, Action::decline, nullptr}, // an unknown text reads as pending
        {"declined", declined, Action::accept,
         "Die Buchung wurde bereits abgelehnt und kann nicht mehr angenommen werden."},
        {"accepted", accepted, Action::decline,
         "Die Buchung wurde bereits angenommen und kann nicht mehr abgelehnt werden."},
        {"accepted", accepted, Action::reopen, "Eine angenommene Buchung kann nicht wieder geöffnet werden."},
        {"declined", declined, Action::reopen, "Eine abgelehnte Buchung kann nicht wieder geöffnet werden."},
        {"accepted", accepted, Action::swapContainer,
         "Die Buchung wurde bereits angenommen; ihr Container kann nicht mehr gewechselt werden."},
        {"declined", declined, Action::decline, nullptr}, // nothing changes
    };
    for (const auto &c : cases) {
        // The action appears as its number in the enum: "accepted 3" is the change of container on
        // an accepted booking.
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(int(c.action)));
        // The end lies long in the past, so these bookings no longer hold their container. Several
        // rows store an accepted booking with the same container, and a current end date could
        // bring in the refusal for a held container instead of the one expected.
        const QString booking = storedBooking(server, {c.step}, QDate(2000, 1, 1));
        // Read after seeding and before the action, as the state a refused call has to leave
        // behind.
        const auto stored = server.getRecord(u"container_bookings"_s, booking);
        const std::string outcome = refusalOf([&] {
            switch (c.action) {
            case Action::accept:
                await(bookings.acceptBooking(booking, other));
                break;
            case Action::decline:
                await(bookings.declineBooking(booking));
                break;
            case Action::reopen:
                await(bookings.update(booking, filed)); // pending again
                break;
            case Action::swapContainer:
                await(bookings.acceptBooking(booking, other));
                break;
            }
        });
        if (c.refusal) {
            EXPECT_EQ(outcome, c.refusal);
            // The text alone would not prove that nothing was written; the equal record does.
            EXPECT_EQ(server.getRecord(u"container_bookings"_s, booking), stored);
        } else {
            EXPECT_EQ(outcome, "(went through)");
        }
    }

    // accepting needs a container
    const QString pending = storedBooking(server, {filed});
    EXPECT_EQ(refusalOf([&] { await(bookings.acceptBooking(pending, QString())); }),
              "Eine Buchung kann nur mit einem zugewiesenen Container angenommen werden.");
}

TEST(ContainerBookingRepository, AContainerIsHeldUntilItsBookingHasEnded)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    ContainerBookingRepository bookings(*office);
    // One date for both the stored ends and the queries, so they agree on what today is.
    const QDate today = QDate::currentDate();
    // Kept in a variable because the refusal further down names the container by its identifier,
    // not by its id.
    const QString identifier = unique(u"K"_s);
    const QString endsToday = containerAtYard(server, identifier);
    const QString openEnded = containerAtYard(server, unique(u"K"_s));
    const QString ended = containerAtYard(server, unique(u"K"_s));
    const QString declinedOnly = containerAtYard(server, unique(u"K"_s));
    // The last day still counts: an end of today holds the container, an end of yesterday frees
    // it, and a booking without an end holds it with no limit.
    storedBooking(server, {containerBookingAcceptBody(endsToday)}, today);
    storedBooking(server, {containerBookingAcceptBody(openEnded)});
    storedBooking(server, {containerBookingAcceptBody(ended)}, today.addDays(-1));
    // given the container, then declined: it names the container still
    storedBooking(server, {containerBookingAcceptBody(declinedOnly), containerBookingDeclineBody()},
                  today.addDays(5));
    // An accepted booking on the container that the declined one also names. With it the container
    // is held; once it is left out of the query, only the declined booking remains, and that one
    // holds nothing.
    const QString holderItself = storedBooking(server, {containerBookingAcceptBody(declinedOnly)}, today);

    // An empty booking id leaves no booking out of the search.
    const auto held = await(bookings.heldContainerIds(QString(), today));
    EXPECT_TRUE(held.contains(endsToday));
    EXPECT_TRUE(held.contains(openEnded));
    EXPECT_FALSE(held.contains(ended));
    EXPECT_TRUE(held.contains(declinedOnly));
    // a booking does not keep its own container from itself
    EXPECT_FALSE(await(bookings.heldContainerIds(holderItself, today)).contains(declinedOnly));

    // a stale dialog cannot hand a held container to a second booking
    const QString second = storedBooking(server, {filed});
    EXPECT_EQ(refusalOf([&] { await(bookings.acceptBooking(second, endsToday)); }),
              QString(u"Der Container "_s + identifier +
                      u" ist bereits einer anderen angenommenen Buchung zugeteilt."_s)
                  .toStdString());
    // The refusal left the second booking pending, so it can still be accepted. The container is
    // free although an accepted booking that ended yesterday names it.
    EXPECT_EQ(await(bookings.acceptBooking(second, ended)).assignedContainerId, ended);
}
