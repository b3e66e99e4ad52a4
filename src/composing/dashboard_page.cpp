/*
 * Shows the loaded dashboard as markers on one map with a legend laid over it. Each change of the
 * cubit runs render(), which shows the error or loading panel or, for a loaded state, rebuilds the
 * markers, fills the legend and then uncovers the map. The legend's boxes set flags and call
 * reshow(), which redraws from the state already loaded without asking the cubit for more. Site
 * and vehicle marker ids carry a prefix for their kind, and a tap is led back through it to the
 * model whose page is opened.
 */
#include "composing/dashboard_page.h"

#include "core/map/map_view.h"
#include "core/map/placed_markers.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/state_panel.h"
#include "features/dashboard/presentation/widgets/dashboard_markers.h"
#include "features/shared/presentation/stock_map_view.h"
#include "features/shared/routes/paths.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kVehicleBlue = StatusColors::blue;
const QColor kSiteGreen = StatusColors::green;
// The prefixes keep sites and vehicles apart on the one map: id "7" becomes "site:7" or
// "vehicle:7". The tap handler cuts the same prefix off again.
const QString kSitePrefix = u"site:"_s;
const QString kVehiclePrefix = u"vehicle:"_s;

QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, size, IconStyle::Filled));
    return label;
}

// Starts checked to agree with m_showSites and m_showVehicles, which start true; a box starting
// otherwise would contradict the map until its first click.
QCheckBox *switchBox(const QString &icon, const QColor &color)
{
    auto *box = new QCheckBox;
    box->setIcon(Icons::icon(icon, color, 18));
    box->setChecked(true);
    return box;
}

} // namespace

DashboardPage::DashboardPage(std::shared_ptr<DashboardCubit> cubit, Router &router, MapSettings mapSettings,
                             QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_settings(std::move(mapSettings))
{
    setAccessibleName(u"Übersicht"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Übersicht"_s);
    m_legendButton = bar->addAction(u"layers"_s, u"Legende"_s, [this] { toggleLegend(); });
    // Filled stands for a legend on show, which is how the page starts; toggleLegend() swaps the
    // style.
    m_legendButton->setIcon(
        Icons::icon(u"layers"_s, AppTheme::scheme().onSurfaceVariant, 24, IconStyle::Filled));
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { launch(m_cubit->refresh()); });
    layout->addWidget(bar);

    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    // the map stands in the page before its overlays are filled: each widget then takes the
    // page's style once, not again with every parent its branch is handed to
    m_panel = new StatePanel(m_map);
    m_panel->setOnRetry([this] { launch(m_cubit->loadDashboard()); });
    layout->addWidget(m_panel, 1);

    m_legend = new QFrame(m_map);
    m_legend->setProperty("card", true);
    m_legend->setAccessibleName(u"Legende"_s);
    auto *legend = new QVBoxLayout(m_legend);
    legend->setContentsMargins(12, 12, 12, 12);
    legend->setSpacing(6);
    auto *title = new QLabel(u"Legende"_s);
    title->setProperty("textStyle", u"labelMedium"_s);
    title->setProperty("bold", true);
    legend->addWidget(title);
    auto *homeRow = new QHBoxLayout;
    homeRow->setSpacing(8);
    homeRow->addWidget(iconLabel(u"home"_s, StockMapView::homeColor, 18));
    m_homeLine = new QLabel;
    m_homeLine->setProperty("textStyle", u"bodySmall"_s);
    homeRow->addWidget(m_homeLine, 1);
    legend->addLayout(homeRow);
    m_sitesBox = switchBox(u"location_city"_s, kSiteGreen);
    legend->addWidget(m_sitesBox);
    m_statusRows = new QWidget;
    auto *statuses = new QGridLayout(m_statusRows);
    statuses->setContentsMargins(28, 0, 0, 0);
    statuses->setHorizontalSpacing(6);
    statuses->setVerticalSpacing(2);
    // the dots keep their own width and the labels stand right beside them
    statuses->setColumnStretch(1, 1);
    const ConstructionSiteStatus shown[] = {ConstructionSiteStatus::aktiv, ConstructionSiteStatus::geplant,
                                            ConstructionSiteStatus::pausiert};
    for (const auto status : shown) {
        // Read before the dot is added: adding it makes the grid grow, and a second reading would
        // put the label one row lower.
        const int row = statuses->rowCount();
        statuses->addWidget(iconLabel(u"circle"_s, siteStatusColor(status), 12), row, 0);
        auto *label = new QLabel(displayName(status));
        label->setProperty("textStyle", u"labelSmall"_s);
        statuses->addWidget(label, row, 1);
    }
    legend->addWidget(m_statusRows);
    m_vehiclesBox = switchBox(u"local_shipping"_s, kVehicleBlue);
    legend->addWidget(m_vehiclesBox);
    m_map->addOverlay(m_legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));

    connect(m_sitesBox, &QCheckBox::toggled, this, [this](bool on) {
        m_showSites = on;
        reshow();
    });
    connect(m_vehiclesBox, &QCheckBox::toggled, this, [this](bool on) {
        m_showVehicles = on;
        reshow();
    });
    // The tapped marker is looked up in the present state by its id, since the page keeps no
    // models of its own. "site:42" loses its first 5 characters and leaves "42". An id with
    // neither prefix, or one the state no longer has, opens nothing.
    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        const auto *loaded = std::get_if<DashboardLoaded>(&m_cubit->state());
        if (!loaded)
            return;
        if (id.startsWith(kSitePrefix)) {
            const QString siteId = id.mid(kSitePrefix.size());
            for (const auto &site : loaded->sites)
                if (site.id == siteId) {
                    m_router.push(paths::constructionSites.detail(site.id), site);
                    return;
                }
        } else if (id.startsWith(kVehiclePrefix)) {
            const QString vehicleId = id.mid(kVehiclePrefix.size());
            for (const auto &vehicle : loaded->vehicles)
                if (vehicle.id == vehicleId) {
                    m_router.push(paths::vehicles.detail(vehicle.id), vehicle);
                    return;
                }
        }
    });
    connect(m_cubit.get(), &CubitBase::changed, this, &DashboardPage::render);
    render();
}

