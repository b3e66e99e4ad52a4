#pragma once
#include "features/shared/data/models/construction_site_model.h"

#include <QDate>
#include <QDateTime>
#include <QList>

// Where the planning timeline puts everything, in logical pixels, without drawing anything.
// One day is 4 pixels; every day count is whole days cut towards zero.
struct SiteTimelineLayout {
    static constexpr int kDayWidth = 4;
    static constexpr int kCellWidth = 120;
    static constexpr int kRowHeight = 60;
    static constexpr int kNameWidth = 150;

    struct Bar {
        ConstructionSiteModel site;
        int x = 0;
        int width = 0;        // never below 0
        int durationDays = 0; // the label; may be negative
    };

    QDateTime now;
    QDateTime origin;
    int spanDays = 0;   // origin to the latest end, plus 30
    int stripWidth = 0; // spanDays * 4, never below 0
    int todayX = 0;
    QList<QDate> monthStarts; // the header cells, first of each month from the origin's month
    QList<Bar> bars;          // sites with both dates, earliest start first

    // The sites without both planned dates are left out; with none left the layout has no bars.
    static SiteTimelineLayout compute(const QList<ConstructionSiteModel> &sites, const QDateTime &now);
};
