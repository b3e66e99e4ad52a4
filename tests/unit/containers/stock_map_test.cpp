/*
 * Checks how containers are counted for the stock map and how the container form becomes a request
 * body. Small builders make containers at home, on an expanded site or with a bare site id.
 * groupStock and countBySite then get such lists, and the two differ on purpose: the first needs
 * the expanded site, the second is content with the id.
 */
#include "features/containers/data/models/container_model.h"
#include "features/shared/presentation/stock_map.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The home flag and the site are independent, so a container can be flagged at home and still name
// a site. A non-empty id also fills the expanded site.
ContainerModel at(bool home, const QString &siteId = {}, double latitude = 51.3)
{
    ContainerModel c;
    c.isAtHomebase = home;
    c.currentSiteId = siteId;
    if (!siteId.isEmpty()) {
        ConstructionSiteModel site;
        site.id = siteId;
        site.nickname = u"Baustelle "_s + siteId;
        site.latitude = latitude;
        // Latitude 0 pulls the longitude to 0 as well, which makes the pair that counts as having
        // no position.
        site.longitude = latitude == 0 ? 0 : 12.4;
        c.currentSite = site;
    }
    return c;
}

// Names a site by id without the site object, as when a record was loaded without its expansion.
// The home flag keeps its default, which the cases below count as not at home.
ContainerModel siteWithoutExpansion(const QString &siteId)
{
    ContainerModel c;
    c.currentSiteId = siteId;
    return c;
}

} // namespace

TEST(StockMap, CountsAndGroupsInListOrder)
{
    struct Case {
        const char *what;
        QList<ContainerModel> items;
        int home, onSites, total, withoutPosition;
        QList<QPair<QString, int>> groups;
    };
    // home and onSites need not add up to the total: an item with neither a home flag nor an
    // expanded site is in the total alone. withoutPosition counts items, not sites, and they stay
    // in onSites too: two items on z and one on a give 3 on sites, 2 of them without position.
    const QList<Case> cases{
        {"empty list", {}, 0, 0, 0, 0, {}},
        {"three on one site",
         {at(false, u"a"_s), at(false, u"a"_s), at(false, u"a"_s)},
         0,
         3,
         3,
         0,
         {{u"a"_s, 3}}},
        {"groups follow their first items",
         {at(false, u"b"_s), at(false, u"a"_s), at(false, u"b"_s)},
         0,
         3,
         3,
         0,
         {{u"b"_s, 2}, {u"a"_s, 1}}},
        {"home with a site counts only at home", {at(true, u"a"_s), at(true)}, 2, 0, 2, 0, {}},
        {"no known place raises only the total", {siteWithoutExpansion(u"a"_s), at(false)}, 0, 0, 2, 0, {}},
        {"a site without position counts as without GPS",
         {at(false, u"z"_s, 0), at(false, u"z"_s, 0), at(false, u"a"_s)},
         0,
         3,
         3,
         2,
         {{u"z"_s, 2}, {u"a"_s, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const StockMapCounts counts = groupStock(c.items);
        EXPECT_EQ(counts.home, c.home);
        EXPECT_EQ(counts.onSites, c.onSites);
        EXPECT_EQ(counts.total, c.total);
        EXPECT_EQ(counts.withoutPosition, c.withoutPosition);
        // Each group is reduced to site id and count, so one comparison covers the order of the
        // groups as well.
        QList<QPair<QString, int>> groups;
        for (const auto &group : counts.groups)
            groups.append({group.site.id, group.count});
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(ContainerFormBody, ClearsTheSiteAtTheHomeYardAndWritesNoWasteAsEmpty)
{
    struct Case {
        const char *what;
        ContainerFormValues values;
        QJsonValue site;
        QString waste;
    };
    // In the first case the form still holds s1 while the home flag is set; the flag wins and the
    // site is sent as null. No waste type is chosen there, which is written as empty text.
    const QList<Case> cases{
        {"home yard drops a chosen site",
         {.isAtHomebase = true, .currentSiteId = u"s1"_s},
         QJsonValue::Null,
         u""_s},
        {"on a site",
         {.wasteType = WasteType::erde, .isAtHomebase = false, .currentSiteId = u"s1"_s},
         u"s1"_s,
         u"erde"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject body = containerFormBody(c.values);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. current_site
        // is among them in the home case too: it is sent as null, not left out.
        EXPECT_EQ(body.keys(), (QStringList{u"container_type"_s, u"current_site"_s, u"identifier"_s,
                                            u"is_at_homebase"_s, u"ownership"_s, u"waste_type"_s}));
        EXPECT_EQ(body[u"current_site"_s], c.site);
        EXPECT_EQ(body[u"waste_type"_s].toString(), c.waste);
    }
}

TEST(StockMap, CountsBySiteIdWithHomeFlaggedItemsLeftToTheHomeYard)
{
    struct Case {
        const char *what;
        QList<ContainerModel> items;
        QHash<QString, int> counts;
    };
    // The bare id and the expanded site add up to 2 for a, where groupStock would put just one of
    // them on a site. An item without a site makes no entry under an empty id.
    const QList<Case> cases{
        {"empty list", {}, {}},
        {"a site's items without expansion still count",
         {siteWithoutExpansion(u"a"_s), at(false, u"a"_s)},
         {{u"a"_s, 2}}},
        {"flagged at home while naming a site", {at(true, u"a"_s), at(false, u"a"_s)}, {{u"a"_s, 1}}},
        {"neither home nor site", {at(false)}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countBySite(c.items), c.counts) << c.what;
}