void DashboardPage::render()
{
    const auto &state = m_cubit->state();
    if (const auto *error = std::get_if<DashboardError>(&state)) {
        // A failure counts as leaving the map too, so the next loaded state begins at the home
        // camera again.
        m_mapShown = false;
        m_panel->showError(error->message);
        return;
    }
    const auto *loaded = std::get_if<DashboardLoaded>(&state);
    if (!loaded) {
        // a whole load: the map starts again at its first view when it is back
        m_mapShown = false;
        m_panel->showLoading();
        return;
    }
    showMarkers(*loaded);
    showLegend(*loaded);
    // Only the first loaded state after loading or an error sets the camera. Going from one loaded
    // state straight to another keeps the part of the map the user has moved to.
    if (!m_mapShown) {
        m_map->setCamera(m_settings.home, 12);
        m_mapShown = true;
    }
    m_panel->showContent();
}

// Builds the full marker list anew on each call: the home marker in any case, sites and vehicles
// only while their flags are on.
void DashboardPage::showMarkers(const DashboardLoaded &state)
{
    QList<MapMarker> markers;
    markers.reserve(1 + state.sites.size() + state.vehicles.size());
    markers.append(DashboardMarkers::home(m_settings.home, QString::number(state.homebaseCount)));
    if (m_showSites) {
        // Counted once for the whole pass. The marker callback below holds both locals by
        // reference, so it must not be kept beyond this block.
        const auto counts = state.containerCountsBySite();
        const auto look = DashboardMarkers::siteLook();
        appendPlacedMarkers(
            markers, state.activeSites(),
            [](const ConstructionSiteModel *site) {
                return GeoPoint{site->latitude, site->longitude};
            },
            [&counts, &look](const ConstructionSiteModel *site, GeoPoint) {
                // A site with no entry in the counts gets value()'s default instead of failing.
                MapMarker marker = DashboardMarkers::site(*site, counts.value(site->id),
                                                          siteStatusColor(site->status), look);
                marker.id = kSitePrefix + site->id;
                return marker;
            });
    }
    if (m_showVehicles) {
        for (const VehicleModel *vehicle : state.vehiclesWithLocation()) {
            MapMarker marker = DashboardMarkers::vehicle(*vehicle);
            marker.id = kVehiclePrefix + vehicle->id;
            markers.append(std::move(marker));
        }
    }
    m_map->setMarkers(std::move(markers));
}

// The numbers come from the same lists the markers are made of and ignore the switches, so
// "Baustellen (4)" still says 4 with its box off.
void DashboardPage::showLegend(const DashboardLoaded &state)
{
    m_homeLine->setText(u"Heimatstandort (%1 Container)"_s.arg(state.homebaseCount));
    m_sitesBox->setText(u"Baustellen (%1)"_s.arg(state.activeSites().size()));
    m_sitesBox->setAccessibleName(m_sitesBox->text());
    m_statusRows->setVisible(m_showSites);
    m_vehiclesBox->setText(u"Fahrzeuge (%1)"_s.arg(state.vehiclesWithLocation().size()));
    m_vehiclesBox->setAccessibleName(m_vehiclesBox->text());
    m_legend->setVisible(m_showLegend);
}

// A switch changes what the map shows of the loaded state.
void DashboardPage::reshow()
{
    // Without a loaded state the changed flag is enough: render() reads it when the next one
    // arrives.
    if (const auto *loaded = std::get_if<DashboardLoaded>(&m_cubit->state())) {
        showLegend(*loaded);
        showMarkers(*loaded);
    }
}

void DashboardPage::toggleLegend()
{
    m_showLegend = !m_showLegend;
    m_legendButton->setIcon(Icons::icon(u"layers"_s, AppTheme::scheme().onSurfaceVariant, 24,
                                        m_showLegend ? IconStyle::Filled : IconStyle::Outlined));
    m_legend->setVisible(m_showLegend);
}

QStringList DashboardPage::legendTexts() const
{
    QStringList texts;
    // Gives up only if the legend is both hidden within the page and switched off; with the switch
    // on, the widgets below are asked one by one.
    if (!m_legend->isVisibleTo(const_cast<DashboardPage *>(this)) && !m_showLegend)
        return texts;
    // The search goes into nested widgets, so the status labels are found too. Visibility measured
    // against the legend leaves them out when their parent is hidden, and it works before the page
    // is on screen.
    for (const QWidget *widget : m_legend->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(m_legend))
            continue;
        // Icon labels hold a pixmap and no text, so they add nothing.
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
            texts.append(label->text());
        else if (const auto *box = qobject_cast<const QCheckBox *>(widget))
            texts.append(box->text());
    }
    return texts;
}
