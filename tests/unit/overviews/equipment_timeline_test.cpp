/*
 * Checks which bars a machine gets on a four-week timeline for its own use, its maintenance and
 * its rentals. Each case puts one machine and a list of rentals into EquipmentTimelineLoaded and
 * compares the bars that rows() returns. The order of the bars is part of the comparison, since a
 * later bar lies on top of an earlier one.
 */
#include "features/equipment_rentals/presentation/cubits/equipment_timeline_cubit.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace equipment_timeline;

namespace
{

const TimelineWindow kWindow{QDate(2026, 3, 23), QDate(2026, 4, 19)};
// A bar's end is the first day it no longer covers, so a bar that reaches the right edge ends on
// 20 April, one day after the window's last day.
const QDate kAfter = kWindow.last.addDays(1);

// Without arguments the machine is in use away from the home yard, with no dates and no site.
EquipmentModel item(std::optional<QDate> start = {}, std::optional<QDate> end = {}, bool atHome = false,
                    EquipmentStatus status = EquipmentStatus::imEinsatz, std::optional<QString> site = {})
{
    EquipmentModel e;
    e.id = u"e1"_s;
    e.identifier = u"BG-01"_s;
    e.category = EquipmentCategory::bagger;
    e.status = status;
    e.isAtHomebase = atHome;
    // Midnight is given in UTC and not in the zone of the computer running the test, so the stored
    // moment is the same everywhere.
    if (start)
        e.assignmentStart = QDateTime(*start, QTime(0, 0), QTimeZone::utc());
    if (end)
        e.assignmentEnd = QDateTime(*end, QTime(0, 0), QTimeZone::utc());
    if (site) {
        ConstructionSiteModel s;
        s.nickname = *site;
        e.currentSite = s;
    }
    return e;
}

EquipmentRentalModel rental(QString equipmentId, QDate start, QDate end, std::optional<QString> client = {})
{
    EquipmentRentalModel r;
    r.equipmentId = std::move(equipmentId);
    r.startDate = start;
    r.endDate = end;
    if (client) {
        ClientModel c;
        c.name = *client;
        r.client = c;
    }
    return r;
}

} // namespace

TEST(EquipmentTimeline, OwnUseMaintenanceAndRentalsInThatOrder)
{
    // Monday 6 April lies 14 days after the window's first day, 23 March, and so falls in column
    // 14, counted from 0.
    const QDate monday(2026, 4, 6), wednesday(2026, 4, 8);
    struct Case {
        const char *what;
        EquipmentModel equipment;
        QList<EquipmentRentalModel> rentals;
        QList<TimelineBar> bars;
    };
    // The maintenance case has no dates at all, so its bar fills the window from 23 March up to
    // kAfter. The rental follows it in the list.
    const QList<Case> cases{
        {"own use on a site until its end",
         item(monday, wednesday, false, EquipmentStatus::imEinsatz, u"Nord"_s),
         {},
         {{monday, wednesday, ownUse, u"Nord"_s}}},
        {"own use without an end runs to the right edge, without a site it is named so",
         item(monday),
         {},
         {{monday, kAfter, ownUse, u"Eigeneinsatz"_s}}},
        {"at the home yard no own use, whatever its dates", item(monday, wednesday, true), {}, {}},
        {"in maintenance with a rental: the rental lies on top",
         item({}, {}, true, EquipmentStatus::inWartung),
         {rental(u"e1"_s, monday, wednesday, u"Erika Muster"_s)},
         {{kWindow.first, kAfter, maintenance, u"Wartung"_s},
          {monday, wednesday, rented, u"Erika Muster"_s}}},
        {"a rental without its client, and one of another machine or of none",
         item({}, {}, true, EquipmentStatus::vermietet),
         {rental(u"e1"_s, monday, wednesday), rental(u"e2"_s, monday, wednesday),
          rental({}, monday, wednesday)},
         {{monday, wednesday, rented, u"Fremdvermietung"_s}}},
    };
    for (const auto &c : cases) {
        // The rentals go in unfiltered; rows() itself has to leave out those of e2 and of no
        // machine.
        const EquipmentTimelineLoaded loaded{{c.equipment}, c.rentals, kWindow};
        const auto rows = loaded.rows();
        // rows[0] is read next, so a missing row has to end the test here.
        ASSERT_EQ(rows.size(), 1) << c.what;
        EXPECT_EQ(rows[0].title, u"BG-01"_s);
        EXPECT_EQ(rows[0].subtitle, displayName(EquipmentCategory::bagger));
        EXPECT_EQ(rows[0].bars, c.bars) << c.what;
    }
    // A rental from Monday to Wednesday covers two columns; one that starts and ends on one day none.
    EXPECT_EQ(timeline::spanOf(monday, wednesday, kWindow), (timeline::Span{14, 2}));
    EXPECT_EQ(timeline::spanOf(monday, monday, kWindow), std::nullopt);
}
