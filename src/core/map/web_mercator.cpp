/*
 * Converts degrees to unit positions and back, and gives the world's width in pixels that scales
 * them; latitudes beyond maxLatitude are clamped on the way in, so they do not survive a round
 * trip.
 */
#include "core/map/web_mercator.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace webmercator
{

QPointF toUnit(const GeoPoint &point)
{
    const double latitude = std::clamp(point.latitude, -maxLatitude, maxLatitude);
    const double x = (point.longitude + 180.0) / 360.0;
    const double sinLat = std::sin(qDegreesToRadians(latitude));
    // The equator gives log(1) = 0 and y = 0.5; without the clamp, 90 degrees would divide by
    // zero.
    const double y = 0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI);
    return {x, y};
}

GeoPoint fromUnit(const QPointF &unit)
{
    const double longitude = unit.x() * 360.0 - 180.0;
    const double n = M_PI * (1 - 2 * unit.y());
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(n)));
    return {latitude, longitude};
}

double worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

} // namespace webmercator
