#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef dashboardRoute()
{
    return placeholderRoute(u"/dashboard"_s, u"Übersicht"_s);
}

RouteDef fleetRoute()
{
    return placeholderRoute(u"/fleet"_s, u"Flotte"_s);
}
