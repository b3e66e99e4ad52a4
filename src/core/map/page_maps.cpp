/*
 * Builds the maps of list and detail pages out of MapView, a settings value and markers. A list
 * tab gets its map from addListMap and hands that map on to addMapLegend, whose legend can be the
 * card of makeMapCard once its column is filled. detailMap adds its map to no layout, so the
 * caller has to place what it returns.
 */
#include "core/map/page_maps.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MapView *addListMap(QWidget *tab, const MapSettings &settings)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *map = new MapView(settings);
    map->setZoomLimits(5, 18);
    map->setCamera(settings.home, 12);
    // The layout belongs to tab, so adding the map also makes tab its parent, which deletes it.
    layout->addWidget(map);
    return map;
}

void addMapLegend(MapView *map, QWidget *legend)
{
    map->addOverlay(legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));
}

MapCard makeMapCard(const QString &accessibleName)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    card->setAccessibleName(accessibleName);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    // column already belongs to card, so the caller owns and places card alone.
    return {card, column};
}

MapMarker homeBaseMarker(GeoPoint home, const QString &id)
{
    MapMarker marker = MapMarker::tag(home, u"Homebase"_s, u"home"_s, QColor::fromRgba(0xFFE91E63),
                                      MapMarker::homeTagBox, 28);
    marker.id = id;
    marker.tappable = false;
    return marker;
}

MapView *detailMap(MapSettings settings, GeoPoint where, const QString &icon, const QColor &color,
                   const QString &id, QSizeF box)
{
    auto *map = new MapView(std::move(settings));
    map->setFixedHeight(200);
    map->setGesturesEnabled(false);
    map->setCamera(where, 15);
    MapMarker marker = MapMarker::pin(where, icon, color, 40, box);
    marker.id = id;
    marker.tappable = false;
    map->setMarkers({marker});
    return map;
}
