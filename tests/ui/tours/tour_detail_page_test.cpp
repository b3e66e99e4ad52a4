/*
 * Runs the tour detail page against the shared test server, with a recording proxy that can count
 * requests or answer them itself. Most tests first store a site, a container, a tour and its stop
 * on the server, then read the tour back through the repository and hand it to the page. Clicks
 * are followed by two kinds of checks: what the widgets show, and what the server holds
 * afterwards. Proxy answers have to be set before the page opens, because the price lookup runs
 * without a click.
 */
#include "app/routes.h"
#include "core/config/installation_settings.h"
#include "core/map/map_view.h"
#include "core/widgets/confirm_dialog.h"
#include "features/containers/data/models/container_model.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/tours/data/models/tour_model.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_detail_page.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/tours/presentation/widgets/tour_pricing_card.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"
#include "ui/tours/tours_recording_route.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// An m7 container on the yard.
QJsonObject homeContainer(const QString &identifier)
{
    // No site is passed, so the container starts at the home base; the tests rely on this when
    // they check whether it was moved.
    return containerFormBody({.identifier = identifier, .containerType = ContainerStructureType::m7});
}

ContainerModel storedContainer(const QString &id)
{
    // Reads the record from the server anew, past the page and its repositories, so a check sees
    // what was stored and not what the page believes.
    return ContainerModel::fromRecord(pb::RecordModel(TestServer::shared().getRecord(u"containers"_s, id)));
}

// The tour travels with the path as its payload. That lets a test open the page for a tour the
// server has never stored.
struct TourDetailRoute : ToursRecordingRoute {
    TourDetailPage *openDetail(const TourModel &tour)
    {
        return open<TourDetailPage>(u"/tours/%1"_s.arg(tour.id), tour);
    }
};

} // namespace

TEST(TourDetailPageTest, ATickOffShowsAtOnceAndASecondClickMovesNothingMore)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"TD"_s);
    ConstructionSiteInput values;
    values.nickname = tag;
    // The coordinates give the stop its marker on the map and come back as "51.3,12.4" in the
    // route link.
    values.latitude = 51.3;
    values.longitude = 12.4;
    const QString site =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(values, true)));
    const QString container = idOf(server.createRecord(u"containers"_s, homeContainer(tag)));
    const QString tourId = idOf(server.createRecord(u"tours"_s, tourFormBody({.date = QDate(2190, 2, 3)})));
    server.createRecord(u"tour_steps"_s, tourStepFormBody(tourId, 0,
                                                          {.siteId = site,
                                                           .action = TourStepAction::containerBringen,
                                                           .containerId = container}));
    TourDetailRoute f;
    TourRepository repository(*f.user.client);
    const TourModel tour = await(repository.getById(tourId));
    TourDetailPage *page = f.openDetail(tour);
    ASSERT_EQ(page->checkBoxes().size(), 1);
    EXPECT_EQ(page->progressLine()->text(), u"0 / 1 Tourstopps"_s);
    // Forgets the requests made while the page opened, so the PATCH counts below cover the clicks
    // only.
    f.proxy.clear();

    QCheckBox *check = page->checkBoxes().first();
    check->click();
    // Nothing is awaited between the click and these checks: the page has to show the tick, the
    // badge and the new count before the server has answered.
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(page->badges().first()->property("stepBadge").toString(), u"done"_s);
    EXPECT_EQ(page->progressLine()->text(), u"1 / 1 Tourstopps"_s);
    ASSERT_NE(page->map(), nullptr);
    EXPECT_EQ(page->map()->markers().size(), 2); // the home yard and the stop
    check->click();                              // still running: no second tick-off
    ASSERT_TRUE(waitFor([&] { return check->isEnabled(); }, 15000));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(check->isChecked());
    // One tick-off writes the stop and then moves its container, one PATCH each. Had the second
    // click counted, there would be more requests or the box would be open again.
    EXPECT_EQ(f.requests("PATCH", "tour_steps"), 1);
    EXPECT_EQ(f.requests("PATCH", "containers"), 1);
    // A containerBringen stop leaves the container at the stop's site once it is ticked off.
    EXPECT_EQ(storedContainer(container).currentSiteId, site);

    // the stop's way in the route planner
    const QUrl link = page->routeLinkOf(1);
    // Index 0 is the home yard and index 1 the first stop, so the links are counted like the
    // points of the route and not like the tour's steps.
    EXPECT_EQ(link.path(), u"/maps/dir/"_s);
    EXPECT_EQ(QUrlQuery(link).queryItemValue(u"destination"_s), u"51.3,12.4"_s);
    EXPECT_FALSE(page->routeLinkOf(0).isValid()) << "the home yard opens nothing";
}

