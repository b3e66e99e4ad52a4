/*
 * Describes how a map marker looks and paints it into a box given by the caller. draw() picks one
 * of three forms: a custom paint function, a bare icon, or a tag with text above an icon. A tag is
 * measured first by tagLayout(), and the body and the texts are then painted from that one layout.
 * The body has a key of its own, without the texts, so that tags of equal shape can share it.
 * Layout coordinates start at the box's top-left corner, and the drawing methods shift them to the
 * box.
 */
#include "core/map/map_marker.h"

#include "core/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Leaves the label unset, and that is what makes draw() show the icon alone.
MapMarker MapMarker::pin(GeoPoint position, const QString &icon, const QColor &color, int iconSize,
                         QSizeF box)
{
    MapMarker marker;
    marker.position = position;
    marker.icon = icon;
    marker.color = color;
    marker.iconSize = iconSize;
    marker.size = box;
    return marker;
}

// A pin with texts added. With an empty label it is drawn as a plain pin, and the detail does not
// appear.
MapMarker MapMarker::tag(GeoPoint position, const QString &label, const QString &icon, const QColor &color,
                         QSizeF box, int iconSize, const QString &detail)
{
    MapMarker marker = pin(position, icon, color, iconSize, box);
    marker.label = label;
    marker.detail = detail;
    return marker;
}

