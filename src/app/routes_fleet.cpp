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

RouteDef vehiclesRoute()
{
    return placeholderRoute(u"/vehicles"_s, u"Fahrzeuge"_s,
                            {
                                placeholderRoute(u"new"_s, u"Neues Fahrzeug"_s),
                                placeholderRoute(u":id"_s, u"Fahrzeug"_s,
                                                 {placeholderRoute(u"edit"_s, u"Fahrzeug bearbeiten"_s)}),
                            });
}

RouteDef containersRoute()
{
    return placeholderRoute(u"/containers"_s, u"Container"_s,
                            {
                                placeholderRoute(u"new"_s, u"Neuer Container"_s),
                                placeholderRoute(u":id"_s, u"Container-Details"_s,
                                                 {placeholderRoute(u"edit"_s, u"Container bearbeiten"_s)}),
                            });
}

RouteDef toursRoute()
{
    return placeholderRoute(
        u"/tours"_s, u"Touren"_s,
        {
            placeholderRoute(u"new"_s, u"Neue Tour"_s),
            placeholderRoute(u":id"_s, u"Tour"_s, {placeholderRoute(u"edit"_s, u"Tour bearbeiten"_s)}),
        });
}

RouteDef equipmentRoute()
{
    return placeholderRoute(
        u"/equipment"_s, u"Geräte"_s,
        {
            placeholderRoute(u"new"_s, u"Neues Gerät"_s),
            placeholderRoute(u":id"_s, u"Gerät"_s, {placeholderRoute(u"edit"_s, u"Gerät bearbeiten"_s)}),
        });
}

RouteDef equipmentRentalsRoute()
{
    return placeholderRoute(u"/equipment-rentals"_s, u"Vermietung"_s,
                            {
                                placeholderRoute(u"new"_s, u"Neue Vermietung"_s),
                                placeholderRoute(u":id"_s, u"Mietvorgang"_s,
                                                 {placeholderRoute(u"edit"_s, u"Vermietung bearbeiten"_s)}),
                            });
}

RouteDef bookingsRoute()
{
    return placeholderRoute(
        u"/bookings"_s, u"Buchungen"_s,
        {
            placeholderRoute(u"new"_s, u"Neue Buchung"_s),
            placeholderRoute(u":id"_s, u"Buchung"_s, {placeholderRoute(u"edit"_s, u"Buchung bearbeiten"_s)}),
        });
}
