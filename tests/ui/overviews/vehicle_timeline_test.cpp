/*
 * Checks the four-week vehicle timeline against a shared test server, first as cubit state and
 * then as the tab of the vehicle list page. Helpers write vehicles, sites, tours and stops as
 * records, and a cubit whose client goes through a recording proxy reads them back, so the bars
 * and the number of requests can both be compared. A second cubit talks to a port with no server
 * to show what a failure leaves behind. The page test clicks through tab, next week and reload,
 * and follows when the timeline widget is made and dropped.
 */
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"
#include "features/tours/presentation/widgets/vehicle_timeline_view.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "ui/vehicles/vehicles_route_fixture.h"

#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Gives back the id of the new tour, which addStop needs to tie a stop to it. A tour without stops
// is a valid case and shows up under a general label.
QString createTour(const QString &vehicle, QDate day, TourStatus status = TourStatus::geplant)
{
    return idOf(
        TestServer::shared().createRecord(u"tours"_s, tourFormBody({vehicle, day, status, std::nullopt})));
}

// The index is the stop's place within the tour and does not depend on the order of the calls. All
// stops share one action, so the site is what tells them apart.
void addStop(const QString &tour, const QString &site, int index)
{
    TestServer::shared().createRecord(
        u"tour_steps"_s,
        tourStepFormBody(tour, index,
                         {site, TourStepAction::containerBringen, std::nullopt, false, std::nullopt}));
}

QString createSite(const QString &nickname)
{
    ConstructionSiteInput site;
    site.nickname = nickname;
    return idOf(TestServer::shared().createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));
}

// The result points into rows, which belongs to the caller, so it outlives this function but goes
// stale when rows is filled again by the next call. Without a row of that title the result is
// null.
const TimelineRow *rowTitled(const VehicleTimelineLoaded &loaded, const QString &title,
                             QList<TimelineRow> &rows)
{
    rows = loaded.rows();
    for (const auto &row : rows)
        if (row.title == title)
            return &row;
    return nullptr;
}

// Reduces a row to pairs of day column and label. Columns count from 0 at the window's first day,
// so four weeks end at column 27. A bar that has no span in the window is left out.
QList<QPair<int, QString>> placed(const TimelineRow &row, const TimelineWindow &window)
{
    QList<QPair<int, QString>> bars;
    for (const auto &bar : row.bars)
        if (const auto span = timeline::spanOf(bar.first, bar.end, window))
            bars.append({span->column, bar.label});
    return bars;
}

// Compares the start of the path, so a query string behind "/records" does not keep a request from
// being counted.
int requestsTo(const RecordingProxy &proxy, const QByteArray &collection)
{
    const QByteArray path = QByteArray("/api/collections/") + collection + QByteArray("/records");
    int count = 0;
    for (const auto &request : proxy.requests())
        count += request.path.startsWith(path) ? 1 : 0;
    return count;
}

} // namespace

TEST(VehicleTimeline, ReadsTheWindowsToursWithTheirStopsAndStepsAWeekAtATime)
{
    auto &server = TestServer::shared();
    const QString name = unique(u"Zeitplan"_s);
    const QString vehicle = createVehicleRecord(name).id;
    const QString north = createSite(name + u" Nord"_s);
    const QString south = createSite(name + u" Süd"_s);
    // 10 March 2190 is a Wednesday while the window starts on a Monday, so the tours are placed by
    // window.first and window.last and not by the date given here.
    const TimelineWindow window = TimelineWindow::fourWeeksFrom(QDate(2190, 3, 10));
    const QString first = createTour(vehicle, window.first);
    addStop(first, south, 1);
    addStop(first, north, 0); // the first stop is the one with the lowest place, not the first written
    // This tour has no stops, which is why its bar is expected under "Touren" and not under a
    // site's name. Being completed does not hide it.
    createTour(vehicle, window.last, TourStatus::abgeschlossen);
    createTour(vehicle, window.first.addDays(-1)); // the Sunday before
    createTour(vehicle, window.last.addDays(1));   // the Monday after

    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient user(u"dispatcher"_s, server, proxy.url());
    // Both repositories use the one client that goes through the proxy. The records above were
    // written straight to the server, so they do not add to the proxy's counts.
    auto cubit = std::make_shared<VehicleTimelineCubit>(std::make_shared<VehicleRepository>(*user.client),
                                                        std::make_shared<TourRepository>(*user.client));
    await(cubit->loadTimeline(window));
    const auto *loaded = std::get_if<VehicleTimelineLoaded>(&cubit->state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->window, window);
    EXPECT_EQ(requestsTo(proxy, "tour_steps"), 1); // one read for the stops of every tour
    QList<TimelineRow> rows;
    const TimelineRow *row = rowTitled(*loaded, name, rows);
    ASSERT_NE(row, nullptr);
    using Placed = QList<QPair<int, QString>>;
    // The tours one day outside either edge are missing here, and the label is that of the stop
    // with index 0, although it was written second.
    EXPECT_EQ(placed(*row, window), (Placed{{0, name + u" Nord"_s}, {27, u"Touren"_s}}));

    // Every column drops by 7: the last day moves from 27 to 20, the Monday after from 28 to 21,
    // and the first tour falls out at -7.
    await(cubit->nextWeek());
    // The pointer looks into the cubit's current state, so it has to be fetched again after each
    // step.
    loaded = std::get_if<VehicleTimelineLoaded>(&cubit->state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->window, window.shiftedByWeeks(1));
    row = rowTitled(*loaded, name, rows);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(placed(*row, loaded->window), (Placed{{20, u"Touren"_s}, {21, u"Touren"_s}}));

    // Two steps back from one week ahead end one week before the start. The Sunday tour moves from
    // -1 to 6, the first tour from 0 to 7, and the last one would be at 34, past the end.
    await(cubit->previousWeek());
    await(cubit->previousWeek());
    loaded = std::get_if<VehicleTimelineLoaded>(&cubit->state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->window, window.shiftedByWeeks(-1));
    row = rowTitled(*loaded, name, rows);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(placed(*row, loaded->window), (Placed{{6, u"Touren"_s}, {7, name + u" Nord"_s}}));
    EXPECT_TRUE(waitIdle(*user.client));
}

