#include "app/routes.h"
#include "composing/dashboard_page.h"
#include "core/map/map_view.h"
#include "core/state/launch.h"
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
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct DashboardRoute
    : RouteFixture<DashboardPage, VehicleRepository, ConstructionSiteRepository, ContainerRepository> {
    DashboardRoute()
        : RouteFixture(
              {.initialLocation = u"/dashboard"_s, .shellRoutes = {dashboardRoute()}, .awaitList = false})
    {
    }
};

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

QString createVehicle(const QString &nickname, double latitude, double longitude)
{
    return idOf(TestServer::shared().createRecord(
        u"vehicles"_s,
        vehicleBody({.type = VehicleType::abroller, .nickname = nickname}, {latitude, longitude})));
}

const MapMarker *markerOf(const DashboardPage &page, const QString &id)
{
    for (const auto &marker : page.map()->markers())
        if (marker.id == id)
            return &marker;
    return nullptr;
}

int markersStartingWith(const DashboardPage &page, const QString &prefix)
{
    int count = 0;
    for (const auto &marker : page.map()->markers())
        count += marker.id.startsWith(prefix) ? 1 : 0;
    return count;
}

bool waitShown(const DashboardPage &page)
{
    return waitFor([&page] { return page.panel()->face() == StatePanel::Face::Content; }, 20000);
}

} // namespace

TEST(DashboardPage, AReadThatFailsIsNamedWithItsRetryWhileTheOthersShow)
{
    DashboardRoute f;
    const QString tag = unique(u"Dash"_s);
    const QString site = createSite(tag, 51.31, 12.41);
    createContainer(site);
    const QString vehicle = createVehicle(tag, 51.32, 12.42);

    // The sites are read through a port where nothing listens yet.
    const auto port = quint16(unusedPort());
    pb::PbClient sitesClient(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), f.user.store);
    auto cubit = std::make_shared<DashboardCubit>(f.registry.get<VehicleRepository>(),
                                                  std::make_shared<ConstructionSiteRepository>(sitesClient),
                                                  f.registry.get<ContainerRepository>());
    DashboardPage page(cubit, *f.router);
    page.resize(1280, 800);
    page.show();
    launch(cubit->loadDashboard());
    ASSERT_TRUE(waitShown(page));

    const QStringList failures = page.failureTexts();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(u"Baustellen nicht geladen: "_s))
        << failures.first().toStdString();
    EXPECT_FALSE(failures.first().contains(u"127.0.0.1"_s)); // no raw dump
    ASSERT_NE(markerOf(page, u"vehicle:"_s + vehicle), nullptr);
    EXPECT_NE(markerOf(page, u"home"_s), nullptr);
    EXPECT_EQ(markersStartingWith(page, u"site:"_s), 0);
    EXPECT_TRUE(page.legendTexts().contains(u"Baustellen (0)"_s));

    RecordingProxy proxy(QUrl(f.server.url()), nullptr, port);
    page.retryButton(DashboardPart::sites)->click();
    ASSERT_TRUE(waitFor([&] { return markerOf(page, u"site:"_s + site) != nullptr; }));
    EXPECT_EQ(markerOf(page, u"site:"_s + site)->detail, u"1"_s);
    EXPECT_TRUE(page.failureTexts().isEmpty());
    EXPECT_NE(markerOf(page, u"vehicle:"_s + vehicle), nullptr); // the other reads stayed
    EXPECT_EQ(page.panel()->face(), StatePanel::Face::Content);
    EXPECT_TRUE(waitIdle(sitesClient));
}

