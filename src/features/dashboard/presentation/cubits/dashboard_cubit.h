#pragma once
#include "core/state/cubit.h"
#include "features/containers/data/models/container_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class ConstructionSiteRepository;
class ContainerRepository;
class VehicleRepository;

// One of the dashboard's reads: running, or ended with its value or with the failure's text.
// A retry keeps the failure's text while it runs, so the map stays on screen meanwhile.
template <class T> struct DashboardRead {
    bool loading = false;
    std::optional<T> value;
    QString error; // empty unless the read failed

    bool ended() const { return value.has_value() || !error.isEmpty(); }
    bool operator==(const DashboardRead &) const = default;
};

enum class DashboardPart { vehicles, sites, containers, homebaseCount };

// The four reads of the dashboard, each on its own: one that fails leaves the others standing.
struct DashboardState {
    DashboardRead<QList<VehicleModel>> vehicles;
    DashboardRead<QList<ConstructionSiteModel>> sites; // the active ones
    DashboardRead<QList<ContainerPlace>> containers;   // where each stands: the map only counts them
    DashboardRead<int> homebaseCount;

    // True once every read has ended, well or not; false again while a whole load runs.
    bool ended() const;
    bool anyLoading() const;

    // The vehicles that have a position, in list order; they point into this state.
    QList<const VehicleModel *> vehiclesWithLocation() const;
    // The read sites whose status is aktiv, in list order; they point into this state.
    QList<const ConstructionSiteModel *> activeSites() const;
    // Containers on each site by site id; one flagged as at the home yard counts there only.
    QHash<QString, int> containerCountsBySite() const;

    bool operator==(const DashboardState &) const = default;
};

// Loads what the dashboard map shows: vehicles, active sites, where the containers stand and the
// home-yard count, the four reads at once.
class DashboardCubit : public Cubit<DashboardState>
{
public:
    DashboardCubit(std::shared_ptr<VehicleRepository> vehicles,
                   std::shared_ptr<ConstructionSiteRepository> sites,
                   std::shared_ptr<ContainerRepository> containers);

    // Starts all four reads anew; ends when the last has ended. Never throws.
    QCoro::Task<> loadDashboard();
    QCoro::Task<> refresh() { return loadDashboard(); }
    // Reads one part again, the others stay as they are.
    QCoro::Task<> retry(DashboardPart part);

private:
    QCoro::Task<> read(DashboardPart part);
    template <class T>
    QCoro::Task<> readInto(DashboardRead<T> DashboardState::*field, DashboardPart part, QCoro::Task<T> task);

    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<ContainerRepository> m_containers;
    // Per part, the number of the read whose answer counts: an older answer is dropped.
    std::array<int, 4> m_generation{};
};
