/*
 * Covers the rules behind the booking list and the container chooser, without building a widget.
 * `bookingMatchesSearch` decides on one booking at a time, `filteredBookings` narrows the loaded
 * list by status while the counts look at the full list, and `searchContainers` returns the
 * matching containers in order. Both searches ignore case and take blanks in the query literally.
 */
#include "composing/container_list_page.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Each optional argument fills in one related record, and an omitted one stays absent, as in a
// booking that came without expansions. The id is a hash of the client's name, so bookings without
// a client share one id; the tests tell bookings apart by name instead.
ContainerBookingModel booking(BookingStatus status, std::optional<QString> client = {},
                              std::optional<QString> container = {}, std::optional<QString> site = {})
{
    ContainerBookingModel b;
    b.id = QString::number(qHash(client.value_or(u"-"_s)));
    b.status = status;
    if (client) {
        ClientModel c;
        c.name = *client;
        b.client = c;
    }
    // The id is set along with the expanded container, as a booking with an assigned container
    // carries both.
    if (container) {
        ContainerModel c;
        c.identifier = *container;
        b.assignedContainer = c;
        b.assignedContainerId = u"k"_s;
    }
    if (site) {
        ConstructionSiteModel s;
        s.nickname = *site;
        b.constructionSite = s;
    }
    return b;
}

} // namespace

TEST(BookingListRules, SearchLooksAtClientContainerAndSite)
{
    const auto accepted = booking(BookingStatus::accepted, u"Bauhof Müller"_s, u"C-015"_s, u"Neubau Nord"_s);
    const auto bare = booking(BookingStatus::pending); // nothing expanded
    struct Case {
        QString query;
        bool acceptedFound;
        bool bareFound;
    };
    // One matching field is enough, and an empty query is part of any text, so it finds even the
    // bare booking. " müller" hits because "Bauhof Müller" has a blank before that word, while
    // "müller " misses because the name ends there. "pending" finds nothing although it is the
    // bare booking's status: the status is not searched.
    const Case cases[] = {
        {QString(), true, true},        {u"müller"_s, true, false},
        {u"BAUHOF"_s, true, false},     {u"c-01"_s, true, false},    // part of a container identifier
        {u"nord"_s, true, false},       {u" müller"_s, true, false}, // the blank belongs to the name
        {u"müller "_s, false, false},                                // nothing trimmed
        {u"unbekannt"_s, false, false}, // the card's stand-in title is not searched
        {u"pending"_s, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(bookingMatchesSearch(accepted, c.query), c.acceptedFound);
        EXPECT_EQ(bookingMatchesSearch(bare, c.query), c.bareFound);
    }
}

TEST(BookingListRules, TheFilterNarrowsTheListButNeverTheCounts)
{
    ContainerBookingListLoaded loaded;
    // Three, two and one bookings per status, so that counts mixed up with each other cannot pass.
    // The accepted ones stand on either side of the declined one to show that filtering keeps the
    // order.
    for (int i = 0; i < 3; ++i)
        loaded.bookings.append(booking(BookingStatus::pending, u"p%1"_s.arg(i)));
    loaded.bookings.append(booking(BookingStatus::accepted, u"a1"_s));
    loaded.bookings.append(booking(BookingStatus::declined, u"d1"_s));
    loaded.bookings.append(booking(BookingStatus::accepted, u"a2"_s));
    struct Case {
        std::optional<BookingStatus> filter;
        QStringList shown;
    };
    const Case cases[] = {
        {std::nullopt, {u"p0"_s, u"p1"_s, u"p2"_s, u"a1"_s, u"d1"_s, u"a2"_s}},
        {BookingStatus::accepted, {u"a1"_s, u"a2"_s}},
        {BookingStatus::declined, {u"d1"_s}},
    };
    for (const auto &c : cases) {
        // The same object is used for each row, so a filter that removed bookings for good would
        // fail the counts and the later rows.
        loaded.statusFilter = c.filter;
        QStringList shown;
        // Dereferencing `client` is fine in this test because each booking above was built with a
        // client name.
        for (const auto &b : loaded.filteredBookings())
            shown.append(b.client->name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(loaded.pendingCount(), 3);
        EXPECT_EQ(loaded.acceptedCount(), 2);
        EXPECT_EQ(loaded.declinedCount(), 1);
    }
}

TEST(BookingListRules, ContainerSearch)
{
    // Leaves waste type and site unset when not given, so the search has to handle a container
    // that has neither.
    const auto container = [](const QString &identifier, std::optional<WasteType> waste,
                              std::optional<QString> site) {
        ContainerModel c;
        c.identifier = identifier;
        c.wasteType = waste;
        if (site) {
            ConstructionSiteModel s;
            s.nickname = *site;
            c.currentSite = s;
        }
        return c;
    };
    const QList<ContainerModel> stock{container(u"C-001"_s, WasteType::schutt, std::nullopt),
                                      container(u"C-002"_s, std::nullopt, std::nullopt),
                                      container(u"M-7"_s, WasteType::erde, u"Schule Ost"_s)};
    // "BAUSCHUTT" is not part of the enum name `schutt`, so that hit comes from the waste type's
    // label. "ost" finds M-7 through the nickname of its current site, "Schule Ost". An empty
    // query returns the whole stock.
    const std::pair<QString, QStringList> cases[] = {
        {QString(), {u"C-001"_s, u"C-002"_s, u"M-7"_s}},
        {u"BAUSCHUTT"_s, {u"C-001"_s}},
        {u"c-0"_s, {u"C-001"_s, u"C-002"_s}},
        {u"ost"_s, {u"M-7"_s}},
        {u"erde "_s, {}},         // a trailing blank is searched for
        {u"002"_s, {u"C-002"_s}}, // no waste, no site: found by its identifier only
    };
    for (const auto &[query, expected] : cases) {
        // Adds the query to a failure message, which would otherwise not show which row failed.
        SCOPED_TRACE(query.toStdString());
        QStringList found;
        for (const auto &c : searchContainers(stock, query))
            found.append(c.identifier);
        EXPECT_EQ(found, expected);
    }
}
