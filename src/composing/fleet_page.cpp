/*
 * Joins rentals, vehicles and equipment in one page of three tabs. The constructor makes the
 * cubits for all three, then builds only the rentals view and leaves empty widgets for the others,
 * which showTab() replaces at their first showing. Rentals are rendered here from their cubit's
 * state; the other two tabs are told whether they are in front and are asked to reload. Refresh
 * and the add button act on the tab bar's current index.
 */
#include "composing/fleet_page.h"

#include "composing/fleet_tabs.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/widgets/equipment_timeline_view.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/shared/routes/paths.h"
#include "features/tours/presentation/widgets/vehicle_timeline_view.h"

#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace
{

struct TabText {
    QString addLabel;
    QString newLocation;
};
// Made at its first use, not as the program loads (which also takes it apart as it ends): the
// program starts on another page.
const auto &tabTexts()
{
    // The rows are read by tab index, so they have to stay in the tab bar's order, and an index
    // must be checked against 3 first.
    static const TabText texts[] = {
        {u"Neue Vermietung"_s, paths::equipmentRentals.create()},
        {u"Neues Fahrzeug"_s, paths::vehicles.create()},
        {u"Neues Gerät"_s, paths::equipment.create()},
    };
    return texts;
}

} // namespace

FleetPage::FleetPage(FleetSources sources, Router &router, MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_sources(std::move(sources)), m_router(router), m_settings(std::move(mapSettings))
{
    auto *frame = new ListPageFrame(
        this,
        {u"Flotte"_s,
         {{u"assignment"_s, u"Vermietung"_s},
          {u"local_shipping"_s, u"Fahrzeuge"_s},
          {u"build"_s, u"Geräte"_s}},
         24,
         {},
         tabTexts()[0].addLabel},
        [this] { refresh(); }, [this] { addNew(); });
    m_tabs = frame->tabs();

    // All three lists load from the page's opening, the shown tab's first, so that a tab chosen
    // later has its list already; the other tabs' views are built when they first show.
    const int shown = m_tabs->currentIndex();
    // Makes a tab's cubit only if it is not there yet, so the loop below can pass over the shown
    // tab again. With vehicles shown, the order is vehicles, rentals, equipment.
    const auto start = [this](int tab) {
        if (tab == VehiclesTab && !m_vehicleCubit)
            m_vehicleCubit = m_sources.vehicles();
        else if (tab == EquipmentTab && !m_equipmentCubit)
            m_equipmentCubit = m_sources.equipment();
        else if (tab == RentalsTab && !m_rentalCubit)
            m_rentalCubit = m_sources.rentals();
    };
    start(shown);
    for (int tab : {RentalsTab, VehiclesTab, EquipmentTab})
        start(tab);
    m_rentalPanel = new StatePanel(new RentalListContent(m_rentalCubit, m_router));
    m_rentalPanel->setOnRetry([this] { reloadRentals(); });
    connect(m_rentalCubit.get(), &CubitBase::changed, this, &FleetPage::renderRentals);
    renderRentals();
    // the vehicle and equipment tabs' views come at their first showing
    m_bodies = frame->setViews({m_rentalPanel, new QWidget, new QWidget});
    frame->setPlainBody();
    m_fab = frame->addButton();

    connect(m_tabs, &QTabBar::currentChanged, this, &FleetPage::showTab);
    // The signal was connected after the first tab was set, so that tab is shown by hand.
    showTab(m_tabs->currentIndex());
}

void FleetPage::showTab(int index)
{
    if (index == VehiclesTab && !m_vehicles) {
        // The factory is copied into the closure and may be empty; the closure then returns a null
        // timeline.
        auto makeTimeline = [factory = m_sources.vehicleTimeline]() -> QWidget * {
            return factory ? makeVehicleTimelineView(factory()) : nullptr;
        };
        m_vehicles = new FleetVehicleTab(m_vehicleCubit, makeTimeline, m_router, m_settings);
        // The placeholder is fetched before the insert, which pushes it one place on. Taking it
        // out again puts the later tabs back at their own index; removeWidget() does not delete,
        // so that is done by hand.
        QWidget *stand = m_bodies->widget(VehiclesTab);
        m_bodies->insertWidget(VehiclesTab, m_vehicles);
        m_bodies->removeWidget(stand);
        delete stand;
    } else if (index == EquipmentTab && !m_equipment) {
        auto makeTimeline = [factory = m_sources.equipmentTimeline]() -> QWidget * {
            return factory ? makeEquipmentTimelineView(factory()) : nullptr;
        };
        m_equipment = new FleetEquipmentTab(m_equipmentCubit, makeTimeline, m_router, m_settings);
        QWidget *stand = m_bodies->widget(EquipmentTab);
        m_bodies->insertWidget(EquipmentTab, m_equipment);
        m_bodies->removeWidget(stand);
        delete stand;
    }
    m_bodies->setCurrentIndex(index);
    // Both tabs are told if they are built, so that the one left also learns it is no longer in
    // front.
    if (m_vehicles)
        m_vehicles->setInFront(index == VehiclesTab);
    if (m_equipment)
        m_equipment->setInFront(index == EquipmentTab);
    // A tab bar without a current tab gives -1; the button then keeps its label.
    if (index >= 0 && index < 3) {
        m_fab->setLabel(tabTexts()[index].addLabel);
    }
}

// Only picks what the panel shows: the list content was given the cubit itself and receives no
// data here.
void FleetPage::renderRentals()
{
    const auto &state = m_rentalCubit->state();
    if (std::holds_alternative<EquipmentRentalListLoading>(state))
        m_rentalPanel->showLoading();
    else if (const auto *error = std::get_if<EquipmentRentalListError>(&state))
        m_rentalPanel->showError(error->message);
    else if (std::holds_alternative<EquipmentRentalListLoaded>(state))
        m_rentalPanel->showContent();
    else
        m_rentalPanel->showEmpty(QString(), QString());
}

void FleetPage::reloadRentals()
{
    launch(m_rentalCubit->loadRentals());
}

void FleetPage::refresh()
{
    switch (m_tabs->currentIndex()) {
    case RentalsTab:
        reloadRentals();
        break;
    case VehiclesTab:
        if (m_vehicles)
            m_vehicles->reload();
        break;
    case EquipmentTab:
        if (m_equipment)
            m_equipment->reload();
        break;
    default:
        break;
    }
}

void FleetPage::addNew()
{
    const int index = m_tabs->currentIndex();
    if (index < 0 || index >= 3)
        return;
    // index is the tab the button was pressed on, so a save reloads that tab even if another has
    // been chosen meanwhile.
    pushThenReload(m_router, this, tabTexts()[index].newLocation, {}, ReloadAfter::Save, [this, index] {
        if (index == RentalsTab)
            reloadRentals();
        else if (index == VehiclesTab && m_vehicles)
            m_vehicles->reload();
        else if (index == EquipmentTab && m_equipment)
            m_equipment->reload();
    });
}
