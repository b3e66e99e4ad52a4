#pragma once
#include <QString>

// A position on the earth: latitude and longitude in degrees (WGS 84, as the web map uses them).
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint &) const = default;
};

// Latitude and longitude with a fixed count of decimals and a decimal point, joined by ", ".
QString formatGeoPoint(const GeoPoint &point, int decimals);
