/*
 * Drives the booking form through its states: loading, ready, error and success. The ready state
 * holds the lists and lookup answers, and each change copies it, alters the copy and sets it
 * again. Since the state can change during any wait, methods fetch it anew afterwards instead of
 * keeping the earlier pointer. A save ends in success and starts the tour filing in the
 * background, which reports through signals.
 */
#include "features/container_bookings/presentation/cubits/container_booking_form_cubit.h"

#include "core/state/launch.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

using namespace Qt::StringLiterals;

namespace
{

// Vehicles of other types are left out of the form's list.
bool carriesContainers(const VehicleModel &vehicle)
{
    return vehicle.type == VehicleType::abroller || vehicle.type == VehicleType::absetzer ||
           vehicle.type == VehicleType::sattelschlepper;
}

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

ContainerBookingFormCubit::ContainerBookingFormCubit(std::shared_ptr<ClientRepository> clients,
                                                     std::shared_ptr<ConstructionSiteRepository> sites,
                                                     std::shared_ptr<VehicleRepository> vehicles,
                                                     std::shared_ptr<PricingRepository> prices,
                                                     std::shared_ptr<ContainerBookingRepository> bookings,
                                                     std::shared_ptr<TourRepository> tours)
    : Cubit<ContainerBookingFormState>(ContainerBookingFormInitial{}), m_clients(std::move(clients)),
      m_sites(std::move(sites)), m_vehicles(std::move(vehicles)), m_prices(std::move(prices)),
      m_bookings(std::move(bookings)), m_tours(std::move(tours))
{
}

// Null in every state but ready. The pointer leads into the current state, so it must not be used
// after a setState or a wait.
const ContainerBookingFormReady *ContainerBookingFormCubit::ready() const
{
    return std::get_if<ContainerBookingFormReady>(&state());
}

QCoro::Task<> ContainerBookingFormCubit::loadData()
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(ContainerBookingFormLoading{});
    ContainerBookingFormReady lists;
    // Clients, sites and vehicles are required: if one read fails, the form ends in the error
    // state with empty lists.
    try {
        auto clients = co_await m_clients->getAll();
        auto sites = co_await m_sites->getAll();
        const auto vehicles = co_await m_vehicles->getAll();
        lists.clients = std::move(clients);
        lists.constructionSites = std::move(sites);
        for (const auto &vehicle : vehicles)
            if (carriesContainers(vehicle))
                lists.vehicles.append(vehicle);
    } catch (const std::exception &error) {
        setState(ContainerBookingFormError{failureText(error), {}, {}});
        co_return;
    }
    // Prices are optional. A failure here still gives a usable form, with the reason kept beside
    // the empty price list.
    try {
        auto prices = co_await m_prices->getLocationPrices();
        lists.locationPrices = std::move(prices);
    } catch (const std::exception &error) {
        lists.pricesError = failureText(error);
    }
    setState(std::move(lists));
}

