/*
 * Fills, reorders and saves the tour form through a recording proxy, then compares the stops the
 * server holds with the expected ones. The form works on a draft: rows and moves change it, and
 * only a save writes it to the server. Each test first waits until the vehicle list offers its own
 * vehicle, as the lists load after the page opens. A successful save closes the page, while a
 * refused one leaves it open with its draft. The last test measures layout and pixels under the
 * real theme.
 */
#include "app/routes.h"
#include "core/pocketbase/record_model.h"
#include "core/theme/app_theme.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/tours/data/models/tour_model.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_form_page.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/tours/presentation/pages/tour_step_row.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/seed_tours.h"
#include "ui/tours/tours_recording_route.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Asks the server directly as admin and wraps the returned items as records. Only one page of
// results is read, which is enough for the few records a test creates. Without a sort the order is
// left to the server, so callers that compare positions pass order_index.
QList<pb::RecordModel> stored(const QString &collection, const QString &filter, const QString &sort = {})
{
    QUrlQuery query;
    query.addQueryItem(u"filter"_s, filter);
    if (!sort.isEmpty())
        query.addQueryItem(u"sort"_s, sort);
    // The filter holds blanks, quotes and an equals sign, so the query has to be percent-encoded
    // to arrive whole.
    const auto result = TestServer::shared().admin(
        "GET", u"/api/collections/"_s + collection + u"/records?"_s + query.toString(QUrl::FullyEncoded));
    QList<pb::RecordModel> records;
    for (const auto &item : result.object().value(u"items"_s).toArray())
        records.append(pb::RecordModel(item.toObject()));
    return records;
}

// Gives null if the form's field is missing or is not a dropdown.
DropdownFormField *vehicleField(TourFormPage *page)
{
    return qobject_cast<DropdownFormField *>(page->form()->field(u"vehicleId"_s));
}

// Serves as the wait condition for the loaded lists: a value can be chosen sensibly only once its
// item is there.
bool offers(DropdownFormField *field, const QString &id)
{
    const auto items = field->items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const DropdownItem &item) { return item.value == id; });
}

// Returns the site id of each stop in draft order, not the ids of the step records. The same site
// can therefore appear more than once.
QStringList stepIds(TourFormPage *page)
{
    QStringList sites;
    for (const auto &step : page->draft().steps)
        sites.append(step.values.siteId);
    return sites;
}

} // namespace

