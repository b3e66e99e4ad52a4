/*
 * Joins the list cubit to a page with search, cards, map and timeline. A cubit change reaches
 * render, which for a loaded state refreshes the chips and calls showFiltered to hand the same
 * narrowed list to cards and map. Taps push pages on the router, and coming back from an item can
 * start a reload, whose result returns through render.
 */
#include "features/equipment/presentation/pages/equipment_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/record_navigation.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/widgets/equipment_category_chips.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

EquipmentListPage::EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router,
                                     TimelineFactory makeTimeline, MapSettings mapSettings, QWidget *parent)
    : TimelineListPage({u"Geräte"_s, u"view_week"_s, u"Geräte suchen..."_s, u"Neues Gerät"_s}, router,
                       std::move(makeTimeline), parent),
      m_cubit(std::move(cubit))
{
    m_chips = new EquipmentCategoryChips(m_cubit);
    m_list = new EquipmentListContent([this](const EquipmentModel &item) { openItem(item); });
    m_map = new EquipmentMapContent(std::move(mapSettings),
                                    [this](const ConstructionSiteModel &site) { openSite(site); });
    build(m_list, m_map, {m_chips});

    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentListPage::render);
    // The signal reports later changes only, so the state the cubit already has is drawn here.
    render();
}

QList<FilterChip *> EquipmentListPage::categoryChips() const
{
    return m_chips->chips();
}

void EquipmentListPage::reload()
{
    launch(m_cubit->loadEquipment());
}

// Reloads just after a save; leaving the form without one changes nothing in the list.
void EquipmentListPage::openNew()
{
    pushThenReload(m_router, this, paths::equipment.create(), {}, ReloadAfter::Save, [this] { reload(); });
}

// Reloads on any return, unlike openNew, because the item may have been edited or deleted from its
// page.
void EquipmentListPage::openItem(const EquipmentModel &item)
{
    pushThenReload(m_router, this, paths::equipment.detail(item.id), item, ReloadAfter::AnyReturn,
                   [this] { reload(); });
}

void EquipmentListPage::openSite(const ConstructionSiteModel &site)
{
    m_router.push(paths::constructionSites.detail(site.id), site);
}

// Narrows in two steps, first by category, then by search text: of 10 items, 4 may be in the
// category and 2 of those match. In any other state it returns early, and the items shown last
// stay in place.
void EquipmentListPage::showFiltered()
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = searchEquipment(loaded->filteredEquipment(), query());
    m_list->setEquipment(m_shown);
    m_map->setEquipment(m_shown);
}

void EquipmentListPage::render()
{
    follow<EquipmentListLoading, EquipmentListError, EquipmentListLoaded>(m_cubit->state(), [this] {
        const bool reloaded = !showedContent();
        m_chips->refresh();
        showFiltered();
        // after a reload a new timeline for the current week; a chosen chip leaves it as it is
        return reloaded;
    });
}
