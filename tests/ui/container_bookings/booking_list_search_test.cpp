#include "core/router/router.h"
#include "core/widgets/search_field.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

ContainerBookingModel booking(const QString &id, BookingStatus status, const QString &client,
                              const QString &container, const QString &site)
{
    ContainerBookingModel b;
    b.id = id;
    b.status = status;
    ClientModel c;
    c.name = client;
    b.client = c;
    if (!container.isEmpty()) {
        ContainerModel k;
        k.identifier = container;
        b.assignedContainer = k;
    }
    ConstructionSiteModel s;
    s.nickname = site;
    b.constructionSite = s;
    return b;
}

QStringList ids(const QList<ContainerBookingModel> &bookings)
{
    QStringList shown;
    for (const auto &b : bookings)
        shown.append(b.id);
    return shown;
}

} // namespace

// The list keeps what it showed for a shorter query and narrows it while the query grows; whatever
// the order of the steps (a query that shrinks, a new start, a chip in between, case and umlauts),
// it must show exactly what a search of the whole list shows.
TEST(BookingListSearch, EveryStepShowsWhatASearchOfTheWholeListShows)
{
    ContainerBookingListLoaded loaded;
    loaded.bookings = {
        booking(u"b1"_s, BookingStatus::pending, u"Bauhof Müller"_s, u"C-012"_s, u"Neubau Nord"_s),
        booking(u"b2"_s, BookingStatus::accepted, u"Kunde 12"_s, u"C-120"_s, u"Halle Süd"_s),
        booking(u"b3"_s, BookingStatus::accepted, u"Kunde 1"_s, QString(), u"Müllerstraße"_s),
        booking(u"b4"_s, BookingStatus::declined, u"kunde 120"_s, u"C-012"_s, u"Neubau Nord"_s),
        booking(u"b5"_s, BookingStatus::pending, u"Bauhof Müller"_s, QString(), u"Hof 12"_s),
        booking(u"b6"_s, BookingStatus::accepted, u"MÜLLER & SÖHNE"_s, u"C-7"_s, u"Süd"_s),
    };
    auto cubit = std::make_shared<ContainerBookingListCubit>(nullptr);
    Router router(RouterConfig{});
    BookingListContent list(cubit, router);
    list.setLoaded(loaded);

    struct Step {
        QString query;
        std::optional<BookingStatus> filter;
        QStringList shown; // what a search of the whole list shows
    };
    const Step steps[] = {
        {u"m"_s, std::nullopt, {u"b1"_s, u"b3"_s, u"b5"_s, u"b6"_s}},
        {u"mü"_s, std::nullopt, {u"b1"_s, u"b3"_s, u"b5"_s, u"b6"_s}},
        {u"MÜLLER"_s, std::nullopt, {u"b1"_s, u"b3"_s, u"b5"_s, u"b6"_s}},
        {u"müller "_s, std::nullopt, {u"b6"_s}},                         // the blank is searched for
        {u"müll"_s, std::nullopt, {u"b1"_s, u"b3"_s, u"b5"_s, u"b6"_s}}, // shorter again
        {u"ü"_s, std::nullopt, {u"b1"_s, u"b2"_s, u"b3"_s, u"b5"_s, u"b6"_s}},
        {u"süd"_s, std::nullopt, {u"b2"_s, u"b6"_s}}, // grew, but not from its end
        {u"12"_s, std::nullopt, {u"b1"_s, u"b2"_s, u"b4"_s, u"b5"_s}},
        {u"120"_s, std::nullopt, {u"b2"_s, u"b4"_s}},
        {u"120"_s, BookingStatus::accepted, {u"b2"_s}},
        {u"1"_s, BookingStatus::accepted, {u"b2"_s, u"b3"_s}},
        {u"12"_s, BookingStatus::accepted, {u"b2"_s}},
        {u"12"_s, std::nullopt, {u"b1"_s, u"b2"_s, u"b4"_s, u"b5"_s}}, // the chip widens again
        {QString(), std::nullopt, {u"b1"_s, u"b2"_s, u"b3"_s, u"b4"_s, u"b5"_s, u"b6"_s}},
        {u"kunde 1"_s, BookingStatus::declined, {u"b4"_s}},
    };
    for (const auto &step : steps) {
        const QString filter = step.filter ? wireString(*step.filter) : u"alle"_s;
        SCOPED_TRACE(QString(step.query + u" / "_s + filter).toStdString());
        if (step.filter != loaded.statusFilter) {
            loaded.statusFilter = step.filter;
            list.setLoaded(loaded); // as the page hands on the holder's new filter
        }
        list.searchField()->setText(step.query);
        QStringList whole;
        for (const auto &b : loaded.filteredBookings())
            if (bookingMatchesSearch(b, step.query))
                whole.append(b.id);
        EXPECT_EQ(whole, step.shown);
        EXPECT_EQ(ids(list.shownBookings()), step.shown);
    }

    // a reload with other bookings starts from the whole new list, not from what was shown
    loaded.statusFilter.reset();
    list.setLoaded(loaded);
    list.searchField()->setText(u"kunde 12"_s);
    EXPECT_EQ(ids(list.shownBookings()), (QStringList{u"b2"_s, u"b4"_s}));
    loaded.bookings.append(booking(u"b7"_s, BookingStatus::pending, u"Kunde 12 Neu"_s, QString(), u"X"_s));
    list.setLoaded(loaded);
    EXPECT_EQ(ids(list.shownBookings()), (QStringList{u"b2"_s, u"b4"_s, u"b7"_s}));
    list.searchField()->setText(u"kunde 12 "_s);
    EXPECT_EQ(ids(list.shownBookings()), QStringList{u"b7"_s});
}
