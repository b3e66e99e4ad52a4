#include "features/vehicles/presentation/pages/vehicle_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VehicleListPage::VehicleListPage(std::shared_ptr<VehicleListCubit> cubit, Router &router,
                                 TimelineFactory makeTimeline, MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Fahrzeuge"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Fahrzeuge"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    m_tabs = bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    m_tabs->addTab(Icons::icon(u"list"_s, tabIcon), u"Liste"_s);
    m_tabs->addTab(Icons::icon(u"map"_s, tabIcon), u"Karte"_s);
    m_tabs->addTab(Icons::icon(u"calendar_month"_s, tabIcon), u"Zeitplan"_s);
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new SearchField(u"Fahrzeuge suchen..."_s);
    searchLayout->addWidget(m_search);
    bodyLayout->addWidget(searchRow);

    m_views = new QStackedWidget;
    m_list = new VehicleListContent([this](const VehicleModel &vehicle) { openVehicle(vehicle, true); });
    m_views->addWidget(m_list);
    m_map = new VehicleMapContent(std::move(mapSettings),
                                  [this](const VehicleModel &vehicle) { openVehicle(vehicle, false); });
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
        // the timeline reads its own vehicles; it lives only while its tab is shown
        m_timeline->keepWhile(m_views->currentWidget() == m_timeline);
    });
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neues Fahrzeug"_s, this);
    connect(fab, &QPushButton::clicked, this, &VehicleListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &VehicleListPage::render);
    render();
}

void VehicleListPage::reload()
{
    launch(m_cubit->loadVehicles());
}

void VehicleListPage::openNew()
{
    pushThenReload(m_router, this, paths::vehicles.create(), {}, ReloadAfter::Save, [this] { reload(); });
}

void VehicleListPage::openVehicle(const VehicleModel &vehicle, bool reloadOnReturn)
{
    const QString location = paths::vehicles.detail(vehicle.id);
    if (!reloadOnReturn) {
        m_router.push(location, vehicle);
        return;
    }
    pushThenReload(m_router, this, location, vehicle, ReloadAfter::AnyReturn, [this] { reload(); });
}

void VehicleListPage::showFiltered()
{
    const auto *loaded = std::get_if<VehicleListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = filterVehicles(loaded->vehicles, m_query);
    m_list->setVehicles(m_shown);
    m_map->setVehicles(m_shown);
}

void VehicleListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<VehicleListLoading>(state)) {
        m_timeline->stop();
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<VehicleListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<VehicleListLoaded>(state)) {
        showFiltered();
        m_panel->showContent();
        if (m_views->currentWidget() == m_timeline)
            m_timeline->start(); // the list has reloaded: a new timeline for the current week
    } else {
        m_panel->showEmpty(QString(), QString());
    }
}
