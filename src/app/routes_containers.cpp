/*
 * Defines the container routes, where the list page draws on two sources: bookings and the
 * container stock. Its builder registers a cubit for both, looks the bookings cubit up at once and
 * gives the page a function for the stock cubit, so the page decides when that one is made. The
 * detail page reuses the list cubit without a first load, and create and edit share one form
 * builder. Factories capture the scope's pointer, so the scope must outlive them.
 */
#include "app/routes.h"

#include "composing/container_list_page.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/containers/presentation/cubits/container_form_cubit.h"
#include "features/containers/presentation/cubits/container_list_cubit.h"
#include "features/containers/presentation/pages/container_detail_page.h"
#include "features/containers/presentation/pages/container_form_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// The edit flag is captured by value because the builder runs after this function has returned. It
// decides whether the payload is looked at; the path does not, so callers have to keep the two in
// step.
RouteDef containerFormRoute(QString path, bool edit)
{
    return RouteDef{
        std::move(path),
        [edit](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            // The form works with two repositories, and its loadSites is launched for new and
            // existing containers alike.
            context.provide<ContainerFormCubit>(
                [scope] {
                    return std::make_shared<ContainerFormCubit>(scope->lookup<ContainerRepository>(),
                                                                scope->lookup<ConstructionSiteRepository>());
                },
                [](ContainerFormCubit &cubit) { launch(cubit.loadSites()); });
            std::optional<ContainerModel> container;
            if (edit)
                if (const ContainerModel *payload = context.state().payloadAs<ContainerModel>())
                    container = *payload;
            return new ContainerFormPage(context.lookup<ContainerFormCubit>(), context.router(), container);
        },
        {}};
}

// Payload or not, the page is built: the conditional yields a copy of the record, or a default
// ContainerModel when payloadAs gives null. The page is not handed the payload pointer itself.
QWidget *containerDetail(PageContext &context)
{
    const ContainerModel *payload = context.state().payloadAs<ContainerModel>();
    ProviderScope *scope = &context.scope();
    // Not loaded: it serves the page's move and delete only.
    context.provide<ContainerListCubit>(
        [scope] { return std::make_shared<ContainerListCubit>(scope->lookup<ContainerRepository>()); });
    return new ContainerDetailPage(payload ? *payload : ContainerModel{},
                                   context.lookup<ContainerListCubit>(), context.router());
}

} // namespace

RouteDef containersRoute()
{
    return RouteDef{paths::containers.list(),
                    [](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // This cubit is made by the lookup in the constructor's argument list, so
                        // loadBookings is launched before the page's body runs and before the page
                        // can call the stock getter.
                        context.provide<ContainerBookingListCubit>(
                            [scope] {
                                return std::make_shared<ContainerBookingListCubit>(
                                    scope->lookup<ContainerBookingRepository>());
                            },
                            [](ContainerBookingListCubit &cubit) { launch(cubit.loadBookings()); });
                        context.provide<ContainerListCubit>(
                            [scope] {
                                return std::make_shared<ContainerListCubit>(
                                    scope->lookup<ContainerRepository>());
                            },
                            [](ContainerListCubit &cubit) { launch(cubit.loadContainers()); });
                        // The page makes the stock's holder (which starts its load) right after
                        // the bookings'.
                        return new ContainerListPage(
                            context.lookup<ContainerBookingListCubit>(),
                            [scope] { return scope->lookup<ContainerListCubit>(); }, context.router());
                    },
                    {
                        containerFormRoute(paths::segment::create.toString(), false),
                        RouteDef{paths::segment::id.toString(),
                                 containerDetail,
                                 {containerFormRoute(paths::segment::edit.toString(), true)}},
                    }};
}
