/*
 * Builds the tour pages, whose cubits combine several repositories. List and detail both use a
 * TourListCubit but register it differently: the list's loads tours at once and is made without
 * pricing, the detail's loads nothing first and has pricing added. The form builder covers create
 * and edit, reading the payload for edit. Repositories are resolved through the scope when a cubit
 * is made, so a builder registers first and looks up second.
 */
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/routes/paths.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/cubits/tour_form_cubit.h"
#include "features/tours/presentation/cubits/tour_list_cubit.h"
#include "features/tours/presentation/pages/tour_detail_page.h"
#include "features/tours/presentation/pages/tour_form_page.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

using namespace Qt::StringLiterals;

namespace
{

RouteDef tourFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // No first action is given, so looking this cubit up launches no load; it
                        // just receives its four repositories, in the order its constructor takes
                        // them.
                        context.provide<TourFormCubit>([scope] {
                            return std::make_shared<TourFormCubit>(
                                scope->lookup<TourRepository>(), scope->lookup<VehicleRepository>(),
                                scope->lookup<ConstructionSiteRepository>(),
                                scope->lookup<ContainerRepository>());
                        });
                        // Empty for create. For edit it holds a copy of the payload, or stays
                        // empty if there is none, and the page cannot tell that case from create
                        // by this argument.
                        std::optional<TourModel> tour;
                        if (edit)
                            if (const TourModel *payload = context.state().payloadAs<TourModel>())
                                tour = *payload;
                        return new TourFormPage(context.lookup<TourFormCubit>(), context.router(), tour);
                    },
                    {}};
}

QWidget *tourDetail(PageContext &context)
{
    const TourModel *payload = context.state().payloadAs<TourModel>();
    ProviderScope *scope = &context.scope();
    // Not loaded: it serves the page's tick-offs, delete and pricing only.
    context.provide<TourListCubit>([scope] {
        return std::make_shared<TourListCubit>(scope->lookup<TourRepository>(),
                                               scope->lookup<ContainerRepository>(),
                                               scope->lookup<PricingRepository>());
    });
    // The conditional copies the payload or builds a default TourModel, so the page gets a value
    // in both cases and a null payload is not dereferenced.
    return new TourDetailPage(payload ? *payload : TourModel{}, context.lookup<TourListCubit>(),
                              context.router(), MapSettings::fromBuild());
}

} // namespace

RouteDef toursRoute()
{
    return RouteDef{paths::tours.list(),
                    [](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // Two repositories here against three in tourDetail: this cubit is made
                        // without a PricingRepository, so work that needs pricing belongs with the
                        // detail page's cubit.
                        context.provide<TourListCubit>(
                            [scope] {
                                return std::make_shared<TourListCubit>(scope->lookup<TourRepository>(),
                                                                       scope->lookup<ContainerRepository>());
                            },
                            [](TourListCubit &cubit) { launch(cubit.loadTours()); });
                        return new TourListPage(context.lookup<TourListCubit>(), context.router());
                    },
                    {tourFormRoute(paths::segment::create.toString(), false),
                     RouteDef{paths::segment::id.toString(),
                              tourDetail,
                              {tourFormRoute(paths::segment::edit.toString(), true)}}}};
}
