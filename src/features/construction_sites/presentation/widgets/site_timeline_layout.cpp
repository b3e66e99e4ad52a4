/*
 * Turns sites and a moment into pixel positions for the timeline. It keeps the sites with both
 * dates, sorts them by start, fixes the origin and the span, and then measures every bar and the
 * today line from that one origin.
 */
#include "features/construction_sites/presentation/widgets/site_timeline_layout.h"

#include <algorithm>
#include <cmath>

SiteTimelineLayout SiteTimelineLayout::compute(const QList<ConstructionSiteModel> &sites,
                                               const QDateTime &now)
{
    SiteTimelineLayout layout;
    layout.now = now;
    QList<ConstructionSiteModel> kept;
    for (const auto &site : sites)
        if (site.plannedStart && site.plannedEnd)
            kept.append(site);
    if (kept.isEmpty())
        return layout;
    // A stable sort keeps sites with the same start in the order they were given.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return *a.plannedStart < *b.plannedStart; });

    const QDateTime &earliest = *kept.first().plannedStart;
    // A start before now becomes the origin. Otherwise the axis begins 7 days before now, which
    // puts the today line at 7 * 4 = 28 pixels.
    layout.origin = earliest < now ? earliest : now.addSecs(-7 * 86400);
    // The site that starts last need not end last, so all ends are compared.
    QDateTime latestEnd = *kept.first().plannedEnd;
    for (const auto &site : kept)
        latestEnd = std::max(latestEnd, *site.plannedEnd);

    layout.spanDays = wholeDaysBetween(layout.origin, latestEnd) + 30;
    layout.stripWidth = std::max(0, layout.spanDays * kDayWidth);
    layout.todayX = wholeDaysBetween(layout.origin, now) * kDayWidth;

    // A latest end 60 days after the origin gives a span of 90 days, a strip of 360 pixels and 3 +
    // 1 = 4 month cells.
    const int cells = int(std::ceil(layout.spanDays / 30.0)) + 1;
    const QDate firstMonth(layout.origin.date().year(), layout.origin.date().month(), 1);
    for (int i = 0; i < cells; ++i)
        layout.monthStarts.append(firstMonth.addMonths(i));

    for (const auto &site : kept) {
        Bar bar;
        bar.site = site;
        bar.x = wholeDaysBetween(layout.origin, *site.plannedStart) * kDayWidth;
        bar.durationDays = wholeDaysBetween(*site.plannedStart, *site.plannedEnd);
        bar.width = std::max(0, bar.durationDays * kDayWidth);
        layout.bars.append(bar);
    }
    return layout;
}
