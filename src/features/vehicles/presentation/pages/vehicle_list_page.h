#pragma once
#include "core/map/map_settings.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;
class QTabBar;
class Router;
class SearchField;
class StatePanel;
class TimelineHost;
class VehicleListContent;
class VehicleListCubit;
class VehicleMapContent;

// The page at /vehicles: the vehicles that the search keeps, as cards and on a map, and the
// four-week timeline of all vehicles.
class VehicleListPage : public QWidget
{
    Q_OBJECT
public:
    // The timeline reads the tours too, which lie above this feature: the route table makes it.
    using TimelineFactory = std::function<QWidget *()>;

    // makeTimeline gives a new timeline (with a new state holder) each time it is shown.
    VehicleListPage(std::shared_ptr<VehicleListCubit> cubit, Router &router, TimelineFactory makeTimeline,
                    MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    QTabBar *tabs() const { return m_tabs; }
    VehicleListContent *listContent() const { return m_list; }
    VehicleMapContent *mapContent() const { return m_map; }
    TimelineHost *timelineHost() const { return m_timeline; }
    const QList<VehicleModel> &shownVehicles() const { return m_shown; }

private:
    void render();
    void showFiltered();
    void reload();
    void openNew();
    // From a card the list is read again on return; from the map it is not.
    void openVehicle(const VehicleModel &vehicle, bool reloadOnReturn);

    std::shared_ptr<VehicleListCubit> m_cubit;
    Router &m_router;
    QList<VehicleModel> m_shown;
    QString m_query;
    StatePanel *m_panel;
    SearchField *m_search;
    QTabBar *m_tabs;
    QStackedWidget *m_views;
    VehicleListContent *m_list;
    VehicleMapContent *m_map;
    TimelineHost *m_timeline;
};
