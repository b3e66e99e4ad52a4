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

RouteDef containersRoute()
{
    return placeholderRecordRoutes(u"/containers"_s, u"Container"_s, u"Neuer Container"_s,
                                   u"Container-Details"_s, u"Container bearbeiten"_s);
}

RouteDef toursRoute()
{
    return placeholderRecordRoutes(u"/tours"_s, u"Touren"_s, u"Neue Tour"_s, u"Tour"_s, u"Tour bearbeiten"_s);
}

RouteDef equipmentRentalsRoute()
{
    return placeholderRecordRoutes(u"/equipment-rentals"_s, u"Vermietung"_s, u"Neue Vermietung"_s,
                                   u"Mietvorgang"_s, u"Vermietung bearbeiten"_s);
}

RouteDef bookingsRoute()
{
    return placeholderRecordRoutes(u"/bookings"_s, u"Buchungen"_s, u"Neue Buchung"_s, u"Buchung"_s,
                                   u"Buchung bearbeiten"_s);
}
