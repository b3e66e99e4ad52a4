#include "core/map/map_marker.h"

#include "core/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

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

MapMarker MapMarker::tag(GeoPoint position, const QString &label, const QString &icon, const QColor &color,
                         QSizeF box, int iconSize, const QString &detail)
{
    MapMarker marker = pin(position, icon, color, iconSize, box);
    marker.label = label;
    marker.detail = detail;
    return marker;
}

QString MapMarker::lookKey() const
{
    if (paint)
        return {};
    return QStringLiteral("%1x%2|%3|%4|%5|%6|%7|%8")
        .arg(size.width())
        .arg(size.height())
        .arg(color.rgba())
        .arg(icon)
        .arg(iconSize)
        .arg(int(iconStyle))
        .arg(label, detail);
}

void MapMarker::draw(QPainter &painter, const QRectF &box) const
{
    if (paint) {
        painter.save();
        paint(painter, box);
        painter.restore();
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const auto drawIcon = [&](const QRectF &area) {
        if (icon.isEmpty())
            return;
        const QPixmap glyph = Icons::pixmap(icon, color, iconSize, iconStyle, ratio);
        const QSizeF side(iconSize, iconSize);
        painter.drawPixmap(QRectF(area.center() - QPointF(side.width() / 2, side.height() / 2), side), glyph,
                           QRectF(glyph.rect()));
    };
    if (label.isEmpty()) {
        drawIcon(box);
        painter.restore();
        return;
    }

    const QFont labelFont = AppFonts::text(11, QFont::Medium);
    const QFont detailFont = AppFonts::text(9);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF detailMetrics(detailFont);
    const qreal padding = 6;
    const qreal textHeight = labelMetrics.height() + (detail.isEmpty() ? 0 : detailMetrics.height());
    const qreal iconRoom = icon.isEmpty() ? 0 : iconSize;
    const qreal tagHeight = qMin(textHeight + 2 * 4, box.height() - iconRoom);
    const qreal maxTextWidth = box.width() - 2 * padding;
    const QString shownLabel = labelMetrics.elidedText(label, Qt::ElideRight, maxTextWidth);
    const QString shownDetail = detailMetrics.elidedText(detail, Qt::ElideRight, maxTextWidth);
    qreal textWidth = labelMetrics.horizontalAdvance(shownLabel);
    if (!detail.isEmpty())
        textWidth = qMax(textWidth, detailMetrics.horizontalAdvance(shownDetail));
    const qreal tagWidth = qMin(box.width(), textWidth + 2 * padding);
    const QRectF tagRect(box.center().x() - tagWidth / 2, box.top(), tagWidth, tagHeight);

    // A soft shadow: a few widening translucent outlines under the tag.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 2; ++i) {
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawRoundedRect(tagRect.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                                6 + i, 6 + i);
    }
    painter.setBrush(color);
    painter.drawRoundedRect(tagRect, 6, 6);

    painter.setPen(Qt::white);
    painter.setFont(labelFont);
    QRectF line(tagRect.left() + padding, tagRect.top() + (tagHeight - textHeight) / 2, maxTextWidth,
                labelMetrics.height());
    line.setWidth(tagWidth - 2 * padding);
    painter.drawText(line, Qt::AlignCenter, shownLabel);
    if (!detail.isEmpty()) {
        QColor dim(Qt::white);
        dim.setAlphaF(0.7f);
        painter.setPen(dim);
        painter.setFont(detailFont);
        painter.drawText(QRectF(line.left(), line.bottom(), line.width(), detailMetrics.height()),
                         Qt::AlignCenter, shownDetail);
    }
    drawIcon(QRectF(box.left(), tagRect.bottom(), box.width(), box.bottom() - tagRect.bottom()));
    painter.restore();
}
