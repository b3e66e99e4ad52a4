#pragma once
#include "core/map/map_settings.h"
#include "features/dashboard/presentation/cubits/dashboard_cubit.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class MapView;
class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;
class Router;
class StatePanel;

// The first page after sign-in: one map with the home yard and its container count, the active
// sites with the containers on each, the vehicles that have a position, and a legend whose boxes
// hide and show sites and vehicles. A failed load shows its error panel, whose retry loads all
// again, as "Aktualisieren" does.
// A composing page: it reads the sites', containers' and vehicles' features.
class DashboardPage : public QWidget
{
    Q_OBJECT
public:
    DashboardPage(std::shared_ptr<DashboardCubit> cubit, Router &router,
                  MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    MapView *map() const { return m_map; }
    QToolButton *legendButton() const { return m_legendButton; }
    QFrame *legend() const { return m_legend; }
    QCheckBox *sitesBox() const { return m_sitesBox; }
    QCheckBox *vehiclesBox() const { return m_vehiclesBox; }
    // The legend's texts as shown, top to bottom, the hidden ones left out.
    QStringList legendTexts() const;

private:
    void render();
    void showMarkers(const DashboardLoaded &state);
    void showLegend(const DashboardLoaded &state);
    void reshow();
    void toggleLegend();

    std::shared_ptr<DashboardCubit> m_cubit;
    Router &m_router;
    MapSettings m_settings;
    bool m_showSites = true;
    bool m_showVehicles = true;
    bool m_showLegend = true;
    bool m_mapShown = false;
    StatePanel *m_panel;
    MapView *m_map;
    QToolButton *m_legendButton;
    QFrame *m_legend;
    QLabel *m_homeLine;
    QCheckBox *m_sitesBox;
    QWidget *m_statusRows;
    QCheckBox *m_vehiclesBox;
};
