/*
 * Checks how equipment is read from a PocketBase record and which JSON it is written as. Reading
 * is lenient and falls back field by field, while writing uses one fixed form, so several stored
 * spellings end as the same output. The status test closes the circle by reading back what was
 * written.
 */
#include "features/equipment/data/models/equipment_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// A text that is no valid JSON turns into an empty object, so it would be read as equipment with
// nothing but defaults.
EquipmentModel equipmentFrom(const QByteArray &json)
{
    return EquipmentModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}
} // namespace

TEST(EquipmentModel, StatusIsReadFromBothSpellingsAndWrittenInOne)
{
    // The two compound states are known in snake case and in camel case, the others in one
    // spelling. Nothing beyond that is folded: "IM_EINSATZ" and "Vermietet" differ just in case
    // and still fall back to verfuegbar, as do blank and unknown texts.
    const struct {
        const char *stored;
        EquipmentStatus status;
    } reads[] = {
        {"verfuegbar", EquipmentStatus::verfuegbar}, {"im_einsatz", EquipmentStatus::imEinsatz},
        {"imEinsatz", EquipmentStatus::imEinsatz},   {"vermietet", EquipmentStatus::vermietet},
        {"in_wartung", EquipmentStatus::inWartung},  {"inWartung", EquipmentStatus::inWartung},
        {"IM_EINSATZ", EquipmentStatus::verfuegbar}, {"Vermietet", EquipmentStatus::verfuegbar},
        {"", EquipmentStatus::verfuegbar},           {"defekt", EquipmentStatus::verfuegbar},
    };
    for (const auto &r : reads)
        EXPECT_EQ(equipmentFrom(QByteArray(R"({"status":")") + r.stored + "\"}").status, r.status)
            << r.stored;
    // A missing key is a case of its own, since the loop above puts some text into each record.
    EXPECT_EQ(equipmentFrom("{}").status, EquipmentStatus::verfuegbar);

    // The written form is the snake case one, so a record stored as "imEinsatz" changes its
    // spelling the next time it is saved.
    const struct {
        EquipmentStatus status;
        const char16_t *written;
    } writes[] = {
        {EquipmentStatus::verfuegbar, u"verfuegbar"},
        {EquipmentStatus::imEinsatz, u"im_einsatz"},
        {EquipmentStatus::vermietet, u"vermietet"},
        {EquipmentStatus::inWartung, u"in_wartung"},
    };
    for (const auto &w : writes) {
        EquipmentModel item;
        item.status = w.status;
        const auto wire = item.toJson().value(u"status"_s).toString();
        EXPECT_EQ(wire, QString::fromUtf16(w.written));
        // what is written reads back as the same status
        EXPECT_EQ(equipmentFrom(QByteArray(R"({"status":")") + wire.toUtf8() + "\"}").status, w.status);
    }
}

