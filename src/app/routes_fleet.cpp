/*
 * Answers the bookings path with placeholder record routes, built from German titles alone.
 */
#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef bookingsRoute()
{
    return placeholderRecordRoutes(u"/bookings"_s, u"Buchungen"_s, u"Neue Buchung"_s, u"Buchung"_s,
                                   u"Buchung bearbeiten"_s);
}
