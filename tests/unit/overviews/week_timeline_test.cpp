/*
 * Checks the date arithmetic of a week timeline, the place and label colour of its bars, and the
 * rows built from vehicles and their tours. A day is a column counted from the window's first
 * Monday, a bar's end day is not covered, and what lies outside the window is cut off. The sample
 * window contains the start of summer time, and the tests for windows and bars run in Berlin time,
 * so a day counted as 24 hours would show up as a shifted column.
 */
#include "features/shared/presentation/week_timeline.h"
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace timeline;

namespace
{

// Monday 23 March 2026; in Central Europe the clocks go forward on Sunday the 29th.
const TimelineWindow kSpring{QDate(2026, 3, 23), QDate(2026, 4, 19)};

} // namespace

TEST(WeekTimeline, WindowStartsOnTheMondayOfTodaysWeekAndStepsByCalendarWeeks)
{
    // In this zone 29 March 2026 has only 23 hours. Counting elapsed hours instead of calendar
    // days would come out one day short after it.
    testsupport::ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        QDate today;
        TimelineWindow window;
    };
    // The window starts on the Monday on or before today and ends 27 days later. 31 December 2026
    // is a Thursday, so its window runs from Monday 28 December to Sunday 24 January.
    const QList<Case> cases{
        {QDate(2026, 3, 23), kSpring},                                    // a Monday itself
        {QDate(2026, 3, 29), kSpring},                                    // the Sunday of the clock change
        {QDate(2026, 3, 25), kSpring},                                    // a Wednesday
        {QDate(2026, 12, 31), {QDate(2026, 12, 28), QDate(2027, 1, 24)}}, // over the year's end
    };
    for (const auto &c : cases) {
        const auto window = TimelineWindow::fourWeeksFrom(c.today);
        EXPECT_EQ(window, c.window) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(window.dayCount(), 28);
    }
    const auto next = kSpring.shiftedByWeeks(1);
    EXPECT_EQ(next.first, QDate(2026, 3, 30));
    EXPECT_EQ(next.first.dayOfWeek(), 1); // still a Monday after the clock change
    // The whole window is compared, so first and last must both move back.
    EXPECT_EQ(next.shiftedByWeeks(-1), kSpring);
    EXPECT_EQ(kSpring.shiftedByWeeks(-1).first, QDate(2026, 3, 16));
}

TEST(WeekTimeline, BarsLieOverTheirDaysClippedToTheWindow)
{
    testsupport::ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        const char *what;
        QDate first, end;
        // Span holds the first column and the number of columns; no value means that nothing of
        // the bar falls into the window.
        std::optional<Span> span;
    };
    // Columns count from 23 March. A bar from 1 to 26 March keeps the 23rd, 24th and 25th, which
    // is {0, 3}; one from 17 April to 1 June starts in column 25 and is cut at 28, which leaves 3.
    // An empty or reversed range and an invalid first day give no span.
    const QList<Case> cases{
        {"on the first day", QDate(2026, 3, 23), QDate(2026, 3, 24), Span{0, 1}},
        {"on the last day", QDate(2026, 4, 19), QDate(2026, 4, 20), Span{27, 1}},
        {"Wednesday of the first week", QDate(2026, 3, 25), QDate(2026, 3, 26), Span{2, 1}},
        {"the day of the clock change", QDate(2026, 3, 29), QDate(2026, 3, 30), Span{6, 1}},
        {"the day after it", QDate(2026, 3, 30), QDate(2026, 3, 31), Span{7, 1}},
        {"Monday to Wednesday covers two days", QDate(2026, 4, 6), QDate(2026, 4, 8), Span{14, 2}},
        {"begun before, ends inside", QDate(2026, 3, 1), QDate(2026, 3, 26), Span{0, 3}},
        {"runs past the end", QDate(2026, 4, 17), QDate(2026, 6, 1), Span{25, 3}},
        {"covers the whole window", QDate(2026, 3, 23), QDate(2026, 4, 20), Span{0, 28}},
        {"the day before the window", QDate(2026, 3, 22), QDate(2026, 3, 23), std::nullopt},
        {"the day after the window", QDate(2026, 4, 20), QDate(2026, 4, 21), std::nullopt},
        {"end on its first day", QDate(2026, 4, 1), QDate(2026, 4, 1), std::nullopt},
        {"end before its first day", QDate(2026, 4, 2), QDate(2026, 4, 1), std::nullopt},
        {"no first day", QDate(), QDate(2026, 4, 1), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spanOf(c.first, c.end, kSpring), c.span) << c.what;

    // 2 pixels free at both outer edges of the covered columns
    EXPECT_EQ(barRect({QDate(2026, 3, 23), QDate(2026, 3, 24), Qt::blue, {}}, kSpring), QRect(2, 8, 56, 32));
    // A column is 60 pixels wide, so column 27 starts at 1620 and the bar at 1622, with 60 − 2 × 2
    // = 56 pixels of width.
    EXPECT_EQ(barRect({QDate(2026, 4, 19), QDate(2026, 4, 20), Qt::blue, {}}, kSpring),
              QRect(27 * 60 + 2, 8, 56, 32));
    // Two columns make one unbroken bar: 2 × 60 − 4 = 116 pixels, with no gap at the inner column
    // edge.
    EXPECT_EQ(barRect({QDate(2026, 4, 6), QDate(2026, 4, 8), Qt::blue, {}}, kSpring),
              QRect(14 * 60 + 2, 8, 116, 32));
}

