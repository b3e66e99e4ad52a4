/*
 * Loads, filters and prices tours, ticks off stops and deletes tours, reporting failures through
 * the list state. Ticking off a stop can also move its container, and a successful tick or
 * deletion ends in a reload so the list shows what the server holds. Pricing returns its result to
 * the caller and leaves the list state alone.
 */
#include "features/tours/presentation/cubits/tour_list_cubit.h"

#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/domain/pricing_calculator.h"

#include <algorithm>

QList<TourModel> filterTours(const QList<TourModel> &tours, const QString &query)
{
    // An empty query keeps every tour, including those with neither vehicle nor stops.
    if (query.isEmpty())
        return tours;
    // Both sides are lowercased, so "ab" finds a plate containing "AB".
    const QString needle = query.toLower();
    QList<TourModel> kept;
    for (const auto &tour : tours) {
        bool match = tour.vehicle && (tour.vehicle->nickname.toLower().contains(needle) ||
                                      tour.vehicle->numberPlate.toLower().contains(needle));
        // Site names are looked at only if the vehicle did not match, and the loop ends at the
        // first hit.
        for (qsizetype i = 0; !match && i < tour.steps.size(); ++i) {
            const auto &site = tour.steps.at(i).siteName;
            match = site && site->toLower().contains(needle);
        }
        if (match)
            kept.append(tour);
    }
    return kept;
}

TourListCubit::TourListCubit(std::shared_ptr<TourRepository> tours,
                             std::shared_ptr<ContainerRepository> containers,
                             std::shared_ptr<PricingRepository> prices)
    : Cubit<TourListState>(TourListInitial{}), m_tours(std::move(tours)), m_containers(std::move(containers)),
      m_prices(std::move(prices))
{
}

QCoro::Task<std::optional<TourPricing>> TourListCubit::priceTour(TourModel tour)
{
    const auto self = shared_from_this();
    const bool priceable = std::any_of(tour.steps.cbegin(), tour.steps.cend(),
                                       [](const TourStepModel &step) { return step.hasPricingData(); });
    // Without a priceable stop or a pricing repository there is no result at all, which differs
    // from a total of 0.
    if (!priceable || !m_prices)
        co_return std::nullopt;
    // The calculator keeps only a raw pointer, so this copy holds the repository alive across the
    // awaits.
    const auto prices = m_prices;
    std::optional<TruckConfigurationModel> truck;
    // Without a truck configuration, stops outside the price list get an estimate of 0.
    if (tour.vehicle && tour.vehicle->truckConfigurationId) {
        auto found = co_await prices->getTruckConfigurationById(*tour.vehicle->truckConfigurationId);
        truck = found;
    }
    PricingCalculator calculator(*prices);
    auto pricing = co_await calculator.calculateTourPricing(tourStepDetailsOf(tour), tour, truck);
    co_return pricing;
}

QCoro::Task<> TourListCubit::loadTours()
{
    return guardedRun<TourListLoading, TourListLoaded, TourListError>(m_tours->getAll());
}

QCoro::Task<TickOffOutcome> TourListCubit::completeStep(QString id, bool completed)
{
    const auto self = shared_from_this();
    TickOffOutcome outcome;
    // A second tick on the same stop while the first is running returns at once and sends nothing.
    if (m_ticking.contains(id))
        co_return outcome;
    m_ticking.insert(id);
    try {
        const auto stop = co_await m_tours->completeStep(id, completed);
        // Set before the container is moved: if the move fails, the outcome carries both the
        // written flag and the error, and the stop stays ticked.
        outcome.written = true;
        // Only completing a stop moves its container; taking the tick back leaves the container
        // where it is.
        if (completed && !stop.containerId.isEmpty()) {
            if (stop.action == TourStepAction::containerHolen)
                co_await m_containers->moveToHomebase(stop.containerId);
            else if (!stop.siteId.isEmpty()) // no site to deliver to: the container stays where it is
                co_await m_containers->moveToSite(stop.containerId, stop.siteId);
        }
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    // Runs after success and after a caught failure, so the stop can be ticked again.
    m_ticking.remove(id);
    if (outcome.error) {
        // After a failure the list is not reloaded, which would replace this error state.
        setState(TourListError{*outcome.error});
        co_return outcome;
    }
    co_await loadTours();
    co_return outcome;
}

QCoro::Task<std::optional<QString>> TourListCubit::deleteTour(QString id, bool reload)
{
    const auto self = shared_from_this(); // the detail page may close while the deletion runs
    const auto refusal = co_await attempt<TourListError>(m_tours->remove(id));
    // A refused deletion skips the reload and is returned to the caller.
    if (!refusal && reload)
        co_await loadTours();
    co_return refusal;
}
