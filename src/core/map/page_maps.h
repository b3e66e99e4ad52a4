#pragma once
#include "core/map/map_marker.h"
#include "core/map/map_settings.h"
#include "core/map/map_view.h"

#include <QList>
#include <QString>

class QFrame;
class QVBoxLayout;

// The maps of record pages: the map tab of a list page and the map at the head of a detail page.

// The map that fills a list page's map tab: zoom 5 to 18, the home yard in view at zoom 12.
MapView *addListMap(QWidget *tab, const MapSettings &settings);

// A legend or counters over the map's top left corner.
void addMapLegend(MapView *map, QWidget *legend);

// A card for a map's legend or counters (12 px inside, lines 4 px apart), for addMapLegend.
struct MapCard {
    QFrame *card;
    QVBoxLayout *column;
};
MapCard makeMapCard(const QString &accessibleName);

// The home yard's marker: "Homebase" in white on pink above a pink home icon; not tappable.
MapMarker homeBaseMarker(GeoPoint home, const QString &id);

// Hands onTapped the record of *records whose id the tapped marker carries; records must
// outlive the map.
template <class T, class F>
void onRecordTapped(MapView *map, QObject *context, const QList<T> *records, F onTapped)
{
    QObject::connect(map, &MapView::markerTapped, context, [records, onTapped](int, const QString &id) {
        for (const auto &record : *records)
            if (record.id == id) {
                onTapped(record);
                return;
            }
    });
}

// The map at the head of a detail page: 200 px high, still, at zoom 15 on the record's one pin
// (not tappable).
MapView *detailMap(MapSettings settings, GeoPoint where, const QString &icon, const QColor &color,
                   const QString &id, QSizeF box = MapMarker::pinBox);
