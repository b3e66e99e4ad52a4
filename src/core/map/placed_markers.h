#pragma once
#include "core/map/geo_point.h"
#include "core/map/map_marker.h"

#include <QList>

// A record whose latitude and longitude are both 0 never had a position (0/0 lies in the
// Atlantic, where nothing of ours stands): it gets no marker on any map.
inline bool hasPosition(const GeoPoint &point)
{
    return point.latitude != 0 || point.longitude != 0;
}

// Appends markerOf(item) for every item whose positionOf(item) is a position; gives back how many
// were placed, so a map can count the others ("ohne GPS").
template <class T, class Position, class Make>
int appendPlacedMarkers(QList<MapMarker> &markers, const QList<T> &items, Position positionOf, Make markerOf)
{
    int placed = 0;
    for (const auto &item : items) {
        const GeoPoint where = positionOf(item);
        if (!hasPosition(where))
            continue;
        markers.append(markerOf(item, where));
        ++placed;
    }
    return placed;
}
