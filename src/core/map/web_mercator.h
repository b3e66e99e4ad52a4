#pragma once
#include "core/map/geo_point.h"

#include <QPointF>

// The spherical web-Mercator projection of the standard web-map tiles. A "unit" position is the
// projected point scaled into [0, 1] on both axes (0, 0 at the north-west corner); at zoom z the
// world is 256 * 2^z pixels wide, so a world pixel is the unit position times that width.
namespace webmercator
{

inline constexpr int tileSize = 256;
// Tiles are made down to this zoom; deeper views enlarge them.
inline constexpr int nativeMaxZoom = 19;
// Beyond this latitude the projection leaves the square world.
inline constexpr double maxLatitude = 85.05112877980659;

QPointF toUnit(const GeoPoint &point);
GeoPoint fromUnit(const QPointF &unit);
double worldSize(double zoom);

} // namespace webmercator
