#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef ordersRoute()
{
    return placeholderRoute(u"/orders"_s, u"Angebote"_s,
                            {
                                placeholderRoute(u"builder"_s, u"Neues Angebot"_s),
                                placeholderRoute(u"builder/:id"_s, u"Angebot bearbeiten"_s),
                                placeholderRoute(u"new"_s, u"Neues Dokument"_s),
                                placeholderRoute(u":id"_s, u"Angebot"_s),
                            });
}

RouteDef weighingRoute()
{
    return placeholderRoute(
        u"/weighing"_s, u"Waage"_s,
        {
            placeholderRoute(u"new"_s, u"Neue Wiegung"_s),
            placeholderRoute(u":id"_s, u"Wiegung"_s, {placeholderRoute(u"flow"_s, u"Wiegung"_s)}),
        });
}