TEST(VehicleTimeline, StepsOnlyFromALoadedGridAndAFailureIsItsText)
{
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient dead(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto cubit = std::make_shared<VehicleTimelineCubit>(std::make_shared<VehicleRepository>(dead),
                                                        std::make_shared<TourRepository>(dead));
    // A step needs a loaded window to start from. In the initial state, and after the error below,
    // it leaves the state as it is.
    await(cubit->nextWeek());
    EXPECT_TRUE(std::holds_alternative<VehicleTimelineInitial>(cubit->state()));
    await(cubit->loadTimeline(TimelineWindow::current()));
    const auto *error = std::get_if<VehicleTimelineError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"ClientException"_s));
    await(cubit->previousWeek());
    EXPECT_TRUE(std::holds_alternative<VehicleTimelineError>(cubit->state()));
    EXPECT_TRUE(waitIdle(dead));
}

TEST(VehicleListPage, TheTimelineTabMakesAFreshTimelineForThisWeekEachTimeItShows)
{
    VehiclesRoute f;
    ASSERT_TRUE(f.waitLoaded());
    VehicleListPage *page = f.listPage();
    EXPECT_EQ(page->timelineHost()->current(), nullptr);
    page->tabs()->setCurrentIndex(2);
    // Looks the widget up anew on each call, because the host swaps it during the test. The cast
    // turns a null widget into null, so the result can be tested directly.
    auto timeline = [page] { return qobject_cast<WeekTimelineView *>(page->timelineHost()->current()); };
    ASSERT_NE(timeline(), nullptr);
    auto gridShown = [&] { return timeline() && timeline()->panel()->face() == StatePanel::Face::Content; };
    ASSERT_TRUE(waitFor(gridShown, 20000));
    const TimelineWindow now = TimelineWindow::current();
    const QString thisWeek =
        now.first.toString(u"dd.MM.yyyy"_s) + u" - "_s + now.last.toString(u"dd.MM.yyyy"_s);
    EXPECT_EQ(timeline()->rangeText(), thisWeek);

    timeline()->nextButton()->click();
    const auto later = now.shiftedByWeeks(1);
    ASSERT_TRUE(waitFor(
        [&] {
            return gridShown() && timeline()->rangeText().startsWith(later.first.toString(u"dd.MM.yyyy"_s));
        },
        20000));

    // A reload of the list makes the timeline anew, at this week.
    QPointer<QWidget> before = timeline();
    // The timeline stands one week ahead at this point, so seeing this week again shows that a new
    // one was made. The QPointer becomes null when the old widget is deleted, which tells deletion
    // from mere hiding.
    for (QToolButton *button : page->findChild<AppBar *>()->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Aktualisieren"_s)
            button->click();
    ASSERT_TRUE(waitFor([&] { return before.isNull() && gridShown(); }, 20000));
    EXPECT_EQ(timeline()->rangeText(), thisWeek);

    // Leaving the tab empties the host again, though perhaps not within the same call, hence the
    // wait.
    page->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(waitFor([&] { return timeline() == nullptr; }));
    EXPECT_TRUE(f.waitIdle());
}
