#pragma once
// The four-week planning grids of vehicles and equipment: the window, where a bar lies in it and
// how it is coloured. Nothing here draws.
#include <QColor>
#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// Four weeks of calendar days from a Monday. Steps are calendar days, so every column is one
// day and the first stays a Monday across a change of daylight-saving time.
struct TimelineWindow {
    QDate first; // a Monday
    QDate last;  // first + 27, a Sunday

    // The window whose first day is the Monday of today's week.
    static TimelineWindow fourWeeksFrom(QDate today);
    static TimelineWindow current() { return fourWeeksFrom(QDate::currentDate()); }
    TimelineWindow shiftedByWeeks(int weeks) const;
    int dayCount() const { return int(first.daysTo(last)) + 1; }

    bool operator==(const TimelineWindow &) const = default;
};

// One bar: it covers first up to the day before end.
struct TimelineBar {
    QDate first;
    QDate end;
    QColor color;
    QString label;

    bool operator==(const TimelineBar &) const = default;
};

// One row of a grid: its name cell and its bars, drawn in list order (a later one on top).
struct TimelineRow {
    QString title;
    QString subtitle;
    QList<TimelineBar> bars;

    bool operator==(const TimelineRow &) const = default;
};

namespace timeline
{
constexpr int dayWidth = 60;
constexpr int nameWidth = 140;
constexpr int headHeight = 60;
constexpr int rowHeight = 48;
constexpr int barTop = 8;
constexpr int barHeight = 32;
constexpr int barInset = 2;

// The first column and the number of columns a bar covers inside the window; none when nothing
// of it lies inside (also when its end is not after its first day).
struct Span {
    int column = 0;
    int columns = 0;
    bool operator==(const Span &) const = default;
};
std::optional<Span> spanOf(QDate first, QDate end, const TimelineWindow &window);
// Where the bar lies in its row of the day area (x from the first column's left edge).
std::optional<QRect> barRect(const TimelineBar &bar, const TimelineWindow &window);
// The label colour: the bar colour with its HSL lightness halved.
QColor darkened(const QColor &color);
} // namespace timeline
