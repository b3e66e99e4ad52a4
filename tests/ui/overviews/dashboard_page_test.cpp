/*
 * Checks the dashboard's map page against a test server: a load ends either in the whole map or in
 * the error panel, and markers, badge counts and switches follow the stored records. The tests
 * create sites, containers and vehicles first, then wait for the state panel to change its face
 * and look markers up by id. The two failure tests build their own cubit and page, so that the
 * reads to be broken go through a port or proxy the test controls; the counting test uses the page
 * that the route fixture opens. Nicknames carry a unique tag because the tests all write to the
 * same shared server.
 */
#include "app/routes.h"
#include "composing/dashboard_page.h"
#include "core/map/map_view.h"
#include "core/state/launch.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/state_panel.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"
#include "support/seed_fleet.h"
#include "support/signed_in_client.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <variant>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The fixture is told not to await the list, so a test that uses the fixture's own page has to
// call waitLoaded() before it looks at the map.
struct DashboardRoute
    : RouteFixture<DashboardPage, VehicleRepository, ConstructionSiteRepository, ContainerRepository> {
    DashboardRoute()
        : RouteFixture(
              {.initialLocation = u"/dashboard"_s, .shellRoutes = {dashboardRoute()}, .awaitList = false})
    {
    }
};

// Returns the id of the new record, which the tests turn into a marker id by putting "site:" in
// front. Coordinates of 0, 0 make a site without a position, which gets no marker.
QString createSite(const QString &nickname, double latitude, double longitude,
                   ConstructionSiteStatus status = ConstructionSiteStatus::aktiv)
{
    ConstructionSiteInput site;
    site.nickname = nickname;
    site.latitude = latitude;
    site.longitude = longitude;
    site.status = wireString(status);
    return idOf(TestServer::shared().createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));
}

// Puts the container on the site and not at the yard, so it adds one to the site's badge. The
// identifier is new on each call, so one site can be given several.
void createContainer(const QString &siteId)
{
    TestServer::shared().createRecord(u"containers"_s,
                                      containerFormBody({.identifier = unique(u"C-"_s),
                                                         .containerType = ContainerStructureType::m7,
                                                         .isAtHomebase = false,
                                                         .currentSiteId = siteId}));
}

// Back at the yard with the site not yet cleared: no form of ours leaves a container so, hence the
// record is written by hand.
void createContainerStillOnSite(const QString &siteId)
{
    TestServer::shared().createRecord(u"containers"_s, {{u"identifier"_s, unique(u"C-"_s)},
                                                        {u"container_type"_s, u"m7"_s},
                                                        {u"current_site"_s, siteId},
                                                        {u"is_at_homebase"_s, true}});
}

// The position is passed beside the input, not as part of it. As with sites, 0, 0 makes a vehicle
// that the map leaves out.
QString createVehicle(const QString &nickname, double latitude, double longitude)
{
    return idOf(TestServer::shared().createRecord(
        u"vehicles"_s,
        vehicleBody({.type = VehicleType::abroller, .nickname = nickname}, {latitude, longitude})));
}

// Marker ids are the kind, a colon and the record's id, except for the yard, which is plain
// "home". The result is nullptr when the map has no such marker, so assert on it before reading
// its detail; the tests look the marker up again for each check, since the map's markers change
// with loads and switches.
const MapMarker *markerOf(const DashboardPage &page, const QString &id)
{
    for (const auto &marker : page.map()->markers())
        if (marker.id == id)
            return &marker;
    return nullptr;
}

// Counts a whole kind by its id prefix, including records left by other tests. That makes 0 the
// one result a test can rely on: it means the kind is hidden altogether.
int markersStartingWith(const DashboardPage &page, const QString &prefix)
{
    int count = 0;
    for (const auto &marker : page.map()->markers())
        count += marker.id.startsWith(prefix) ? 1 : 0;
    return count;
}

// Content is the face of a finished, successful load; a load that ends in the error panel lets
// this wait run out and return false.
bool waitShown(const DashboardPage &page)
{
    return waitFor([&page] { return page.panel()->face() == StatePanel::Face::Content; }, 20000);
}

} // namespace

