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

RouteDef equipmentRentalsRoute()
{
    return placeholderRecordRoutes(u"/equipment-rentals"_s, u"Vermietung"_s, u"Neue Vermietung"_s,
                                   u"Mietvorgang"_s, u"Vermietung bearbeiten"_s);
}

RouteDef bookingsRoute()
{
    return placeholderRoute(u"/bookings"_s, u"Buchungen"_s,
                            {bookingNewRoute(), placeholderRoute(u":id"_s, u"Buchung"_s, {bookingEditRoute()})});
}
