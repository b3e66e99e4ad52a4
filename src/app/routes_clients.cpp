#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef constructionSitesRoute()
{
    return placeholderRoute(u"/construction-sites"_s, u"Baustellen"_s,
                            {
                                placeholderRoute(u"new"_s, u"Neue Baustelle"_s),
                                placeholderRoute(u":id"_s, u"Baustelle"_s,
                                                 {placeholderRoute(u"edit"_s, u"Baustelle bearbeiten"_s)}),
                            });
}

RouteDef clientsRoute()
{
    return placeholderRoute(
        u"/clients"_s, u"Kunden"_s,
        {
            placeholderRoute(u"new"_s, u"Neuer Kunde"_s),
            placeholderRoute(u":id"_s, u"Kunde"_s, {placeholderRoute(u"edit"_s, u"Kunde bearbeiten"_s)}),
        });
}