QCoro::Task<> ContainerBookingFormCubit::reloadPrices()
{
    if (!ready())
        co_return;
    const auto self = shared_from_this();
    // Each question takes a number and an answer counts only if its number is still the latest. If
    // question 1 answers after question 2 was asked, the counter stands at 2 and answer 1 is
    // dropped.
    const quint64 asked = ++m_pricesAsked;
    std::optional<QList<LocationPriceModel>> prices;
    std::optional<QString> failure;
    try {
        auto read = co_await m_prices->getLocationPrices();
        prices = std::move(read);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    const auto *current = ready();
    if (!current || asked != m_pricesAsked)
        co_return;
    // Copied from the state of now, not from before the wait, so lookups that answered meanwhile
    // are kept.
    ContainerBookingFormReady next = *current;
    if (prices)
        next.locationPrices = std::move(*prices);
    // A success clears the earlier error; a failure sets it but leaves the old prices in place.
    next.pricesError = failure;
    setState(std::move(next));
}

QCoro::Task<> ContainerBookingFormCubit::createBooking(ContainerBookingFormValues values, bool returnBooking)
{
    return save(std::nullopt, std::move(values), returnBooking);
}

QCoro::Task<> ContainerBookingFormCubit::updateBooking(QString id, ContainerBookingFormValues values,
                                                       bool returnBooking)
{
    return save(std::move(id), std::move(values), returnBooking);
}

QCoro::Task<> ContainerBookingFormCubit::save(std::optional<QString> id, ContainerBookingFormValues values,
                                              bool returnBooking)
{
    const auto *current = ready();
    // A second press while a save is running is ignored, so one form does not create two bookings.
    if (!current || current->isSubmitting)
        co_return;
    const auto self = shared_from_this();
    ContainerBookingFormReady submitting = *current;
    submitting.isSubmitting = true;
    // Lookups that answer during the save copy this state, so the submitting mark survives them.
    setState(submitting);
    const QJsonObject body = containerBookingFormBody(values);
    std::optional<ContainerBookingModel> saved;
    QString failure;
    try {
        if (id) {
            auto updated = co_await m_bookings->update(*id, body);
            saved = std::move(updated);
        } else {
            auto created = co_await m_bookings->create(body);
            saved = std::move(created);
        }
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // An empty result means the write threw.
    if (!saved) {
        // The lookups that answered meanwhile are in the Ready of now; the form stays usable.
        ContainerBookingFormReady back = ready() ? *ready() : submitting;
        back.isSubmitting = false;
        // Two states in a row: listeners get the failure first, then the form returns to ready
        // with its lists and can be sent again.
        setState(ContainerBookingFormError{failure, back.clients, back.constructionSites});
        setState(std::move(back));
        co_return;
    }
    // Built from the stored record rather than the typed values, so a new booking has its id and
    // the assigned container is known. It is not awaited: the booking is already saved, and a
    // failed filing does not undo that.
    launch(fileInBackground(BookingFilingRequest::of(*saved)));
    // From here the state is no longer ready, so late lookup answers are dropped and further saves
    // do nothing.
    setState(ContainerBookingFormSuccess{returnBooking ? saved : std::nullopt});
}

QCoro::Task<> ContainerBookingFormCubit::fileInBackground(BookingFilingRequest request)
{
    const auto self = shared_from_this(); // the filing outlives the page
    const QString bookingId = request.bookingId;
    // Lives in this coroutine's frame, so it and its repositories last until the filing has
    // finished.
    const BookingTourFiling filing(m_tours, m_sites, m_bookings);
    try {
        co_await filing.file(request);
    } catch (const std::exception &error) {
        // Told by signal because the form's state has usually moved on to success by now.
        Q_EMIT filingFailed(failureText(error));
        co_return;
    }
    Q_EMIT filed(bookingId);
}

// Turns a failed read into a value, an empty tour list with the failure text, so both lookups
// below store the two in the same way.
QCoro::Task<ContainerBookingFormCubit::DayTours> ContainerBookingFormCubit::readDay(QDate day) const
{
    DayTours answer;
    try {
        auto tours = co_await m_tours->getByDate(day);
        answer.tours = std::move(tours);
    } catch (const std::exception &error) {
        answer.failure = failureText(error);
    }
    co_return answer;
}

QCoro::Task<> ContainerBookingFormCubit::loadVehicleTours(QString vehicleId, QDate day)
{
    if (!ready())
        co_return;
    const auto self = shared_from_this();
    // Separate from the availability counter, so asking one question does not discard the answer
    // to the other.
    const quint64 asked = ++m_toursAsked;
    const DayTours answer = co_await readDay(day);
    const auto *current = ready();
    if (!current || asked != m_toursAsked)
        co_return; // a later question was asked meanwhile, or the form has moved on
    ContainerBookingFormReady next = *current;
    // Cleared even when the read failed: stops of a previously chosen vehicle or day must not stay
    // on show beside the new one.
    next.vehicleTours.clear();
    for (const auto &tour : answer.tours)
        if (tour.vehicleId == vehicleId)
            next.vehicleTours.append(tour);
    // Vehicle and day are stored with the answer, so a reader of the state can tell which question
    // it belongs to.
    next.vehicleToursVehicleId = vehicleId;
    next.vehicleToursDay = day;
    next.vehicleToursError = answer.failure;
    setState(std::move(next));
}

QCoro::Task<> ContainerBookingFormCubit::checkAvailability(QDate day)
{
    if (!ready())
        co_return;
    const auto self = shared_from_this();
    const quint64 asked = ++m_availabilityAsked;
    const DayTours answer = co_await readDay(day);
    const auto *current = ready();
    if (!current || asked != m_availabilityAsked)
        co_return;
    ContainerBookingFormReady next = *current;
    // After a failed read the set is empty too, so no busy vehicles means all are free only when
    // the error is absent.
    next.busyVehicleIds.clear();
    // One tour that day makes a vehicle busy, whatever the tour's status; several tours still give
    // one entry.
    for (const auto &tour : answer.tours)
        next.busyVehicleIds.insert(tour.vehicleId);
    next.busyDay = day;
    next.availabilityError = answer.failure;
    setState(std::move(next));
}

// Adds to the form's own list without a request or a check for duplicates. Outside the ready state
// the client is dropped.
void ContainerBookingFormCubit::addClient(ClientModel client)
{
    const auto *current = ready();
    if (!current)
        return;
    ContainerBookingFormReady next = *current;
    next.clients.append(std::move(client));
    setState(std::move(next));
}

void ContainerBookingFormCubit::addConstructionSite(ConstructionSiteModel site)
{
    const auto *current = ready();
    if (!current)
        return;
    // The copy keeps the other lists, the lookup answers and a running submission as they are.
    ContainerBookingFormReady next = *current;
    next.constructionSites.append(std::move(site));
    setState(std::move(next));
}
