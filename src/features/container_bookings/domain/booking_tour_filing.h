#pragma once
// Filing a saved booking into its vehicle's tour of its start day. The stops a booking files
// name it, so every save brings the tours in line with the booking as it now stands: the first
// adds its stops, a later one updates them in place or moves them to the new vehicle's or day's
// tour, and a booking that lost its vehicle takes its open stops out. Ticked-off stops are done
// work and are never touched.
#include "core/constants/enums.h"
#include "features/tours/data/models/tour_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class ConstructionSiteRepository;
class ContainerBookingRepository;
class TourRepository;
struct ContainerBookingModel;

struct BookingFilingRequest {
    QString bookingId;
    QString vehicleId; // empty: the booking stands in no tour
    QDate day;
    QDate endDay;   // may be null
    QString siteId; // empty: a site is made from the address and written back to the booking
    ContainerTransportAction action = ContainerTransportAction::anstellen;
    QString containerId;
    QString street;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;

    static BookingFilingRequest of(const ContainerBookingModel &booking);
    bool operator==(const BookingFilingRequest &) const = default;
};

struct BookingFilingResult {
    QString tourId; // empty when the booking stands in no tour
    QString siteId; // the stops' site
    bool siteCreated = false;
    QList<TourStepModel> stops; // the booking's open stops as written

    bool operator==(const BookingFilingResult &) const = default;
};

// The stops a transport action takes: a swap brings the empty container and fetches the full one.
QList<TourStepAction> stopActionsFor(ContainerTransportAction action);

class BookingTourFiling
{
public:
    BookingTourFiling(std::shared_ptr<TourRepository> tours,
                      std::shared_ptr<ConstructionSiteRepository> sites,
                      std::shared_ptr<ContainerBookingRepository> bookings);

    // One filing of a booking at a time in the whole program: a second request for the same
    // booking waits for the first and then files the booking as it stands. Every failure reaches
    // the caller; what was written before it stays and the next save goes on from there.
    QCoro::Task<BookingFilingResult> file(BookingFilingRequest request) const;

private:
    QCoro::Task<BookingFilingResult> fileNow(const BookingFilingRequest &request) const;
    QCoro::Task<QString> siteFor(const BookingFilingRequest &request, bool *created) const;
    QCoro::Task<TourModel> tourOfDay(const BookingFilingRequest &request) const;

    std::shared_ptr<TourRepository> m_tours;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<ContainerBookingRepository> m_bookings;
};
