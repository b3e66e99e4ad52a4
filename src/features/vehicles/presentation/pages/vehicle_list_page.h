#pragma once
#include "core/map/map_settings.h"
#include "features/shared/presentation/timeline_list_page.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Router;
class VehicleListContent;
class VehicleListCubit;
class VehicleMapContent;

// The page at /vehicles: the vehicles that the search keeps, as cards and on a map, and the
// four-week timeline of all vehicles.
class VehicleListPage : public TimelineListPage
{
    Q_OBJECT
public:
    // The timeline reads the tours too, which lie above this feature: the route table makes it.
    using TimelineFactory = std::function<QWidget *()>;

    // makeTimeline gives a new timeline (with a new state holder) each time it is shown.
    VehicleListPage(std::shared_ptr<VehicleListCubit> cubit, Router &router, TimelineFactory makeTimeline,
                    MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    VehicleListContent *listContent() const { return m_list; }
    VehicleMapContent *mapContent() const { return m_map; }
    const QList<VehicleModel> &shownVehicles() const { return m_shown; }

private:
    void render();
    void showFiltered() override;
    void reload() override;
    void openNew() override;
    // From a card the list is read again on return; from the map it is not.
    void openVehicle(const VehicleModel &vehicle, bool reloadOnReturn);

    std::shared_ptr<VehicleListCubit> m_cubit;
    QList<VehicleModel> m_shown;
    VehicleListContent *m_list;
    VehicleMapContent *m_map;
};
