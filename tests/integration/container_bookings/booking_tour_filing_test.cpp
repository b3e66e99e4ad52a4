#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/domain/booking_tour_filing.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The office's repositories against the real server, and one filing over them.
struct Office {
    TestServer &server = TestServer::shared();
    SignedInClient client{u"dispatcher"_s, server};
    std::shared_ptr<TourRepository> tours = std::make_shared<TourRepository>(*client);
    std::shared_ptr<ConstructionSiteRepository> sites = std::make_shared<ConstructionSiteRepository>(*client);
    std::shared_ptr<ContainerBookingRepository> bookings =
        std::make_shared<ContainerBookingRepository>(*client);
    BookingTourFiling filing{tours, sites, bookings};
    QString tag = unique(u"F"_s);

    QString vehicle(const QString &name)
    {
        VehicleFormValues values;
        values.type = VehicleType::abroller;
        values.nickname = tag + name;
        return idOf(server.createRecord(u"vehicles"_s, vehicleFormBody(values)));
    }
    ContainerBookingModel booking(ContainerBookingFormValues values)
    {
        values.clientId = idOf(server.createRecord(u"clients"_s, clientFormBody({.name = tag})));
        values.street = u"Weg "_s + tag;
        values.postalCode = u"04109"_s;
        values.city = u"Leipzig"_s;
        values.latitude = 51.3;
        values.longitude = 12.4;
        return await(bookings->create(containerBookingFormBody(values)));
    }
    ContainerBookingModel change(const ContainerBookingModel &booking, ContainerBookingFormValues values)
    {
        values.clientId = booking.clientId;
        values.street = booking.street;
        values.postalCode = booking.postalCode;
        values.city = booking.city;
        values.latitude = booking.latitude;
        values.longitude = booking.longitude;
        return await(bookings->update(booking.id, containerBookingFormBody(values)));
    }
    QList<TourStepModel> stopsOf(const ContainerBookingModel &booking)
    {
        return await(tours->getStepsOfBooking(booking.id));
    }
    QList<ConstructionSiteModel> sitesNamed(const QString &nickname)
    {
        QList<ConstructionSiteModel> found;
        for (const auto &site : await(sites->getAll()))
            if (site.nickname == nickname)
                found.append(site);
        return found;
    }
};

ContainerBookingFormValues plan(const QString &vehicleId, QDate day, ContainerTransportAction action,
                                std::optional<QString> siteId = std::nullopt)
{
    ContainerBookingFormValues values;
    values.vehicleId = vehicleId;
    values.startDate = day;
    values.endDate = day.addDays(5);
    values.transportAction = action;
    values.constructionSiteId = std::move(siteId);
    return values;
}

} // namespace

// The first save adds the stop; saving again changes it in place; a new vehicle or day moves it.
TEST(BookingTourFiling, KeepsOneStopPerBookingAcrossSaves)
{
    Office office;
    const QString first = office.vehicle(u"-A"_s);
    const QString second = office.vehicle(u"-B"_s);
    const QString site = idOf(office.server.createRecord(
        u"construction_sites"_s, constructionSiteBody({.nickname = office.tag}, true)));
    const QDate day(2031, 3, 10);
    // The day's tour of the first vehicle exists already with a stop planned by hand.
    const auto existing = await(office.tours->create(tourFormBody({first, day, TourStatus::aktiv, {}})));
    await(office.tours->addStep(tourStepFormBody(
        existing.id, 0, {site, TourStepAction::containerHolen, std::nullopt, false, std::nullopt})));

    auto booking = office.booking(plan(first, day, ContainerTransportAction::anstellen, site));
    const auto filed = await(office.filing.file(BookingFilingRequest::of(booking)));
    EXPECT_EQ(filed.tourId, existing.id);
    EXPECT_FALSE(filed.siteCreated);
    auto stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    const QString stopId = stops.first().id;
    EXPECT_EQ(stops.first().tourId, existing.id);
    EXPECT_EQ(stops.first().orderIndex, 1); // after the stop that was there
    EXPECT_EQ(stops.first().action, TourStepAction::containerBringen);
    EXPECT_EQ(stops.first().siteId, site);

    // Saved again unchanged: nothing new.
    await(office.filing.file(BookingFilingRequest::of(booking)));
    stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().id, stopId);

    // Another vehicle and day: the same stop moves to that vehicle's (new, planned) tour.
    booking = office.change(booking, plan(second, day.addDays(1), ContainerTransportAction::anstellen, site));
    const auto moved = await(office.filing.file(BookingFilingRequest::of(booking)));
    stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().id, stopId);
    EXPECT_EQ(stops.first().tourId, moved.tourId);
    EXPECT_EQ(stops.first().orderIndex, 0);
    const auto newTour = await(office.tours->getById(moved.tourId));
    EXPECT_EQ(newTour.vehicleId, second);
    EXPECT_EQ(newTour.date, day.addDays(1));
    EXPECT_EQ(newTour.status, TourStatus::geplant);
    EXPECT_EQ(await(office.tours->getById(existing.id)).steps.size(), 1); // only the hand-planned stop
}