// A read that fails on a later load is named in its place among the reads, not after the ones that
// failed before it.
TEST(DashboardPage, FailedReadsAreNamedInTheOrderOfTheReadsWhicheverFailedFirst)
{
    DashboardRoute f;
    RecordingProxy proxy(QUrl(f.server.url()));
    SignedInClient office(u"dispatcher"_s, f.server, proxy.url());
    const auto failing = [&proxy](QStringList collections) {
        proxy.answerInstead(
            [collections](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
                for (const QString &collection : collections)
                    if (request.path.contains(QByteArray("/collections/" + collection.toUtf8() + "/records")))
                        return RecordingProxy::Answer{500, R"({"code":500,"message":"Kaputt.","data":{}})"};
                return std::nullopt;
            });
    };
    auto cubit = std::make_shared<DashboardCubit>(std::make_shared<VehicleRepository>(*office),
                                                  std::make_shared<ConstructionSiteRepository>(*office),
                                                  std::make_shared<ContainerRepository>(*office));
    DashboardPage page(cubit, *f.router);
    page.resize(1280, 800);
    page.show();

    failing({u"containers"_s});
    launch(cubit->loadDashboard());
    ASSERT_TRUE(waitShown(page));
    ASSERT_EQ(page.failureTexts().size(), 2); // the containers and the home-yard count
    EXPECT_TRUE(page.failureTexts().at(0).startsWith(u"Container nicht geladen: "_s));

    failing({u"containers"_s, u"vehicles"_s});
    launch(cubit->refresh());
    ASSERT_TRUE(waitFor([&] { return page.failureTexts().size() == 3; }));
    const QStringList failures = page.failureTexts();
    EXPECT_TRUE(failures.at(0).startsWith(u"Fahrzeuge nicht geladen: "_s)) << failures.at(0).toStdString();
    EXPECT_TRUE(failures.at(1).startsWith(u"Container nicht geladen: "_s)) << failures.at(1).toStdString();
    EXPECT_TRUE(failures.at(2).startsWith(u"Container am Heimatstandort nicht geladen: "_s))
        << failures.at(2).toStdString();
    ASSERT_NE(page.retryButton(DashboardPart::vehicles), nullptr);
    EXPECT_EQ(page.retryButton(DashboardPart::sites), nullptr); // never failed
    // and so they stand, top to bottom
    const auto rowOf = [&page](DashboardPart part) { return page.retryButton(part)->parentWidget(); };
    rowOf(DashboardPart::vehicles)->parentWidget()->layout()->activate();
    EXPECT_LT(rowOf(DashboardPart::vehicles)->y(), rowOf(DashboardPart::containers)->y());
    EXPECT_LT(rowOf(DashboardPart::containers)->y(), rowOf(DashboardPart::homebaseCount)->y());
    shoot(page, u"dashboard_failed"_s);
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
    createContainerStillOnSite(busy); // counts at home only
    const QString placed = createVehicle(tag, 51.36, 12.46);
    const QString unplaced = createVehicle(tag + u" ohne"_s, 0, 0);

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
    EXPECT_TRUE(page.failureTexts().isEmpty());
    shoot(f.window, u"dashboard"_s);

    // Switching the sites off hides their markers and the status legend; the vehicles keep their count.
    EXPECT_TRUE(page.legendTexts().contains(u"Pausiert"_s));
    page.sitesBox()->click();
    EXPECT_EQ(markersStartingWith(page, u"site:"_s), 0);
    EXPECT_FALSE(page.legendTexts().contains(u"Pausiert"_s));
    const QString vehicles = page.vehiclesBox()->text();
    page.vehiclesBox()->click();
    EXPECT_EQ(markersStartingWith(page, u"vehicle:"_s), 0);
    EXPECT_EQ(page.vehiclesBox()->text(), vehicles);

    // Hiding the legend keeps the switches as they were.
    page.legendButton()->click();
    EXPECT_FALSE(page.legend()->isVisible());
    page.legendButton()->click();
    EXPECT_TRUE(page.legend()->isVisible());
    EXPECT_FALSE(page.sitesBox()->isChecked());
    EXPECT_FALSE(page.vehiclesBox()->isChecked());
    EXPECT_EQ(markersStartingWith(page, u"site:"_s), 0);
    EXPECT_TRUE(f.waitIdle());
}
