/*
 * Turns the state of a vehicle or equipment list holder into a tab with list, map and timeline
 * views. Each change of the holder runs the tab's render(), which fills the list and the map and
 * then calls one of the base class's show methods; these choose the panel's face and keep
 * m_loaded. The timeline hangs on three flags together: loaded, in front and the mode. A subclass
 * constructor has to call build() before its first render(), because the show methods use the
 * panel made there.
 */
#include "composing/fleet_tabs.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/tab_bodies.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/widgets/equipment_category_chips.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The timeline host has no parent yet; it gets one when build() adds it to the stacked views.
FleetListTab::FleetListTab(std::function<QWidget *()> makeTimeline, QWidget *parent)
    : QWidget(parent), m_timeline(new TimelineHost(std::move(makeTimeline)))
{
}

void FleetListTab::build(QWidget *above, QWidget *list, QWidget *map)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(16, 12, 16, 8);
    // Segments, stacked views and FleetViewMode share one numbering: the third segment gives index
    // 2, which casts to timeline and picks the third view. A change of order has to be made in all
    // three.
    m_modes = new SegmentedButton;
    m_modes->addSegment(u"list"_s, u"Liste"_s);
    m_modes->addSegment(u"map"_s, u"Karte"_s);
    m_modes->addSegment(u"view_week"_s, u"Zeitplan"_s);
    switchRow->addWidget(m_modes);
    switchRow->addStretch();
    column->addLayout(switchRow);
    if (above)
        column->addWidget(above);
    m_views = new TabBodies;
    m_views->addWidget(list);
    m_views->addWidget(map);
    m_views->addWidget(m_timeline);
    column->addWidget(m_views, 1);
    m_panel = new StatePanel(content);
    // reload() is pure virtual here; it runs only on a retry, long after the subclass constructor
    // that called build().
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel);
    connect(m_modes, &SegmentedButton::selectedChanged, this,
            [this](int index) { setMode(FleetViewMode(index)); });
}

void FleetListTab::setMode(FleetViewMode mode)
{
    // Stored first, since placeTimeline() reads it.
    m_mode = mode;
    m_views->setCurrentIndex(int(mode));
    placeTimeline();
}

void FleetListTab::setInFront(bool inFront)
{
    if (m_inFront == inFront)
        return;
    m_inFront = inFront;
    placeTimeline();
}

// Weighs all three flags anew, so callers set theirs first. Loaded and in front with the map
// chosen gives false; switching to the timeline then gives true.
void FleetListTab::placeTimeline()
{
    // a timeline shown again is a new one, for the current week
    m_timeline->keepWhile(m_loaded && m_inFront && m_mode == FleetViewMode::timeline);
}

void FleetListTab::showLoading()
{
    // Dropping the flag makes the next showLoaded() count as a fresh load, which places the
    // timeline again.
    m_loaded = false;
    m_timeline->stop();
    m_panel->showLoading();
}

void FleetListTab::showError(const QString &message)
{
    m_loaded = false;
    m_timeline->stop();
    m_panel->showError(message);
}

void FleetListTab::showLoaded()
{
    m_panel->showContent();
    // Only the step from not loaded to loaded places the timeline. A second loaded state in a row
    // leaves it untouched.
    if (!m_loaded) {
        m_loaded = true;
        placeTimeline();
    }
}

void FleetListTab::showNothing()
{
    m_loaded = false;
    m_timeline->stop();
    m_panel->showEmpty(QString(), QString());
}

FleetVehicleTab::FleetVehicleTab(std::shared_ptr<VehicleListCubit> cubit,
                                 std::function<QWidget *()> makeTimeline, Router &router,
                                 MapSettings settings, QWidget *parent)
    : FleetListTab(std::move(makeTimeline), parent), m_cubit(std::move(cubit)), m_router(router)
{
    m_list = new VehicleListContent([this](const VehicleModel &vehicle) {
        pushThenReload(m_router, this, paths::vehicles.detail(vehicle.id), vehicle, ReloadAfter::AnyReturn,
                       [this] { reload(); });
    });
    m_map = new VehicleMapContent(std::move(settings), [this](const VehicleModel &vehicle) {
        m_router.push(paths::vehicles.detail(vehicle.id), vehicle);
    });
    build(nullptr, m_list, m_map);
    // Connecting does not replay the state the holder already has, so render() is called once by
    // hand.
    connect(m_cubit.get(), &CubitBase::changed, this, &FleetVehicleTab::render);
    render();
}

void FleetVehicleTab::reload()
{
    // Nothing is awaited here: the result arrives through the holder's changed signal and
    // render().
    launch(m_cubit->loadVehicles());
}

void FleetVehicleTab::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<VehicleListLoading>(state)) {
        showLoading();
    } else if (const auto *error = std::get_if<VehicleListError>(&state)) {
        showError(error->message);
    } else if (const auto *loaded = std::get_if<VehicleListLoaded>(&state)) {
        // Both views are filled before the panel turns to them, so old rows are not shown as the
        // new content.
        m_list->setVehicles(loaded->vehicles);
        m_map->setVehicles(loaded->vehicles);
        showLoaded();
    } else {
        showNothing();
    }
}

FleetEquipmentTab::FleetEquipmentTab(std::shared_ptr<EquipmentListCubit> cubit,
                                     std::function<QWidget *()> makeTimeline, Router &router,
                                     MapSettings settings, QWidget *parent)
    : FleetListTab(std::move(makeTimeline), parent), m_cubit(std::move(cubit)), m_router(router)
{
    m_chips = new EquipmentCategoryChips(m_cubit);
    m_list = new EquipmentListContent([this](const EquipmentModel &item) {
        pushThenReload(m_router, this, paths::equipment.detail(item.id), item, ReloadAfter::AnyReturn,
                       [this] { reload(); });
    });
    // The map reports construction sites, not items, so a click here opens the site's page.
    m_map = new EquipmentMapContent(std::move(settings), [this](const ConstructionSiteModel &site) {
        m_router.push(paths::constructionSites.detail(site.id), site);
    });
    build(m_chips, m_list, m_map);
    connect(m_cubit.get(), &CubitBase::changed, this, &FleetEquipmentTab::render);
    render();
}

void FleetEquipmentTab::reload()
{
    launch(m_cubit->loadEquipment());
}

void FleetEquipmentTab::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<EquipmentListLoading>(state)) {
        showLoading();
    } else if (const auto *error = std::get_if<EquipmentListError>(&state)) {
        showError(error->message);
    } else if (const auto *loaded = std::get_if<EquipmentListLoaded>(&state)) {
        m_chips->refresh();
        // Kept as a member so that shownEquipment() gives exactly what both views were handed.
        m_shown = loaded->filteredEquipment();
        m_list->setEquipment(m_shown);
        m_map->setEquipment(m_shown);
        showLoaded(); // a category chosen keeps the timeline as it is
    } else {
        showNothing();
    }
}
