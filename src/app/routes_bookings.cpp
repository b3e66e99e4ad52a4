/*
 * Supplies the bookings branch of the route tree: the list, with the new form and the detail page
 * below it, and the edit form below the detail page. List and detail each register a
 * ContainerBookingListCubit of their own setup with their page context: the list's is given a load
 * to start, the detail page's only carries out actions. The booking shown in detail travels as the
 * navigation payload.
 */
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/pages/container_booking_detail_page.h"
#include "features/container_bookings/presentation/pages/container_booking_list_page.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

QWidget *bookingList(PageContext &context)
{
    ProviderScope *scope = &context.scope();
    context.provide<ContainerBookingListCubit>(
        [scope] {
            return std::make_shared<ContainerBookingListCubit>(scope->lookup<ContainerBookingRepository>());
        },
        [](ContainerBookingListCubit &cubit) { launch(cubit.loadBookings()); });
    // The lookup relies on the registration above, so the order of the two must stay.
    return new ContainerBookingListPage(context.lookup<ContainerBookingListCubit>(), context.router());
}

QWidget *bookingDetail(PageContext &context)
{
    // Null when the navigation carried no booking, for example when only a path was given; the id
    // in the path is not read here.
    const ContainerBookingModel *payload = context.state().payloadAs<ContainerBookingModel>();
    ProviderScope *scope = &context.scope();
    // Not loaded: it serves the page's accept, decline and delete only.
    context.provide<ContainerBookingListCubit>([scope] {
        // Unlike the list's cubit, this one also gets the container repository.
        return std::make_shared<ContainerBookingListCubit>(scope->lookup<ContainerBookingRepository>(),
                                                           scope->lookup<ContainerRepository>());
    });
    // The page takes a model rather than an optional, so a missing payload becomes a
    // default-constructed booking.
    return new ContainerBookingDetailPage(payload ? *payload : ContainerBookingModel{},
                                          context.lookup<ContainerBookingListCubit>(), context.router(),
                                          MapSettings::fromBuild());
}

} // namespace

RouteDef bookingsRoute()
{
    // Nesting builds the paths: the edit route sits inside the id route, which sits inside the
    // list's.
    return RouteDef{paths::bookings.list(),
                    bookingList,
                    {
                        bookingNewRoute(),
                        RouteDef{paths::segment::id.toString(), bookingDetail, {bookingEditRoute()}},
                    }};
}
