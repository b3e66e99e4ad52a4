#pragma once
#include "core/constants/enums.h"

#include <QColor>

// The colour a site's status is drawn in everywhere.
QColor siteStatusColor(ConstructionSiteStatus status);
