#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef constructionSitesRoute()
{
    return placeholderRecordRoutes(u"/construction-sites"_s, u"Baustellen"_s, u"Neue Baustelle"_s,
                                   u"Baustelle"_s, u"Baustelle bearbeiten"_s);
}

RouteDef clientsRoute()
{
    return placeholderRecordRoutes(u"/clients"_s, u"Kunden"_s, u"Neuer Kunde"_s, u"Kunde"_s,
                                   u"Kunde bearbeiten"_s);
}
