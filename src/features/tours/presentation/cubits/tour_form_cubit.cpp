/*
 * Loads the choices for the tour form and runs the save of a draft, publishing both as states.
 * Loading and saving may overlap: while a save holds the loading state, a finished list read
 * updates the kept lists but leaves the state alone. The lists therefore live in a member besides
 * the state.
 */
#include "features/tours/presentation/cubits/tour_form_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

TourFormCubit::TourFormCubit(std::shared_ptr<TourRepository> tours,
                             std::shared_ptr<VehicleRepository> vehicles,
                             std::shared_ptr<ConstructionSiteRepository> sites,
                             std::shared_ptr<ContainerRepository> containers)
    : Cubit<TourFormState>(TourFormInitial{}), m_tours(std::move(tours)), m_vehicles(std::move(vehicles)),
      m_sites(std::move(sites)), m_containers(std::move(containers))
{
}

QCoro::Task<TourFormInitial> TourFormCubit::readLists()
{
    // Filled locally and returned whole, so a failure in any of the three reads leaves the
    // previously kept lists untouched.
    TourFormInitial lists;
    auto vehicles = co_await m_vehicles->getTrucks();
    lists.vehicles = std::move(vehicles);
    auto sites = co_await m_sites->getActiveOrPlanned();
    lists.sites = std::move(sites);
    auto containers = co_await m_containers->getAll();
    lists.containers = std::move(containers);
    co_return lists;
}

QCoro::Task<> TourFormCubit::loadData()
{
    // Keeps the cubit alive until the reads have finished, even if its owner lets go meanwhile.
    const auto self = shared_from_this();
    try {
        auto lists = co_await readLists();
        // Stored before the state check, so lists() is current even when no state is set.
        m_lists = lists;
        if (std::holds_alternative<TourFormLoading>(state()))
            co_return; // the save's own outcome follows
        setState(std::move(lists));
    } catch (const std::exception &error) {
        // A failed list read must not replace the state of a running save either.
        if (!std::holds_alternative<TourFormLoading>(state()))
            setState(TourFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> TourFormCubit::save(std::shared_ptr<TourDraft> draft)
{
    return guardedRun<TourFormLoading, TourFormSuccess, TourFormError>(
        withoutValue(m_tours->save(std::move(draft))));
}
