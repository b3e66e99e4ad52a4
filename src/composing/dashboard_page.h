#pragma once
#include "core/map/map_settings.h"
#include "features/dashboard/presentation/cubits/dashboard_cubit.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <memory>

class MapView;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class Router;
class StatePanel;

// The first page after sign-in: one map with the home yard and its container count, the active
// sites with the containers on each, the vehicles that have a position, and a legend whose boxes
// hide and show sites and vehicles. A read that failed is named over the map with its own retry;
// what the other reads brought stays on the map.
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
    // The failed reads' rows as shown: their text, and their retry buttons (null for a read that
    // has not failed on this page).
    QStringList failureTexts() const;
    QPushButton *retryButton(DashboardPart part) const;

private:
    void render();
    void showMarkers();
    void showLegend();
    void showFailures();
    QWidget *failureRow(DashboardPart part, const QString &what);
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
    QFrame *m_failures;
    QHash<int, QWidget *> m_failureRows; // by DashboardPart, made at the part's first failure
    QHash<int, QLabel *> m_failureTexts;
    QHash<int, QPushButton *> m_retryButtons;
};
