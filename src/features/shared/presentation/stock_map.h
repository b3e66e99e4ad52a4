#pragma once
// What the stock maps show of a list of items (containers, equipment): who is at the home yard,
// and the items on each construction site, grouped by site.
#include "features/shared/data/models/construction_site_model.h"

#include <QHash>
#include <QList>
#include <QString>

struct StockSiteGroup {
    ConstructionSiteModel site; // the site as expanded on the group's first item
    int count = 0;
};

struct StockMapCounts {
    int home = 0;                 // at the home yard, whatever site they also name
    int onSites = 0;              // on an expanded site, all groups together
    int total = 0;                // the whole list, including items with no known place
    int withoutPosition = 0;      // on a site that has no position (no marker)
    QList<StockSiteGroup> groups; // in the order of their first items
};

inline bool hasPosition(const ConstructionSiteModel &site)
{
    return !(site.latitude == 0 && site.longitude == 0);
}

// One pass over the items; Item has isAtHomebase, currentSiteId and an optional currentSite.
template <class Item> StockMapCounts groupStock(const QList<Item> &items)
{
    StockMapCounts counts;
    counts.total = int(items.size());
    QHash<QString, qsizetype> groupOf;
    for (const Item &item : items) {
        if (item.isAtHomebase) {
            ++counts.home;
            continue;
        }
        if (!item.currentSite)
            continue;
        ++counts.onSites;
        const auto found = groupOf.constFind(item.currentSiteId);
        if (found != groupOf.constEnd()) {
            ++counts.groups[*found].count;
        } else {
            groupOf.insert(item.currentSiteId, counts.groups.size());
            counts.groups.append(StockSiteGroup{*item.currentSite, 1});
        }
    }
    for (const auto &group : std::as_const(counts.groups))
        if (!hasPosition(group.site))
            counts.withoutPosition += group.count;
    return counts;
}

// How many items stand on each site, by site id. An item flagged as at the home yard counts at
// the home yard only, whatever site it also names, so no item counts twice.
template <class Item> QHash<QString, int> countBySite(const QList<Item> &items)
{
    QHash<QString, int> counts;
    counts.reserve(items.size() / 4); // a few items a site, so the table grows seldom
    for (const Item &item : items)
        if (!item.isAtHomebase && !item.currentSiteId.isEmpty())
            ++counts[item.currentSiteId];
    return counts;
}
