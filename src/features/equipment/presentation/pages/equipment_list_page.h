#pragma once
#include "core/map/map_settings.h"
#include "features/equipment/data/models/equipment_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class EquipmentCategoryChips;
class EquipmentListContent;
class EquipmentListCubit;
class EquipmentMapContent;
class FilterChip;
class QStackedWidget;
class QTabBar;
class Router;
class SearchField;
class StatePanel;
class TimelineHost;

// The page at /equipment: the category chips and the search over the loaded items, as cards and
// on the stock map, and the four-week timeline of all equipment.
class EquipmentListPage : public QWidget
{
    Q_OBJECT
public:
    // The timeline reads the rentals too, which lie above this feature: the route table makes it.
    using TimelineFactory = std::function<QWidget *()>;

    // makeTimeline gives a new timeline (with a new state holder) each time it is shown.
    EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router, TimelineFactory makeTimeline,
                      MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    QTabBar *tabs() const { return m_tabs; }
    EquipmentListContent *listContent() const { return m_list; }
    EquipmentMapContent *mapContent() const { return m_map; }
    TimelineHost *timelineHost() const { return m_timeline; }
    const QList<EquipmentModel> &shownEquipment() const { return m_shown; }
    // "Alle (n)" first, then one per category that has items.
    QList<FilterChip *> categoryChips() const;

private:
    void render();
    void showFiltered();
    void reload();
    void openNew();
    void openItem(const EquipmentModel &item);
    void openSite(const ConstructionSiteModel &site);

    std::shared_ptr<EquipmentListCubit> m_cubit;
    Router &m_router;
    QList<EquipmentModel> m_shown;
    QString m_query;
    StatePanel *m_panel;
    SearchField *m_search;
    EquipmentCategoryChips *m_chips;
    QTabBar *m_tabs;
    QStackedWidget *m_views;
    EquipmentListContent *m_list;
    EquipmentMapContent *m_map;
    TimelineHost *m_timeline;
};
