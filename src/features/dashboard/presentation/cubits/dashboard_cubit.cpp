/*
 * Runs four repository reads side by side and publishes their results as one dashboard state.
 * loadDashboard sets Loading, awaits readAll and turns its result or its exception into the final
 * state. Overlapping loads share a generation counter, which decides whose outcome is published.
 * The placed vehicles, active sites and counts are worked out from the loaded lists at each call.
 */
#include "features/dashboard/presentation/cubits/dashboard_cubit.h"

#include "core/state/read_into.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/shared/presentation/stock_map.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

// The addresses are those of the list's own elements, so they hold only while this state lives and
// its list is unchanged.
QList<const VehicleModel *> DashboardLoaded::vehiclesWithLocation() const
{
    QList<const VehicleModel *> placed;
    for (const auto &vehicle : vehicles)
        if (vehicle.hasPosition())
            placed.append(&vehicle);
    return placed;
}

QList<const ConstructionSiteModel *> DashboardLoaded::activeSites() const
{
    QList<const ConstructionSiteModel *> active;
    active.reserve(sites.size());
    for (const auto &site : sites)
        if (site.status == ConstructionSiteStatus::aktiv)
            active.append(&site);
    return active;
}

QHash<QString, int> DashboardLoaded::containerCountsBySite() const
{
    return countBySite(containers);
}

DashboardCubit::DashboardCubit(std::shared_ptr<VehicleRepository> vehicles,
                               std::shared_ptr<ConstructionSiteRepository> sites,
                               std::shared_ptr<ContainerRepository> containers)
    : Cubit(DashboardInitial{}), m_vehicles(std::move(vehicles)), m_sites(std::move(sites)),
      m_containers(std::move(containers))
{
}

QCoro::Task<DashboardLoaded> DashboardCubit::readAll()
{
    // The reads get pointers to this local's fields, so it has to stay in place until all four
    // have ended.
    DashboardLoaded loaded;
    // Tasks start when made: the four requests are on their way before the first wait.
    auto vehicles = readInto(m_vehicles->getAll(), &loaded.vehicles);
    auto sites = readInto(m_sites->getActive(), &loaded.sites);
    auto containers = readInto(m_containers->getPlaces(), &loaded.containers);
    auto count = readInto(m_containers->getHomebaseCount(), &loaded.homebaseCount);
    // A failure comes back as an outcome, so the later tasks are still awaited and none is left
    // writing into loaded.
    const ReadOutcome first = co_await vehicles;
    const ReadOutcome second = co_await sites;
    const ReadOutcome third = co_await containers;
    const ReadOutcome fourth = co_await count;
    rethrowFirstFailure({first, second, third, fourth});
    co_return loaded;
}

QCoro::Task<> DashboardCubit::loadDashboard()
{
    const auto self = shared_from_this(); // the page may close while we wait
    // If load 1 is waiting when a refresh raises the counter to 2, load 1 finds 1 != 2 at its end
    // and stays silent.
    const int generation = ++m_generation;
    setState(DashboardLoading{});
    DashboardState outcome;
    try {
        auto loaded = co_await readAll(); // a local: a braced temporary would be freed twice
        outcome = std::move(loaded);
    } catch (const std::exception &error) {
        QString message = QString::fromUtf8(error.what());
        outcome = DashboardError{message.isEmpty() ? QStringLiteral("unbekannter Fehler") : message};
    } catch (...) {
        outcome = DashboardError{QStringLiteral("unbekannter Fehler")};
    }
    if (generation == m_generation) // otherwise a later load is on its way and will say
        setState(std::move(outcome));
}