// Covers what the built-in drawing depends on; the position is left out because draw() does not
// use it. A custom paint function cannot be put into text, so such a marker gets an empty key. A
// new field that changes the look must be added here.
QString MapMarker::lookKey() const
{
    if (paint)
        return {};
    // The three free texts go in with a single arg() call, so a "%8" inside a label is not taken
    // for a placeholder.
    return QStringLiteral("%1x%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(size.width())
        .arg(size.height())
        .arg(color.rgba())
        .arg(icon)
        .arg(iconSize)
        .arg(int(iconStyle))
        .arg(label, detail, badge);
}

QFont MapMarker::labelFont()
{
    return AppFonts::text(11, QFont::Medium);
}

QFont MapMarker::detailFont()
{
    return AppFonts::text(9);
}

QColor MapMarker::detailColor()
{
    QColor dim(Qt::white);
    dim.setAlphaF(0.7f);
    return dim;
}

// Example with a box of 100 x 60, an icon of 30, no detail, and a label 40.3 wide and 14 high. The
// tag is ceil(40.3 + 12) = 53 wide and min(14 + 8, 60 - 30) = 22 high, starting at x = 23.5. The
// icon area is the full width from y = 22 down, 38 high.
MapMarker::TagLayout MapMarker::tagLayout() const
{
    const QFontMetricsF labelMetrics(labelFont());
    const QFontMetricsF detailMetrics(detailFont());
    const qreal padding = 6;
    const qreal textHeight = labelMetrics.height() + (detail.isEmpty() ? 0 : detailMetrics.height());
    const qreal iconRoom = icon.isEmpty() ? 0 : iconSize;
    // Four pixels above and below the text, but capped so that the icon keeps its full size below
    // the tag.
    const qreal tagHeight = qMin(textHeight + 2 * 4, size.height() - iconRoom);
    const qreal maxTextWidth = size.width() - 2 * padding;
    TagLayout layout;
    // Shortened before it is measured, so a long label widens the tag at most to the box.
    layout.label = labelMetrics.elidedText(label, Qt::ElideRight, maxTextWidth);
    layout.detail = detailMetrics.elidedText(detail, Qt::ElideRight, maxTextWidth);
    qreal textWidth = labelMetrics.horizontalAdvance(layout.label);
    if (!detail.isEmpty())
        textWidth = qMax(textWidth, detailMetrics.horizontalAdvance(layout.detail));
    // Whole pixels, so that tags of nearly the same width share one body.
    const qreal tagWidth = qMin(size.width(), std::ceil(textWidth + 2 * padding));
    layout.tag = QRectF(size.width() / 2 - tagWidth / 2, 0, tagWidth, tagHeight);
    layout.labelLine = QRectF(layout.tag.left() + padding, (tagHeight - textHeight) / 2,
                              tagWidth - 2 * padding, labelMetrics.height());
    layout.detailLine = QRectF(layout.labelLine.left(), layout.labelLine.bottom(), layout.labelLine.width(),
                               detailMetrics.height());
    layout.iconArea = QRectF(0, layout.tag.bottom(), size.width(), size.height() - layout.tag.bottom());
    return layout;
}

// Names what drawTagBody() paints. The texts count just through the tag's width and height, so
// different labels of equal size give the same key. The box size belongs in it because the icon's
// place depends on it. Keep it in step with drawTagBody().
QString MapMarker::tagBodyKey(const TagLayout &layout) const
{
    return QStringLiteral("tag %1x%2|%3x%4|%5|%6|%7|%8")
        .arg(size.width())
        .arg(size.height())
        .arg(layout.tag.width())
        .arg(layout.tag.height())
        .arg(color.rgba())
        .arg(icon)
        .arg(iconSize)
        .arg(int(iconStyle));
}

namespace
{
// Asks for the glyph at the device's pixel ratio and draws it at iconSize logical pixels, centred
// in the area, so it stays sharp on dense screens.
void drawIcon(QPainter &painter, const MapMarker &marker, const QRectF &area)
{
    if (marker.icon.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPixmap glyph = Icons::pixmap(marker.icon, marker.color, marker.iconSize, marker.iconStyle, ratio);
    const QSizeF side(marker.iconSize, marker.iconSize);
    painter.drawPixmap(QRectF(area.center() - QPointF(side.width() / 2, side.height() / 2), side), glyph,
                       QRectF(glyph.rect()));
}
} // namespace

void MapMarker::drawTagBody(QPainter &painter, const QRectF &box, const TagLayout &layout) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tagRect = layout.tag.translated(box.topLeft());
    // A soft shadow: a few widening translucent outlines under the tag.
    painter.setPen(Qt::NoPen);
    // Painted before the tag, which covers the middle. The outlines grow by 0.5 and 1 pixel on
    // each side with radii 7 and 8, both moved down by 2, so the shadow is darker where they
    // overlap.
    for (int i = 1; i <= 2; ++i) {
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawRoundedRect(tagRect.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                                6 + i, 6 + i);
    }
    painter.setBrush(color);
    painter.drawRoundedRect(tagRect, 6, 6);
    drawIcon(painter, *this, layout.iconArea.translated(box.topLeft()));
    painter.restore();
}

// Expects the body to be there already and the same layout that it was painted with.
void MapMarker::drawTagTexts(QPainter &painter, const QRectF &box, const TagLayout &layout) const
{
    painter.save();
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    painter.drawText(layout.labelLine.translated(box.topLeft()), Qt::AlignCenter, layout.label);
    if (!detail.isEmpty()) {
        painter.setPen(detailColor());
        painter.setFont(detailFont());
        painter.drawText(layout.detailLine.translated(box.topLeft()), Qt::AlignCenter, layout.detail);
    }
    painter.restore();
    // Last, because the badge lies on top of the icon from the body.
    drawTagBadge(painter, box, layout);
}

void MapMarker::drawTagBadge(QPainter &painter, const QRectF &box, const TagLayout &layout) const
{
    if (badge.isEmpty())
        return;
    painter.save();
    // on the pin's head, which sits in the upper part of the glyph
    const QRectF area = layout.iconArea.translated(box.topLeft());
    // An icon of 40 puts the badge 5.6 pixels above the centre with a radius of 9.6. For an icon
    // of 30 the radius would be 7.2 and is raised to 8, to leave room for the text.
    const QPointF head(area.center().x(), area.center().y() - iconSize * 0.14);
    const qreal radius = qMax<qreal>(8, iconSize * 0.24);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(color);
    painter.drawEllipse(head, radius, radius);
    QFont font = detailFont();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(head - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), Qt::AlignCenter,
                     badge);
    painter.restore();
}

// The order decides: a custom paint function wins over everything else, then an empty label means
// icon only. A badge therefore appears on tags, not on plain pins.
void MapMarker::draw(QPainter &painter, const QRectF &box) const
{
    if (paint) {
        // Whatever pen, font or transform the custom function sets is undone before the caller
        // goes on painting.
        painter.save();
        paint(painter, box);
        painter.restore();
        return;
    }
    if (label.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        drawIcon(painter, *this, box);
        painter.restore();
        return;
    }
    const TagLayout layout = tagLayout();
    drawTagBody(painter, box, layout);
    drawTagTexts(painter, box, layout);
}