TEST(TourDetailPageTest, RoutePlannerLinksWriteTheShortestNumbers)
{
    // Whole numbers keep one decimal, so 0 becomes "0.0" and -33 becomes "-33.0", while 51.3397
    // must come out without trailing digits from its binary form.
    const struct {
        double latitude, longitude;
        const char *destination;
    } cases[] = {{51.3397, 12.3731, "51.3397,12.3731"}, {0, 0, "0.0,0.0"}, {-33, 151.25, "-33.0,151.25"}};
    for (const auto &c : cases) {
        const QUrl link = routePlannerLink(QUrl(u"https://planner.example"_s), c.latitude, c.longitude);
        EXPECT_EQ(link.host(), u"planner.example"_s);
        EXPECT_EQ(QUrlQuery(link).queryItemValue(u"api"_s), u"1"_s);
        EXPECT_EQ(QUrlQuery(link).queryItemValue(u"destination"_s), QString::fromLatin1(c.destination));
    }
}

TEST(TourDetailPageTest, ARefusedDeleteShowsTheServersTextAndThePageStays)
{
    // This tour is built by hand and never created on the server, so its delete is bound to be
    // refused.
    TourModel gone;
    gone.id = u"gonetourdetail1"_s;
    gone.date = QDate(2190, 3, 4);
    TourDetailRoute f;
    TourDetailPage *page = f.openDetail(gone);
    page->deleteButton()->click();
    ConfirmDialog *dialog = nullptr;
    // The dialog appears some time after the click. The condition also stores the pointer, so it
    // is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (dialog = f.window.findChild<ConfirmDialog *>()) != nullptr; }));
    dialog->confirmButton()->click();
    // Waits for both the notice and the button, since the delete is over only when the button can
    // be used again.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->deleteButton()->isEnabled(); }, 15000));
    EXPECT_NE(f.notice(), u"Tour gelöscht"_s);
    EXPECT_EQ(f.top<TourDetailPage>(), page);
    EXPECT_NE(page->mapEmpty(), nullptr); // no stops: nothing on a map
    testsupport::shoot(f.window, u"tour_detail_refused"_s);
}

// What the server refuses after the page is open: the price lookup, and the container move that
// follows a stop already written.
TEST(TourDetailPageTest, AFailedPriceLookupAndAFailedContainerMoveShowTheirErrors)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"TF"_s);
    ConstructionSiteInput values;
    values.nickname = tag;
    values.postalCode = u"12345"_s;
    const QString site =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(values, true)));
    const QString container = idOf(server.createRecord(u"containers"_s, homeContainer(tag)));
    const QString tourId = idOf(server.createRecord(u"tours"_s, tourFormBody({.date = QDate(2190, 2, 5)})));
    const QString stop = idOf(server.createRecord(
        u"tour_steps"_s,
        tourStepFormBody(
            tourId, 0,
            {.siteId = site, .action = TourStepAction::containerBringen, .containerId = container})));
    TourDetailRoute f;
    const TourModel tour = await(TourRepository(*f.user.client).getById(tourId));
    // Only the two listed requests get a made-up answer; for std::nullopt the request goes on to
    // the server. This is why the stop itself can still be written below.
    f.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.path.startsWith("/api/collections/location_prices/"))
            return RecordingProxy::Answer{500,
                                          R"({"code":500,"message":"Preisliste nicht lesbar.","data":{}})"};
        // Limited to PATCH, so containers can still be read while a move is refused.
        if (request.method == "PATCH" && request.path.startsWith("/api/collections/containers/"))
            return RecordingProxy::Answer{400, R"({"code":400,"message":"Container gesperrt.","data":{}})"};
        return std::nullopt;
    });
    TourDetailPage *page = f.openDetail(tour);

    // Looks up the labels on each call, because the card may replace them when the lookup ends.
    const auto cardSays = [&](const QString &text) {
        const auto labels = page->pricingCard()->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](const QLabel *label) { return label->text().contains(text); });
    };
    ASSERT_TRUE(waitFor([&] { return cardSays(u"Preisliste nicht lesbar."_s); }, 15000));
    // A failed lookup must not look like a tour for which no price can be worked out.
    EXPECT_FALSE(cardSays(u"Keine Preisberechnung möglich"_s));

    QCheckBox *check = page->checkBoxes().first();
    check->click();
    ASSERT_TRUE(waitFor([&] { return f.notice().contains(u"Container gesperrt."_s); }, 15000));
    ASSERT_TRUE(waitFor([&] { return check->isEnabled(); }, 15000));
    // the stop is written and stays ticked off; the container stays where it was
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(page->progressLine()->text(), u"1 / 1 Tourstopps"_s);
    // The stop is written before its container is moved, and the failed move does not take it
    // back. Server and page therefore agree on the tick.
    EXPECT_TRUE(
        TourStepModel::fromRecord(pb::RecordModel(server.getRecord(u"tour_steps"_s, stop))).completed);
    EXPECT_TRUE(storedContainer(container).isAtHomebase);
}
