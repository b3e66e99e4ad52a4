#pragma once
#include "core/map/map_settings.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/presentation/timeline_list_page.h"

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
class Router;

// The page at /equipment: the category chips and the search over the loaded items, as cards and
// on the stock map, and the four-week timeline of all equipment.
class EquipmentListPage : public TimelineListPage
{
    Q_OBJECT
public:
    // The timeline reads the rentals too, which lie above this feature: the route table makes it.
    using TimelineFactory = std::function<QWidget *()>;

    // makeTimeline gives a new timeline (with a new state holder) each time it is shown.
    EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router, TimelineFactory makeTimeline,
                      MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    EquipmentListContent *listContent() const { return m_list; }
    EquipmentMapContent *mapContent() const { return m_map; }
    const QList<EquipmentModel> &shownEquipment() const { return m_shown; }
    // "Alle (n)" first, then one per category that has items.
    QList<FilterChip *> categoryChips() const;

private:
    void render();
    void showFiltered() override;
    void reload() override;
    void openNew() override;
    void openItem(const EquipmentModel &item);
    void openSite(const ConstructionSiteModel &site);

    std::shared_ptr<EquipmentListCubit> m_cubit;
    QList<EquipmentModel> m_shown;
    EquipmentCategoryChips *m_chips;
    EquipmentListContent *m_list;
    EquipmentMapContent *m_map;
};
