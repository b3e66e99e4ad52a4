#pragma once
#include "core/map/geo_point.h"
#include "core/theme/icons.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

// One marker of a map: a box of `size` logical pixels centred on `position`. Without a label it
// shows the icon centred in the box; with a label, a rounded tag in `color` with the label (and
// `detail` under it) in white above the icon. A screen whose marker looks different gives `paint`,
// which then draws the whole box.
struct MapMarker {
    QString id;
    GeoPoint position;
    QSizeF size{40, 40};
    QColor color{0xFF2196F3};
    QString icon;
    int iconSize = 40;
    IconStyle iconStyle = IconStyle::Filled;
    QString label;
    QString detail;
    // Set on a tag: a small round badge with this text on the head of its icon (a stop's number).
    QString badge;
    bool tappable = true;
    std::function<void(QPainter &painter, const QRectF &box)> paint;
    // Set: the whole marker, texts included, is drawn once into an image kept under this key, and
    // a frame only blits it. For markers that are few and each look their own (labelled site
    // markers, a marker that paints itself); the key must name everything the marker shows.
    QString cacheKey;

    // The box sizes the screens use.
    static constexpr QSizeF pinBox{40, 40};
    static constexpr QSizeF largePinBox{50, 50};
    static constexpr QSizeF homeTagBox{80, 50};
    static constexpr QSizeF tourHomeBox{80, 60}; // "Start" above a larger home symbol
    static constexpr QSizeF vehicleBox{100, 60};
    static constexpr QSizeF siteBox{120, 60};
    static constexpr QSizeF stopBox{140, 80};

    // An icon alone, centred in its box.
    static MapMarker pin(GeoPoint position, const QString &icon, const QColor &color, int iconSize = 40,
                         QSizeF box = pinBox);
    // A tag with a label (and an optional second line) above an icon.
    static MapMarker tag(GeoPoint position, const QString &label, const QString &icon, const QColor &color,
                         QSizeF box, int iconSize = 24, const QString &detail = {});

    // Where the parts of a tag go, relative to the top left of its box.
    struct TagLayout {
        QString label;  // elided to the tag's width
        QString detail; // elided likewise; empty without a second line
        QRectF tag;
        QRectF labelLine;
        QRectF detailLine;
        QRectF iconArea;
    };

    // Draws the marker into box (the box already placed on the screen).
    void draw(QPainter &painter, const QRectF &box) const;
    // Markers that look the same share one drawn image; empty for markers that paint themselves.
    QString lookKey() const;

    // A tag drawn in two parts: the texts, which differ from marker to marker, and everything
    // else (shadow, tag, icon), which tags of one colour, icon and tag size share.
    TagLayout tagLayout() const;
    void drawTagBody(QPainter &painter, const QRectF &box, const TagLayout &layout) const;
    void drawTagTexts(QPainter &painter, const QRectF &box, const TagLayout &layout) const;
    void drawTagBadge(QPainter &painter, const QRectF &box, const TagLayout &layout) const;
    // The same for tags whose bodies look alike.
    QString tagBodyKey(const TagLayout &layout) const;

    static QFont labelFont();
    static QFont detailFont();
    static QColor detailColor();
};