TEST(TourFormPageTest, ARetryAfterARefusedStopStoresOneTourWithItsStopsOnceAndKeepsTheForm)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"TF"_s);
    const QString vehicle = newVehicle(tag, VehicleType::abroller);
    // The shared tag keeps these sites apart from those of other tests on the same server.
    auto site = [&](const QString &suffix) { return newSite(tag + suffix, u"aktiv"_s); };
    const QString north = site(u" Nord"_s);
    const QString south = site(u" Süd"_s);
    const QString gone = site(u" Weg"_s);

    ToursRecordingRoute f;
    TourFormPage *page = f.open<TourFormPage>(u"/tours/new"_s);
    ASSERT_TRUE(waitFor([&] { return offers(vehicleField(page), vehicle); }, 15000));
    page->form()->setValue(u"vehicleId"_s, vehicle);
    // The rows are asked for again after each added stop, so last() is the new one.
    for (const QString &id : {north, gone, south}) {
        page->addStep();
        page->rows().last()->siteField()->setValue(id);
    }
    page->rows().first()->hoursField()->setValue(u"2,5"_s);
    // Only the last stop gets an action by hand; the other two keep the form's preset, which is
    // checked below as containerBringen.
    page->rows().last()->actionField()->setValue(wireString(TourStepAction::containerHolen));
    // the site goes after the lists were read: the server refuses the second stop
    ASSERT_EQ(server.admin("DELETE", u"/api/collections/construction_sites/records/"_s + gone).status, 204);

    page->save();
    // The notice shows that the save has ended with a message, and the enabled button that a
    // second one can start.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->saveButton()->isEnabled(); }, 15000));
    EXPECT_NE(f.notice(), u"Tour gespeichert"_s);
    EXPECT_EQ(f.top<TourFormPage>(), page);
    // The refused save must leave the draft as it was, including the stop the server did not
    // accept and the hours as they were typed.
    EXPECT_EQ(stepIds(page), (QStringList{north, gone, south}));
    EXPECT_EQ(page->form()->value(u"vehicleId"_s).toString(), vehicle);
    ASSERT_EQ(page->rows().size(), 3);
    EXPECT_EQ(page->rows().first()->hoursField()->text(), u"2,5"_s);

    // The refused stop now uses the same site as the last one. Two stops at one site are valid and
    // stay separate records.
    page->rows().at(1)->siteField()->setValue(south);
    page->save();
    // Leaving the page is the sign of success, so no notice text is needed here.
    ASSERT_TRUE(waitFor([&] { return f.top<TourFormPage>() == nullptr; }, 15000));
    ASSERT_TRUE(f.waitIdle());

    const auto tours = stored(u"tours"_s, u"vehicle = '"_s + vehicle + u"'"_s);
    ASSERT_EQ(tours.size(), 1);
    // Counts the requests of both saves. The second save must go on with the tour the first one
    // created instead of posting another.
    EXPECT_EQ(f.requests("POST", "tours"), 1);
    const auto steps = stored(u"tour_steps"_s, u"tour = '"_s + tours.first().id() + u"'"_s, u"order_index"_s);
    // Three and not four: whatever the first save had written of the stops must not be stored
    // again by the second.
    ASSERT_EQ(steps.size(), 3);
    QStringList written;
    // as stored, not as the model reads them: a stop written without an action would read as the first
    for (const auto &step : steps)
        written.append(u"%1@%2 %3 %4"_s.arg(step.getString(u"site"_s))
                           .arg(step.getInt(u"order_index"_s))
                           .arg(step.getString(u"action"_s))
                           .arg(step.getDouble(u"estimated_hours"_s)));
    // The typed "2,5" is stored as 2.5 and empty hours read as 0. The replaced stop keeps its
    // place in the middle with index 1.
    EXPECT_EQ(written, (QStringList{north + u"@0 containerBringen 2.5"_s, south + u"@1 containerBringen 0"_s,
                                    south + u"@2 containerHolen 0"_s}));
}

