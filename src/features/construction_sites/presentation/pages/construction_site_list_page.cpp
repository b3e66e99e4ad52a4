#include "features/construction_sites/presentation/pages/construction_site_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "features/construction_sites/presentation/widgets/site_map_panel.h"
#include "features/construction_sites/presentation/widgets/site_timeline_view.h"
#include "features/shared/routes/paths.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

CardSpec siteCard(const ConstructionSiteModel &site)
{
    const auto &scheme = AppTheme::scheme();
    const QColor color = siteStatusColor(site.status);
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
    setAccessibleName(u"Baustellen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Baustellen"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    m_tabs = bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    m_tabs->addTab(Icons::icon(u"list"_s, tabIcon), u"Liste"_s);
    m_tabs->addTab(Icons::icon(u"map"_s, tabIcon), u"Karte"_s);
    m_tabs->addTab(Icons::icon(u"timeline"_s, tabIcon), u"Zeitplan"_s);
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new SearchField(u"Baustellen suchen..."_s);
    searchLayout->addWidget(m_search);
    bodyLayout->addWidget(searchRow);

    m_views = new QStackedWidget;
    m_listFaces = new QStackedWidget;
    m_list = new CardListView;
    m_listFaces->addWidget(new NarrowBody(m_list));
    m_listEmpty = new EmptyPanel(u"location_city"_s, u"Keine Baustellen vorhanden"_s);
    m_listFaces->addWidget(m_listEmpty);
    m_views->addWidget(m_listFaces);
    m_map = new SiteMapPanel(std::move(mapSettings),
                             [this](const ConstructionSiteModel &site) { openSite(site, false); });
    m_views->addWidget(m_map);
    m_timeline = new SiteTimelineView([this](const ConstructionSiteModel &site) { openSite(site, false); });
    m_views->addWidget(m_timeline);
    bodyLayout->addWidget(m_views, 1);

    m_panel = new StatePanel(body);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            openSite(m_shown.at(row), true);
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neue Baustelle"_s, this);
    connect(fab, &QPushButton::clicked, this, &ConstructionSiteListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &ConstructionSiteListPage::render);
    render();
}

bool ConstructionSiteListPage::listShowsEmpty() const
{
    return m_listFaces->currentWidget() == m_listEmpty;
}

void ConstructionSiteListPage::reload()
{
    launch(m_cubit->loadSites());
}

void ConstructionSiteListPage::openNew()
{
    QPointer<ConstructionSiteListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    m_router.push(paths::constructionSites.create(), {}, [self, cubit, router](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && router->isShown(self))
            launch(cubit->loadSites());
    });
}

void ConstructionSiteListPage::openSite(const ConstructionSiteModel &site, bool reloadOnReturn)
{
    const QString location = paths::constructionSites.detail(site.id);
    if (!reloadOnReturn) {
        m_router.push(location, site);
        return;
    }
    QPointer<ConstructionSiteListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    m_router.push(location, site, [self, cubit, router](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadSites());
    });
}

void ConstructionSiteListPage::showFiltered()
{
    const auto *loaded = std::get_if<ConstructionSiteListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = filterSites(loaded->sites, m_query);
    QList<CardListModel::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto &site : std::as_const(m_shown))
        rows.append({site.id, siteCard(site)});
    m_list->cardModel()->setRows(std::move(rows));
    m_listFaces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_listEmpty)
                                                    : m_listFaces->widget(0));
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
        showFiltered();
        m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString());
    }
}
