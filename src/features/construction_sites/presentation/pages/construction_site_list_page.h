#pragma once
#include "core/map/map_settings.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class CardListView;
class ConstructionSiteListCubit;
class FilteredCardList;
class QTabBar;
class Router;
class SearchField;
class SiteMapPanel;
class SiteTimelineView;
class StatePanel;

// The page at /construction-sites: the sites that the search keeps, as cards, on a map and in a
// planning timeline.
class ConstructionSiteListPage : public QWidget
{
    Q_OBJECT
public:
    ConstructionSiteListPage(std::shared_ptr<ConstructionSiteListCubit> cubit, Router &router,
                             MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const;
    QTabBar *tabs() const { return m_tabs; }
    CardListView *listView() const;
    SiteMapPanel *mapPanel() const { return m_map; }
    SiteTimelineView *timeline() const { return m_timeline; }
    // The sites the search keeps, as all three views show them.
    const QList<ConstructionSiteModel> &shownSites() const { return m_shown; }
    bool listShowsEmpty() const;

private:
    void render();
    void showFiltered();
    void reload();
    void openNew();
    // From a card the list is read again on return; from the map or the timeline it is not.
    void openSite(const ConstructionSiteModel &site, bool reloadOnReturn);

    std::shared_ptr<ConstructionSiteListCubit> m_cubit;
    Router &m_router;
    QList<ConstructionSiteModel> m_shown;
    StatePanel *m_panel;
    QTabBar *m_tabs;
    FilteredCardList *m_list;
    SiteMapPanel *m_map;
    SiteTimelineView *m_timeline;
};
