/*
 * Supplies the booking form's routes for new and edit from one builder. Opening either registers
 * the form's cubit with its six repositories, arranges for its data to be loaded, and then creates
 * the page. The page also receives factories for a client form and a construction site form, and
 * the map settings of the build.
 */
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/cubits/container_booking_form_cubit.h"
#include "features/container_bookings/presentation/pages/container_booking_form_page.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/routes/paths.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

using namespace Qt::StringLiterals;

namespace
{

RouteDef bookingFormRoute(QString path, bool edit)
{
    return RouteDef{
        std::move(path),
        [edit](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            // Two functions are passed: the first creates the cubit, the second starts loadData on
            // it. The registration has to come before the lookup below, which hands the same type
            // to the page.
            context.provide<ContainerBookingFormCubit>(
                [scope] {
                    return std::make_shared<ContainerBookingFormCubit>(
                        scope->lookup<ClientRepository>(), scope->lookup<ConstructionSiteRepository>(),
                        scope->lookup<VehicleRepository>(), scope->lookup<PricingRepository>(),
                        scope->lookup<ContainerBookingRepository>(), scope->lookup<TourRepository>());
                },
                [](ContainerBookingFormCubit &cubit) { launch(cubit.loadData()); });
            std::optional<ContainerBookingModel> booking;
            // The booking to edit comes with the navigation, not from the path. Without a
            // ContainerBookingModel as payload the optional stays empty, and the page gets the
            // same arguments as for a new booking.
            if (edit)
                if (const auto *payload = context.state().payloadAs<ContainerBookingModel>())
                    booking = *payload;
            // The two lambdas make a fresh cubit on every call, so one use of a nested form does
            // not share state with the next. They hold a plain pointer to the scope, which
            // therefore has to outlive any call the page makes.
            return new ContainerBookingFormPage(
                context.lookup<ContainerBookingFormCubit>(), context.router(), booking,
                {[scope] { return std::make_shared<ClientFormCubit>(scope->lookup<ClientRepository>()); },
                 [scope] {
                     return std::make_shared<ConstructionSiteFormCubit>(
                         scope->lookup<ConstructionSiteRepository>());
                 }},
                MapSettings::fromBuild());
        },
        {}};
}

} // namespace

RouteDef bookingNewRoute()
{
    // Only the last segment, since this route is mounted below the bookings list and the edit
    // route below a booking's id.
    return bookingFormRoute(paths::segment::create.toString(), false);
}

RouteDef bookingEditRoute()
{
    return bookingFormRoute(paths::segment::edit.toString(), true);
}
