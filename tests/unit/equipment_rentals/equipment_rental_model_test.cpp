/*
 * Builds rentals from record JSON through EquipmentRentalModel::fromRecord and checks the values
 * read, the values derived from them and the JSON written back. The two date tests repeat their
 * checks under several time zones, because a rental period is counted in calendar days and its
 * result must not depend on where the program runs. Reading is expected to be lenient: bad dates,
 * unknown enum texts and missing links give fallbacks, not errors. The last test goes the other
 * way, from form values and a status to the request bodies.
 */
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include "support/time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The parse error is not looked at, and text that is no JSON object gives an empty object. A typo
// in a test's JSON therefore shows up as missing values further down, not as a parse failure.
EquipmentRentalModel rentalFrom(const QByteArray &json)
{
    return EquipmentRentalModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}

// A rate of nullopt leaves the key out of the record, while 0.0 is written as a number; the cost
// cases need both forms. The dates go in as plain text, so a test can also pass unreadable ones.
EquipmentRentalModel period(const char *start, const char *end, std::optional<double> rate)
{
    QJsonObject record{{u"start_date"_s, QString::fromLatin1(start)},
                       {u"end_date"_s, QString::fromLatin1(end)}};
    if (rate)
        record.insert(u"daily_rate"_s, *rate);
    return EquipmentRentalModel::fromRecord(pb::RecordModel(record));
}

} // namespace