TEST(WeekTimeline, LabelsAreTheBarColourAtHalfItsLightness)
{
    const QColor blue = QColor::fromRgba(0xFF2196F3);
    const QColor darkBlue = darkened(blue);
    // Only the lightness may change, while hue and saturation stay. The tolerance leaves room for
    // rounding between RGB and HSL.
    EXPECT_NEAR(darkBlue.lightnessF(), blue.lightnessF() * 0.5, 0.01);
    EXPECT_NEAR(darkBlue.hslHueF(), blue.hslHueF(), 0.01);
    EXPECT_NEAR(darkBlue.hslSaturationF(), blue.hslSaturationF(), 0.01);
    const QColor grey = darkened(QColor::fromRgba(0xFF9E9E9E)); // no hue: stays a grey
    // A grey has no hue to compare, so equal channels are checked in its place.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_NEAR(grey.lightnessF(), QColor::fromRgba(0xFF9E9E9E).lightnessF() * 0.5, 0.01);
}

TEST(VehicleTimeline, EachTourIsABarOnItsDayNamedAfterItsFirstStopsSite)
{
    VehicleModel truck;
    truck.id = u"v1"_s;
    truck.nickname = u"MAN 1"_s;
    truck.type = VehicleType::absetzer;
    VehicleModel idle = truck;
    idle.id = u"v2"_s;
    // A tour with a site gets a second stop named Zweite, which must not turn up in any label.
    // Without a site no steps are set.
    auto tour = [](QString vehicleId, QDate day, TourStatus status, std::optional<QString> firstSite) {
        TourModel t;
        t.vehicleId = std::move(vehicleId);
        t.date = day;
        t.status = status;
        if (firstSite.has_value()) {
            TourStepModel first;
            first.siteName = firstSite;
            TourStepModel second;
            second.siteName = u"Zweite"_s;
            t.steps = {first, second};
        }
        return t;
    };
    const QDate monday(2026, 3, 23);
    // The second tour has no stops and the third a first stop with an empty name; both fall back
    // to the label Touren. The fourth belongs to a vehicle that is not in the list.
    VehicleTimelineLoaded loaded{{truck, idle},
                                 {tour(u"v1"_s, monday, TourStatus::geplant, u"Nord"_s),
                                  tour(u"v1"_s, monday, TourStatus::aktiv, std::nullopt),
                                  tour(u"v1"_s, monday.addDays(2), TourStatus::abgeschlossen, u""_s),
                                  tour(u"elsewhere"_s, monday, TourStatus::geplant, std::nullopt)},
                                 kSpring};
    const auto rows = loaded.rows();
    // Rows follow the vehicles: v2 gets one without having tours, and the tour of the unknown
    // vehicle adds none.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, u"MAN 1"_s);
    EXPECT_EQ(rows[0].subtitle, u"Absetzer"_s);
    // A tour lasts one day, so its bar ends on the next. The colour follows the status: geplant,
    // aktiv and abgeschlossen in this order.
    const QList<TimelineBar> expected{
        {monday, monday.addDays(1), QColor::fromRgba(0xFF2196F3), u"Nord"_s},
        {monday, monday.addDays(1), QColor::fromRgba(0xFF4CAF50), u"Touren"_s}, // later in the list: on top
        {monday.addDays(2), monday.addDays(3), QColor::fromRgba(0xFF9E9E9E), u"Touren"_s},
    };
    EXPECT_EQ(rows[0].bars, expected);
    EXPECT_TRUE(rows[1].bars.isEmpty());
    EXPECT_EQ(loaded.dayCount(), 28);
}
