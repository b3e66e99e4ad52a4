/*
 * Connects the vehicle cubit to a page with a list, a map and a timeline. Each state change
 * reaches render, and loaded vehicles pass through the search in showFiltered to list and map
 * alike, so both show the same selection.
 */
#include "features/vehicles/presentation/pages/vehicle_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/record_navigation.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

using namespace Qt::StringLiterals;

VehicleListPage::VehicleListPage(std::shared_ptr<VehicleListCubit> cubit, Router &router,
                                 TimelineFactory makeTimeline, MapSettings mapSettings, QWidget *parent)
    : TimelineListPage({u"Fahrzeuge"_s, u"calendar_month"_s, u"Fahrzeuge suchen..."_s, u"Neues Fahrzeug"_s},
                       router, std::move(makeTimeline), parent),
      m_cubit(std::move(cubit))
{
    m_list = new VehicleListContent([this](const VehicleModel &vehicle) { openVehicle(vehicle, true); });
    m_map = new VehicleMapContent(std::move(mapSettings),
                                  [this](const VehicleModel &vehicle) { openVehicle(vehicle, false); });
    build(m_list, m_map);

    connect(m_cubit.get(), &CubitBase::changed, this, &VehicleListPage::render);
    // Takes over the state the cubit already has, as the signal reports only later changes.
    render();
}

void VehicleListPage::reload()
{
    launch(m_cubit->loadVehicles());
}

void VehicleListPage::openNew()
{
    pushThenReload(m_router, this, paths::vehicles.create(), {}, ReloadAfter::Save, [this] { reload(); });
}

// Opening from the list reloads after any return; opening from the map is a plain push without a
// reload.
void VehicleListPage::openVehicle(const VehicleModel &vehicle, bool reloadOnReturn)
{
    const QString location = paths::vehicles.detail(vehicle.id);
    if (!reloadOnReturn) {
        m_router.push(location, vehicle);
        return;
    }
    pushThenReload(m_router, this, location, vehicle, ReloadAfter::AnyReturn, [this] { reload(); });
}

void VehicleListPage::showFiltered()
{
    // While loading or after an error there is nothing to filter, so the last selection stays.
    const auto *loaded = std::get_if<VehicleListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    // Filters the full loaded list, not the last selection, so a shorter query brings vehicles
    // back.
    m_shown = filterVehicles(loaded->vehicles, query());
    m_list->setVehicles(m_shown);
    m_map->setVehicles(m_shown);
}

void VehicleListPage::render()
{
    follow<VehicleListLoading, VehicleListError, VehicleListLoaded>(m_cubit->state(), [this] {
        showFiltered();
        return true; // the list has reloaded: a new timeline for the current week
    });
}