TEST(EquipmentRentalModel, DaysAndCostOfAPeriod)
{
    // The end day is not counted: 1 to 3 May gives 2 days, and 2 * 45.5 is 91.0. The same day
    // therefore gives 0 days with a cost of 0.0, which is present, not nullopt. A reversed period
    // stops at 0 days and does not go negative. Without a usable rate the 7 days are still
    // counted, but there is no cost.
    const struct {
        const char *start;
        const char *end;
        std::optional<double> rate;
        int days;
        std::optional<double> cost;
    } cases[] = {
        {"2024-05-01 00:00:00.000Z", "2024-05-03 00:00:00.000Z", 45.5, 2, 91.0},
        {"2024-05-01 00:00:00.000Z", "2024-05-01 00:00:00.000Z", 45.5, 0, 0.0},    // same day
        {"2024-01-30 00:00:00.000Z", "2024-02-02 00:00:00.000Z", 10.0, 3, 30.0},   // month end
        {"2024-02-28 00:00:00.000Z", "2024-03-01 00:00:00.000Z", 10.0, 2, 20.0},   // leap day
        {"2025-12-30 00:00:00.000Z", "2026-01-02 00:00:00.000Z", 12.5, 3, 37.5},   // year end
        {"2026-03-28 00:00:00.000Z", "2026-03-30 00:00:00.000Z", 100.0, 2, 200.0}, // clocks go forward
        {"2026-10-24 00:00:00.000Z", "2026-10-26 00:00:00.000Z", 100.0, 2, 200.0}, // clocks go back
        {"2026-03-29", "2026-03-30", 7.0, 1, 7.0},                                 // the short day itself
        {"2024-05-03 00:00:00.000Z", "2024-05-01 00:00:00.000Z", 45.5, 0, 0.0},    // end before start
        {"2024-05-01 00:00:00.000Z", "2024-05-08 00:00:00.000Z", std::nullopt, 7, std::nullopt},
        {"2024-05-01 00:00:00.000Z", "2024-05-08 00:00:00.000Z", 0.0, 7, std::nullopt}, // 0 is no rate
    };
    // The clock changes in the cases are Berlin's. From 28 to 30 March 2026 only 47 hours pass
    // there, so whole days taken from elapsed hours would give 1, not 2. The other zones lie on
    // both sides of UTC, where a midnight moved to the neighbouring date would show.
    for (const char *zone : {"Europe/Berlin", "UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
        testsupport::ScopedTimeZone tz(zone);
        for (const auto &c : cases) {
            const auto rental = period(c.start, c.end, c.rate);
            EXPECT_EQ(rental.durationDays(), c.days) << zone << " " << c.start << " " << c.end;
            // Compared as optionals, so a missing cost and a cost of 0.0 are different results.
            EXPECT_EQ(rental.totalCost(), c.cost) << zone << " " << c.start << " " << c.end;
        }
    }
}

TEST(EquipmentRentalModel, ReadsDatesAsWrittenAndUnreadableOnesAsToday)
{
    for (const char *zone : {"Pacific/Auckland", "America/Los_Angeles"}) {
        testsupport::ScopedTimeZone tz(zone);
        // The text names UTC, but its date part has to be kept. Converted to local time, 23:30 on
        // the 15th would become the 16th in Auckland, and midnight on the 16th would become the
        // 15th in Los Angeles, so each zone catches an error the other one misses.
        const auto rental = period("2026-12-15 23:30:00.000Z", "2026-12-16 00:00:00.000Z", std::nullopt);
        EXPECT_EQ(rental.startDate, QDate(2026, 12, 15)) << zone;
        EXPECT_EQ(rental.endDate, QDate(2026, 12, 16)) << zone;
        // Written back as a bare date, without the time of day that came in.
        EXPECT_EQ(rental.toJson().value(u"start_date"_s), u"2026-12-15"_s) << zone;
    }
    // An empty text, a word, a month 13 and a day-first date all fall back to the current day;
    // none of them leaves an invalid date behind.
    for (const char *text : {"", "morgen", "2026-13-01", "15.12.2026"})
        EXPECT_EQ(period(text, text, std::nullopt).startDate, QDate::currentDate()) << text;
}

TEST(EquipmentRentalModel, ReadsExpansionsAndLinkedDocumentsLeniently)
{
    // The expansion holds equipment as a list with one object, but client and construction site as
    // plain objects. Both shapes have to give the linked record.
    const auto full = rentalFrom(R"({"id":"r1","client":"c1","equipment":"e1","construction_site":"s1",
        "requested_category":"kran","status":"active","daily_rate":80,"street":"Hauptstr. 1","postal_code":"12345",
        "city":"Musterstadt","ortsteil":"","latitude":51.5,"longitude":12.25,"notes":"n","admin_notes":"a",
        "linked_offers":["o1","o2","o3"],
        "expand":{"client":{"id":"c1","name":"Max","company_name":"Bau GmbH","is_company":true},
          "equipment":[{"id":"e1","name":"Kran 1","identifier":"K-1","category":"kran"}],
          "construction_site":{"id":"s1","nickname":"Nord"},
          "linked_offers":[{"id":"o1","document_type":"quotation","title":""},
                           {"id":"o2","document_type":"invoice","line_items_json":"kein json"},
                           {"id":"o3","document_type":"deliveryNote"}]}})");
    // Has to stop the test on failure, because the lines below dereference all three.
    ASSERT_TRUE(full.client && full.equipment && full.constructionSite);
    // With is_company set, the company name is shown and the name "Max" is passed over.
    EXPECT_EQ(full.client->displayName(), u"Bau GmbH"_s);
    EXPECT_EQ(full.equipment->identifier, u"K-1"_s);
    EXPECT_EQ(full.constructionSite->nickname, u"Nord"_s);
    EXPECT_EQ(full.requestedCategory, EquipmentCategory::kran);
    EXPECT_EQ(full.status, RentalStatus::active);
    EXPECT_EQ(full.dailyRate, 80.0);
    // The empty ortsteil leaves no second blank between postal code and city. The bare rental
    // below has "Au" there and gives "S, 1 Au X".
    EXPECT_EQ(full.fullAddress(), u"Hauptstr. 1, 12345 Musterstadt"_s);
    // a document whose lines cannot be read still shows
    ASSERT_EQ(full.linkedOffers.size(), 3);
    EXPECT_EQ(full.linkedOffers.at(1).id, u"o2"_s);
    EXPECT_TRUE(full.hasOffers() && full.hasQuotation() && full.hasInvoice());
    // The expanded documents go back as their ids only, in the order of the record.
    EXPECT_EQ(full.toJson().value(u"linked_offers"_s).toArray(), (QJsonArray{u"o1"_s, u"o2"_s, u"o3"_s}));

    // This record has no id fields for its links, a status and a category that are not recognised,
    // and a linked document that appears in the expansion alone.
    const auto bare = rentalFrom(R"({"id":"r2","status":"Aktiv","requested_category":"Bagger","ortsteil":"Au",
        "postal_code":"1","city":"X","street":"S","expand":{"linked_offers":[{"id":"o3","document_type":"deliveryNote"}]}})");
    EXPECT_FALSE(bare.client || bare.equipment || bare.constructionSite);
    EXPECT_TRUE(bare.clientId.isEmpty() && bare.equipmentId.isEmpty() && bare.constructionSiteId.isEmpty());
    EXPECT_EQ(bare.status, RentalStatus::pending);
    EXPECT_EQ(bare.requestedCategory, EquipmentCategory::sonstiges);
    EXPECT_FALSE(bare.dailyRate.has_value());
    // A missing rate is nullopt in the model but 0 on the wire. As a rate of 0 gives no cost
    // either, writing and rereading the rental does not change its cost.
    EXPECT_EQ(bare.toJson().value(u"daily_rate"_s), 0);
    EXPECT_EQ(bare.fullAddress(), u"S, 1 Au X"_s);
    // A delivery note counts as a linked document, but neither as a quotation nor as an invoice.
    EXPECT_TRUE(bare.hasOffers());
    EXPECT_FALSE(bare.hasQuotation() || bare.hasInvoice());
}

