#pragma once
#include "core/map/geo_point.h"

#include <QString>
#include <QUrl>

// What every map of an installation shares: the tile host (serving "/{z}/{x}/{y}.png"), the
// application identifier sent as User-Agent with each tile request, and the home yard.
struct MapSettings {
    QUrl tileHost;
    QString userAgent;
    GeoPoint home;

    // The values fixed when the program was built.
    static MapSettings fromBuild();
};
