/*
 * Shows how a stock is spread over a map: a marker for the home yard, one for each site with a
 * position, and a legend with the sums. The constructor builds the map and the legend's labels
 * once; from then on setPlacement rewrites markers and texts together, so the two agree. Taps run
 * the other way, from a marker's id out through siteTapped. legendTexts reads back what the labels
 * show.
 */
#include "core/map/stock_map_view.h"

#include "core/map/map_marker.h"
#include "core/map/map_view.h"
#include "core/map/placed_markers.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kHomePink = QColor::fromRgba(0xFFE91E63);
const QColor kSiteOrange = QColor::fromRgba(0xFFFF9800);
constexpr QSizeF kHomeBox{100, 60};
constexpr QSizeF kSiteBox{120, 70};

// The caller keeps its pointer to text to change the wording later, but the row's layout makes the
// row the label's parent, so the label dies with the row.
QWidget *legendRow(const QString &icon, const QColor &color, QLabel *text)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(icon, color, 20));
    line->addWidget(symbol);
    text->setProperty("textStyle", u"bodySmall"_s);
    line->addWidget(text);
    line->addStretch();
    return row;
}

} // namespace

StockMapView::StockMapView(MapSettings settings, QString itemIcon, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_itemIcon(std::move(itemIcon))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reads the member, since the parameter settings was moved from in the initialiser list.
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
    auto *title = new QLabel(u"Legende"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_home = new QLabel;
    m_sites = new QLabel;
    m_total = new QLabel;
    m_unplaced = new QLabel;
    const QColor muted = AppTheme::scheme().onSurfaceVariant;
    column->addWidget(legendRow(u"home"_s, kHomePink, m_home));
    column->addWidget(legendRow(u"location_city"_s, kSiteOrange, m_sites));
    m_unplacedRow = legendRow(u"gps_off"_s, muted, m_unplaced);
    column->addWidget(m_unplacedRow);
    column->addWidget(legendRow(m_itemIcon, muted, m_total));
    m_map->addOverlay(legend, Qt::AlignTop | Qt::AlignLeft, QMargins(16, 16, 16, 16));

    // Site markers carry their siteId as id, so the id can be passed on as it is.
    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) { Q_EMIT siteTapped(id); });
    // Comes last because it writes to the map and to the labels made above; it starts them at zero
    // and hides the row for items without a position.
    setPlacement({});
}

void StockMapView::setPlacement(const StockPlacement &placement)
{
    MapMarker home = MapMarker::tag(m_settings.home, QString::number(placement.atHome), u"home"_s, kHomePink,
                                    kHomeBox, 24);
    home.id = u"home"_s;
    home.tappable = false;
    QList<MapMarker> markers{home};
    int unplaced = 0;
    const int placedSites = appendPlacedMarkers(
        markers, placement.sites, [](const StockSiteGroup &group) { return group.position; },
        [this](const StockSiteGroup &group, GeoPoint where) {
            MapMarker marker = MapMarker::tag(where, group.nickname, m_itemIcon, kSiteOrange, kSiteBox, 24,
                                              QString::number(group.count));
            marker.id = group.siteId;
            return marker;
        });
    // Adds up items, not sites: one site without a position that holds 3 items gives "3 ohne GPS".
    // The second pass is skipped when each site was placed.
    if (placedSites < placement.sites.size())
        for (const auto &group : placement.sites)
            if (!hasPosition(group.position))
                unplaced += group.count;
    m_map->setMarkers(std::move(markers));
    m_home->setText(u"Heimatstandort: %1"_s.arg(placement.atHome));
    // When placeStock made the placement, onSites includes the items at sites without a position,
    // so the "ohne GPS" number is a part of this one and not an addition to it.
    m_sites->setText(u"Auf Baustellen: %1"_s.arg(placement.onSites));
    m_unplaced->setText(u"%1 ohne GPS"_s.arg(unplaced));
    m_unplacedRow->setVisible(unplaced > 0);
    m_total->setText(u"Gesamt: %1"_s.arg(placement.total));
}

QStringList StockMapView::legendTexts() const
{
    QStringList texts{m_home->text(), m_sites->text()};
    // isHidden asks about the row itself; isVisible would also be false while the window around it
    // is not shown.
    if (!m_unplacedRow->isHidden())
        texts.append(m_unplaced->text());
    texts.append(m_total->text());
    return texts;
}
