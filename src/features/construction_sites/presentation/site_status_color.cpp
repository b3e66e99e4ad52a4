/*
 * Maps each site status to a fixed opaque colour; a value outside the four cases falls through the
 * switch and gets the same grey as geplant.
 */
#include "features/construction_sites/presentation/site_status_color.h"

QColor siteStatusColor(ConstructionSiteStatus status)
{
    switch (status) {
    case ConstructionSiteStatus::geplant:
        return QColor::fromRgba(0xFF9E9E9E);
    case ConstructionSiteStatus::aktiv:
        return QColor::fromRgba(0xFF4CAF50);
    case ConstructionSiteStatus::pausiert:
        return QColor::fromRgba(0xFFFF9800);
    case ConstructionSiteStatus::abgeschlossen:
        return QColor::fromRgba(0xFF2196F3);
    }
    return QColor::fromRgba(0xFF9E9E9E);
}
