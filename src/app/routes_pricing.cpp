#include "app/placeholder_page.h"
#include "app/routes.h"

using namespace Qt::StringLiterals;

RouteDef pricingRoute()
{
    return placeholderRoute(u"/pricing"_s, u"Preise"_s,
                            {
                                placeholderRoute(u"locations/new"_s, u"Neuer Standort"_s),
                                placeholderRoute(u"locations/:id/edit"_s, u"Standort bearbeiten"_s),
                                placeholderRoute(u"trucks/new"_s, u"Neue LKW-Konfiguration"_s),
                                placeholderRoute(u"trucks/:id/edit"_s, u"LKW-Konfiguration bearbeiten"_s),
                                placeholderRoute(u"bulk-goods/new"_s, u"Neuer Schüttgutpreis"_s),
                                placeholderRoute(u"bulk-goods/:id/edit"_s, u"Schüttgutpreis bearbeiten"_s),
                            });
}
