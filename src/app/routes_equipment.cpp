/*
 * Assembles the equipment section: a list with map settings and timeline views, a detail page, and
 * one form for both create and edit. Builders register a cubit, then look it up for the page, and
 * take a record from the route payload. The first load depends on the page: the list launches it
 * with the cubit, the detail page has none, and the form page asks for its own data later.
 */
#include "app/route_timelines.h"
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment/presentation/cubits/equipment_form_cubit.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/pages/equipment_detail_page.h"
#include "features/equipment/presentation/pages/equipment_form_page.h"
#include "features/equipment/presentation/pages/equipment_list_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// loaded: the list page's cubit loads at once; the detail page's stays unloaded, for its delete.
void provideEquipmentList(PageContext &context, bool loaded)
{
    ProviderScope *scope = &context.scope();
    // Left empty unless loaded is true. provide receives it either way, so one registration covers
    // both pages and the list differs just by the launched loadEquipment.
    std::function<void(EquipmentListCubit &)> first;
    if (loaded)
        first = [](EquipmentListCubit &cubit) { launch(cubit.loadEquipment()); };
    context.provide<EquipmentListCubit>(
        [scope] { return std::make_shared<EquipmentListCubit>(scope->lookup<EquipmentRepository>()); },
        std::move(first));
}

RouteDef equipmentFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // The page asks for the sites itself once it listens.
                        context.provide<EquipmentFormCubit>([scope] {
                            return std::make_shared<EquipmentFormCubit>(scope->lookup<EquipmentRepository>());
                        });
                        // Read from the payload for edit alone; a create route ignores a payload
                        // even if one is present. An edit without a payload leaves it empty, so
                        // the form opens as for a new item.
                        std::optional<EquipmentModel> item;
                        if (edit)
                            if (const auto *payload = context.state().payloadAs<EquipmentModel>())
                                item = *payload;
                        return new EquipmentFormPage(context.lookup<EquipmentFormCubit>(), context.router(),
                                                     item);
                    },
                    {}};
}

} // namespace

RouteDef equipmentRoute()
{
    return RouteDef{
        paths::equipment.list(),
        [](PageContext &context) -> QWidget * {
            // Registration has to come first: the lookup in the next statement runs the factory
            // and launches the load.
            provideEquipmentList(context, true);
            return new EquipmentListPage(context.lookup<EquipmentListCubit>(), context.router(),
                                         equipmentTimelineViews(&context.scope()), MapSettings::fromBuild());
        },
        {
            equipmentFormRoute(paths::segment::create.toString(), false),
            RouteDef{paths::segment::id.toString(),
                     [](PageContext &context) -> QWidget * {
                         provideEquipmentList(context, false);
                         // Keeps its default value when no EquipmentModel came with the route, and
                         // the page then opens on that default record.
                         EquipmentModel item;
                         if (const auto *payload = context.state().payloadAs<EquipmentModel>())
                             item = *payload;
                         return new EquipmentDetailPage(std::move(item), context.lookup<EquipmentListCubit>(),
                                                        context.router());
                     },
                     {equipmentFormRoute(paths::segment::edit.toString(), true)}},
        }};
}
