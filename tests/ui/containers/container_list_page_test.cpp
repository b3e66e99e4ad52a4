/*
 * Checks when the overview reads its collections, by counting the GET requests a proxy recorded.
 * The fixture stays on the first tab, unlike ContainersRoute, so that the stock can be seen
 * loading before its tab is chosen.
 */
#include "containers_route_fixture.h"
#include "core/widgets/state_panel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The overview as the route opens it, on its first tab.
struct OverviewRoute : ContainersProxy,
                       RouteFixture<ContainerListPage, ContainerRepository, ConstructionSiteRepository,
                                    ContainerBookingRepository> {
    // The proxy comes from the first base, which is built before RouteFixture, so its URL is ready
    // for the client. Swapping the bases would read it before it exists.
    OverviewRoute()
        : ContainersProxy(TestServer::shared()),
          RouteFixture({.initialLocation = u"/containers"_s,
                        .shellRoutes = {constructionSitesRoute(), containersRoute()},
                        .clientUrl = proxy.url()})
    {
    }
    // Matches the start of the path, so all pages of a list count, and so would a read of a single
    // record.
    qsizetype reads(QByteArrayView collection) const
    {
        const QByteArray path = "/api/collections/" + collection.toByteArray() + "/records";
        const auto sent = proxy.requests();
        return std::count_if(sent.begin(), sent.end(), [&](const RecordedRequest &r) {
            return r.method == "GET" && r.path.startsWith(path);
        });
    }
};

} // namespace

// The stock is read as the page opens, with the bookings shown: its tab has it when chosen.
TEST(ContainerListPage, TheStockLoadsWithTheBookingsAndItsTabShowsItAtOnce)
{
    TestServer::shared().createRecord(u"containers"_s,
                                      {{u"identifier"_s, unique(u"C-"_s)}, {u"container_type"_s, u"m7"_s}});
    OverviewRoute f;
    ContainerListPage *page = f.listPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_EQ(page->bookingsPanel()->face(), StatePanel::Face::Content);
    // Both counts need the client to be idle, or a late request would raise the number after it
    // was taken.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_GE(f.reads("container_bookings"), 1);
    // Kept as the baseline: after the tab is shown the count must be the same.
    const qsizetype stockReads = f.reads("containers");
    EXPECT_GE(stockReads, 1) << "read before its tab was chosen";

    page->showTab(1);
    EXPECT_EQ(page->containersPanel()->face(), StatePanel::Face::Content) << "no spinner of its own";
    EXPECT_EQ(f.reads("containers"), stockReads) << "choosing the tab reads nothing again";
}