// Removing, reordering by the drop slot and by keyboard, and the empty face.
TEST(TourFormPageTest, StopsMoveByDropSlotAndKeyboardAndRemovedStoredStopsAreDeleted)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"TR"_s);
    const QString vehicle = newVehicle(tag, VehicleType::absetzer);
    QStringList sites;
    for (const QString &suffix : {u" A"_s, u" B"_s, u" C"_s})
        sites.append(newSite(tag + suffix, u"geplant"_s));
    const QString tourId = idOf(server.createRecord(
        u"tours"_s,
        tourFormBody({.vehicleId = vehicle, .date = QDate(2190, 1, 2), .status = TourStatus::geplant})));
    QStringList stepRecords;
    // Only the third stop is completed, which makes it possible to follow its tick through the
    // moves and the save.
    for (int i = 0; i < 3; ++i)
        stepRecords.append(idOf(server.createRecord(
            u"tour_steps"_s,
            tourStepFormBody(
                tourId, i,
                {.siteId = sites.at(i), .action = TourStepAction::containerBringen, .completed = i == 2}))));

    ToursRecordingRoute f;
    TourRepository repository(*f.user.client);
    const TourModel tour = await(repository.getById(tourId));
    TourFormPage *page = f.open<TourFormPage>(u"/tours/%1/edit"_s.arg(tourId), tour);
    ASSERT_TRUE(waitFor([&] { return offers(vehicleField(page), vehicle); }, 15000));
    ASSERT_EQ(stepIds(page), sites);

    // A slot is a gap between stops, counted while the moved stop is still in the list. Moving 0
    // to slot 2 puts it before the stop that was at 2, so A B C becomes B A C. With three stops,
    // slot 3 is the end.
    struct Move {
        int from, slot;
        QList<int> order; // of the sites afterwards
    };
    // The moves build on each other, so their order matters. {1, 1} drops a stop where it already
    // lies and changes nothing, and the last move restores A B C for the steps that follow.
    for (const Move &move : {Move{0, 2, {1, 0, 2}}, Move{0, 2, {0, 1, 2}}, Move{2, 0, {2, 0, 1}},
                             Move{1, 1, {2, 0, 1}}, Move{0, 3, {0, 1, 2}}}) {
        page->moveToSlot(move.from, move.slot);
        QStringList expected;
        for (int index : move.order)
            expected.append(sites.at(index));
        EXPECT_EQ(stepIds(page), expected) << move.from << " to slot " << move.slot;
    }
    // keyboard: the last stop moves up, and the focus stays with it
    page->rows().last()->upButton()->setFocus();
    page->rows().last()->upButton()->click();
    EXPECT_EQ(stepIds(page), (QStringList{sites.at(0), sites.at(2), sites.at(1)}));
    // The ends of the list have nowhere to go, so the outer buttons are off.
    EXPECT_FALSE(page->rows().first()->upButton()->isEnabled());
    EXPECT_FALSE(page->rows().last()->downButton()->isEnabled());

    // The order is now A C B, so this takes out A, the first stored record.
    page->removeStep(0); // stored: deleted on save
    page->addStep();     // new, removed again: nothing to delete
    page->removeStep(int(page->rows().size()) - 1);
    page->save();
    ASSERT_TRUE(waitFor([&] { return f.top<TourFormPage>() == nullptr; }, 15000));
    ASSERT_TRUE(f.waitIdle());
    const auto steps = stored(u"tour_steps"_s, u"tour = '"_s + tourId + u"'"_s, u"order_index"_s);
    QStringList written;
    for (const auto &record : steps) {
        const auto step = TourStepModel::fromRecord(record);
        written.append(
            u"%1@%2 %3"_s.arg(step.id).arg(step.orderIndex).arg(step.completed ? u"true"_s : u"false"_s));
    }
    // C and B remain and keep their record ids. They are numbered anew from 0, and C is still
    // completed although it moved from index 2 to 0.
    EXPECT_EQ(written, (QStringList{stepRecords.at(2) + u"@0 true"_s, stepRecords.at(1) + u"@1 false"_s}));
    // The stops that stay are updated in place, and the one added and removed before the save
    // never reaches the server.
    EXPECT_EQ(f.requests("POST", "tour_steps"), 0);
}

