/*
 * Wires the equipment rental pages to their cubits and repositories: list, create form, detail and
 * edit form. The list page's cubit begins loading as it is looked up, while the detail page gets
 * the same type of cubit unloaded and takes its rental from the route payload. Both forms run
 * through one builder whose edit flag decides whether a payload is read. A cubit has to be
 * provided before it is looked up, and the builders keep that order.
 */
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_form_cubit.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_detail_page.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_form_page.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_list_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// loaded: the list page's cubit loads at once; the detail page's stays unloaded, for its actions.
void provideRentalList(PageContext &context, bool loaded)
{
    ProviderScope *scope = &context.scope();
    // Holds either the loadRentals launch or nothing. std::function gives both cases one type, so
    // the registration below is written once.
    std::function<void(EquipmentRentalListCubit &)> first;
    if (loaded)
        first = [](EquipmentRentalListCubit &cubit) { launch(cubit.loadRentals()); };
    context.provide<EquipmentRentalListCubit>(
        [scope] {
            // Both repositories are looked up inside the factory, so they must be reachable from
            // the scope when the cubit is made rather than when it is registered.
            return std::make_shared<EquipmentRentalListCubit>(scope->lookup<EquipmentRentalRepository>(),
                                                              scope->lookup<EquipmentRepository>());
        },
        std::move(first));
}

RouteDef rentalFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // The form uses clients, sites and rentals but not the equipment
                        // repository. loadData is launched for create and edit alike, even when
                        // the payload already supplies the rental.
                        context.provide<EquipmentRentalFormCubit>(
                            [scope] {
                                return std::make_shared<EquipmentRentalFormCubit>(
                                    scope->lookup<ClientRepository>(),
                                    scope->lookup<ConstructionSiteRepository>(),
                                    scope->lookup<EquipmentRentalRepository>());
                            },
                            [](EquipmentRentalFormCubit &cubit) { launch(cubit.loadData()); });
                        // The value is copied out of the payload, so the pointer is not needed
                        // after this block. Empty means create, or an edit that arrived without an
                        // EquipmentRentalModel.
                        std::optional<EquipmentRentalModel> rental;
                        if (edit)
                            if (const auto *payload = context.state().payloadAs<EquipmentRentalModel>())
                                rental = *payload;
                        return new EquipmentRentalFormPage(context.lookup<EquipmentRentalFormCubit>(),
                                                           context.router(), rental);
                    },
                    {}};
}

} // namespace

RouteDef equipmentRentalsRoute()
{
    return RouteDef{
        paths::equipmentRentals.list(),
        [](PageContext &context) -> QWidget * {
            provideRentalList(context, true);
            return new EquipmentRentalListPage(context.lookup<EquipmentRentalListCubit>(), context.router());
        },
        {
            rentalFormRoute(paths::segment::create.toString(), false),
            RouteDef{paths::segment::id.toString(),
                     [](PageContext &context) -> QWidget * {
                         provideRentalList(context, false);
                         // The record comes from the payload, not from the id in the path; with no
                         // payload a default-constructed rental is passed on.
                         EquipmentRentalModel rental;
                         if (const auto *payload = context.state().payloadAs<EquipmentRentalModel>())
                             rental = *payload;
                         return new EquipmentRentalDetailPage(
                             std::move(rental), context.lookup<EquipmentRentalListCubit>(), context.router());
                     },
                     {rentalFormRoute(paths::segment::edit.toString(), true)}},
        }};
}
