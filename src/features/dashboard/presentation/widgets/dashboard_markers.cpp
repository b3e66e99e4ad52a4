/*
 * Builds the dashboard's map markers. The home and site markers carry a paint callback that does
 * the drawing later, while the vehicle marker is made by MapMarker::tag. A site's texts are first
 * laid out relative to the marker's top left, then painted over a pixmap of its box and symbol.
 * That pixmap comes from a SiteLook, which sites can share so that equal boxes are drawn once.
 */
#include "features/dashboard/presentation/widgets/dashboard_markers.h"

#include "core/theme/app_fonts.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "features/shared/presentation/site_count_marker.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace DashboardMarkers
{
namespace
{
constexpr qreal kPadX = 8;
constexpr qreal kBadgeGap = 6;
constexpr qreal kBadgePadX = 5;
constexpr qreal kCityIcon = 28;

QFont nameFont()
{
    return AppFonts::text(12, QFont::Medium);
}

QFont badgeFont()
{
    return AppFonts::text(10, QFont::Medium);
}

// A box with the dashboard's shadow: black at 20 %, 2 down, blurred over about 4 pixels.
void drawShadowedBox(QPainter &painter, const QRectF &box, const QColor &color, qreal radius)
{
    painter.setPen(Qt::NoPen);
    // Four rectangles of about 5 % black grow by half a unit per side each time, from 0.5 to 2.
    // Where all overlap they add up to about 19 %, and the rim fades to 5 %. The largest starts 2
    // higher but is moved 2 down, so the shadow never reaches above the box and is not cut off at
    // the marker's top.
    for (int i = 1; i <= 4; ++i) {
        painter.setBrush(QColor(0, 0, 0, 13));
        painter.drawRoundedRect(box.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                                radius + i / 2.0, radius + i / 2.0);
    }
    painter.setBrush(color);
    painter.drawRoundedRect(box, radius, radius);
}
} // namespace

class SiteLook
{
public:
    // Members are initialised in declaration order: the metrics need the font above them, and the
    // heights need the metrics and the badge font. Reordering them would read members not yet
    // made.
    const QFont name = nameFont();
    const QFont badge = badgeFont();
    const QFontMetricsF nameMetrics{name};
    // Rounded up, then 4 above and 4 below the centred name: a text height of 14.2 gives 15 + 8 =
    // 23.
    const qreal boxHeight = std::ceil(nameMetrics.height()) + 8;
    const qreal badgeHeight = std::ceil(QFontMetricsF(badge).height()) + 2;

    // The shadowed box and the symbol under it, in the whole marker's box.
    const QPixmap &body(const SiteLayout &layout, const QColor &color, qreal ratio)
    {
        // The pixel ratio belongs to the key, so a screen with another scale gets a body of its
        // own instead of a stretched one.
        const BodyKey key{layout.box.left(), layout.box.width(), color.rgba(), ratio};
        auto found = m_bodies.find(key);
        if (found != m_bodies.end())
            return *found;
        // At ratio 2 the 120 x 60 marker becomes 240 x 120 device pixels, while the painter below
        // still works in marker units.
        QPixmap image((siteBox * ratio).toSize());
        image.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content; whatever the box and symbol don't cover must let the
        // map show through.
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is copied into the hash.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawShadowedBox(painter, layout.box, color, 6);
            painter.drawPixmap(layout.icon.topLeft(), Icons::pixmap(u"location_city"_s, color, int(kCityIcon),
                                                                    IconStyle::Filled, ratio));
        }
        // The reference points into the hash and a later insert may move the entry, so use it
        // before calling body again.
        return *m_bodies.insert(key, image);
    }

private:
    // what a body differs by: every box of one look has the same height and symbol
    struct BodyKey {
        qreal left;
        qreal width;
        QRgb color;
        qreal ratio;
        bool operator==(const BodyKey &) const = default;
        friend size_t qHash(const BodyKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.left, key.width, key.color, key.ratio);
        }
    };
    QHash<BodyKey, QPixmap> m_bodies;
};

// The header only declares SiteLook, so other files can hold and pass one on but have to get it
// here.
std::shared_ptr<SiteLook> siteLook()
{
    return std::make_shared<SiteLook>();
}

namespace
{
// Plain text keeps a name with markup characters as it was typed. The glyphs are laid out now for
// this font; the painter must have the same font set when drawing, or the text is laid out again.
QStaticText shaped(const QString &text, const QFont &font)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

// The name is shaped twice (to elide it, then what is shown), the count once; drawing reuses them.
SiteLayout layoutWith(const QString &nickname, const QString &count, const SiteLook &look)
{
    SiteLayout layout;
    const qreal boxHeight = look.boxHeight;
    if (!count.isEmpty())
        layout.countText = shaped(count, look.badge);
    const qreal badgeWidth =
        count.isEmpty() ? 0 : std::ceil(layout.countText.size().width()) + 2 * kBadgePadX;
    // A count 20 wide makes a badge of 20 + 10 = 30 and takes 6 + 30 = 36 from the name, which
    // keeps 120 - 16 - 36 = 68. Without a count it has 104.
    const qreal badgeRoom = count.isEmpty() ? 0 : kBadgeGap + badgeWidth;
    const qreal maxName = siteBox.width() - 2 * kPadX - badgeRoom;
    // most names are longer than the box: eliding first measures the whole name once
    layout.name = look.nameMetrics.elidedText(nickname, Qt::ElideRight, maxName);
    layout.nameText = shaped(layout.name, look.name);
    const qreal nameWidth = std::ceil(layout.nameText.size().width());
    // The name is elided by font metrics but measured as shaped text. Should the two differ, the
    // cap keeps the box within the marker.
    const qreal boxWidth = qMin(siteBox.width(), nameWidth + 2 * kPadX + badgeRoom);
    // Centred across the marker: a box 80 wide starts at 20. The name line and the badge are
    // placed from its left edge.
    layout.box = QRectF((siteBox.width() - boxWidth) / 2, 0, boxWidth, boxHeight);
    layout.nameLine = QRectF(layout.box.left() + kPadX, 0, nameWidth, boxHeight);
    if (!count.isEmpty())
        layout.badge = QRectF(layout.nameLine.right() + kBadgeGap, (boxHeight - look.badgeHeight) / 2,
                              badgeWidth, look.badgeHeight);
    layout.icon = QRectF((siteBox.width() - kCityIcon) / 2, boxHeight, kCityIcon, kCityIcon);
    return layout;
}

// Where a shaped text goes so that it stands in line, vertically centred; centred across too
// with `across`, else from the left.
QPointF placed(const QStaticText &text, const QRectF &line, bool across)
{
    const QSizeF size = text.size();
    return QPointF(across ? line.left() + (line.width() - size.width()) / 2 : line.left(),
                   line.top() + (line.height() - size.height()) / 2);
}
} // namespace