// A swap takes two stops; a change of action or of vehicle brings the stops in line, and a
// ticked-off stop is done work that no save touches.
TEST(BookingTourFiling, FollowsTheActionAndLeavesDoneStopsAlone)
{
    Office office;
    const QString truck = office.vehicle(u"-T"_s);
    const QString site = idOf(office.server.createRecord(
        u"construction_sites"_s, constructionSiteBody({.nickname = office.tag}, true)));
    const QDate day(2031, 4, 2);

    auto booking = office.booking(plan(truck, day, ContainerTransportAction::tauschen, site));
    await(office.filing.file(BookingFilingRequest::of(booking)));
    auto stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops.at(0).action, TourStepAction::containerBringen);
    EXPECT_EQ(stops.at(1).action, TourStepAction::containerHolen);
    EXPECT_EQ(stops.at(0).tourId, stops.at(1).tourId);

    booking = office.change(booking, plan(truck, day, ContainerTransportAction::abholen, site));
    await(office.filing.file(BookingFilingRequest::of(booking)));
    stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().action, TourStepAction::containerHolen);

    await(office.tours->completeStep(stops.first().id, true));
    booking = office.change(booking, plan(truck, day.addDays(3), ContainerTransportAction::abholen, site));
    await(office.filing.file(BookingFilingRequest::of(booking)));
    stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_TRUE(stops.first().completed);
    EXPECT_EQ(await(office.tours->getById(stops.first().tourId)).date, day); // not moved

    // Without a vehicle the booking stands in no tour: its open stops go, the done one stays.
    booking = office.change(booking, plan(truck, day, ContainerTransportAction::tauschen, site));
    await(office.filing.file(BookingFilingRequest::of(booking)));
    ASSERT_EQ(office.stopsOf(booking).size(), 2); // the done fetch and a new delivery
    ContainerBookingFormValues unplanned = plan(QString(), day, ContainerTransportAction::tauschen, site);
    unplanned.vehicleId.reset();
    booking = office.change(booking, unplanned);
    EXPECT_TRUE(booking.vehicleId.isEmpty());
    const auto none = await(office.filing.file(BookingFilingRequest::of(booking)));
    EXPECT_TRUE(none.tourId.isEmpty());
    stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_TRUE(stops.first().completed);
}

// A booking without a site gets one, written back to it, once: also when two saves of the page
// that still knew no site are filed at the same time, and when one is filed after the other.
TEST(BookingTourFiling, MakesOneSiteForABookingWithout)
{
    Office office;
    const QString truck = office.vehicle(u"-S"_s);
    const QDate day(2031, 5, 6);
    const auto booking = office.booking(plan(truck, day, ContainerTransportAction::anstellen));
    ASSERT_TRUE(booking.constructionSiteId.isEmpty());
    const auto request = BookingFilingRequest::of(booking);

    std::optional<BookingFilingResult> one;
    std::optional<BookingFilingResult> two;
    std::exception_ptr failure;
    const auto run = [&](std::optional<BookingFilingResult> *into) -> QCoro::Task<> {
        return detail::capture(office.filing.file(request), into, &failure);
    };
    auto firstRun = run(&one);
    auto secondRun = run(&two);
    ASSERT_TRUE(waitFor([&] { return (one && two) || failure; }, 20000));
    ASSERT_FALSE(failure);
    EXPECT_EQ(one->siteCreated + two->siteCreated, 1);
    EXPECT_EQ(one->siteId, two->siteId);

    const QString nickname = booking.street + u", Leipzig"_s;
    auto made = office.sitesNamed(nickname);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().status, ConstructionSiteStatus::aktiv);
    EXPECT_EQ(made.first().postalCode, u"04109"_s);
    EXPECT_EQ(made.first().plannedStart->date(), day);
    EXPECT_EQ(made.first().plannedEnd->date(), day.addDays(5));
    EXPECT_EQ(ContainerBookingModel::fromRecord(
                  pb::RecordModel(office.server.getRecord(u"container_bookings"_s, booking.id)))
                  .constructionSiteId,
              made.first().id);
    EXPECT_EQ(office.stopsOf(booking).size(), 1);

    // The same stale request once more: the site made before is used and written back again.
    const auto again = await(office.filing.file(request));
    EXPECT_FALSE(again.siteCreated);
    EXPECT_EQ(office.sitesNamed(nickname).size(), 1);
    const auto stops = office.stopsOf(booking);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().siteId, made.first().id);
}
