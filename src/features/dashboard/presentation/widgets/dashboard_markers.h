#pragma once
// The dashboard's own markers: the home yard's pill with its container count, a site's box with its
// count in a badge beside the name, a vehicle's box. Their sizes are the dashboard's, not the
// stock map's.
#include "core/map/map_marker.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QSizeF>
#include <QStaticText>
#include <memory>

namespace DashboardMarkers
{
inline constexpr QSizeF homeBox{120, 60};
inline constexpr QSizeF siteBox{120, 60};
inline constexpr QSizeF vehicleBox{100, 50};

// Where a site marker's parts go, relative to the top left of its box.
struct SiteLayout {
    QString name; // elided to the room left beside the badge
    QRectF box;
    QRectF nameLine;
    QRectF badge; // empty without containers
    QRectF icon;
    // The name and the count, shaped once: measuring and drawing them reuses these glyphs.
    QStaticText nameText;
    QStaticText countText;
};
SiteLayout siteLayout(const QString &nickname, const QString &count);

// What the site markers of one map share: their fonts, and each look of a box with its shadow and
// city symbol (a width, a colour), drawn once however many sites have it.
class SiteLook;
std::shared_ptr<SiteLook> siteLook();

MapMarker home(GeoPoint position, const QString &count);
// count 0 shows no badge; without a look the marker has one of its own
MapMarker site(const ConstructionSiteModel &site, int count, const QColor &color,
               std::shared_ptr<SiteLook> look = nullptr);
MapMarker vehicle(const VehicleModel &vehicle);
} // namespace DashboardMarkers
