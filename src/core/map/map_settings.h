#pragma once
#include "core/map/geo_point.h"

#include <QString>
#include <QUrl>

struct InstallationSettings;

// What every map of an installation shares: the tile host (serving "/{z}/{x}/{y}.png"), the
// application identifier sent as User-Agent with each tile request, and the home yard.
struct MapSettings {
    QUrl tileHost;
    QString userAgent;
    GeoPoint home;
    QUrl routePlanner{}; // where a tapped stop opens its way

    static MapSettings from(const InstallationSettings &installation);
    // The maps' part of the installation's settings as start-up handed them in (the build's
    // values until then).
    static MapSettings fromBuild();
    static void setInstallation(const InstallationSettings &installation);
};
