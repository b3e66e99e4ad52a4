/*
 * Keeps the table of navigation sections and answers two questions from it: which section a path
 * selects, and whether that section is for administrators only. Both answers go through the same
 * prefix search, so they agree on the section of every path that the table claims. They part only
 * where nothing matches: the index then falls back to 0, while the administrator question is
 * answered with no.
 */
#include "app/navigation.h"

#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// An entry's position is its section index: moving one changes what sectionIndexFor returns, and
// whichever entry stands first is also the fallback.
const QList<NavSection> &navigationSections()
{
    using Place = NavSection::Place;
    // Prefixes are tried in this order: "/equipment-rentals" before "/equipment".
    static const QList<NavSection> sections{
        {u"Karte"_s, u"map"_s, paths::dashboard.toString(), {paths::dashboard.toString()}, false, Place::Bar},
        {u"Kunden"_s, u"people"_s, paths::clients.list(), {paths::clients.list()}, false, Place::Bar},
        {u"Baustellen"_s,
         u"location_city"_s,
         paths::constructionSites.list(),
         {paths::constructionSites.list()},
         false,
         Place::Bar},
        {u"Flotte"_s,
         u"local_shipping"_s,
         paths::fleet.toString(),
         {paths::fleet.toString(), paths::vehicles.list(), paths::equipmentRentals.list(),
          paths::equipment.list()},
         false,
         Place::Drawer},
        {u"Container"_s,
         u"inventory_2"_s,
         paths::containers.list(),
         {paths::containers.list(), paths::bookings.list()},
         false,
         Place::Bar},
        {u"Touren"_s, u"route"_s, paths::tours.list(), {paths::tours.list()}, false, Place::Drawer},
        {u"Aufträge"_s, u"description"_s, paths::orders.list(), {paths::orders.list()}, false, Place::Drawer},
        {u"Waage"_s, u"scale"_s, paths::weighing.list(), {paths::weighing.list()}, false, Place::Drawer},
        {u"Preise"_s,
         u"euro"_s,
         paths::pricing.toString(),
         {paths::pricing.toString(), paths::articles.list()},
         false,
         Place::Drawer},
        {u"Einstellungen"_s,
         u"settings"_s,
         paths::settings.toString(),
         {paths::settings.toString(), paths::users.list()},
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
    // The first match wins. The test compares characters, not path segments, so a prefix also
    // claims longer paths that merely start with the same text.
    for (int i = 0; i < sections.size(); ++i)
        for (const QString &prefix : sections.at(i).prefixes)
            if (path.startsWith(prefix)) {
                *index = i;
                return &sections.at(i);
            }
    *index = 0;
    // Null tells an unclaimed path from a real match on section 0.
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
