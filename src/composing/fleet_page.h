#pragma once
#include "core/map/map_settings.h"

#include <QWidget>
#include <functional>
#include <memory>

class EquipmentListCubit;
class EquipmentRentalListCubit;
class EquipmentTimelineCubit;
class ExtendedFab;
class QStackedWidget;
class QTabBar;
class Router;
class StatePanel;
class VehicleListCubit;
class VehicleTimelineCubit;
class FleetEquipmentTab;
class FleetVehicleTab;

// Where the fleet page gets its state holders. The list holders are made (and start loading) at
// their first call, which the page makes for all three as it opens, the shown tab's first; a
// timeline factory gives a new holder each time a timeline is shown.
struct FleetSources {
    std::function<std::shared_ptr<EquipmentRentalListCubit>()> rentals;
    std::function<std::shared_ptr<VehicleListCubit>()> vehicles;
    std::function<std::shared_ptr<EquipmentListCubit>()> equipment;
    std::function<std::shared_ptr<VehicleTimelineCubit>()> vehicleTimeline;
    std::function<std::shared_ptr<EquipmentTimelineCubit>()> equipmentTimeline;
};

// The page at /fleet: rentals, vehicles and equipment in three tabs; vehicles and equipment each
// as a list, a map or a four-week timeline, the mode kept per tab while the page lives.
// A composing page: it shows the rentals', vehicles' and equipment features' lists and timelines.
class FleetPage : public QWidget
{
    Q_OBJECT
public:
    enum Tab { RentalsTab = 0, VehiclesTab = 1, EquipmentTab = 2 };

    FleetPage(FleetSources sources, Router &router, MapSettings mapSettings = MapSettings::fromBuild(),
              QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    // The rental tab's faces.
    StatePanel *panel() const { return m_rentalPanel; }
    ExtendedFab *addButton() const { return m_fab; }
    // Null until the tab was first shown (its list loads from the start all the same).
    FleetVehicleTab *vehicleTab() const { return m_vehicles; }
    FleetEquipmentTab *equipmentTab() const { return m_equipment; }

private:
    void showTab(int index);
    void renderRentals();
    void reloadRentals();
    void refresh();
    void addNew();

    FleetSources m_sources;
    Router &m_router;
    MapSettings m_settings;
    QTabBar *m_tabs;
    QStackedWidget *m_bodies;
    std::shared_ptr<EquipmentRentalListCubit> m_rentalCubit;
    std::shared_ptr<VehicleListCubit> m_vehicleCubit;
    std::shared_ptr<EquipmentListCubit> m_equipmentCubit;
    StatePanel *m_rentalPanel;
    FleetVehicleTab *m_vehicles = nullptr;
    FleetEquipmentTab *m_equipment = nullptr;
    ExtendedFab *m_fab;
};
