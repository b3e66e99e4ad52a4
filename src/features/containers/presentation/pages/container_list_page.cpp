/*
 * Shows the container stock from one cubit in two tabs, a list and a map, and opens the pages for
 * a container, a site or a new container. Each state change goes through render, which fills the
 * list at once but only marks the map stale; showTab fills the map when it comes on screen.
 * Reloads start from the refresh action, the retry button, or the callback of a page that was
 * pushed on top.
 */
#include "features/containers/presentation/pages/container_list_page.h"

#include "core/map/map_settings.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/state_panel.h"
#include "features/containers/presentation/cubits/container_list_cubit.h"
#include "features/containers/presentation/widgets/container_list_content.h"
#include "features/containers/presentation/widgets/container_map_content.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Draws whatever state the cubit is in and starts no load itself.
ContainerListPage::ContainerListPage(std::shared_ptr<ContainerListCubit> cubit, Router &router,
                                     QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Container"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Container"_s);
    m_bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    QTabBar *tabBar = m_bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    tabBar->addTab(Icons::icon(u"list"_s, tabIcon, 20), u"Liste"_s);
    tabBar->addTab(Icons::icon(u"map"_s, tabIcon, 20), u"Karte"_s);
    tabBar->setAccessibleName(u"Ansicht"_s);
    layout->addWidget(m_bar);

    m_tabs = new QStackedWidget;
    m_list = new ContainerListContent;
    m_tabs->addWidget(m_list);
    m_map = new ContainerMapContent(MapSettings::fromBuild());
    m_tabs->addWidget(m_map);
    // The panel wraps both tabs, so loading and errors replace the list and the map alike, while
    // the tab bar stays usable in the app bar.
    m_panel = new StatePanel(m_tabs);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(tabBar, &QTabBar::currentChanged, this, &ContainerListPage::showTab);
    connect(m_list, &ContainerListContent::containerTapped, this, [this](const ContainerModel &container) {
        // The callback runs when the detail page closes, and this page may be gone by then. It
        // therefore captures a guarded pointer and its own share of the cubit, and tests self
        // before asking the router.
        QPointer<ContainerListPage> self(this);
        auto cubit = m_cubit;
        Router *router = &m_router;
        // Whatever the detail page did (or back), the list is read again.
        m_router.push(u"/containers/%1"_s.arg(container.id), container, [self, cubit, router](std::any) {
            if (self && router->isShown(self))
                launch(cubit->loadContainers());
        });
    });
    connect(m_map, &ContainerMapContent::siteTapped, this, [this](const ConstructionSiteModel &site) {
        m_router.push(u"/construction-sites/%1"_s.arg(site.id), site);
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neuer Container"_s, this);
    connect(fab, &QPushButton::clicked, this, &ContainerListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &ContainerListPage::render);
    render();
}

// Called by the tab bar and directly. A direct showTab(1) from tab 0 moves the tab bar, whose
// signal calls this again with 1; that inner run fills the map and clears m_mapStale, so the outer
// run finds nothing left to do.
void ContainerListPage::showTab(int index)
{
    if (m_bar->tabBar()->currentIndex() != index)
        m_bar->tabBar()->setCurrentIndex(index);
    m_tabs->setCurrentIndex(index);
    if (index == 1 && m_mapStale) {
        // In any state but Loaded the map gets an empty list instead of old containers.
        const auto *loaded = std::get_if<ContainerListLoaded>(&m_cubit->state());
        m_map->setContainers(loaded ? loaded->containers : QList<ContainerModel>{});
        m_mapStale = false;
    }
}

void ContainerListPage::reload()
{
    launch(m_cubit->loadContainers());
}

void ContainerListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<ContainerListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<ContainerListError>(&state)) {
        m_panel->showError(error->message);
    } else if (const auto *loaded = std::get_if<ContainerListLoaded>(&state)) {
        m_list->setContainers(loaded->containers);
        // The map is built when it is on screen.
        m_mapStale = true;
        // With the map already in front no tab change will follow, so it is refreshed right away.
        if (m_tabs->currentWidget() == m_map)
            showTab(1);
        m_panel->showContent();
    } else {
        // The initial state, before any load: the panel stays without text.
        m_panel->showEmpty(QString(), QString());
    }
}

// Reloads only if the form closed with true.
void ContainerListPage::openNew()
{
    QPointer<ContainerListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    m_router.push(u"/containers/new"_s, {}, [self, cubit, router](std::any result) {
        // The pointer form of any_cast gives null for an empty result or another type, so going
        // back without saving neither throws nor reloads.
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && router->isShown(self))
            launch(cubit->loadContainers());
    });
}