// Makes a SiteLook for this one call, for its fonts and heights only; no body is drawn.
SiteLayout siteLayout(const QString &nickname, const QString &count)
{
    return layoutWith(nickname, count, SiteLook());
}

MapMarker home(GeoPoint position, const QString &count)
{
    MapMarker marker;
    marker.id = u"home"_s;
    marker.position = position;
    marker.size = homeBox;
    marker.tappable = false;
    marker.detail = count;
    // The picture depends on the count alone, so the key holds it and leaves the position out.
    // Anything else the painting comes to depend on has to go into the key too.
    marker.cacheKey = u"dashboard home|%1"_s.arg(count);
    marker.paint = [count](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        QFont bold = AppFonts::text(14, QFont::Bold);
        const qreal textWidth = std::ceil(QFontMetricsF(bold).horizontalAdvance(count));
        constexpr qreal icon = 16, gap = 4, pad = 10, height = 28;
        // A count 16 wide gives 10 + 16 + 4 + 16 + 10 = 56; a long one is held to the marker's
        // width.
        const qreal width = qMin(box.width(), pad + icon + gap + textWidth + pad);
        const QRectF pill(box.center().x() - width / 2, box.top(), width, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StatusColors::pink);
        painter.drawRoundedRect(pill, 8, 8);
        const qreal ratio = painter.device()->devicePixelRatioF();
        painter.drawPixmap(QPointF(pill.left() + pad, pill.center().y() - icon / 2),
                           Icons::pixmap(u"home"_s, Qt::white, int(icon), IconStyle::Filled, ratio));
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(pill.left() + pad + icon + gap, pill.top(), textWidth + 1, height),
                         Qt::AlignVCenter | Qt::AlignLeft, count);
        // The pin's 32 under the pill's 28 fill the 60 of homeBox exactly, so changing one height
        // means changing the others.
        painter.drawPixmap(QPointF(box.center().x() - 16, pill.bottom()),
                           Icons::pixmap(u"location_on"_s, StatusColors::pink, 32, IconStyle::Filled, ratio));
    };
    return marker;
}

MapMarker site(const ConstructionSiteModel &site, int count, const QColor &color,
               std::shared_ptr<SiteLook> look)
{
    // The shared helper fills in the marker, label and detail included; only the cache key and the
    // painting are replaced here.
    MapMarker marker = siteCountMarker(site, count, color, siteBox);
    // each site's marker differs by its texts: drawn once, then only blitted while panning
    marker.cacheKey = u"dashboard site|%1|%2|%3"_s.arg(marker.label, marker.detail, color.name());
    const QString name = marker.label;
    const QString number = marker.detail;
    if (!look)
        look = siteLook();
    // laid out when first drawn: of hundreds of sites only those in view are drawn
    auto laidOut = std::make_shared<std::optional<SiteLayout>>();
    // The callback outlives this call, so it holds its own copies of the texts. The layout sits
    // behind a shared pointer: copies of the callback use the same one, and the first to draw
    // fills it.
    marker.paint = [name, number, color, laidOut, look](QPainter &painter, const QRectF &box) {
        if (!*laidOut)
            *laidOut = layoutWith(name, number, *look);
        const SiteLayout &layout = **laidOut;
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF at = box.topLeft();
        // The body covers the whole marker, so it goes to the top left corner; the layout's
        // rectangles have to be moved by the same offset.
        painter.drawPixmap(at, look->body(layout, color, painter.device()->devicePixelRatioF()));
        painter.setFont(look->name);
        painter.setPen(Qt::white);
        painter.drawStaticText(placed(layout.nameText, layout.nameLine.translated(at), false),
                               layout.nameText);
        // An empty detail text means no badge, the same test by which the layout left no room for
        // one.
        if (!number.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tinted(Qt::white, 0.24));
            painter.drawRoundedRect(layout.badge.translated(at), 4, 4);
            painter.setFont(look->badge);
            painter.setPen(Qt::white);
            painter.drawStaticText(placed(layout.countText, layout.badge.translated(at), true),
                                   layout.countText);
        }
    };
    return marker;
}

// Takes the coordinates as they are, so vehicles without a position have to be left out
// beforehand, as vehiclesWithLocation does. Without an assigned user the last text is empty.
MapMarker vehicle(const VehicleModel &vehicle)
{
    MapMarker marker =
        MapMarker::tag(GeoPoint{vehicle.latitude, vehicle.longitude}, vehicle.nickname, u"local_shipping"_s,
                       StatusColors::blue, vehicleBox, 24, vehicle.assignedUserName.value_or(QString()));
    return marker;
}
} // namespace DashboardMarkers
