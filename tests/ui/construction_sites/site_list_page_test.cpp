/*
 * Runs the site list against the test server and checks that a single search query narrows the
 * cards, the map markers and the timeline bars together. Records are created before the page
 * opens, because the page reads them once while loading and the search then filters what is there.
 * Both tests therefore follow one order: create, build the fixture, wait for the content face,
 * search, compare. The second test goes on to a detail page and back, counting how often the
 * loading face appears.
 */
#include "core/map/map_view.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/construction_sites/presentation/pages/construction_site_detail_page.h"
#include "features/construction_sites/presentation/pages/construction_site_list_page.h"
#include "features/construction_sites/presentation/widgets/site_map_panel.h"
#include "features/construction_sites/presentation/widgets/site_timeline_view.h"
#include "ui/construction_sites/sites_route_fixture.h"

#include <QLocale>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The base fixture is built with awaitList off, so a test has to call waitLoaded() before it
// touches the page.
struct ListFixture : SitesRoute {
    ConstructionSiteListPage *list() const
    {
        // Takes the bottom page of the router rather than the top one, so the list stays reachable
        // while a detail page covers it. With no pages, value(0) gives null and so does the cast.
        return qobject_cast<ConstructionSiteListPage *>(router->pages().value(0));
    }
    void waitLoaded() const
    {
        // Checks list() first because the page may not exist yet. A failed ASSERT here leaves only
        // this helper; the calling test carries on.
        ASSERT_TRUE(
            waitFor([this] { return list() && list()->panel()->face() == StatePanel::Face::Content; }));
    }
    void search(const QString &query) const { list()->searchField()->setText(query); }
};

// The calendar day of a moment in UTC, as the form stores planned dates.
QDate dateOf(const QDateTime &moment)
{
    // Converting to UTC first keeps the day independent of the machine's time zone: 00:30 at UTC+2
    // belongs to the day before.
    return moment.toUTC().date();
}

} // namespace

TEST(ConstructionSiteListPage, TheSearchFeedsTheListTheMapAndTheTimeline)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"Such"_s);
    const QString clientName = unique(u"Firma"_s);
    const QString clientId = idOf(server.createRecord(u"clients"_s, clientFormBody({.name = clientName})));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The span from 3 days ago to 27 days ahead is 30 days, which the bar width and the today mark
    // below are worked out from.
    createSiteRecord(tag + u" Plan"_s, {.status = u"aktiv"_s,
                                        .plannedStart = dateOf(now.addDays(-3)),
                                        .plannedEnd = dateOf(now.addDays(27))});
    // Without an end date this site reaches the list and the map but gets no timeline bar.
    createSiteRecord(tag + u" Halb"_s, {.plannedStart = dateOf(now.addDays(5))});
    // Its nickname lacks the tag, so the first search must leave it out; it is found later through
    // its client alone.
    createSiteRecord(unique(u"Anders"_s), {.clientId = clientId, .siteType = u"lieferadresse"_s});

    ListFixture f;
    f.waitLoaded();
    EXPECT_EQ(f.list()->tabs()->count(), 3);
    EXPECT_EQ(f.list()->tabs()->tabText(2), u"Zeitplan"_s);

    // Searching in capitals shows that case does not matter. The results are read straight
    // afterwards, with no wait in between.
    f.search(tag.toUpper());
    ASSERT_EQ(f.list()->shownSites().size(), 2);
    EXPECT_EQ(f.list()->listView()->cardModel()->rowCount(), 2);
    EXPECT_EQ(f.list()->mapPanel()->map()->markers().size(), 3); // the home marker and both sites
    EXPECT_EQ(f.list()->mapPanel()->map()->markers().first().label, u"Homebase"_s);

    const SiteTimelineView *timeline = f.list()->timeline();
    ASSERT_EQ(timeline->layout().bars.size(), 1); // only the site with both dates
    EXPECT_EQ(timeline->layout().bars.first().site.nickname, tag + u" Plan"_s);
    // The one bar starts the chart, so its x is 0. At 4 pixels a day its 30 days give 120, and
    // today, 3 days in, lies at 12.
    EXPECT_EQ(timeline->layout().bars.first().x, 0);
    EXPECT_EQ(timeline->layout().bars.first().width, 120);
    EXPECT_EQ(timeline->layout().todayX, 12);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(timeline->footerText(), u"Heute: "_s + german.toString(QDate::currentDate(), u"dd.MM"_s));
    const QStringList header = timeline->headerTexts();
    // One header text belongs to one month start; the sizes are compared before the first of both
    // is read.
    ASSERT_EQ(header.size(), timeline->layout().monthStarts.size());
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.first(), german.toString(timeline->layout().monthStarts.first(), u"MMM yyyy"_s));

    // The client's name finds its site; a delivery address carries the type chip.
    f.search(clientName);
    ASSERT_EQ(f.list()->shownSites().size(), 1);
    const CardSpec card = f.list()->listView()->cardModel()->card(0);
    EXPECT_EQ(card.avatarIcon, u"local_shipping"_s);
    ASSERT_EQ(card.chips.size(), 3);
    EXPECT_EQ(card.chips[1].text, u"Lieferadresse"_s);
    EXPECT_EQ(card.chips[2].text, clientName);

    // With no match the map still keeps its home marker, hence 1 and not 0.
    f.search(unique(u"nichts"_s));
    EXPECT_TRUE(f.list()->listShowsEmpty());
    EXPECT_EQ(timeline->emptyText(), u"Keine Baustellen vorhanden"_s);
    EXPECT_EQ(f.list()->mapPanel()->map()->markers().size(), 1);
}

TEST(ConstructionSiteListPage, ReturningFromACardReloadsButFromTheTimelineNot)
{
    const QString tag = unique(u"Back"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both dates are set because a site without them would have no timeline row to open.
    createSiteRecord(tag, {.plannedStart = dateOf(now), .plannedEnd = dateOf(now.addDays(3))});
    ListFixture f;
    f.waitLoaded();
    f.search(tag);
    ASSERT_EQ(f.list()->shownSites().size(), 1);

    int loads = 0;
    const auto count = [&f, &loads] {
        // Connected after the first load has finished, so that load is not counted. The list page
        // is the context object, which ends the connection with the page.
        QObject::connect(f.list()->panel(), &QStackedWidget::currentChanged, f.list(), [&f, &loads] {
            if (f.list()->panel()->face() == StatePanel::Face::Loading)
                ++loads;
        });
    };
    count();

    f.list()->timeline()->openRow(0);
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() != nullptr; }));
    f.router->pop();
    // Waiting for the requests to end gives an unwanted reload the time to show up before the
    // count is compared with 0.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(loads, 0);

    auto *view = f.list()->listView();
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the click lands in the middle of the first card.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() != nullptr; }));
    f.router->pop();
    // The count is awaited before waitLoaded(), which would pass at once on the old content if the
    // reload had not begun.
    ASSERT_TRUE(waitFor([&loads] { return loads == 1; }));
    f.waitLoaded();
    EXPECT_EQ(f.list()->searchField()->text(), tag); // the search survives the reload
    EXPECT_EQ(f.list()->shownSites().size(), 1);
}
