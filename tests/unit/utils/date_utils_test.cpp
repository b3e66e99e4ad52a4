#include "core/utils/date_utils.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

using namespace Qt::StringLiterals;

namespace
{

// Local time is Berlin here, so that local and UTC readings differ and a DST gap exists.
class DateReading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    QByteArray m_oldTz;
};

struct ReadCase {
    QString text;
    QDate date;
    QTime time;
    Qt::TimeSpec zone;
};

TEST_F(DateReading, ReadsTheServersForms)
{
    const QList<ReadCase> cases{
        {u"2024-05-01T12:30:00Z"_s, {2024, 5, 1}, {12, 30}, Qt::UTC},
        {u"2024-05-01 00:00:00.000Z"_s, {2024, 5, 1}, {0, 0}, Qt::UTC},
        {u"2024-05-01 12:30:45.678Z"_s, {2024, 5, 1}, {12, 30, 45, 678}, Qt::UTC},
        {u"2024-05-01T12:30:00z"_s, {2024, 5, 1}, {12, 30}, Qt::UTC},
        {u"2024-05-01T12:30:00 Z"_s, {2024, 5, 1}, {12, 30}, Qt::UTC},
        // Offsets give the same moment in UTC.
        {u"2024-05-01T12:30:00+02:00"_s, {2024, 5, 1}, {10, 30}, Qt::UTC},
        {u"2024-05-01T12:30:00-0530"_s, {2024, 5, 1}, {18, 0}, Qt::UTC},
        {u"2024-05-01T12:30:00 +02"_s, {2024, 5, 1}, {10, 30}, Qt::UTC},
        {u"2024-05-01T00:30:00+01:00"_s, {2024, 4, 30}, {23, 30}, Qt::UTC},
        // Fractions after a comma; digits beyond the millisecond are dropped.
        {u"2024-05-01T12:30:00,5Z"_s, {2024, 5, 1}, {12, 30, 0, 500}, Qt::UTC},
        {u"2024-05-01T12:30:00.123999Z"_s, {2024, 5, 1}, {12, 30, 0, 123}, Qt::UTC},
        // Separators and colons left out; minutes and seconds optional.
        {u"20240501T123000Z"_s, {2024, 5, 1}, {12, 30}, Qt::UTC},
        {u"2024-05-01T12Z"_s, {2024, 5, 1}, {12, 0}, Qt::UTC},
        {u"2024-05-01T1230"_s, {2024, 5, 1}, {12, 30}, Qt::LocalTime},
        // No zone: the same wall-clock time in local time; a date alone is local midnight.
        {u"2024-05-01T12:30:00"_s, {2024, 5, 1}, {12, 30}, Qt::LocalTime},
        {u"2024-05-01 12:30:00.000"_s, {2024, 5, 1}, {12, 30}, Qt::LocalTime},
        {u"2024-05-01"_s, {2024, 5, 1}, {0, 0}, Qt::LocalTime},
        {u"20240229"_s, {2024, 2, 29}, {0, 0}, Qt::LocalTime},
        // Years of up to six digits, optionally signed; ISO year 0 is 1 BC.
        {u"+002024-05-01T00:00:00Z"_s, {2024, 5, 1}, {0, 0}, Qt::UTC},
        {u"123456-01-02T00:00:00Z"_s, {123456, 1, 2}, {0, 0}, Qt::UTC},
        {u"0000-01-01T00:00:00Z"_s, {-1, 1, 1}, {0, 0}, Qt::UTC},
        // The hour the clocks skip in spring lands after the gap, as on a clock.
        {u"2024-03-31T02:30:00"_s, {2024, 3, 31}, {3, 30}, Qt::LocalTime},
    };
    for (const auto &c : cases) {
        const auto moment = safeParseDateOrNull(c.text);
        ASSERT_TRUE(moment.has_value()) << c.text.toStdString();
        EXPECT_TRUE(moment->isValid()) << c.text.toStdString();
        EXPECT_EQ(moment->timeSpec(), c.zone) << c.text.toStdString();
        EXPECT_EQ(moment->date(), c.date) << c.text.toStdString();
        EXPECT_EQ(moment->time(), c.time) << c.text.toStdString();
        EXPECT_EQ(safeParseDate(c.text), *moment) << c.text.toStdString();
    }
}

TEST_F(DateReading, LocalAndUtcReadingsAreDifferentMoments)
{
    const auto utc = safeParseDate(u"2024-05-01T12:30:00Z"_s);
    const auto local = safeParseDate(u"2024-05-01T12:30:00"_s);
    EXPECT_EQ(local.secsTo(utc), 2 * 3600); // Berlin is two hours ahead in May
}

TEST_F(DateReading, RefusesEverythingElse)
{
    const QStringList unreadable{
        u""_s,
        u"   "_s,
        u"\t\n"_s,
        u" 2024-05-01"_s,
        u"2024-05-01 "_s,
        u"2024-05-01T12:30:00Z\n"_s,
        u"01.05.2024"_s,
        u"2024-5-1"_s,
        u"24-05-01"_s,
        u"1234567-01-01"_s,
        u"2024-05-01t12:30:00"_s,
        u"2024-05-01Z"_s,
        u"2024-05-01T1"_s,
        u"2024-05-01T12:30:00+2"_s,
        u"2024-05-01T12:30:00.Z"_s,
        u"2024-05-01T12:30:00  Z"_s,
        u"2024-13-01"_s,
        u"2023-02-29"_s,
        u"2024-05-01T24:00:00"_s,
        u"2024-05-01T12:60:00"_s,
        u"2024-05-01T12:30:00+24:00"_s,
        u"\uFF12\uFF10\uFF12\uFF14-05-01"_s, // full-width digits
        u"heute"_s,
    };
    for (const auto &text : unreadable) {
        EXPECT_EQ(safeParseDateOrNull(text), std::nullopt) << '"' << text.toStdString() << '"';

        const auto before = QDateTime::currentDateTime();
        const auto now = safeParseDate(text);
        const auto after = QDateTime::currentDateTime();
        EXPECT_EQ(now.timeSpec(), Qt::LocalTime);
        EXPECT_TRUE(before <= now && now <= after) << '"' << text.toStdString() << '"';
    }
}

TEST_F(DateReading, FormatsTheLocalDay)
{
    // 23:30 UTC on 1 May is already 2 May in Berlin.
    EXPECT_EQ(formatDate(QDateTime({2024, 5, 1}, {23, 30}, Qt::UTC)), u"02.05.2024"_s);
    EXPECT_EQ(formatDate(QDateTime({2024, 1, 9}, {8, 0}, Qt::LocalTime)), u"09.01.2024"_s);
    EXPECT_EQ(formatDate(QDateTime()), QString());
}

TEST(IsoDate, WritesYearMonthDay)
{
    EXPECT_EQ(toIsoDate({2024, 5, 1}), u"2024-05-01"_s);
    EXPECT_EQ(toIsoDate({987, 12, 31}), u"0987-12-31"_s);
    EXPECT_EQ(toIsoDate(QDate()), QString());
    // What we write, we read back as local midnight of the same day.
    EXPECT_EQ(safeParseDate(toIsoDate({2024, 2, 29})).date(), QDate(2024, 2, 29));
}

} // namespace