// A long tour under the real theme: "Speichern" stays in sight below its shadow while the stops
// scroll, and the hours read as written ("3.0", "2.5") although the field takes a comma.
TEST(TourFormPageTest, SaveStaysBelowAShadowWhileTheStopsScrollAndHoursShowWithAPoint)
{
    // The theme has to be applied before the page is built and measured, since the colours below
    // are compared with its scheme.
    AppTheme::apply(*qApp);
    auto &server = TestServer::shared();
    const QString tag = unique(u"TL"_s);
    const QString vehicle = newVehicle(tag, VehicleType::abroller);
    const QString site = newSite(tag + u" Hafen"_s, u"aktiv"_s);
    const QString tourId = idOf(server.createRecord(
        u"tours"_s,
        tourFormBody({.vehicleId = vehicle, .date = QDate(2190, 3, 4), .status = TourStatus::geplant})));
    // Covers a whole number, a fraction and no hours, which the form shows as "3.0", "2.5" and an
    // empty field. Eight stops are more than fit into a window 800 high.
    const double hours[] = {3, 2.5, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        server.createRecord(u"tour_steps"_s, tourStepFormBody(tourId, i,
                                                              {.siteId = site,
                                                               .action = TourStepAction::containerBringen,
                                                               .estimatedHours = hours[i]}));

    ToursRecordingRoute f;
    f.window.resize(1280, 800);
    TourRepository repository(*f.user.client);
    const TourModel tour = await(repository.getById(tourId));
    TourFormPage *page = f.open<TourFormPage>(u"/tours/%1/edit"_s.arg(tourId), tour);
    ASSERT_TRUE(waitFor([&] { return offers(vehicleField(page), vehicle); }, 15000));
    ASSERT_EQ(page->rows().size(), 8);
    EXPECT_EQ(page->rows().at(0)->hoursField()->text(), u"3.0"_s);
    EXPECT_EQ(page->rows().at(1)->hoursField()->text(), u"2.5"_s);
    EXPECT_EQ(page->rows().at(2)->hoursField()->text(), QString());

    // typed with a comma, shown with a point once the rows are drawn again
    QLineEdit *typed = page->rows().at(2)->hoursField()->lineEdit();
    typed->setFocus();
    // Sends real key presses instead of setting the value, so the draft is shown to follow the
    // typing without a save or a change of focus.
    QTest::keyClicks(typed, u"1,5"_s);
    EXPECT_EQ(page->draft().steps.at(2).values.estimatedHours, std::optional<double>(1.5));
    // The move draws the rows again. The field pointer from before is not used after this; the row
    // is fetched anew at its new place.
    page->moveToSlot(2, 0);
    EXPECT_EQ(page->rows().at(0)->hoursField()->text(), u"1.5"_s);

    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    const ColorScheme &c = AppTheme::scheme();
    for (const int width : {1280, 600}) {
        SCOPED_TRACE(width);
        f.window.resize(width, 800);
        settle();
        // A button inside the scroll area would move away with the stops.
        EXPECT_FALSE(scroll->isAncestorOf(page->saveButton()));
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0); // the stops do not fit: they scroll
        // Everything is mapped into the page's coordinates so it can be compared. QRect::bottom()
        // is top plus height minus one, hence the height() - 1 below.
        const QRect footer(page->footer()->mapTo(page, QPoint(0, 0)), page->footer()->size());
        EXPECT_EQ(footer.bottom(), page->height() - 1);
        // The button fills a column of at most 800 less 40 for the margins: at least 760 on a wide
        // page and 560 on one that is 600 wide.
        EXPECT_GE(page->saveButton()->width(), std::min(page->width(), 800) - 40);
        // Taken before scrolling and compared afterwards, to show that the button does not move by
        // a pixel.
        const QPoint saveAt = page->saveButton()->mapTo(page, QPoint(0, 0));
        EXPECT_GT(saveAt.y(), footer.top());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        EXPECT_TRUE(page->saveButton()->isVisible());
        EXPECT_EQ(page->saveButton()->mapTo(page, QPoint(0, 0)), saveAt);
        // at the end of the form, right above the bar, the surface lies in the bar's shadow
        const QImage image = page->grab().toImage();
        // Two pixels above the bar lie in its shadow, twelve pixels above are clear of it. The
        // positions are widget coordinates, so they fit the image at a device pixel ratio of 1.
        const QColor shaded = image.pixelColor(footer.width() / 2, footer.top() - 2);
        const QColor open = image.pixelColor(footer.width() / 2, footer.top() - 12);
        // Clear of the shadow the colour has to be exactly the surface, whereas in the shadow only
        // darker is asked for, not a certain shade.
        EXPECT_EQ(open.rgb(), c.surface.rgb());
        EXPECT_LT(shaded.lightness(), c.surface.lightness());
        // Pictures are written only if the variable names a folder; the checks above do not depend
        // on it.
        if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            for (const int at : {0, scroll->verticalScrollBar()->maximum()}) {
                scroll->verticalScrollBar()->setValue(at);
                settle();
                f.window.grab().save(dir +
                                     u"/tour_form_%1_%2.png"_s.arg(at == 0 ? u"top"_s : u"end"_s).arg(width));
            }
        }
    }
}
