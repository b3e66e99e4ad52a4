/*
 * Checks the tour list's cards, search, navigation and fit in the window, with its requests going
 * through a recording proxy. Each test stores the same two tours under a fresh tag before the
 * route opens, then searches for that tag, so tours left by others on the shared server stay out
 * of the way. Navigation goes through the router, and the proxy's count of tour reads tells
 * whether coming back reloaded the list.
 */
#include "app/placeholder_page.h"
#include "app/routes.h"
#include "core/services/scale_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/search_field.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/tours/data/models/tour_model.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/vehicles/data/models/vehicle_model.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// A struct of its own so that it can be a base class. Bases are built in the order they are
// listed, so the proxy exists and has its address before the route fixture asks for it.
struct ToursProxy {
    explicit ToursProxy(TestServer &on) : proxy(QUrl(on.url())) {}
    RecordingProxy proxy;
};

// The scale's visit page starts loading its lists at once, so its repositories are there too.
struct ToursRoute : ToursProxy,
                    RouteFixture<TourListPage, TourRepository, ContainerRepository, PricingRepository,
                                 WeighingRepository, ClientRepository, ConstructionSiteRepository,
                                 OfferRepository, NumberPlateRepository, AppSettingsRepository> {
    // Proxy and fixture get the same server, otherwise the page would read from another one than
    // the fixture works with.
    explicit ToursRoute(TestServer &on = TestServer::shared())
        : ToursProxy(on), RouteFixture({.initialLocation = u"/tours"_s,
                                        .shellRoutes = {toursRoute(), weighingRoute()},
                                        .clientUrl = proxy.url()},
                                       on)
    {
        // The scale service is created only when something first asks for it, so tests that stay
        // on the list never start one.
        registry.registerLazy<ScaleService>([] { return std::make_shared<ScaleService>(); });
    }
    TourListPage *page() const { return listPage(); }
    // Counts GET requests by the start of their path, so reads of a single tour count as well as
    // reads of the list. Requests for tour_steps do not match.
    qsizetype tourReads() const
    {
        qsizetype count = 0;
        for (const auto &request : proxy.requests())
            count +=
                request.method == "GET" && request.path.startsWith("/api/collections/tours/records") ? 1 : 0;
        return count;
    }
    // Lets the page settle after the new text, so callers can read the result straight away.
    void search(const QString &text)
    {
        page()->searchField()->setText(text);
        settle();
    }
    // A tour without a vehicle is listed here under a plain "Fahrzeug", which keeps the list of
    // titles as long as the list of tours.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const auto &tour : page()->shownTours())
            titles.append(tour.vehicle ? tour.vehicle->nickname : u"Fahrzeug"_s);
        return titles;
    }
};

// Two tours of the tag: "<tag> Abroller" with a ticked and an open stop at "<tag> Nordbaustelle",
// and a finished one of "<tag> Kipper" (plate "L-AB <tag>") without stops.
void arrangeTours(const QString &tag)
{
    auto &server = TestServer::shared();
    ConstructionSiteInput site;
    site.nickname = tag + u" Nordbaustelle"_s;
    const QString siteId =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));
    // The values are reused for both vehicles. The plate is set only after the first body is
    // built, so it belongs to the Kipper alone and a search for it finds one tour.
    VehicleFormValues vehicle;
    vehicle.nickname = tag + u" Abroller"_s;
    const QString first = idOf(server.createRecord(u"vehicles"_s, vehicleFormBody(vehicle)));
    vehicle.nickname = tag + u" Kipper"_s;
    vehicle.numberPlate = u"L-AB "_s + tag;
    const QString second = idOf(server.createRecord(u"vehicles"_s, vehicleFormBody(vehicle)));
    const QString tour = idOf(server.createRecord(
        u"tours"_s,
        tourFormBody({.vehicleId = first, .date = QDate(2302, 3, 4), .status = TourStatus::aktiv})));
    server.createRecord(
        u"tours"_s,
        tourFormBody({.vehicleId = second, .date = QDate(2302, 3, 5), .status = TourStatus::abgeschlossen}));
    // One of two stops is completed, which gives the card its "1/2 Tourstopps" and a progress of
    // 0.5.
    server.createRecord(u"tour_steps"_s, tourStepFormBody(tour, 0, {.siteId = siteId, .completed = true}));
    server.createRecord(u"tour_steps"_s, tourStepFormBody(tour, 1, {.siteId = siteId}));
}

} // namespace

