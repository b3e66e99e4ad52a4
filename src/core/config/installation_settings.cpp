#include "core/config/installation_settings.h"

#include "core/config/build_settings.h"

InstallationSettings InstallationSettings::fromBuild()
{
    InstallationSettings settings;
    settings.serverUrl = QUrl(QString::fromUtf8(brantel::build::serverUrl));
    settings.tileHost = QUrl(QString::fromUtf8(brantel::build::tileUrl));
    settings.appId = QString::fromUtf8(brantel::build::appId);
    settings.homeLatitude = brantel::build::homeLatitude;
    settings.homeLongitude = brantel::build::homeLongitude;
    settings.defaultScaleHost = QString::fromUtf8(brantel::build::defaultScaleHost);
    settings.defaultScalePort = brantel::build::defaultScalePort;
    return settings;
}
