#pragma once
#include "core/state/cubit.h"
#include "features/containers/data/models/container_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <variant>

class ConstructionSiteRepository;
class ContainerRepository;
class VehicleRepository;

struct DashboardInitial {
    bool operator==(const DashboardInitial &) const = default;
};
struct DashboardLoading {
    bool operator==(const DashboardLoading &) const = default;
};
// What the four reads brought, all of them.
struct DashboardLoaded {
    QList<VehicleModel> vehicles;
    QList<ConstructionSiteModel> sites; // the active ones
    QList<ContainerPlace> containers;   // where each stands: the map only counts them
    int homebaseCount = 0;

    // The vehicles that have a position, in list order; they point into this state.
    QList<const VehicleModel *> vehiclesWithLocation() const;
    // The sites whose status is aktiv, in list order; they point into this state.
    QList<const ConstructionSiteModel *> activeSites() const;
    // Containers on each site by site id; one flagged as at the home yard counts there only.
    QHash<QString, int> containerCountsBySite() const;

    bool operator==(const DashboardLoaded &) const = default;
};
struct DashboardError {
    QString message;
    bool operator==(const DashboardError &) const = default;
};
using DashboardState = std::variant<DashboardInitial, DashboardLoading, DashboardLoaded, DashboardError>;

// Loads what the dashboard map shows: vehicles, active sites, where the containers stand and the
// home-yard count. The four reads go out at once and the load ends when all have answered: with
// all four, or, when any failed, with the first failure in that order and nothing of the others
// (a map that lacks a part would pass for a yard without it).
class DashboardCubit : public Cubit<DashboardState>
{
public:
    DashboardCubit(std::shared_ptr<VehicleRepository> vehicles,
                   std::shared_ptr<ConstructionSiteRepository> sites,
                   std::shared_ptr<ContainerRepository> containers);

    // Loading, then Loaded or Error; a load started meanwhile supersedes this one. Never throws.
    QCoro::Task<> loadDashboard();
    QCoro::Task<> refresh() { return loadDashboard(); }

private:
    QCoro::Task<DashboardLoaded> readAll();

    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<ContainerRepository> m_containers;
    // The number of the load whose outcome counts: an older one's is dropped.
    int m_generation = 0;
};
