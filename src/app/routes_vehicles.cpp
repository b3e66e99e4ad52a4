#include "app/route_timelines.h"
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/pricing/data/repositories/pricing_repository.h"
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
    ProviderScope *scope = &context.scope();
    std::function<void(VehicleListCubit &)> first;
    if (loaded)
        first = [](VehicleListCubit &cubit) { launch(cubit.loadVehicles()); };
    context.provide<VehicleListCubit>(
        [scope] { return std::make_shared<VehicleListCubit>(scope->lookup<VehicleRepository>()); },
        std::move(first));
}

RouteDef vehicleFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        context.provide<VehicleFormCubit>(
                            [scope] {
                                return std::make_shared<VehicleFormCubit>(scope->lookup<VehicleRepository>(),
                                                                          scope->lookup<PricingRepository>());
                            },
                            [](VehicleFormCubit &cubit) { launch(cubit.loadUsers()); });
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
        u"/vehicles"_s,
        [](PageContext &context) -> QWidget * {
            provideVehicleList(context, true);
            return new VehicleListPage(context.lookup<VehicleListCubit>(), context.router(),
                                       vehicleTimelines(&context.scope()), MapSettings::fromBuild());
        },
        {
            vehicleFormRoute(u"new"_s, false),
            RouteDef{u":id"_s,
                     [](PageContext &context) -> QWidget * {
                         provideVehicleList(context, false);
                         VehicleModel vehicle;
                         if (const auto *payload = context.state().payloadAs<VehicleModel>())
                             vehicle = *payload;
                         return new VehicleDetailPage(std::move(vehicle), context.lookup<VehicleListCubit>(),
                                                      context.router(), MapSettings::fromBuild());
                     },
                     {vehicleFormRoute(u"edit"_s, true)}},
        }};
}