TEST(DashboardPage, AReadThatCannotReachTheServerShowsTheErrorPanelAndItsRetryLoadsTheWholeMap)
{
    DashboardRoute f;
    const QString tag = unique(u"Dash"_s);
    const QString site = createSite(tag, 51.31, 12.41);
    createContainer(site);
    const QString vehicle = createVehicle(tag, 51.32, 12.42);

    // The sites are read through a port where nothing listens yet.
    const auto port = quint16(unusedPort());
    // The address is fixed here while the port is still closed. The proxy started further down
    // listens on this same port, so the client can reach the server later without being changed.
    // It shares the fixture's store, and with it the sign-in.
    pb::PbClient sitesClient(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), f.user.store);
    // Only the sites read uses the unreachable client. Vehicles and containers keep the fixture's
    // repositories, so the test shows that one failed read is enough to lose the whole load.
    auto cubit = std::make_shared<DashboardCubit>(f.registry.get<VehicleRepository>(),
                                                  std::make_shared<ConstructionSiteRepository>(sitesClient),
                                                  f.registry.get<ContainerRepository>());
    DashboardPage page(cubit, *f.router);
    page.resize(1280, 800);
    page.show();
    launch(cubit->loadDashboard());
    ASSERT_TRUE(waitFor([&] { return page.panel()->face() == StatePanel::Face::Error; }, 20000));
    const QString message = page.panel()->errorPanel()->message();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(u"127.0.0.1"_s)) << message.toStdString(); // no raw dump
    EXPECT_TRUE(std::holds_alternative<DashboardError>(cubit->state())) << "nothing of the other reads";

    // Opens the port the sites client has been calling and passes its requests on to the real
    // server. It must stand before the click on retry, or the second load would fail like the
    // first.
    RecordingProxy proxy(QUrl(f.server.url()), nullptr, port);
    page.panel()->errorPanel()->retryButton()->click();
    ASSERT_TRUE(waitShown(page));
    ASSERT_NE(markerOf(page, u"site:"_s + site), nullptr);
    // The one container created above. The badge is there only if the retry read the containers as
    // well as the sites.
    EXPECT_EQ(markerOf(page, u"site:"_s + site)->detail, u"1"_s);
    EXPECT_NE(markerOf(page, u"vehicle:"_s + vehicle), nullptr);
    EXPECT_NE(markerOf(page, u"home"_s), nullptr);
    EXPECT_TRUE(waitIdle(sitesClient));
}

// Whichever of the four reads fails, the last one after three good answers among them, the load
// ends in the error panel with the server's words and nothing of what the others brought; the
// panel's retry and "Aktualisieren" both read all four again.
TEST(DashboardPage, AnyFailingReadShowsTheErrorPanelNotAPartialMap)
{
    struct Case {
        const char *name;
        std::function<bool(const RecordedRequest &)> fails;
    };
    // Builds a predicate that recognises the list reads of one collection. The path is compared by
    // its beginning because a query string may follow; the lambda holds its own copy of it, since
    // it outlives this call.
    const auto collection = [](const char *name) -> std::function<bool(const RecordedRequest &)> {
        const QByteArray path = QByteArray("/api/collections/") + QByteArray(name) + QByteArray("/records");
        return [path](const RecordedRequest &request) { return request.path.startsWith(path); };
    };
    // Two of the four reads go to the containers collection, so the path alone can't tell them
    // apart. "fields=id&" or "fields=id" at the very end matches a request for the id only;
    // "fields=id,name" would match neither.
    const auto isCount = [](const RecordedRequest &request) {
        // the count asks for the ids alone, the places for two other fields
        return request.path.startsWith("/api/collections/containers/records") &&
               (request.path.contains("fields=id&") || request.path.endsWith("fields=id"));
    };
    // The predicates serve twice: to choose the request that fails, and after the retry to find
    // each read among those sent. The containers case leaves out the count, so that exactly one
    // kind of read fails in each round.
    const Case cases[] = {
        {"vehicles", collection("vehicles")},
        {"sites", collection("construction_sites")},
        {"containers", [&](const RecordedRequest &r) { return collection("containers")(r) && !isCount(r); }},
        {"home-yard count", isCount},
    };
    DashboardRoute f;
    const QString site = createSite(unique(u"Fehl"_s), 51.37, 12.47);
    RecordingProxy proxy(QUrl(f.server.url()));
    // All three repositories share this client, whose address is the proxy's, so each of the four
    // reads can be intercepted.
    SignedInClient office(u"dispatcher"_s, f.server, proxy.url());
    auto cubit = std::make_shared<DashboardCubit>(std::make_shared<VehicleRepository>(*office),
                                                  std::make_shared<ConstructionSiteRepository>(*office),
                                                  std::make_shared<ContainerRepository>(*office));
    DashboardPage page(cubit, *f.router);
    page.resize(1280, 800);
    page.show();
    QToolButton *refresh = nullptr;
    for (auto *button : page.findChildren<QToolButton *>())
        if (button->accessibleName() == u"Aktualisieren"_s)
            refresh = button;
    ASSERT_TRUE(refresh);
    // A good first load, so that every failure below has a filled map to replace.
    launch(cubit->loadDashboard());
    ASSERT_TRUE(waitShown(page));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int failed = 0;
        // Returning nullopt lets a request through to the real server. In the "vehicles" round,
        // for example, the vehicles read gets the 500 while sites, containers and count are
        // answered normally. The lambda refers to c and failed, so it must be taken out again
        // before the round ends.
        proxy.answerInstead([&](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
            if (!c.fails(request))
                return std::nullopt;
            ++failed;
            return RecordingProxy::Answer{500, R"({"code":500,"message":"Kaputt.","data":{}})"};
        });
        refresh->click(); // over a loaded map
        ASSERT_TRUE(waitFor([&] { return page.panel()->face() == StatePanel::Face::Error; }, 20000));
        // Shows that the error came from the read this round breaks. It asks for at least one
        // because the number of matching requests is not the point.
        EXPECT_GE(failed, 1);
        EXPECT_TRUE(page.panel()->errorPanel()->message().contains(u"Kaputt."_s))
            << page.panel()->errorPanel()->message().toStdString();
        ASSERT_TRUE(std::holds_alternative<DashboardError>(cubit->state()));
        // The string_view makes this compare the text; two plain char pointers would be compared
        // by address.
        if (c.name == std::string_view("home-yard count"))
            shoot(page, u"dashboard_failed"_s);

        // the panel's retry reads all four again
        proxy.answerInstead({});
        // Forgets the requests up to here, the failed round's included. Without it the check below
        // would find those and pass even if the retry read nothing.
        proxy.clear();
        page.panel()->errorPanel()->retryButton()->click();
        ASSERT_TRUE(waitShown(page));
        EXPECT_NE(markerOf(page, u"site:"_s + site), nullptr);
        const auto sent = proxy.requests();
        for (const auto &read : cases)
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), read.fails)) << "read again: " << read.name;
    }
    EXPECT_TRUE(waitIdle(*office));
}

