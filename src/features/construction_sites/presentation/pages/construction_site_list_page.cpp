/*
 * Shows one list of construction sites in three views and keeps them in step. The cubit holds the
 * state; each change it signals runs render, which picks the panel's face and, for a loaded state,
 * calls showFiltered. That method applies the search text, stores the result in m_shown and gives
 * the same sites to the cards, the map and the timeline. Taps in the views go through openSite to
 * the router. The constructor must build the panel and all three views before its first render,
 * because render uses them.
 */
#include "features/construction_sites/presentation/pages/construction_site_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/filtered_card_list.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "features/construction_sites/presentation/widgets/site_map_panel.h"
#include "features/construction_sites/presentation/widgets/site_timeline_view.h"
#include "features/shared/routes/paths.h"

#include <QTabBar>

using namespace Qt::StringLiterals;

namespace
{

// The status colour is used at full strength for the avatar and the chip text. The type chip
// appears only for a lieferadresse, and the client chip only when the site carries its client, so
// a card has one to three chips.
CardSpec siteCard(const ConstructionSiteModel &site)
{
    const auto &scheme = AppTheme::scheme();
    const QColor color = siteStatusColor(site.status);
    // A copy at 20 percent opacity serves as the status chip's background, so that the text in the
    // full colour still stands out on it.
    QColor tint = color;
    tint.setAlphaF(0.2);
    CardSpec card;
    card.avatarIcon = site.siteType == SiteType::lieferadresse ? u"local_shipping"_s : u"location_city"_s;
    card.avatarTint = Qt::white;
    card.avatarFill = color;
    card.title = site.nickname;
    card.subtitles = {site.fullAddress()};
    card.chips.append(CardChip{displayName(site.status), tint, color});
    if (site.siteType == SiteType::lieferadresse)
        card.chips.append(
            CardChip{displayName(site.siteType), scheme.tertiaryContainer, scheme.onTertiaryContainer});
    if (site.client)
        card.chips.append(CardChip{site.client->displayName(), Qt::transparent, scheme.onSurfaceVariant});
    card.trailingIcon = u"chevron_right"_s;
    return card;
}

} // namespace

ConstructionSiteListPage::ConstructionSiteListPage(std::shared_ptr<ConstructionSiteListCubit> cubit,
                                                   Router &router, MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this,
        {u"Baustellen"_s,
         {{u"list"_s, u"Liste"_s}, {u"map"_s, u"Karte"_s}, {u"timeline"_s, u"Zeitplan"_s}},
         24,
         {},
         u"Neue Baustelle"_s},
        [this] { reload(); }, [this] { openNew(); });
    m_tabs = frame->tabs();

    m_list = new FilteredCardList(
        {u"Baustellen suchen..."_s, {}, u"location_city"_s, u"Keine Baustellen vorhanden"_s});
    m_map = new SiteMapPanel(std::move(mapSettings),
                             [this](const ConstructionSiteModel &site) { openSite(site, false); });
    m_timeline = new SiteTimelineView([this](const ConstructionSiteModel &site) { openSite(site, false); });
    frame->setViews({m_list, m_map, m_timeline});
    m_panel = frame->setFacedBody({m_list->takeTop()});

    connect(m_list, &FilteredCardList::queryChanged, this, &ConstructionSiteListPage::showFiltered);
    connect(m_list, &FilteredCardList::tapped, this, [this](int row) {
        // The row is an index into m_shown, from which the cards were built in the same order. The
        // range check drops an index that does not fit the current list.
        if (row >= 0 && row < m_shown.size())
            openSite(m_shown.at(row), true);
    });

    connect(m_cubit.get(), &CubitBase::changed, this, &ConstructionSiteListPage::render);
    // The signal reports later changes only, so the state that the cubit already holds is drawn
    // here.
    render();
}

SearchField *ConstructionSiteListPage::searchField() const
{
    return m_list->searchField();
}

CardListView *ConstructionSiteListPage::listView() const
{
    return m_list->listView();
}

bool ConstructionSiteListPage::listShowsEmpty() const
{
    return m_list->showsEmpty();
}

void ConstructionSiteListPage::reload()
{
    // Nothing is returned to the caller; the page redraws when the cubit signals its new state.
    launch(m_cubit->loadSites());
}

void ConstructionSiteListPage::openNew()
{
    pushThenReload(m_router, this, paths::constructionSites.create(), {}, ReloadAfter::Save,
                   [this] { reload(); });
}

void ConstructionSiteListPage::openSite(const ConstructionSiteModel &site, bool reloadOnReturn)
{
    const QString location = paths::constructionSites.detail(site.id);
    if (!reloadOnReturn) {
        m_router.push(location, site);
        return;
    }
    pushThenReload(m_router, this, location, site, ReloadAfter::AnyReturn, [this] { reload(); });
}

void ConstructionSiteListPage::showFiltered()
{
    const auto *loaded = std::get_if<ConstructionSiteListLoaded>(&m_cubit->state());
    // The search text can change while the list is loading or after an error. There is nothing to
    // filter then, and m_shown and the views keep what they had.
    if (!loaded)
        return;
    // m_shown is replaced before the rows are built from it, so a tapped row number finds the site
    // that its card shows.
    m_shown = filterSites(loaded->sites, m_list->query());
    QList<CardListModel::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto &site : std::as_const(m_shown))
        rows.append({site.id, siteCard(site)});
    m_list->showRows(std::move(rows));
    m_map->setSites(m_shown);
    m_timeline->setSites(m_shown);
}

void ConstructionSiteListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<ConstructionSiteListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<ConstructionSiteListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<ConstructionSiteListLoaded>(state)) {
        // A loaded list without sites, or a search that keeps none, also takes this branch. The
        // panel then shows its content, and saying that nothing was found is left to the views.
        showFiltered();
        m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString());
    }
}
