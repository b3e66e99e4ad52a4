#pragma once
#include <QString>
#include <QUrl>

// What one installation of the program is set up with. Start-up builds it once from the values
// chosen at build time and hands it to the session, the maps and the settings repository.
struct InstallationSettings {
    QUrl serverUrl;
    QUrl tileHost; // serves "/{z}/{x}/{y}.png"
    QString appId; // sent as User-Agent with every tile request
    double homeLatitude = 0;
    double homeLongitude = 0;
    QString defaultScaleHost;
    int defaultScalePort = 0;

    // The values fixed when the program was built (the only reader of the build settings).
    static InstallationSettings fromBuild();
};
