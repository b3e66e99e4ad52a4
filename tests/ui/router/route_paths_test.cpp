/*
 * Matches the paths built by the shared helpers against the application's real shell routes,
 * without a router, a page or a server. A table pairs each helper's result with its expected
 * pattern; one loop then matches them all and checks the id that was taken out of the path.
 */
#include "app/app_router.h"
#include "core/router/route_tree.h"
#include "features/shared/routes/paths.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Every helper the pages navigate with lands on the route meant for it, with the record's id as
// the route's parameter: a helper that builds a path no table serves, or one another route
// takes, shows up here rather than as an error page behind some button.
TEST(RoutePaths, EveryHelperLandsOnItsRoute)
{
    struct Case {
        QString location;
        QString pattern;
    };
    const QString id = u"rec123"_s;
    // These families offer the same four paths, so their rows are generated; the others lack some
    // of them or have extra ones and are listed by hand.
    const paths::RecordPaths families[] = {
        paths::clients,          paths::constructionSites, paths::vehicles, paths::equipment,
        paths::equipmentRentals, paths::containers,        paths::bookings, paths::tours,
    };
    QList<Case> cases;
    for (const auto &family : families) {
        // The expected patterns grow from the family's own list path. For a family at /clients
        // they are /clients, /clients/new, /clients/:id and /clients/:id/edit.
        const QString base = family.list();
        cases.append({family.list(), base});
        cases.append({family.create(), base + u"/new"_s});
        cases.append({family.detail(id), base + u"/:id"_s});
        cases.append({family.edit(id), base + u"/:id/edit"_s});
    }
    cases += QList<Case>{
        {paths::orders.list(), u"/orders"_s},
        {paths::orders.create(), u"/orders/new"_s},
        {paths::orders.detail(id), u"/orders/:id"_s},
        {paths::orderBuilder(), u"/orders/builder"_s},
        {paths::orderBuilder(id), u"/orders/builder/:id"_s},
        {paths::orderBuilderCopy(id), u"/orders/builder/:id"_s},
        {paths::weighing.list(), u"/weighing"_s},
        {paths::weighing.create(), u"/weighing/new"_s},
        {paths::weighing.detail(id), u"/weighing/:id"_s},
        {paths::weighingBilling(), u"/weighing/billing"_s},
        {paths::users.list(), u"/users"_s},
        {paths::users.create(), u"/users/new"_s},
        {paths::users.edit(id), u"/users/:id/edit"_s},
        {paths::articles.create(), u"/articles/new"_s},
        {paths::articles.edit(id), u"/articles/:id/edit"_s},
        {paths::pricingCreate(paths::pricing_group::locations), u"/pricing/locations/new"_s},
        {paths::pricingEdit(paths::pricing_group::locations, id), u"/pricing/locations/:id/edit"_s},
        {paths::pricingCreate(paths::pricing_group::trucks), u"/pricing/trucks/new"_s},
        {paths::pricingEdit(paths::pricing_group::trucks, id), u"/pricing/trucks/:id/edit"_s},
        {paths::pricingCreate(paths::pricing_group::bulkGoods), u"/pricing/bulk-goods/new"_s},
        {paths::pricingEdit(paths::pricing_group::bulkGoods, id), u"/pricing/bulk-goods/:id/edit"_s},
        {paths::dashboard.toString(), u"/dashboard"_s},
        {paths::fleet.toString(), u"/fleet"_s},
        {paths::settings.toString(), u"/settings"_s},
        {paths::pricing.toString(), u"/pricing"_s},
    };

    const QList<RouteDef> routes = AppRouter::shellRoutes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // matchRoutes() takes a bare path, so the query is cut off first: the copy helper's
        // location matches as /orders/builder/rec123.
        const QString path = c.location.section(u'?', 0, 0);
        const auto match = matchRoutes(routes, path);
        // Stops here on a miss, since the lines below read the match.
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->pattern(), c.pattern);
        if (c.pattern.contains(u":id"_s)) {
            // Shows that the id landed in the parameter and was not swallowed by a literal
            // segment.
            EXPECT_EQ(match->params.value(u"id"_s), id);
        }
    }

    // the builder opened as a copy says so in the query its route reads
    const QUrlQuery query(paths::orderBuilderCopy(id).section(u'?', 1));
    // The key comes from the same constant as the helper's, the value is spelled out.
    EXPECT_EQ(query.queryItemValue(paths::copyQuery.toString()), u"true"_s);
    // Opening an offer to edit it carries no query, which is what sets it apart from a copy.
    EXPECT_EQ(paths::orderBuilder(id).section(u'?', 1), QString());
}
