/*
 * Keeps one process-wide copy of the map-related part of the installation settings: the first read
 * fills it from the build's values unless a setter call has already stored others, and a later
 * setter call replaces it.
 */
#include "core/map/map_settings.h"

#include "core/config/installation_settings.h"

namespace
{
std::optional<MapSettings> &handedIn()
{
    static std::optional<MapSettings> settings;
    return settings;
}
} // namespace

MapSettings MapSettings::from(const InstallationSettings &installation)
{
    return {installation.tileHost, installation.appId,
            GeoPoint{installation.homeLatitude, installation.homeLongitude}, installation.routePlanner};
}

MapSettings MapSettings::fromBuild()
{
    if (!handedIn())
        handedIn() = from(InstallationSettings::fromBuild());
    return *handedIn();
}

void MapSettings::setInstallation(const InstallationSettings &installation)
{
    handedIn() = from(installation);
}
