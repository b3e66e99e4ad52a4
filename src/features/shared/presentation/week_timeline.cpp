/*
 * Computes the four-week window and where a bar lies in it, in calendar days: spanOf cuts the bar
 * to the window and barRect turns the columns into pixels.
 */
#include "features/shared/presentation/week_timeline.h"

#include <algorithm>

TimelineWindow TimelineWindow::fourWeeksFrom(QDate today)
{
    // dayOfWeek runs from 1 for Monday to 7, so a Thursday goes back 1 - 4 = -3 days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {monday, monday.addDays(27)};
}

TimelineWindow TimelineWindow::shiftedByWeeks(int weeks) const
{
    return {first.addDays(7 * weeks), last.addDays(7 * weeks)};
}

namespace timeline
{

std::optional<Span> spanOf(QDate first, QDate end, const TimelineWindow &window)
{
    if (!first.isValid() || !end.isValid())
        return std::nullopt;
    const QDate from = std::max(first, window.first);
    // The window's last day is inclusive but a bar's end is not, hence the extra day. In a window
    // over days 1 to 28, a bar from 26 to 40 gets column 25 and 3 columns.
    const QDate to = std::min(end, window.last.addDays(1));
    if (to <= from)
        return std::nullopt;
    return Span{int(window.first.daysTo(from)), int(from.daysTo(to))};
}

std::optional<QRect> barRect(const TimelineBar &bar, const TimelineWindow &window)
{
    const auto span = spanOf(bar.first, bar.end, window);
    if (!span)
        return std::nullopt;
    // Column 2 with 3 columns gives x = 122 and width = 176.
    return QRect(span->column * dayWidth + barInset, barTop, span->columns * dayWidth - 2 * barInset,
                 barHeight);
}

QColor darkened(const QColor &color)
{
    const QColor hsl = color.toHsl();
    const float lightness = std::clamp(hsl.lightnessF() * 0.5f, 0.f, 1.f);
    // a grey has no hue (-1), which fromHslF takes as achromatic
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF());
}

} // namespace timeline
