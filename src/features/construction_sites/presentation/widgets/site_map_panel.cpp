/*
 * Draws the sites as map markers next to a home marker and reports a tapped site through the open
 * handler. The panel keeps its own list in m_sites; setSites replaces it and rebuilds the complete
 * marker list from it. Tap handling reads the same m_sites, so the list and the markers must
 * change together. The constructor ends with an empty list, which puts the home marker on the map
 * before any sites arrive.
 */
#include "features/construction_sites/presentation/widgets/site_map_panel.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/map/page_maps.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// This id stands in the same marker list as the site ids, so it must not equal one of them.
const QString kHomeId = u"__home__"_s;

// The dot takes its colour from siteStatusColor, as the markers do, so a changed status colour
// reaches the legend and the map together.
QWidget *legendItem(const QString &label, ConstructionSiteStatus status)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto *dot = new QLabel;
    dot->setFixedSize(14, 14);
    dot->setPixmap(legendDot(siteStatusColor(status), 14));
    line->addWidget(dot);
    auto *text = new QLabel(label);
    text->setProperty("textStyle", u"bodySmall"_s);
    line->addWidget(text);
    line->addStretch();
    return row;
}

} // namespace

SiteMapPanel::SiteMapPanel(MapSettings settings, OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onOpen(std::move(onOpen))
{
    m_map = addListMap(this, m_settings);

    const auto [legend, column] = makeMapCard(u"Legende"_s);
    auto *heading = new QLabel(u"Legende"_s);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(legendItem(u"Aktiv"_s, ConstructionSiteStatus::aktiv));
    column->addWidget(legendItem(u"Geplant"_s, ConstructionSiteStatus::geplant));
    column->addWidget(legendItem(u"Pausiert"_s, ConstructionSiteStatus::pausiert));
    column->addWidget(legendItem(u"Abgeschlossen"_s, ConstructionSiteStatus::abgeschlossen));
    m_legend = legend;
    addMapLegend(m_map, legend);
    // The address of m_sites is passed, not a copy, so taps see the list that setSites stored
    // last. The empty handler is checked because calling an empty std::function throws.
    onRecordTapped(m_map, this, &m_sites, [this](const ConstructionSiteModel &site) {
        if (m_onOpen)
            m_onOpen(site);
    });
    setSites({});
}

void SiteMapPanel::setSites(QList<ConstructionSiteModel> sites)
{
    m_sites = std::move(sites);
    QList<MapMarker> markers{homeBaseMarker(m_settings.home, kHomeId)};
    for (const auto &site : std::as_const(m_sites)) {
        MapMarker marker =
            MapMarker::tag(GeoPoint{site.latitude, site.longitude}, site.nickname, u"location_city"_s,
                           siteStatusColor(site.status), MapMarker::siteBox, 28);
        marker.id = site.id;
        markers.append(marker);
    }
    m_map->setMarkers(std::move(markers));
}
