#include "features/containers/presentation/widgets/container_map_content.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString itemIcon = u"inventory_2"_s;
constexpr QSizeF homeBox{100, 60};
constexpr QSizeF siteBox{120, 70};

// The pink pill with home symbol, count and container symbol, and a pin under it.
MapMarker homeMarker(GeoPoint position, int count)
{
    MapMarker marker;
    marker.id = u"home"_s;
    marker.position = position;
    marker.size = homeBox;
    marker.tappable = false;
    marker.cacheKey = u"stock home|%1|%2"_s.arg(itemIcon).arg(count);
    marker.paint = [count](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QColor pink = ContainerMapContent::homeColor;
        const QRectF pill(box.left() + 4, box.top() + 2, box.width() - 8, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pink);
        painter.drawRoundedRect(pill, 16, 16);
        QFont font = MapMarker::labelFont();
        font.setBold(true);
        font.setPixelSize(14);
        painter.setFont(font);
        const QString text = QString::number(count);
        const qreal textWidth = painter.fontMetrics().horizontalAdvance(text);
        const qreal width = 18 + 4 + textWidth + 4 + 18;
        qreal x = pill.center().x() - width / 2;
        const qreal iconTop = pill.center().y() - 9;
        painter.drawPixmap(QPointF(x, iconTop),
                           Icons::pixmap(u"home"_s, Qt::white, 18, IconStyle::Filled, ratio));
        x += 22;
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, pill.top(), textWidth + 1, pill.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
        x += textWidth + 4;
        painter.drawPixmap(QPointF(x, iconTop),
                           Icons::pixmap(itemIcon, Qt::white, 18, IconStyle::Filled, ratio));
        painter.drawPixmap(QPointF(box.center().x() - 12, pill.bottom()),
                           Icons::pixmap(u"location_on"_s, pink, 24, IconStyle::Filled, ratio));
    };
    return marker;
}

} // namespace

ContainerMapContent::ContainerMapContent(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    layout->addWidget(m_map);

    auto *legend = new MapLegend;
    m_home = legend->addLine(u"home"_s, homeColor);
    m_onSites = legend->addLine(u"location_city"_s, siteColor);
    m_total = legend->addLine(itemIcon, AppTheme::scheme().onSurfaceVariant);
    m_noGps = legend->addLine(u"location_off"_s, AppTheme::scheme().onSurfaceVariant);
    m_legend = legend;
    m_map->addOverlay(legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));

    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        for (const auto &group : std::as_const(m_counts.groups))
            if (group.site.id == id) {
                Q_EMIT siteTapped(group.site);
                return;
            }
    });
    setContainers({});
}

void ContainerMapContent::setContainers(const QList<ContainerModel> &containers)
{
    m_counts = groupStock(containers);
    QList<MapMarker> markers;
    markers.reserve(m_counts.groups.size() + 1);
    markers.append(homeMarker(m_settings.home, m_counts.home));
    for (const auto &group : std::as_const(m_counts.groups)) {
        if (!hasPosition(group.site))
            continue; // no marker at 0,0 in the sea: counted as without GPS instead
        MapMarker marker =
            MapMarker::tag(GeoPoint{group.site.latitude, group.site.longitude}, group.site.nickname,
                           u"location_city"_s, siteColor, siteBox, 24, u"%1 Container"_s.arg(group.count));
        marker.id = group.site.id;
        // Each site's marker differs by its texts: drawn once, then only blitted while panning.
        marker.cacheKey = marker.lookKey();
        markers.append(std::move(marker));
    }
    m_map->setMarkers(std::move(markers));
    m_home->setText(u"Heimatstandort: %1"_s.arg(m_counts.home));
    m_onSites->setText(u"Auf Baustellen: %1"_s.arg(m_counts.onSites));
    m_total->setText(u"Gesamt: %1"_s.arg(m_counts.total));
    m_noGps->setText(u"Ohne GPS: %1"_s.arg(m_counts.withoutPosition));
    m_legend->setLineVisible(m_noGps, m_counts.withoutPosition > 0);
}

QStringList ContainerMapContent::legendLines() const
{
    QStringList lines{m_home->text(), m_onSites->text(), m_total->text()};
    if (m_counts.withoutPosition > 0)
        lines.append(m_noGps->text());
    return lines;
}
