#include "features/construction_sites/presentation/widgets/site_map_panel.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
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

const QString kHomeId = u"__home__"_s;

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

MapMarker homeBaseMarker(GeoPoint home)
{
    MapMarker marker = MapMarker::tag(home, u"Homebase"_s, u"home"_s, QColor::fromRgba(0xFFE91E63),
                                      MapMarker::homeTagBox, 28);
    marker.id = kHomeId;
    marker.tappable = false;
    return marker;
}

SiteMapPanel::SiteMapPanel(MapSettings settings, OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    layout->addWidget(m_map);

    auto *legend = new QFrame;
    legend->setProperty("card", true);
    legend->setAccessibleName(u"Legende"_s);
    auto *column = new QVBoxLayout(legend);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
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
    m_map->addOverlay(legend, Qt::AlignTop | Qt::AlignLeft, QMargins(16, 16, 16, 16));

    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        for (const auto &site : std::as_const(m_sites))
            if (site.id == id) {
                if (m_onOpen)
                    m_onOpen(site);
                return;
            }
    });
    setSites({});
}

void SiteMapPanel::setSites(QList<ConstructionSiteModel> sites)
{
    m_sites = std::move(sites);
    QList<MapMarker> markers{homeBaseMarker(m_settings.home)};
    for (const auto &site : std::as_const(m_sites)) {
        MapMarker marker =
            MapMarker::tag(GeoPoint{site.latitude, site.longitude}, site.nickname, u"location_city"_s,
                           siteStatusColor(site.status), MapMarker::siteBox, 28);
        marker.id = site.id;
        markers.append(marker);
    }
    m_map->setMarkers(std::move(markers));
}