TEST(TourListPage, CardsAndSearch)
{
    const QString tag = unique(u"Tl"_s);
    arrangeTours(tag);
    // Opened after the tours are stored, so the first load already has them.
    ToursRoute route;
    route.search(tag);
    ASSERT_EQ(route.shownTitles(), (QStringList{tag + u" Kipper"_s, tag + u" Abroller"_s}))
        << "newest day first";

    const auto &cards = route.page()->list()->cardModel();
    const CardSpec finished = cards->card(0);
    EXPECT_EQ(finished.subtitles, QStringList{u"05.03.2302"_s});
    EXPECT_EQ(finished.avatarIcon, u"check"_s);
    ASSERT_EQ(finished.chips.size(), 2);
    EXPECT_EQ(finished.chips[0].text, u"Abgeschlossen"_s);
    EXPECT_EQ(finished.chips[1].text, u"0/0 Tourstopps"_s);
    // With no stops there is no share to show, so the card leaves the bar out instead of showing
    // 0.
    EXPECT_FALSE(finished.progress.has_value());
    const CardSpec running = cards->card(1);
    EXPECT_EQ(running.avatarIcon, u"route"_s);
    EXPECT_EQ(running.chips[0].text, u"Aktiv"_s);
    EXPECT_EQ(running.chips[1].text, u"1/2 Tourstopps"_s);
    EXPECT_EQ(running.progress, 0.5);

    // The search ignores case and looks at the vehicle's name, its plate and the names of the
    // sites on the tour. Each query matches one of these for one tour only.
    const struct {
        QString query;
        QStringList titles;
    } searches[] = {
        {tag.toUpper() + u" ABROLLER"_s, {tag + u" Abroller"_s}},
        {u"l-ab "_s + tag.toLower(), {tag + u" Kipper"_s}},
        {tag + u" nordBAUSTELLE"_s, {tag + u" Abroller"_s}},
        // blanks count: nothing holds them before the tag
        {u"  "_s + tag, {}},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.query.toStdString());
        route.search(s.query);
        EXPECT_EQ(route.shownTitles(), s.titles);
        // The note about no match appears only with an empty result, and the field has to stay so
        // the text can be changed.
        EXPECT_EQ(route.page()->showsNoMatch(), s.titles.isEmpty());
        EXPECT_TRUE(route.page()->searchField()->isVisible());
    }
    route.search(QString());
    // Without a text all tours are listed, so the shared server may add others to these two.
    EXPECT_GE(route.page()->shownTours().size(), 2);
}

TEST(TourListPage, OpensATourAndTheScaleAndReloadsOnlyAfterTheTour)
{
    const QString tag = unique(u"Tl"_s);
    arrangeTours(tag);
    ToursRoute route;
    route.search(tag);
    ASSERT_EQ(route.page()->shownTours().size(), 2);
    // Row 1 is the older tour, the one with stops.
    const TourModel tour = route.page()->shownTours().at(1);

    route.page()->weighingButton()->click();
    ASSERT_TRUE(waitFor([&] { return route.router->currentLocation() == u"/weighing/new"_s; }));
    // Read only after the scale has opened, so the list's first load is already in the number.
    qsizetype reads = route.tourReads();
    route.router->pop();
    // Waits for pending requests to end; otherwise a late reload would be missed and the
    // comparison would pass by accident.
    ASSERT_TRUE(route.waitIdle());
    EXPECT_EQ(route.tourReads(), reads) << "back from the scale nothing reloads";

    route.page()->list()->tapRow(1);
    ASSERT_TRUE(waitFor([&] { return route.router->currentLocation() == u"/tours/"_s + tour.id; }));
    const RouteState shown = route.router->currentState();
    const TourModel *payload = shown.payloadAs<TourModel>();
    ASSERT_NE(payload, nullptr);
    // The tour goes along as the payload and equals the one in the list, so the detail page starts
    // from the same data.
    EXPECT_EQ(*payload, tour);
    route.router->pop();
    // The number from the scale visit still holds, as nothing was read since. A higher count means
    // that leaving the tour started a reload.
    ASSERT_TRUE(waitFor([&] { return route.tourReads() > reads; }));
    ASSERT_TRUE(route.waitLoaded());
    EXPECT_EQ(route.shownTitles(), (QStringList{tag + u" Kipper"_s, tag + u" Abroller"_s}))
        << "the search stays";
}

TEST(TourListPage, FitsAWideAndANarrowWindow)
{
    AppTheme::apply(*qApp);
    const QString tag = unique(u"Tl"_s);
    arrangeTours(tag);
    for (const int width : {1280, 600}) {
        SCOPED_TRACE(width);
        // The window size is fixed when the fixture is built, so each width gets a new one. The
        // proxy is declared first and thus outlives the route that uses it.
        ToursProxy proxy(TestServer::shared());
        // The scale's page is never opened here, so its repositories are not needed.
        RouteFixture<TourListPage, TourRepository, ContainerRepository, PricingRepository> route(
            {.initialLocation = u"/tours"_s,
             .shellRoutes = {toursRoute(), weighingRoute()},
             .windowSize = QSize(width, 800),
             .clientUrl = proxy.proxy.url()});
        route.listPage()->searchField()->setText(tag);
        settle();
        const QImage image = route.window.grab().toImage();
        if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(u"tour-list-%1.png"_s.arg(width)));
        // the column keeps to 800 and everything stays inside the window
        EXPECT_LE(route.listPage()->searchField()->width(), 800);
        // The field is mapped into the window's coordinates, and contains() asks for the whole
        // rectangle, so a field cut off at one edge fails.
        const QRect search(route.listPage()->searchField()->mapTo(&route.window, QPoint(0, 0)),
                           route.listPage()->searchField()->size());
        EXPECT_TRUE(route.window.rect().contains(search));
        EXPECT_TRUE(route.listPage()->weighingButton()->isVisible());
    }
}
