/*
 * Builds two pages that combine several features, the dashboard and the fleet page; both are leaf
 * routes without children. The dashboard has a single cubit over three repositories, looked up
 * while the page is constructed. The fleet page instead receives a FleetSources bundle of
 * functions, so its three list cubits are made when the page calls them. Those functions and the
 * timelines work from the same scope pointer.
 */
#include "app/route_timelines.h"
#include "app/routes.h"

#include "composing/dashboard_page.h"
#include "composing/fleet_page.h"
#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/state/launch.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/dashboard/presentation/cubits/dashboard_cubit.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"

using namespace Qt::StringLiterals;

RouteDef dashboardRoute()
{
    return RouteDef{paths::dashboard.toString(),
                    [](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // One cubit draws on vehicles, sites and containers together, so a single
                        // launch of loadDashboard is the one load this builder sets up.
                        context.provide<DashboardCubit>(
                            [scope] {
                                return std::make_shared<DashboardCubit>(
                                    scope->lookup<VehicleRepository>(),
                                    scope->lookup<ConstructionSiteRepository>(),
                                    scope->lookup<ContainerRepository>());
                            },
                            [](DashboardCubit &cubit) { launch(cubit.loadDashboard()); });
                        return new DashboardPage(context.lookup<DashboardCubit>(), context.router(),
                                                 MapSettings::fromBuild());
                    },
                    {}};
}

RouteDef fleetRoute()
{
    return RouteDef{
        paths::fleet.toString(),
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            // each list is made, and starts loading, when the page asks for it: all three as it opens
            context.provide<EquipmentRentalListCubit>(
                [scope] {
                    // The rental list needs the equipment repository as well as its own. Both are
                    // resolved when the rentals function first runs, not at registration.
                    return std::make_shared<EquipmentRentalListCubit>(
                        scope->lookup<EquipmentRentalRepository>(), scope->lookup<EquipmentRepository>());
                },
                [](EquipmentRentalListCubit &cubit) { launch(cubit.loadRentals()); });
            context.provide<VehicleListCubit>(
                [scope] { return std::make_shared<VehicleListCubit>(scope->lookup<VehicleRepository>()); },
                [](VehicleListCubit &cubit) { launch(cubit.loadVehicles()); });
            context.provide<EquipmentListCubit>(
                [scope] {
                    return std::make_shared<EquipmentListCubit>(scope->lookup<EquipmentRepository>());
                },
                [](EquipmentListCubit &cubit) { launch(cubit.loadEquipment()); });
            // The getters hold the scope pointer, not a cubit, so storing them here starts no
            // load. The page can call them after this builder has returned, which needs the scope
            // to be alive still.
            FleetSources sources;
            sources.rentals = [scope] { return scope->lookup<EquipmentRentalListCubit>(); };
            sources.vehicles = [scope] { return scope->lookup<VehicleListCubit>(); };
            sources.equipment = [scope] { return scope->lookup<EquipmentListCubit>(); };
            sources.vehicleTimeline = vehicleTimelines(scope);
            sources.equipmentTimeline = equipmentTimelines(scope);
            // Moving hands the stored functions over to the page, so sources must not be read
            // after this.
            return new FleetPage(std::move(sources), context.router(), MapSettings::fromBuild());
        },
        {}};
}
