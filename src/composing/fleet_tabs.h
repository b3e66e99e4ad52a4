#pragma once
#include "core/map/map_settings.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QWidget>
#include <functional>
#include <memory>

class EquipmentCategoryChips;
class EquipmentListContent;
class EquipmentListCubit;
class EquipmentMapContent;
class QStackedWidget;
class Router;
class SegmentedButton;
class StatePanel;
class TimelineHost;
class VehicleListContent;
class VehicleListCubit;
class VehicleMapContent;

// The view modes of a fleet tab, in the order of its switch.
enum class FleetViewMode { list = 0, map = 1, timeline = 2 };

// A fleet tab over one list state holder: its four faces, the view-mode switch and the three
// views. The timeline lives only while it is shown (the mode chosen and the tab in front), and
// is made anew after each reload of the list. Part of the composing fleet page: it shows the
// vehicles' and equipment features' lists.
class FleetListTab : public QWidget
{
    Q_OBJECT
public:
    StatePanel *panel() const { return m_panel; }
    SegmentedButton *modeSwitch() const { return m_modes; }
    FleetViewMode mode() const { return m_mode; }
    TimelineHost *timelineHost() const { return m_timeline; }
    // The tab came to the front or went behind another.
    void setInFront(bool inFront);
    virtual void reload() = 0;

protected:
    FleetListTab(std::function<QWidget *()> makeTimeline, QWidget *parent);
    // Puts the views (list, map) and what stands above them; the timeline comes third.
    void build(QWidget *above, QWidget *list, QWidget *map);
    // Follow the state: loading, error text, loaded (after the views were filled) or nothing.
    void showLoading();
    void showError(const QString &message);
    void showLoaded();
    void showNothing();

private:
    void setMode(FleetViewMode mode);
    void placeTimeline();

    FleetViewMode m_mode = FleetViewMode::list;
    bool m_inFront = true;
    bool m_loaded = false;
    StatePanel *m_panel = nullptr;
    SegmentedButton *m_modes = nullptr;
    QStackedWidget *m_views = nullptr;
    TimelineHost *m_timeline = nullptr;
};

class FleetVehicleTab : public FleetListTab
{
    Q_OBJECT
public:
    FleetVehicleTab(std::shared_ptr<VehicleListCubit> cubit, std::function<QWidget *()> makeTimeline,
                    Router &router, MapSettings settings, QWidget *parent = nullptr);

    void reload() override;
    VehicleListContent *listContent() const { return m_list; }
    VehicleMapContent *mapContent() const { return m_map; }

private:
    void render();

    std::shared_ptr<VehicleListCubit> m_cubit;
    Router &m_router;
    VehicleListContent *m_list;
    VehicleMapContent *m_map;
};

class FleetEquipmentTab : public FleetListTab
{
    Q_OBJECT
public:
    FleetEquipmentTab(std::shared_ptr<EquipmentListCubit> cubit, std::function<QWidget *()> makeTimeline,
                      Router &router, MapSettings settings, QWidget *parent = nullptr);

    void reload() override;
    EquipmentCategoryChips *chips() const { return m_chips; }
    EquipmentListContent *listContent() const { return m_list; }
    EquipmentMapContent *mapContent() const { return m_map; }
    // What the list and the map show: the equipment of the chosen category.
    const QList<EquipmentModel> &shownEquipment() const { return m_shown; }

private:
    void render();

    std::shared_ptr<EquipmentListCubit> m_cubit;
    Router &m_router;
    QList<EquipmentModel> m_shown;
    EquipmentCategoryChips *m_chips;
    EquipmentListContent *m_list;
    EquipmentMapContent *m_map;
};
