/*
 * Checks the bars that the equipment page's timeline tab draws for a piece in maintenance and one
 * in own use, and that leaving the tab removes the timeline.
 */
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "ui/equipment/equipment_route_fixture.h"

#include <QTabBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

TEST(EquipmentListPage, TheTimelineTabShowsEveryPieceWithItsMaintenanceAndOwnUse)
{
    const QString tag = unique(u"EZ"_s);
    createEquipmentRecord(tag + u"-W"_s, {.status = EquipmentStatus::inWartung});
    const TimelineWindow now = TimelineWindow::current();
    createEquipmentRecord(tag + u"-E"_s, {.status = EquipmentStatus::imEinsatz,
                                          .isAtHomebase = false,
                                          .assignmentStart = now.first.addDays(2)});
    EquipmentRoute f;
    ASSERT_TRUE(f.waitLoaded());
    EquipmentListPage *page = f.listPage();
    page->tabs()->setCurrentIndex(2);
    // Asks the host again on each call, as the view may not exist yet; the cast then gives
    // nullptr, which the wait below tests first.
    auto timeline = [page] { return qobject_cast<WeekTimelineView *>(page->timelineHost()->current()); };
    ASSERT_TRUE(waitFor(
        [&] { return timeline() && timeline()->panel()->face() == StatePanel::Face::Content; }, 20000));
    // Keyed by title, so that rows of other equipment on the shared server don't matter.
    QHash<QString, QList<TimelineBar>> barsOf;
    for (const auto &row : timeline()->grid()->rows())
        barsOf.insert(row.title, row.bars);
    // A bar's end is the day after its last day: in a window ending on 19 April it is 20 April.
    // Neither record has an end date, so both bars run to there.
    const QDate after = now.last.addDays(1);
    EXPECT_EQ(barsOf.value(tag + u"-W"_s),
              (QList<TimelineBar>{{now.first, after, QColor::fromRgba(0xFF9E9E9E), u"Wartung"_s}}));
    EXPECT_EQ(
        barsOf.value(tag + u"-E"_s),
        (QList<TimelineBar>{{now.first.addDays(2), after, QColor::fromRgba(0xFF2196F3), u"Eigeneinsatz"_s}}));
    EXPECT_EQ(timeline()->grid()->dayHeads().first(), u"Mo.\n"_s + now.first.toString(u"dd."_s));

    page->tabs()->setCurrentIndex(0);
    EXPECT_EQ(page->timelineHost()->current(), nullptr);
    EXPECT_TRUE(f.waitIdle());
}
