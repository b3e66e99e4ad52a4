#include "features/equipment/presentation/pages/equipment_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/widgets/equipment_category_chips.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/shared/routes/paths.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EquipmentListPage::EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router,
                                     TimelineFactory makeTimeline, MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Geräte"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Geräte"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    m_tabs = bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    m_tabs->addTab(Icons::icon(u"list"_s, tabIcon), u"Liste"_s);
    m_tabs->addTab(Icons::icon(u"map"_s, tabIcon), u"Karte"_s);
    m_tabs->addTab(Icons::icon(u"view_week"_s, tabIcon), u"Zeitplan"_s);
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new SearchField(u"Geräte suchen..."_s);
    searchLayout->addWidget(m_search);
    bodyLayout->addWidget(searchRow);

    m_chips = new EquipmentCategoryChips(m_cubit);
    bodyLayout->addWidget(m_chips);

    m_views = new QStackedWidget;
    m_list = new EquipmentListContent([this](const EquipmentModel &item) { openItem(item); });
    m_views->addWidget(m_list);
    m_map = new EquipmentMapContent(std::move(mapSettings),
                                    [this](const ConstructionSiteModel &site) { openSite(site); });
    m_views->addWidget(m_map);
    m_timeline = new TimelineHost([makeTimeline = std::move(makeTimeline)]() -> QWidget * {
        return makeTimeline ? makeTimeline() : nullptr;
    });
    m_views->addWidget(m_timeline);
    bodyLayout->addWidget(m_views, 1);

    m_panel = new StatePanel(body);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_views->setCurrentIndex(index);
        // the timeline reads its own equipment; it lives only while its tab is shown
        m_timeline->keepWhile(m_views->currentWidget() == m_timeline);
    });
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neues Gerät"_s, this);
    connect(fab, &QPushButton::clicked, this, &EquipmentListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentListPage::render);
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

void EquipmentListPage::openNew()
{
    pushThenReload(m_router, this, paths::equipment.create(), {}, ReloadAfter::Save, [this] { reload(); });
}

void EquipmentListPage::openItem(const EquipmentModel &item)
{
    pushThenReload(m_router, this, paths::equipment.detail(item.id), item, ReloadAfter::AnyReturn,
                   [this] { reload(); });
}

void EquipmentListPage::openSite(const ConstructionSiteModel &site)
{
    m_router.push(paths::constructionSites.detail(site.id), site);
}

void EquipmentListPage::showFiltered()
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = searchEquipment(loaded->filteredEquipment(), m_query);
    m_list->setEquipment(m_shown);
    m_map->setEquipment(m_shown);
}

void EquipmentListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<EquipmentListLoading>(state)) {
        m_timeline->stop();
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<EquipmentListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<EquipmentListLoaded>(state)) {
        const bool reloaded = m_panel->face() != StatePanel::Face::Content;
        m_chips->refresh();
        showFiltered();
        m_panel->showContent();
        // after a reload a new timeline for the current week; a chosen chip leaves it as it is
        if (reloaded && m_views->currentWidget() == m_timeline)
            m_timeline->start();
    } else {
        m_panel->showEmpty(QString(), QString());
    }
}
