#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef clientsRoute()
{
    return placeholderRecordRoutes(u"/clients"_s, u"Kunden"_s, u"Neuer Kunde"_s, u"Kunde"_s,
                                   u"Kunde bearbeiten"_s);
}
