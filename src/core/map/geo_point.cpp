#include "core/map/geo_point.h"

QString formatGeoPoint(const GeoPoint &point, int decimals)
{
    // QString::number ignores the locale: always a decimal point, never the German comma.
    return QString::number(point.latitude, 'f', decimals) + QStringLiteral(", ") +
           QString::number(point.longitude, 'f', decimals);
}
