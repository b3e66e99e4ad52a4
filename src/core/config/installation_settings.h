#pragma once
#include <QString>
#include <QUrl>

// What one installation of the program is set up with. Start-up builds it once from the values
// chosen at build time and hands it to the session, the maps and the settings repository.
struct InstallationSettings {
    QUrl serverUrl;
    QUrl tileHost;     // serves "/{z}/{x}/{y}.png"
    QUrl routePlanner; // answers "/maps/dir/?api=1&destination=<lat>,<lon>"
    QString appId;     // sent as User-Agent with every tile request
    double homeLatitude = 0;
    double homeLongitude = 0;
    QString defaultScaleHost;
    int defaultScalePort = 0;

    // The values fixed when the program was built (the only reader of the build settings).
    static InstallationSettings fromBuild();
};

// The route planner's way to a position: each coordinate in the shortest form that reads back
// the same, a whole number with ".0".
QUrl routePlannerLink(const QUrl &host, double latitude, double longitude);
