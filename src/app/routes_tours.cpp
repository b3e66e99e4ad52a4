#include "app/placeholder_page.h"
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/cubits/tour_list_cubit.h"
#include "features/tours/presentation/pages/tour_list_page.h"

using namespace Qt::StringLiterals;

RouteDef toursRoute()
{
    return RouteDef{
        u"/tours"_s,
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            context.provide<TourListCubit>(
                [scope] {
                    return std::make_shared<TourListCubit>(scope->lookup<TourRepository>(),
                                                           scope->lookup<ContainerRepository>());
                },
                [](TourListCubit &cubit) { launch(cubit.loadTours()); });
            return new TourListPage(context.lookup<TourListCubit>(), context.router());
        },
        {placeholderRoute(u"new"_s, u"Neue Tour"_s),
         placeholderRoute(u":id"_s, u"Tour"_s, {placeholderRoute(u"edit"_s, u"Tour bearbeiten"_s)})}};
}
