/*
 * Shows a stock's counts on a map as a home pill, one tag for each site that has a position, and a
 * legend in the top left corner. New data enters through setCounts, which stores the counts,
 * rebuilds the whole marker list and rewrites the legend texts. A marker holds a paint closure
 * with its own copies of what it draws, and a cache key made from the same values. A tap comes
 * back as a marker id, is looked up in the stored groups and leaves as siteTapped.
 */
#include "features/shared/presentation/stock_map_view.h"

#include "core/map/map_legend.h"
#include "core/map/map_marker.h"
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "features/shared/presentation/site_count_marker.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// High enough for the pill and the symbol under it: 2 + 32 + 24 = 58 of 60.
constexpr QSizeF homeBox{100, 60};
// The tag ends at 1 + 44 = 45 and the 24 pixel symbol starts one below it, so the drawing fills
// the 70 exactly.
constexpr QSizeF siteBox{120, 70};

// Used both to measure and to draw the number, so the row's width matches its text.
QFont countFont()
{
    QFont font = MapMarker::labelFont();
    font.setBold(true);
    font.setPixelSize(14);
    return font;
}

// A symbol, a bold number and optionally a second symbol, in white, centred in row.
void drawCountRow(QPainter &painter, const QRectF &row, const QString &before, const QString &number,
                  const QString &after)
{
    // The symbols are asked for at the device's pixel ratio, so they are not scaled up on a dense
    // screen.
    const qreal ratio = painter.device()->devicePixelRatioF();
    constexpr qreal icon = 18, gap = 4;
    painter.setFont(countFont());
    const qreal textWidth = painter.fontMetrics().horizontalAdvance(number);
    // A number 16 wide between two symbols gives 18 + 4 + 16 + 4 + 18 = 60, so the row starts 30
    // left of the centre.
    const qreal width = icon + gap + textWidth + (after.isEmpty() ? 0 : gap + icon);
    qreal x = row.center().x() - width / 2;
    const qreal iconTop = row.center().y() - icon / 2;
    painter.drawPixmap(QPointF(x, iconTop),
                       Icons::pixmap(before, Qt::white, int(icon), IconStyle::Filled, ratio));
    x += icon + gap;
    painter.setPen(Qt::white);
    // One pixel wider than measured, so that rounding does not cut the last digit.
    painter.drawText(QRectF(x, row.top(), textWidth + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     number);
    if (!after.isEmpty())
        painter.drawPixmap(QPointF(x + textWidth + gap, iconTop),
                           Icons::pixmap(after, Qt::white, int(icon), IconStyle::Filled, ratio));
}

} // namespace

// The count comes as finished text, so a caller can show more than a plain number in the pill.
MapMarker stockHomeMarker(GeoPoint position, const QString &count, const QString &itemIcon)
{
    MapMarker marker;
    marker.id = u"home"_s;
    marker.position = position;
    marker.size = homeBox;
    // The yard belongs to no site group, so a tap on it would find nothing to report.
    marker.tappable = false;
    marker.detail = count;
    // Holds what changes the picture, the symbol and the text. The position is left out because
    // the painting does not use it.
    marker.cacheKey = u"stock home|%1|%2"_s.arg(itemIcon, count);
    // Captured by value: the closure runs after this function has returned, when the references
    // passed in may be gone.
    marker.paint = [count, itemIcon](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        // In a box 100 wide the pill is 92 by 32; the corner radius of 16 is half its height,
        // which makes the ends round.
        const QRectF pill(box.left() + 4, box.top() + 2, box.width() - 8, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StockMapView::homeColor);
        painter.drawRoundedRect(pill, 16, 16);
        drawCountRow(painter, pill, u"home"_s, count, itemIcon);
        const qreal ratio = painter.device()->devicePixelRatioF();
        painter.drawPixmap(
            QPointF(box.center().x() - 12, pill.bottom()),
            Icons::pixmap(u"location_on"_s, StockMapView::homeColor, 24, IconStyle::Filled, ratio));
    };
    return marker;
}

