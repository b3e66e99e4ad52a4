#pragma once
#include "core/map/map_marker.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QColor>
#include <QSizeF>

// The start of a site's marker on a map that counts what stands there: the site's place, its
// nickname as the label and the count as the detail (none for 0), in a box of `size`. The caller
// adds the cache key and the painting of its own look.
inline MapMarker siteCountMarker(const ConstructionSiteModel &site, int count, const QColor &color,
                                 QSizeF size)
{
    MapMarker marker;
    marker.id = site.id;
    marker.position = GeoPoint{site.latitude, site.longitude};
    marker.size = size;
    marker.color = color;
    marker.label = site.nickname;
    marker.detail = count > 0 ? QString::number(count) : QString();
    return marker;
}
