/*
 * Checks the list page's status chips, its search and its reload after a detail page through the
 * route fixture, and the map's markers on a map widget of its own. The shared server may hold
 * bookings from other tests, so the list tests name their clients with a unique tag, search for
 * it, and compare chip counts with earlier texts or the rows shown instead of fixed numbers.
 */
#include "core/map/map_view.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/search_field.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/container_bookings/presentation/widgets/booking_map_content.h"
#include "ui/container_bookings/bookings_route_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The chips go by index: 0 is "Alle", 1 pending, 2 accepted and 3 declined.
QStringList chipTexts(BookingListContent *list)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts.append(list->chip(i)->text());
    return texts;
}

// The index of the first checked chip, or -1 if none is checked.
int checkedChip(BookingListContent *list)
{
    for (int i = 0; i < 4; ++i)
        if (list->chip(i)->isChecked())
            return i;
    return -1;
}

// Returns the id for a booking's clientId; the search finds the booking by the client's name.
QString clientNamed(const QString &name)
{
    return idOf(TestServer::shared().createRecord(u"clients"_s, clientFormBody({.name = name})));
}

} // namespace

TEST(ContainerBookingListPageTest, ChipCountsStayWhileFilteringAndSearching)
{
    const QString tag = unique(u"Suche"_s);
    storedBooking({.clientId = clientNamed(tag + u" Eins"_s)});
    storedBooking({.clientId = clientNamed(tag + u" Zwei"_s)}, containerBookingDeclineBody());
    BookingsRoute f;
    BookingListContent *list = f.listPage()->listContent();
    // Taken before any filter or search, as the reference for the later comparison.
    const QStringList counts = chipTexts(list);
    ASSERT_TRUE(counts.at(0).startsWith(u"Alle ("_s));
    EXPECT_EQ(checkedChip(list), 0);
    // chosen, a status chip shows its status's light colour; "Alle" the theme's
    const QColor selected[] = {QColor(), StatusTints::warning, StatusTints::success, StatusTints::error};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->chip(i)->selectedColor(), selected[i]) << i;

    list->chip(3)->click(); // "Abgelehnt"
    ASSERT_TRUE(waitFor([&] { return checkedChip(list) == 3; }));
    list->searchField()->setText(tag);
    EXPECT_EQ(chipTexts(list), counts);
    // Both bookings carry the tag, but only "Zwei" was declined, so filter and search have to
    // apply together.
    ASSERT_EQ(list->shownBookings().size(), 1);
    EXPECT_EQ(list->shownBookings().at(0).client->name, tag + u" Zwei"_s);
    // a tap on the chosen chip keeps it chosen
    list->chip(3)->click();
    EXPECT_EQ(checkedChip(list), 3);

    // The search text stays while the chip changes, so both tagged bookings come back, not the
    // whole list.
    list->chip(0)->click();
    ASSERT_TRUE(waitFor([&] { return list->shownBookings().size() == 2; }));
    // Case does not matter, but the client's name ends in "Zwei" with no blank after it, so
    // nothing matches.
    list->searchField()->setText(tag + u" zwei "_s); // the trailing blank is searched for
    EXPECT_TRUE(list->showsEmpty());
}

TEST(ContainerBookingListPageTest, ReturningFromADetailPageReloadsWithoutFilterOrSearch)
{
    const QString tag = unique(u"Rueck"_s);
    storedBooking({.clientId = clientNamed(tag)});
    BookingsRoute f;
    BookingListContent *list = f.listPage()->listContent();
    list->chip(1)->click();
    list->searchField()->setText(tag);
    ASSERT_TRUE(waitFor([&] { return list->shownBookings().size() == 1; }));
    // The reload is recognised by a further GET passing the recording proxy, as the rows alone
    // could be the old ones.
    const auto loadsBefore = f.bookingRequests("GET").size();
    // Emitted directly, so no card position is needed; row 0 is the only booking left by the
    // search.
    Q_EMIT list->listView()->tapped(0);
    ASSERT_TRUE(waitFor([&] { return f.detailPage() != nullptr; }));
    f.router->pop();
    ASSERT_TRUE(waitFor([&] { return f.bookingRequests("GET").size() > loadsBefore; }));
    ASSERT_TRUE(f.waitLoaded());
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(checkedChip(list), 0);
    EXPECT_TRUE(list->searchField()->text().isEmpty());
    // With filter and search cleared every loaded booking is shown, so the number of rows must
    // equal the count on "Alle".
    EXPECT_EQ(chipTexts(list).at(0), u"Alle (%1)"_s.arg(list->shownBookings().size()));
}

TEST(ContainerBookingListPageTest, TheMapShowsTheFilteredBookingsThatHaveAPosition)
{
    ContainerBookingModel placed;
    placed.id = u"mapplaced000001"_s;
    placed.latitude = 51.3;
    placed.longitude = 12.4;
    placed.status = BookingStatus::declined;
    // Copied with its position, so both coordinates are set to 0, which the map treats as having
    // none.
    ContainerBookingModel nowhere = placed;
    nowhere.id = u"mapnowhere00001"_s;
    nowhere.latitude = 0;
    nowhere.longitude = 0;
    BookingMapContent map(MapSettings::fromBuild());
    map.setBookings({placed, nowhere});
    QStringList ids;
    for (const auto &marker : map.mapView()->markers())
        ids.append(marker.id);
    // The home yard's marker comes first, so the first booking is at index 1.
    EXPECT_EQ(ids, (QStringList{u"home"_s, u"mapplaced000001"_s}));
    EXPECT_EQ(map.mapView()->markers().at(1).label, u"Buchung"_s); // no client expanded
    map.setBookings({});
    EXPECT_EQ(map.mapView()->markers().size(), 1); // the home yard stays
}
