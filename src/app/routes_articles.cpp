#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef articleNewRoute()
{
    return placeholderRoute(u"/articles/new"_s, u"Neuer Artikel"_s);
}

RouteDef articleEditRoute()
{
    return placeholderRoute(u"/articles/:id/edit"_s, u"Artikel bearbeiten"_s);
}
