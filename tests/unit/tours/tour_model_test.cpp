/*
 * Checks how tour stops and whole tours are read from JSON records and written back as JSON. A
 * literal passes through recordOf into a record, then through fromRecord into a model whose
 * fields, derived texts and toJson output are compared. Stops are not read from the tour's record:
 * they are built separately and handed to TourModel::fromRecord as a second argument. Much of the
 * checking concerns lenient reading, where an unknown word or a missing value must give a fixed
 * default or an empty optional. The last test covers the bodies built from form values, which must
 * carry explicit nulls.
 */
#include "features/tours/data/models/tour_model.h"

#include "support/time_zone.h"
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

pb::RecordModel recordOf(const QByteArray &json)
{
    // A malformed literal gives a null document, whose object() is empty. A typo in a test's JSON
    // therefore shows up as default values in the model, not as a parse error.
    return pb::RecordModel(QJsonDocument::fromJson(json).object());
}

TourStepModel stepFrom(const QByteArray &json)
{
    return TourStepModel::fromRecord(recordOf(json));
}

// Everything but the tick keeps its default, which is enough for counting completed stops and
// working out progress.
TourStepModel ticked(bool completed)
{
    TourStepModel step;
    step.completed = completed;
    return step;
}

} // namespace

TEST(TourStepModel, ReadsExpansionsLeniently)
{
    // The expanded site comes as a one-element array and the container as a plain object. Both
    // shapes must be read, so each is used once here.
    const auto full =
        stepFrom(R"({"id":"s1","tour":"t1","site":"b1","action":"containerHolen","container":"c1",
        "order_index":2,"completed":true,"estimated_hours":2.5,
        "expand":{"site":[{"id":"b1","nickname":"Nord","city":"Musterstadt","postal_code":"12345","ortsteil":"Au",
        "latitude":51.3,"longitude":12.4}],"container":{"id":"c1","identifier":"C-7","container_type":"c15"}}})");
    EXPECT_EQ(full.siteName, u"Nord"_s);
    EXPECT_EQ(full.siteCity, u"Musterstadt"_s);
    EXPECT_EQ(full.sitePostalCode, u"12345"_s);
    EXPECT_EQ(full.siteOrtsteil, u"Au"_s);
    EXPECT_EQ(full.siteLatitude, 51.3);
    EXPECT_EQ(full.siteLongitude, 12.4);
    EXPECT_EQ(full.action, TourStepAction::containerHolen);
    EXPECT_EQ(full.containerIdentifier, u"C-7"_s);
    EXPECT_EQ(full.containerType, ContainerStructureType::c15);
    EXPECT_EQ(full.orderIndex, 2);
    EXPECT_TRUE(full.completed);
    EXPECT_EQ(full.estimatedHours, 2.5);
    // Pricing data needs a non-empty postal code and a container type. The stops below each lack
    // at least one of them: bare has neither, sparse has a type but no postal code, noType has a
    // postal code but an empty type.
    EXPECT_TRUE(full.hasPricingData());

    // as a write answers: ids kept, no details
    const auto bare = stepFrom(R"({"id":"s1","tour":"t1","site":"b1","action":"zz","container":"c1"})");
    EXPECT_EQ(bare.siteId, u"b1"_s);
    EXPECT_EQ(bare.containerId, u"c1"_s);
    // Optionals joined with || test presence, not content, so a site name that was present but
    // empty would fail here. That keeps "no details" apart from the sparse stop below, whose
    // fields are present with empty or zero values.
    EXPECT_FALSE(bare.siteName || bare.siteCity || bare.sitePostalCode || bare.siteOrtsteil);
    EXPECT_FALSE(bare.siteLatitude || bare.siteLongitude);
    EXPECT_FALSE(bare.containerIdentifier || bare.containerType);
    // The unknown word "zz" falls back to containerBringen, and the read still succeeds.
    EXPECT_EQ(bare.action, TourStepAction::containerBringen);
    EXPECT_FALSE(bare.estimatedHours.has_value());
    EXPECT_FALSE(bare.hasPricingData());

    // a site without a position lies at 0/0; a container without identifier has an empty one
    const auto sparse =
        stepFrom(R"({"expand":{"site":{"id":"b1"},"container":{"id":"c1","container_type":"x9"}}})");
    // An empty optional never equals a QString, so this demands a value that is present, while a
    // null and an empty QString compare equal.
    EXPECT_EQ(sparse.siteName, QString());
    EXPECT_EQ(sparse.sitePostalCode, QString());
    EXPECT_EQ(sparse.siteLatitude, 0.0);
    EXPECT_EQ(sparse.siteLongitude, 0.0);
    EXPECT_EQ(sparse.containerIdentifier, QString());
    // An unknown type such as "x9" reads as m7, whereas the empty type in the next stop gives no
    // type at all.
    EXPECT_EQ(sparse.containerType, ContainerStructureType::m7);
    EXPECT_FALSE(sparse.hasPricingData()); // empty postal code

    const auto noType =
        stepFrom(R"({"expand":{"site":{"postal_code":"12345"},"container":{"container_type":""}}})");
    EXPECT_FALSE(noType.containerType.has_value());
    EXPECT_FALSE(noType.hasPricingData());
}

