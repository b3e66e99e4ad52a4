/*
 * Builds the route tree for the vehicle screens: the list on top, the create form and a page per
 * id beneath it, and the edit form beneath that page. Each page builder first provides a cubit on
 * its PageContext, then looks it up there and hands it to the page widget. Repositories come from
 * the context's scope, while a vehicle chosen on another screen arrives as the payload of the
 * navigation state.
 */
#include "app/route_timelines.h"
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "features/vehicles/presentation/cubits/vehicle_form_cubit.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/pages/vehicle_detail_page.h"
#include "features/vehicles/presentation/pages/vehicle_form_page.h"
#include "features/vehicles/presentation/pages/vehicle_list_page.h"

using namespace Qt::StringLiterals;

namespace
{

// loaded: the list page's cubit loads at once; the detail page's stays unloaded, for its delete.
void provideVehicleList(PageContext &context, bool loaded)
{
    // The factory captures this pointer by value, not the local reference to the context, so it
    // may run after this function has returned, as long as the scope lives.
    ProviderScope *scope = &context.scope();
    // Stays an empty std::function when `loaded` is false, and provide then receives it empty.
    std::function<void(VehicleListCubit &)> first;
    if (loaded)
        first = [](VehicleListCubit &cubit) { launch(cubit.loadVehicles()); };
    context.provide<VehicleListCubit>(
        [scope] { return std::make_shared<VehicleListCubit>(scope->lookup<VehicleRepository>()); },
        std::move(first));
}

RouteDef vehicleFormRoute(QString path, bool edit)
{
    // `edit` is captured by value when the route table is built, so the create and edit routes
    // each keep their own flag in one shared builder.
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        context.provide<VehicleFormCubit>(
                            [scope] {
                                return std::make_shared<VehicleFormCubit>(scope->lookup<VehicleRepository>(),
                                                                          scope->lookup<PricingRepository>());
                            },
                            [](VehicleFormCubit &cubit) { launch(cubit.loadUsers()); });
                        // Stays nullopt on the create route whatever payload came along, because
                        // the payload is read only when `edit` is set.
                        std::optional<VehicleModel> vehicle;
                        if (edit)
                            if (const auto *payload = context.state().payloadAs<VehicleModel>())
                                vehicle = *payload;
                        return new VehicleFormPage(context.lookup<VehicleFormCubit>(), context.router(),
                                                   vehicle);
                    },
                    {}};
}

} // namespace

RouteDef vehiclesRoute()
{
    return RouteDef{
        paths::vehicles.list(),
        [](PageContext &context) -> QWidget * {
            provideVehicleList(context, true);
            return new VehicleListPage(context.lookup<VehicleListCubit>(), context.router(),
                                       vehicleTimelineViews(&context.scope()), MapSettings::fromBuild());
        },
        {
            vehicleFormRoute(paths::segment::create.toString(), false),
            RouteDef{paths::segment::id.toString(),
                     [](PageContext &context) -> QWidget * {
                         provideVehicleList(context, false);
                         VehicleModel vehicle;
                         // The payload is a pointer to const, so the vehicle is copied; the copy
                         // can then be moved into the page.
                         if (const auto *payload = context.state().payloadAs<VehicleModel>())
                             vehicle = *payload;
                         return new VehicleDetailPage(std::move(vehicle), context.lookup<VehicleListCubit>(),
                                                      context.router(), MapSettings::fromBuild());
                     },
                     {vehicleFormRoute(paths::segment::edit.toString(), true)}},
        }};
}