TEST(EquipmentRentalModel, FormAndStatusBodies)
{
    EquipmentRentalFormValues values;
    values.clientId = u"c1"_s;
    values.requestedCategory = EquipmentCategory::ruettelplatte;
    values.startDate = QDate(2026, 3, 28);
    values.endDate = QDate(2026, 4, 4);
    values.dailyRate = 12.5;
    values.street = u"Weg 5"_s;
    values.latitude = 51.1;
    values.longitude = 12.2;
    const auto body = equipmentRentalFormBody(values);
    // Unset values are sent too, some as null such as the construction site and the notes, others
    // as empty text such as ortsteil, so the body has the same keys however little is filled in.
    EXPECT_EQ(body.keys().size(), 14);
    EXPECT_EQ(body.value(u"construction_site"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"requested_category"_s), u"ruettelplatte"_s);
    EXPECT_EQ(body.value(u"start_date"_s), u"2026-03-28"_s);
    EXPECT_EQ(body.value(u"end_date"_s), u"2026-04-04"_s);
    EXPECT_EQ(body.value(u"daily_rate"_s), 12.5);
    EXPECT_EQ(body.value(u"ortsteil"_s), u""_s);
    EXPECT_EQ(body.value(u"notes"_s), QJsonValue(QJsonValue::Null));
    // Saving the form must not touch these three. Status and equipment have their own body,
    // checked below.
    EXPECT_FALSE(body.contains(u"status"_s) || body.contains(u"equipment"_s) ||
                 body.contains(u"linked_offers"_s));

    // The equipment key is sent only when an id is given. Without one it is left out, not sent as
    // null, so a change of status alone says nothing about the machine.
    EXPECT_EQ(rentalStatusBody(RentalStatus::approved, u"e1"_s),
              (QJsonObject{{u"status"_s, u"approved"_s}, {u"equipment"_s, u"e1"_s}}));
    EXPECT_EQ(rentalStatusBody(RentalStatus::completed), (QJsonObject{{u"status"_s, u"completed"_s}}));
}