TEST(TourStepModel, EstimatedHoursAboveZeroOnly)
{
    // Zero, negative, null and missing hours all read as no estimate, so code using the field
    // never meets a value of 0 or less from a record.
    const struct {
        const char *json;
        std::optional<double> hours;
    } cases[] = {
        {R"({"estimated_hours":0})", std::nullopt},
        {R"({"estimated_hours":-1})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"estimated_hours":null})", std::nullopt},
        {R"({"estimated_hours":0.25})", 0.25},
        {R"({"estimated_hours":3})", 3.0},
    };
    for (const auto &c : cases) {
        const auto step = stepFrom(c.json);
        EXPECT_EQ(step.estimatedHours, c.hours) << c.json;
        EXPECT_EQ(step.toJson().value(u"estimated_hours"_s).toDouble(), c.hours.value_or(0)) << c.json;
    }
}

TEST(TourStepModel, ActionDescriptionNamesContainerAndSite)
{
    // A missing container or site is replaced by the general word "Container" or "Baustelle". The
    // action decides the wording too: "zu ... bringen" for one, "von ... holen" for the other.
    const struct {
        TourStepAction action;
        std::optional<QString> container;
        std::optional<QString> site;
        const char *text;
    } cases[] = {
        {TourStepAction::containerBringen, u"C-7"_s, u"Nord"_s, "C-7 zu Nord bringen"},
        {TourStepAction::containerHolen, u"C-7"_s, u"Nord"_s, "C-7 von Nord holen"},
        {TourStepAction::containerBringen, std::nullopt, std::nullopt, "Container zu Baustelle bringen"},
        {TourStepAction::containerHolen, std::nullopt, u"Nord"_s, "Container von Nord holen"},
        // present but empty is used as it comes
        {TourStepAction::containerBringen, u""_s, u""_s, " zu  bringen"},
    };
    for (const auto &c : cases) {
        TourStepModel step;
        step.action = c.action;
        step.containerIdentifier = c.container;
        step.siteName = c.site;
        EXPECT_EQ(step.actionDescription(), QString::fromUtf8(c.text));
    }
}

TEST(TourModel, ReadsTheDayAsWrittenInAnyTimeZone)
{
    const struct {
        const char *text;
        QDate day;
    } cases[] = {
        {"2026-12-15 00:00:00.000Z", QDate(2026, 12, 15)},
        {"2026-12-15 23:30:00.000Z", QDate(2026, 12, 15)},
        {"2026-12-15", QDate(2026, 12, 15)},
        {"2026-12-15T00:00:00Z", QDate(2026, 12, 15)},
    };
    // The zones lie on both sides of UTC, so converting to local time would move the day in one
    // direction or the other. Midnight UTC on 15 December is still the 14th in Los Angeles, and
    // 23:30 UTC is already the 16th in Auckland. Both must read as the 15th.
    for (const char *zone : {"UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
        testsupport::ScopedTimeZone tz(zone);
        for (const auto &c : cases) {
            const auto tour = TourModel::fromRecord(recordOf(QByteArray(R"({"date":")") + c.text + "\"}"));
            EXPECT_EQ(tour.date, c.day) << zone << " " << c.text;
            EXPECT_EQ(tour.toJson().value(u"date"_s), c.day.toString(u"yyyy-MM-dd"_s));
        }
    }
    // An empty text, a word, month 13 and the German day order are all refused, and the tour then
    // falls on today's date.
    for (const char *text : {"", "morgen", "2026-13-01", "15.12.2026"})
        EXPECT_EQ(TourModel::fromRecord(recordOf(QByteArray(R"({"date":")") + text + "\"}")).date,
                  QDate::currentDate())
            << text;
}

TEST(TourModel, ReadsVehicleStatusAndStops)
{
    // The vehicle's id is kept although no expansion came with it, and the unknown status
    // "unterwegs" reads as geplant.
    const auto bare = TourModel::fromRecord(recordOf(R"({"id":"t1","vehicle":"v1","status":"unterwegs"})"));
    EXPECT_EQ(bare.vehicleId, u"v1"_s);
    EXPECT_FALSE(bare.vehicle.has_value());
    EXPECT_EQ(bare.status, TourStatus::geplant);
    EXPECT_TRUE(bare.steps.isEmpty());
    EXPECT_EQ(bare.completedStepsCount(), 0);
    // With no stops the share must be 0. Dividing 0 by 0 would give NaN, which equals nothing and
    // would fail here.
    EXPECT_EQ(bare.progress(), 0);

    const auto expanded =
        TourModel::fromRecord(recordOf(R"({"id":"t1","vehicle":"v1","status":"abgeschlossen","notes":"früh",
        "expand":{"vehicle":[{"id":"v1","nickname":"Abroller 1","number_plate":"L-BR 1"}]}})"),
                              {ticked(true), ticked(false), ticked(true)});
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(expanded.vehicle.has_value());
    EXPECT_EQ(expanded.vehicle->nickname, u"Abroller 1"_s);
    EXPECT_EQ(expanded.status, TourStatus::abgeschlossen);
    EXPECT_EQ(expanded.notes, u"früh"_s);
    EXPECT_EQ(expanded.completedStepsCount(), 2);
    // Two of the three stops handed in are ticked, so progress is a fraction between 0 and 1, not
    // a percentage.
    EXPECT_DOUBLE_EQ(expanded.progress(), 2.0 / 3.0);
    // Comparing the whole object also catches surplus keys: the id, the expanded vehicle and the
    // stops must not be written. The record had no date, so today's is expected.
    EXPECT_EQ(expanded.toJson(), (QJsonObject{{u"vehicle"_s, u"v1"_s},
                                              {u"date"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)},
                                              {u"status"_s, u"abgeschlossen"_s},
                                              {u"notes"_s, u"früh"_s}}));
}

