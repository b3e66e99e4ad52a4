#pragma once
#include "core/map/map_settings.h"
#include "features/equipment/data/models/equipment_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class EquipmentListContent;
class EquipmentListCubit;
class EquipmentMapContent;
class FilterChip;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;
class Router;
class SearchField;
class StatePanel;

// The page at /equipment: the category chips and the search over the loaded items, as cards and
// on the stock map; the "Zeitplan" tab comes later.
class EquipmentListPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router,
                      MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    QTabBar *tabs() const { return m_tabs; }
    EquipmentListContent *listContent() const { return m_list; }
    EquipmentMapContent *mapContent() const { return m_map; }
    const QList<EquipmentModel> &shownEquipment() const { return m_shown; }
    // "Alle (n)" first, then one per category that has items.
    QList<FilterChip *> categoryChips() const { return m_chips; }

private:
    void render();
    void showFiltered();
    void rebuildChips();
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
    QHBoxLayout *m_chipLine;
    QList<FilterChip *> m_chips;
    QTabBar *m_tabs;
    QStackedWidget *m_views;
    EquipmentListContent *m_list;
    EquipmentMapContent *m_map;
};
