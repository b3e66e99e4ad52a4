#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef usersRoute()
{
    return placeholderRoute(u"/users"_s, u"Benutzer"_s,
                            {
                                placeholderRoute(u"new"_s, u"Neuer Benutzer"_s),
                                placeholderRoute(u":id/edit"_s, u"Benutzer bearbeiten"_s),
                            });
}

RouteDef settingsRoute()
{
    return placeholderRoute(u"/settings"_s, u"Einstellungen"_s);
}