TEST(DashboardPage, CountsEachContainerOnceAndMarksOnlyWhatHasAPosition)
{
    const QString tag = unique(u"Zähl"_s);
    const QString busy = createSite(tag + u" voll"_s, 51.33, 12.43);
    const QString empty = createSite(tag + u" leer"_s, 51.34, 12.44);
    const QString nowhere = createSite(tag + u" ohne"_s, 0, 0);
    const QString planned = createSite(tag + u" geplant"_s, 51.35, 12.45, ConstructionSiteStatus::geplant);
    createContainer(busy);
    createContainer(busy);
    // The site now has three containers on record but its badge must say 2, because this one is
    // also marked as being at the yard.
    createContainerStillOnSite(busy); // counts at home only
    const QString placed = createVehicle(tag, 51.36, 12.46);
    const QString unplaced = createVehicle(tag + u" ohne"_s, 0, 0);

    // Created after the records, because the fixture opens the dashboard and its load must already
    // find them.
    DashboardRoute f;
    ASSERT_TRUE(f.waitLoaded());
    DashboardPage &page = *f.listPage();
    ASSERT_NE(markerOf(page, u"site:"_s + busy), nullptr);
    EXPECT_EQ(markerOf(page, u"site:"_s + busy)->detail, u"2"_s);
    ASSERT_NE(markerOf(page, u"site:"_s + empty), nullptr);
    EXPECT_EQ(markerOf(page, u"site:"_s + empty)->detail, QString()); // no badge
    EXPECT_EQ(markerOf(page, u"site:"_s + nowhere), nullptr);
    EXPECT_EQ(markerOf(page, u"site:"_s + planned), nullptr); // only active sites
    EXPECT_NE(markerOf(page, u"vehicle:"_s + placed), nullptr);
    EXPECT_EQ(markerOf(page, u"vehicle:"_s + unplaced), nullptr);
    EXPECT_EQ(page.panel()->face(), StatePanel::Face::Content);
    shoot(f.window, u"dashboard"_s);

    // Switching the sites off hides their markers and the status legend; the vehicles keep their count.
    EXPECT_TRUE(page.legendTexts().contains(u"Pausiert"_s));
    // "Pausiert" is an entry of the status legend, so its absence below shows that the legend went
    // along with the markers.
    page.sitesBox()->click();
    EXPECT_EQ(markersStartingWith(page, u"site:"_s), 0);
    EXPECT_FALSE(page.legendTexts().contains(u"Pausiert"_s));
    // Taken before the switch is clicked. The box's text includes the count, which must stay that
    // of the loaded vehicles and not fall to 0 with the hidden markers.
    const QString vehicles = page.vehiclesBox()->text();
    page.vehiclesBox()->click();
    EXPECT_EQ(markersStartingWith(page, u"vehicle:"_s), 0);
    EXPECT_EQ(page.vehiclesBox()->text(), vehicles);

    // Hiding the legend keeps the switches as they were.
    page.legendButton()->click();
    EXPECT_FALSE(page.legend()->isVisible());
    page.legendButton()->click();
    // isVisible() is also false while a parent widget is hidden, so this needs the fixture's
    // window to be on screen.
    EXPECT_TRUE(page.legend()->isVisible());
    EXPECT_FALSE(page.sitesBox()->isChecked());
    EXPECT_FALSE(page.vehiclesBox()->isChecked());
    EXPECT_EQ(markersStartingWith(page, u"site:"_s), 0);
    EXPECT_TRUE(f.waitIdle());
}
