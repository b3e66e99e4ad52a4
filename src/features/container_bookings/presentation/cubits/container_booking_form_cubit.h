#pragma once
#include "core/state/cubit.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/container_bookings/domain/booking_tour_filing.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/tours/data/models/tour_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;
class ConstructionSiteRepository;
class ContainerBookingRepository;
class PricingRepository;
class TourRepository;
class VehicleRepository;

struct ContainerBookingFormInitial {
    bool operator==(const ContainerBookingFormInitial &) const = default;
};
struct ContainerBookingFormLoading {
    bool operator==(const ContainerBookingFormLoading &) const = default;
};
// The selection lists and the answers of the lookups made while typing. Each answer names what it
// answers (the day, the vehicle), so the page shows it only while the form still asks that.
struct ContainerBookingFormReady {
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    QList<VehicleModel> vehicles; // the types that carry containers
    QList<LocationPriceModel> locationPrices;
    std::optional<QString> pricesError; // the price list could not be read

    QSet<QString> busyVehicleIds; // vehicles with a tour on busyDay
    QDate busyDay;
    std::optional<QString> availabilityError;

    QList<TourModel> vehicleTours; // the tours of vehicleToursVehicleId on vehicleToursDay
    QString vehicleToursVehicleId;
    QDate vehicleToursDay;
    std::optional<QString> vehicleToursError;

    bool isSubmitting = false;

    bool operator==(const ContainerBookingFormReady &) const = default;
};
// The saved booking when the caller asked for it.
struct ContainerBookingFormSuccess {
    std::optional<ContainerBookingModel> booking;
    bool operator==(const ContainerBookingFormSuccess &) const = default;
};
// A failed load (empty lists), or a failed save (the form's lists; the holder then goes back to
// Ready, so the form can be saved again).
struct ContainerBookingFormError {
    QString message;
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    bool operator==(const ContainerBookingFormError &) const = default;
};

using ContainerBookingFormState =
    std::variant<ContainerBookingFormInitial, ContainerBookingFormLoading, ContainerBookingFormReady,
                 ContainerBookingFormSuccess, ContainerBookingFormError>;

// The booking form: its selection lists, the save, the filing of the saved booking into its
// vehicle's tour, and the two lookups the form makes while typing. Operations on loaded data do
// nothing unless the holder is Ready.
class ContainerBookingFormCubit : public Cubit<ContainerBookingFormState>
{
    Q_OBJECT
public:
    ContainerBookingFormCubit(std::shared_ptr<ClientRepository> clients,
                              std::shared_ptr<ConstructionSiteRepository> sites,
                              std::shared_ptr<VehicleRepository> vehicles,
                              std::shared_ptr<PricingRepository> prices,
                              std::shared_ptr<ContainerBookingRepository> bookings,
                              std::shared_ptr<TourRepository> tours);

    // Clients, sites and vehicles, one after the other; then the price list, whose failure only
    // marks the prices as missing.
    QCoro::Task<> loadData();
    QCoro::Task<> reloadPrices();
    // Not while a save runs. After the save the booking is filed in the background (filed() or
    // filingFailed() tell how it went, also after the page has gone).
    QCoro::Task<> createBooking(ContainerBookingFormValues values, bool returnBooking);
    QCoro::Task<> updateBooking(QString id, ContainerBookingFormValues values, bool returnBooking);
    // The lookups: only the answer to the latest call of each is kept; an earlier one that
    // answers later is dropped. A failure is kept beside the question it answers.
    QCoro::Task<> loadVehicleTours(QString vehicleId, QDate day);
    QCoro::Task<> checkAvailability(QDate day);
    void addClient(ClientModel client);
    void addConstructionSite(ConstructionSiteModel site);

Q_SIGNALS:
    void filed(const QString &bookingId);
    void filingFailed(const QString &message);

private:
    // One day's tours, or why they could not be read; never throws.
    struct DayTours {
        QList<TourModel> tours;
        std::optional<QString> failure;
    };
    QCoro::Task<DayTours> readDay(QDate day) const;
    QCoro::Task<> save(std::optional<QString> id, ContainerBookingFormValues values, bool returnBooking);
    QCoro::Task<> fileInBackground(BookingFilingRequest request);
    const ContainerBookingFormReady *ready() const;

    std::shared_ptr<ClientRepository> m_clients;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<PricingRepository> m_prices;
    std::shared_ptr<ContainerBookingRepository> m_bookings;
    std::shared_ptr<TourRepository> m_tours;
    quint64 m_toursAsked = 0;
    quint64 m_availabilityAsked = 0;
    quint64 m_pricesAsked = 0;
};
