#include "app/navigation.h"

using namespace Qt::StringLiterals;

const QList<NavSection> &navigationSections()
{
    using Place = NavSection::Place;
    // Prefixes are tried in this order: "/equipment-rentals" before "/equipment".
    static const QList<NavSection> sections{
        {u"Karte"_s, u"map"_s, u"/dashboard"_s, {u"/dashboard"_s}, false, Place::Bar},
        {u"Kunden"_s, u"people"_s, u"/clients"_s, {u"/clients"_s}, false, Place::Bar},
        {u"Baustellen"_s,
         u"location_city"_s,
         u"/construction-sites"_s,
         {u"/construction-sites"_s},
         false,
         Place::Bar},
        {u"Flotte"_s,
         u"local_shipping"_s,
         u"/fleet"_s,
         {u"/fleet"_s, u"/vehicles"_s, u"/equipment-rentals"_s, u"/equipment"_s},
         false,
         Place::Drawer},
        {u"Container"_s,
         u"inventory_2"_s,
         u"/containers"_s,
         {u"/containers"_s, u"/bookings"_s},
         false,
         Place::Bar},
        {u"Touren"_s, u"route"_s, u"/tours"_s, {u"/tours"_s}, false, Place::Drawer},
        {u"Aufträge"_s, u"description"_s, u"/orders"_s, {u"/orders"_s}, false, Place::Drawer},
        {u"Waage"_s, u"scale"_s, u"/weighing"_s, {u"/weighing"_s}, false, Place::Drawer},
        {u"Preise"_s, u"euro"_s, u"/pricing"_s, {u"/pricing"_s, u"/articles"_s}, false, Place::Drawer},
        {u"Einstellungen"_s,
         u"settings"_s,
         u"/settings"_s,
         {u"/settings"_s, u"/users"_s},
         true,
         Place::Drawer},
    };
    return sections;
}

namespace
{
const NavSection *sectionOf(const QString &path, int *index)
{
    const QList<NavSection> &sections = navigationSections();
    for (int i = 0; i < sections.size(); ++i)
        for (const QString &prefix : sections.at(i).prefixes)
            if (path.startsWith(prefix)) {
                *index = i;
                return &sections.at(i);
            }
    *index = 0;
    return nullptr;
}
} // namespace

int sectionIndexFor(const QString &path)
{
    int index = 0;
    sectionOf(path, &index);
    return index;
}

bool isAdminOnlyPath(const QString &path)
{
    int index = 0;
    const NavSection *section = sectionOf(path, &index);
    return section && section->adminOnly;
}
