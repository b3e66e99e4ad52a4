/*
 * Checks the geometry of the site timeline as computed by `SiteTimelineLayout::compute` from a
 * list of sites and a given "now". The origin is settled first, since bar positions, the today
 * mark, the span and the month cells are measured from it. The expected numbers follow from a
 * scale of 4 units per whole day, so 10 days give a width of 40.
 */
#include "features/construction_sites/presentation/widgets/site_timeline_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// A fixed moment keeps the results independent of the clock. It is not midnight, so offsets from
// it test whole periods of 24 hours rather than calendar dates.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

ConstructionSiteModel site(const QString &id, std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    ConstructionSiteModel s;
    s.id = id;
    s.nickname = id;
    s.plannedStart = std::move(start);
    s.plannedEnd = std::move(end);
    return s;
}
} // namespace

TEST(SiteTimelineLayout, OnlySitesWithBothDatesGetABarEarliestStartFirst)
{
    // The input is out of order and mixed with incomplete sites, so both sorting and dropping have
    // to happen for the two bars to come out right.
    const auto layout = SiteTimelineLayout::compute(
        {
            site(u"late"_s, kNow.addDays(20), kNow.addDays(25)),
            site(u"onlyStart"_s, kNow.addDays(-100), std::nullopt),
            site(u"onlyEnd"_s, std::nullopt, kNow.addDays(100)),
            site(u"early"_s, kNow.addDays(2), kNow.addDays(12)),
        },
        kNow);
    // Must stop the test on a wrong size, as the next lines index the list.
    ASSERT_EQ(layout.bars.size(), 2);
    EXPECT_EQ(layout.bars[0].site.id, u"early"_s);
    EXPECT_EQ(layout.bars[1].site.id, u"late"_s);

    EXPECT_TRUE(SiteTimelineLayout::compute({site(u"x"_s, kNow, std::nullopt)}, kNow).bars.isEmpty());
}

TEST(SiteTimelineLayout, OriginIsAnEarlierStartOrElseAWeekBeforeNow)
{
    struct Case {
        const char *what;
        QDateTime start;
        QDateTime expectedOrigin;
        int barX;
        int todayX;
    };
    // With a start three days ago that start is the origin: bar at 0, today at 3 * 4 = 12. With a
    // start one day ahead the origin lies 7 days back: today at 7 * 4 = 28, bar at 8 * 4 = 32. The
    // last two rows mark the border: a start equal to now keeps the week, one a millisecond
    // earlier becomes the origin, and that millisecond rounds down to 0 days.
    const QList<Case> cases{
        {"start three days ago", kNow.addDays(-3), kNow.addDays(-3), 0, 12},
        {"start exactly 24 h ahead", kNow.addSecs(86400), kNow.addSecs(-7 * 86400), 32, 28},
        {"start now is not earlier than now", kNow, kNow.addSecs(-7 * 86400), 28, 28},
        {"start one millisecond ago", kNow.addMSecs(-1), kNow.addMSecs(-1), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = SiteTimelineLayout::compute({site(u"s"_s, c.start, c.start.addDays(10))}, kNow);
        EXPECT_EQ(layout.origin, c.expectedOrigin);
        ASSERT_EQ(layout.bars.size(), 1);
        EXPECT_EQ(layout.bars[0].x, c.barX);
        EXPECT_EQ(layout.bars[0].width, 40);
        EXPECT_EQ(layout.todayX, c.todayX);
    }
}

TEST(SiteTimelineLayout, SpanAndMonthCellsFollowTheLatestEnd)
{
    // Origin 1 Feb (earlier than now); latest end 11 Apr: 69 days + 30 = 99; ceil(99 / 30) + 1 = 5 cells.
    const QDateTime origin(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC);
    const auto layout = SiteTimelineLayout::compute(
        {site(u"a"_s, origin, origin.addDays(5)), site(u"b"_s, origin.addDays(3), origin.addDays(69))}, kNow);
    EXPECT_EQ(layout.spanDays, 99);
    // 99 days at 4 units each.
    EXPECT_EQ(layout.stripWidth, 396);
    // Cells step by calendar month, not by 30 days, so each begins on the first of its month.
    EXPECT_EQ(layout.monthStarts, (QList<QDate>{QDate(2026, 2, 1), QDate(2026, 3, 1), QDate(2026, 4, 1),
                                                QDate(2026, 5, 1), QDate(2026, 6, 1)}));
    // Exactly 90 days: 3 + 1 cells, the division is not rounded up past a whole month.
    const auto even = SiteTimelineLayout::compute({site(u"a"_s, origin, origin.addDays(60))}, kNow);
    EXPECT_EQ(even.spanDays, 90);
    EXPECT_EQ(even.monthStarts.size(), 4);
}

TEST(SiteTimelineLayout, ShortAndBackwardSitesDrawNoWidthButKeepTheirDayCount)
{
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Noon plus 20 hours falls on the next date but is no full day, so the day count is 0 and the
    // width with it.
    const auto shortSite = SiteTimelineLayout::compute({site(u"s"_s, noon, noon.addSecs(20 * 3600))}, kNow);
    ASSERT_EQ(shortSite.bars.size(), 1);
    EXPECT_EQ(shortSite.bars[0].width, 0);
    EXPECT_EQ(shortSite.bars[0].durationDays, 0);

    // End 60 days before a start 10 days ago: the bar and the whole strip have no width, no month cells.
    const QDateTime start = kNow.addDays(-10);
    // The start, 10 days ago, is the origin, so the latest end lies at -60 and the span is -60 +
    // 30 = -30. Widths stop at 0 while the day counts keep their sign, and the cell count becomes
    // -30 / 30 + 1 = 0.
    const auto backward = SiteTimelineLayout::compute({site(u"b"_s, start, start.addDays(-60))}, kNow);
    ASSERT_EQ(backward.bars.size(), 1);
    EXPECT_EQ(backward.bars[0].width, 0);
    EXPECT_EQ(backward.bars[0].durationDays, -60);
    EXPECT_EQ(backward.spanDays, -30);
    EXPECT_EQ(backward.stripWidth, 0);
    EXPECT_TRUE(backward.monthStarts.isEmpty());
}
