// Which records of a day's read the weighings tab keeps for its query.
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

WeighingRecordModel record(const QString &id, WeighingStatus status, std::optional<QDateTime> weighedIn)
{
    WeighingRecordModel r;
    r.id = id;
    r.status = status;
    r.weightInTime = std::move(weighedIn);
    return r;
}

QStringList ids(const QList<WeighingRecordModel> &records)
{
    QStringList out;
    for (const auto &r : records)
        out.append(r.id);
    return out;
}

} // namespace

TEST(WeighingListQuery, KeepsTheStatusAndTheLocalDayOfTheWeighIn)
{
    const testsupport::ScopedTimeZone berlin("Europe/Berlin");
    const QDate day(2026, 3, 10);
    const QList<WeighingRecordModel> read{
        // 00:30 in Berlin is 23:30 UTC the day before: it belongs to the 10th
        record(u"early"_s, WeighingStatus::completed, QDateTime(QDate(2026, 3, 9), QTime(23, 30), Qt::UTC)),
        record(u"late"_s, WeighingStatus::cancelled, QDateTime(day, QTime(23, 59))),
        record(u"next"_s, WeighingStatus::completed, QDateTime(day.addDays(1), QTime(0, 0))),
        // a record without weigh-in time lies on no day
        record(u"timeless"_s, WeighingStatus::completed, std::nullopt),
    };
    struct Case {
        std::optional<WeighingStatus> status;
        QStringList kept;
    };
    const Case cases[] = {
        {std::nullopt, {u"early"_s, u"late"_s}},
        {WeighingStatus::completed, {u"early"_s}},
        {WeighingStatus::invoiced, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept.join(u',').toStdString());
        EXPECT_EQ(ids(keepOfQuery(read, {.status = c.status, .day = day})), c.kept);
    }
}