TEST(TourModel, EqualityCoversTheStopsInOrder)
{
    // The date is given because a missing one reads as today's. Both reads of this text then start
    // from the same fixed values.
    const QByteArray json = R"({"id":"t1","date":"2026-12-15","created":"2026-12-01 07:00:00.000Z",
        "updated":"2026-12-01 07:00:00.000Z"})";
    auto first =
        stepFrom(R"({"id":"s1","created":"2026-12-01 07:00:00.000Z","updated":"2026-12-01 07:00:00.000Z"})");
    auto second =
        stepFrom(R"({"id":"s2","created":"2026-12-01 07:00:00.000Z","updated":"2026-12-01 07:00:00.000Z"})");
    const auto tour = TourModel::fromRecord(recordOf(json), {first, second});
    EXPECT_EQ(tour, TourModel::fromRecord(recordOf(json), {first, second}));
    EXPECT_NE(tour, TourModel::fromRecord(recordOf(json), {second, first}));
    // Only one field of a copied stop differs, its id does not. Equality must therefore look into
    // each stop and not stop at ids or the number of stops.
    auto changed = second;
    changed.completed = true;
    EXPECT_NE(tour, TourModel::fromRecord(recordOf(json), {first, changed}));
}

TEST(TourModel, FormBodiesCarryWireStringsAndNulls)
{
    // Missing notes are sent as an explicit null, so the key stays in the body.
    EXPECT_EQ(tourFormBody({u"v1"_s, QDate(2026, 12, 15), TourStatus::aktiv, std::nullopt}),
              (QJsonObject{{u"vehicle"_s, u"v1"_s},
                           {u"date"_s, u"2026-12-15"_s},
                           {u"status"_s, u"aktiv"_s},
                           {u"notes"_s, QJsonValue::Null}}));
    // A container that is missing or empty is sent as null, never as an empty string. Missing
    // hours are sent as 0, which fromRecord reads back as no estimate.
    const struct {
        std::optional<QString> container;
        std::optional<double> hours;
        QJsonValue sentContainer;
        double sentHours;
    } cases[] = {
        {u"c1"_s, 2.5, u"c1"_s, 2.5},
        {std::nullopt, std::nullopt, QJsonValue::Null, 0},
        {u""_s, std::nullopt, QJsonValue::Null, 0},
    };
    for (const auto &c : cases) {
        // The tour id and the position 3 are passed beside the form's values, since they are
        // separate arguments and not part of the form.
        const auto body = tourStepFormBody(
            u"t1"_s, 3, {u"b1"_s, TourStepAction::containerHolen, c.container, true, c.hours});
        EXPECT_EQ(body, (QJsonObject{{u"tour"_s, u"t1"_s},
                                     {u"site"_s, u"b1"_s},
                                     {u"action"_s, u"containerHolen"_s},
                                     {u"container"_s, c.sentContainer},
                                     {u"order_index"_s, 3},
                                     {u"completed"_s, true},
                                     {u"estimated_hours"_s, c.sentHours}}));
    }
    // The body holds the tick alone, so no other field of the stop is sent along with it.
    EXPECT_EQ(tourStepCompletionBody(false), (QJsonObject{{u"completed"_s, false}}));
}
