#include "core/map/map_settings.h"

#include "core/config/build_settings.h"

MapSettings MapSettings::fromBuild()
{
    return {QUrl(QString::fromUtf8(brantel::build::tileUrl)), QString::fromUtf8(brantel::build::appId),
            GeoPoint{brantel::build::homeLatitude, brantel::build::homeLongitude}};
}