MapMarker stockSiteMarker(const ConstructionSiteModel &site, int count, const QString &itemIcon, QColor color)
{
    // Sets id, position, label and detail. The detail is empty for a count of 0, and the painting
    // below chooses its layout by that.
    MapMarker marker = siteCountMarker(site, count, color, siteBox);
    // Each site's marker differs by its texts: drawn once, then only blitted while panning.
    marker.cacheKey = u"stock site|%1|%2|%3|%4"_s.arg(itemIcon, marker.label, marker.detail, color.name());
    // The closure needs its own texts, since marker is a local that is handed to the caller.
    const QString name = marker.label, number = marker.detail;
    marker.paint = [name, number, itemIcon, color](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        // 116 by 44 in the 120 by 70 box. The shadow, two pixels lower, is painted first so that
        // the tag covers all but its lower edge.
        const QRectF tag(box.left() + 2, box.top() + 1, box.width() - 4, 44);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40)); // a light shadow
        painter.drawRoundedRect(tag.translated(0, 2), 8, 8);
        painter.setBrush(color);
        painter.drawRoundedRect(tag, 8, 8);
        const QFont small = MapMarker::labelFont();
        painter.setFont(small);
        painter.setPen(Qt::white);
        // Without items the name stands alone in the middle of the box.
        const QRectF nameLine = number.isEmpty()
                                    ? QRectF(tag.left() + 6, tag.top(), tag.width() - 12, tag.height())
                                    : QRectF(tag.left() + 6, tag.top() + 3, tag.width() - 12, 16);
        // The name gets 120 - 4 - 12 = 104 pixels; a longer one ends in an ellipsis instead of
        // running over the tag's edge.
        painter.drawText(nameLine, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, int(nameLine.width())));
        // The name line ends 3 + 16 = 19 below the tag's top, which leaves 25 of the 44 for the 18
        // pixel symbol and the number.
        if (!number.isEmpty())
            drawCountRow(painter,
                         QRectF(tag.left(), nameLine.bottom(), tag.width(), tag.bottom() - nameLine.bottom()),
                         itemIcon, number, {});
        const qreal ratio = painter.device()->devicePixelRatioF();
        painter.drawPixmap(QPointF(box.center().x() - 12, tag.bottom() + 1),
                           Icons::pixmap(u"location_city"_s, color, 24, IconStyle::Filled, ratio));
    };
    return marker;
}

// Builds the map, then the legend on top of it. The labels that addLine returns are kept, because
// setCounts writes their texts later.
StockMapView::StockMapView(MapSettings settings, QString itemIcon, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_itemIcon(std::move(itemIcon))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    layout->addWidget(m_map);

    m_legend = new MapLegend;
    m_home = m_legend->addLine(u"home"_s, homeColor);
    m_onSites = m_legend->addLine(u"location_city"_s, siteColor);
    m_total = m_legend->addLine(m_itemIcon, AppTheme::scheme().onSurfaceVariant);
    m_noGps = m_legend->addLine(u"location_off"_s, AppTheme::scheme().onSurfaceVariant);
    m_map->addOverlay(m_legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));

    // Searches the counts held at the time of the tap, so the connection stays right after each
    // setCounts. An id that matches no group emits nothing.
    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        for (const auto &group : std::as_const(m_counts.groups))
            if (group.site.id == id) {
                Q_EMIT siteTapped(group.site);
                return;
            }
    });
    // Comes last because it writes to the map and to the legend labels. It gives an unfilled view
    // its home pill and zeros in the legend.
    setCounts({});
}

// Replaces everything shown; nothing is added to an earlier call's markers. Everything after the
// move must read m_counts, since the argument has been emptied into it.
void StockMapView::setCounts(StockMapCounts counts)
{
    m_counts = std::move(counts);
    QList<MapMarker> markers;
    // Room for a marker per group and the home pill. Groups without a position leave some of it
    // unused.
    markers.reserve(m_counts.groups.size() + 1);
    markers.append(stockHomeMarker(m_settings.home, QString::number(m_counts.home), m_itemIcon));
    for (const auto &group : std::as_const(m_counts.groups))
        if (hasPosition(group.site)) // no marker at 0,0 in the sea: counted as without GPS instead
            markers.append(stockSiteMarker(group.site, group.count, m_itemIcon, siteColor));
    m_map->setMarkers(std::move(markers));
    m_home->setText(u"Heimatstandort: %1"_s.arg(m_counts.home));
    m_onSites->setText(u"Auf Baustellen: %1"_s.arg(m_counts.onSites));
    m_total->setText(u"Gesamt: %1"_s.arg(m_counts.total));
    m_noGps->setText(u"Ohne GPS: %1"_s.arg(m_counts.withoutPosition));
    // The line disappears at 0 and comes back with the first item on a site without a position.
    m_legend->setLineVisible(m_noGps, m_counts.withoutPosition > 0);
}

QStringList StockMapView::legendLines() const
{
    // Follows the same condition as the line's visibility in setCounts, so the list matches what
    // the legend shows.
    QStringList lines{m_home->text(), m_onSites->text(), m_total->text()};
    if (m_counts.withoutPosition > 0)
        lines.append(m_noGps->text());
    return lines;
}
