#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef constructionSitesRoute()
{
    return placeholderRecordRoutes(u"/construction-sites"_s, u"Baustellen"_s, u"Neue Baustelle"_s,
                                   u"Baustelle"_s, u"Baustelle bearbeiten"_s);
}