TEST(EquipmentModel, ReadsLeniently)
{
    // Zero means that no rate is set, the same as a missing key, null or a text. A negative number
    // is not zero and is kept as it is: -12 stays -12.
    const struct {
        const char *json;
        std::optional<double> rate;
    } rates[] = {
        {R"({"daily_rental_rate":0})", std::nullopt},    {"{}", std::nullopt},
        {R"({"daily_rental_rate":null})", std::nullopt}, {R"({"daily_rental_rate":"viel"})", std::nullopt},
        {R"({"daily_rental_rate":89.5})", 89.5},         {R"({"daily_rental_rate":-12})", -12.0},
    };
    for (const auto &r : rates)
        EXPECT_EQ(equipmentFrom(r.json).dailyRentalRate, r.rate) << r.json;

    // Categories match exactly and otherwise become sonstiges, so "Bagger" with a capital is not
    // recognised.
    const struct {
        const char *stored;
        EquipmentCategory category;
    } categories[] = {
        {"bagger", EquipmentCategory::bagger},
        {"ruettelplatte", EquipmentCategory::ruettelplatte},
        {"Bagger", EquipmentCategory::sonstiges},
        {"", EquipmentCategory::sonstiges},
    };
    for (const auto &c : categories)
        EXPECT_EQ(equipmentFrom(QByteArray(R"({"category":")") + c.stored + "\"}").category, c.category)
            << c.stored;

    // Flags that are present are taken over, and is_rentable, which is absent, reads as false. The
    // end date has a day-first form that is not understood, so it counts as no date.
    const auto atYard = equipmentFrom(R"({"id":"e1","current_site":"","is_at_homebase":true,
        "assignment_start":"","assignment_end":"31.12.2026","created":"kaputt"})");
    EXPECT_EQ(atYard.currentSiteId, QString());
    EXPECT_FALSE(atYard.currentSite.has_value());
    EXPECT_TRUE(atYard.isAtHomebase);
    EXPECT_FALSE(atYard.isRentable);
    EXPECT_FALSE(atYard.assignmentStart.has_value());
    EXPECT_FALSE(atYard.assignmentEnd.has_value());
    // An unreadable created stamp is replaced by the current time, unlike the assignment dates,
    // which stay empty. The five seconds cover the run time of the test.
    EXPECT_LE(std::abs(atYard.created.secsTo(QDateTime::currentDateTime())), 5);

    const auto onSite = equipmentFrom(R"({"current_site":"s1","is_rentable":true,
        "assignment_start":"2026-05-01 00:00:00.000Z","expand":{"current_site":{"id":"s1","nickname":"Kanalbau"}}})");
    EXPECT_EQ(onSite.currentSiteId, u"s1"_s);
    ASSERT_TRUE(onSite.currentSite.has_value());
    EXPECT_EQ(onSite.currentSite->nickname, u"Kanalbau"_s);
    EXPECT_FALSE(onSite.isAtHomebase);
    // The model keeps the assignment start as a point in time in UTC; it is cut to a plain day
    // when written.
    EXPECT_EQ(onSite.assignmentStart, QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC));
    // a site that was not expanded is only an id
    EXPECT_FALSE(equipmentFrom(R"({"current_site":"s1"})").currentSite.has_value());
}

TEST(EquipmentModel, JsonFormHasElevenKeysWithDatesAsDaysAndNoRateAsZero)
{
    // The input mixes forms on purpose: a camel case status, a rate of 0, an empty end date and a
    // start with a time part.
    const auto item =
        equipmentFrom(R"({"id":"e1","name":"Walze BW 120","category":"walze","identifier":"G-07",
        "status":"imEinsatz","is_rentable":false,"daily_rental_rate":0,"current_site":"s1","is_at_homebase":false,
        "assignment_start":"2026-05-01 00:00:00.000Z","assignment_end":"","notes":"Tank voll"})");
    // The whole object is compared, so an extra key such as the id would fail too. The rate was
    // read as none and returns as 0, the empty end date returns as null, and the start keeps just
    // its day.
    EXPECT_EQ(item.toJson(), (QJsonObject{
                                 {u"name"_s, u"Walze BW 120"_s},
                                 {u"category"_s, u"walze"_s},
                                 {u"identifier"_s, u"G-07"_s},
                                 {u"status"_s, u"im_einsatz"_s},
                                 {u"is_rentable"_s, false},
                                 {u"daily_rental_rate"_s, 0},
                                 {u"current_site"_s, u"s1"_s},
                                 {u"is_at_homebase"_s, false},
                                 {u"assignment_start"_s, u"2026-05-01"_s},
                                 {u"assignment_end"_s, QJsonValue::Null},
                                 {u"notes"_s, u"Tank voll"_s},
                             }));
    // A copy with a rate set, to show that a real rate is written unchanged and 0 stands for its
    // absence.
    auto rented = item;
    rented.dailyRentalRate = 120.5;
    EXPECT_EQ(rented.toJson().value(u"daily_rental_rate"_s), 120.5);
}
