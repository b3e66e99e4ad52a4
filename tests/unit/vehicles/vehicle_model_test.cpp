/*
 * Tests how a vehicle is read from a server record, which container types and categories follow
 * from its type, when it has a position, and how it is written back. Reading forgives: unknown or
 * absent values turn into defaults or no value. Writing yields a fixed set of keys with wire
 * names. The helpers turn enum lists and blank-separated names into string lists, so that the
 * tables stay readable and failures print names.
 */
#include "features/vehicles/data/models/vehicle_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Goes through the same fromRecord as a server answer. JSON that does not parse becomes an empty
// object, so a typo in a test's text shows up as a vehicle full of defaults, not as a parse error.
VehicleModel vehicleFrom(const QByteArray &json)
{
    return VehicleModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}

// Keeps order and repeats, so comparing the result also checks the order of the types and that
// none is listed twice.
template <class E> QStringList names(const QList<E> &values)
{
    QStringList list;
    for (const auto value : values)
        list.append(wireString(value));
    return list;
}

// Empty parts are skipped so that "" gives an empty list and not a list with one empty name; the
// cases with nothing excluded or added rely on this.
QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
}

QJsonArray array(const char *names)
{
    return QJsonArray::fromStringList(split(names));
}

} // namespace

TEST(VehicleModel, CompatibleTypesAreDefaultsLessExcludedPlusAdditional)
{
    // In the first case the defaults c6 c15 c33 kombi15 lose c6, then m3 and c6 are appended in
    // the given order: c15 c33 kombi15 m3 c6. An addition therefore wins over an exclusion of the
    // same type. Types without defaults, such as mietpark, handle just what is added, and a type
    // added twice is listed once.
    const struct {
        VehicleType type;
        const char *excluded;
        const char *additional;
        const char *compatible;
    } cases[] = {
        {VehicleType::abroller, "c6", "m3 c6", "c15 c33 kombi15 m3 c6"},
        {VehicleType::abroller, "", "", "c6 c15 c33 kombi15"},
        {VehicleType::sattelschlepper, "", "", "c6 c15 c33 kombi15"},
        {VehicleType::absetzer, "", "", "m3 md3 mk5 md5 m7 md7 m10"},
        // an exclusion outside the defaults changes nothing; a default added again stays in place
        {VehicleType::absetzer, "c33", "m7", "m3 md3 mk5 md5 m7 md7 m10"},
        {VehicleType::absetzer, "m3 md3 mk5 md5 m7 md7 m10", "", ""},
        {VehicleType::mietpark, "", "m3", "m3"},
        {VehicleType::mietpark, "", "", ""},
        {VehicleType::mietpark, "", "m3 m3", "m3"},
        {VehicleType::abkipper, "c6", "c33 m10", "c33 m10"},
        {VehicleType::ladegreifer, "", "", ""},
        {VehicleType::tieflader, "", "kombi15", "kombi15"},
    };
    for (const auto &c : cases) {
        VehicleModel vehicle;
        vehicle.type = c.type;
        for (const auto &name : split(c.excluded))
            vehicle.excludedContainerTypes.append(fromString<ContainerStructureType>(name));
        for (const auto &name : split(c.additional))
            vehicle.additionalContainerTypes.append(fromString<ContainerStructureType>(name));
        const auto compatible = vehicle.compatibleContainerTypes();
        EXPECT_EQ(names(compatible), split(c.compatible))
            << wireString(c.type).toStdString() << " -" << c.excluded << " +" << c.additional;
        // Asks for all enum values, not just the listed ones, so the yes-or-no answer cannot drift
        // from the list in either direction.
        for (const auto type : enumValues<ContainerStructureType>())
            EXPECT_EQ(vehicle.canHandleContainerType(type), compatible.contains(type));
    }

    // The same conflict asked directly: c6 is both excluded and added and stays allowed, while m7
    // is neither a default of this type nor added.
    VehicleModel abroller;
    abroller.excludedContainerTypes = {ContainerStructureType::c6};
    abroller.additionalContainerTypes = {ContainerStructureType::m3, ContainerStructureType::c6};
    EXPECT_FALSE(abroller.canHandleContainerType(ContainerStructureType::m7));
    EXPECT_TRUE(abroller.canHandleContainerType(ContainerStructureType::c6));
}

TEST(VehicleModel, DefaultCategoriesByType)
{
    // The names are compared as lists, so their order counts. An empty text means that the type
    // brings no category of its own.
    const struct {
        VehicleType type;
        const char *categories;
    } cases[] = {
        {VehicleType::abroller, "rolloff kombi"},
        {VehicleType::absetzer, "skip"},
        {VehicleType::sattelschlepper, "rolloff kombi"},
        {VehicleType::abkipper, ""},
        {VehicleType::ladegreifer, ""},
        {VehicleType::tieflader, ""},
        {VehicleType::mietpark, ""},
    };
    for (const auto &c : cases) {
        VehicleModel vehicle;
        vehicle.type = c.type;
        EXPECT_EQ(names(vehicle.defaultContainerCategories()), split(c.categories))
            << wireString(c.type).toStdString();
    }
}

TEST(VehicleModel, ReadsLeniently)
{
    const auto bare = vehicleFrom(R"({"id":"v1","type":"kran","assigned_user":"","truck_configuration":"",
        "excluded_container_types":["zz","c6"],"additional_container_types":null,"location_updated":"",
        "created":"","updated":"2026-12-01 07:30:00.000Z"})");
    // "kran" is no known type and falls back to abroller.
    EXPECT_EQ(bare.type, VehicleType::abroller);
    EXPECT_EQ(bare.nickname, QString());
    // An empty assigned_user stays an empty text, whereas an empty truck_configuration becomes no
    // value at all.
    EXPECT_EQ(bare.assignedUserId, QString());
    EXPECT_FALSE(bare.assignedUserName.has_value());
    EXPECT_FALSE(bare.truckConfigurationId.has_value());
    EXPECT_FALSE(bare.truckConfiguration.has_value());
    // The unknown "zz" is read as m7 and not dropped, so the list keeps its length and c6 its
    // place.
    EXPECT_EQ(names(bare.excludedContainerTypes), (QStringList{u"m7"_s, u"c6"_s}));
    EXPECT_TRUE(bare.additionalContainerTypes.isEmpty());
    EXPECT_EQ(bare.latitude, 0);
    EXPECT_EQ(bare.longitude, 0);
    EXPECT_FALSE(bare.locationUpdated.has_value());
    // An empty creation time falls back to the current time; five seconds leave room for the time
    // between reading and checking.
    EXPECT_LE(std::abs(bare.created.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(bare.updated, QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC));

    // A blank or a "T" between day and time gives the same UTC moment. Unreadable text and null
    // give no value, unlike the creation time above, which falls back to now.
    const struct {
        const char *text;
        std::optional<QDateTime> moment;
    } times[] = {
        {"\"2026-12-01 07:30:00.000Z\"", QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC)},
        {"\"2026-12-01T07:30:00Z\"", QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC)},
        {"\"gestern\"", std::nullopt},
        {"null", std::nullopt},
    };
    // The text is pasted in as raw JSON, which is why the times bring their own quotes and null
    // has none.
    for (const auto &t : times)
        EXPECT_EQ(vehicleFrom(QByteArray(R"({"location_updated":)") + t.text + "}").locationUpdated, t.moment)
            << t.text;

    // the driver and the truck class come from the expansion, as object or as list
    const auto expanded =
        vehicleFrom(R"({"type":"sattelschlepper","assigned_user":"u1","truck_configuration":"t1",
        "expand":{"assigned_user":[{"id":"u1","name":"Jens"}],"truck_configuration":{"id":"t1","name":"Sattel 40 t","hourly_rate":110}}})");
    EXPECT_EQ(expanded.type, VehicleType::sattelschlepper);
    EXPECT_EQ(expanded.assignedUserName, u"Jens"_s);
    EXPECT_EQ(expanded.truckConfigurationId, u"t1"_s);
    ASSERT_TRUE(expanded.truckConfiguration.has_value());
    EXPECT_EQ(expanded.truckConfiguration->name, u"Sattel 40 t"_s);
    EXPECT_EQ(expanded.truckConfiguration->hourlyRate, 110);
    EXPECT_EQ(
        vehicleFrom(R"({"assigned_user":"u1","expand":{"assigned_user":{"id":"u1"}}})").assignedUserName,
        QString());
    // Without an expansion the name is unset, while an expanded user without a name gives an empty
    // one. The two states stay distinguishable.
    EXPECT_FALSE(vehicleFrom(R"({"assigned_user":"u1"})").assignedUserName.has_value());
}

TEST(VehicleModel, HasAPositionUnlessBothCoordinatesAreZero)
{
    // A zero in one coordinate is still a real place, on the equator or the prime meridian.
    // Numbers sent as text are read, null and "keine" count as 0, and a location time alone makes
    // no position.
    const struct {
        const char *json;
        bool hasPosition;
    } cases[] = {
        {"{}", false},
        {R"({"latitude":0,"longitude":0,"location_updated":"2026-12-01 07:30:00.000Z"})", false},
        {R"({"latitude":51.34,"longitude":12.37})", true},
        {R"({"latitude":51.34,"longitude":0})", true},
        {R"({"latitude":0,"longitude":-0.12})", true},
        {R"({"latitude":"51.34","longitude":"12.37"})", true},
        {R"({"latitude":null,"longitude":"keine"})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vehicleFrom(c.json).hasPosition(), c.hasPosition) << c.json;
}

TEST(VehicleModel, JsonFormHasTheWritableKeysWithWireNamesAndNulls)
{
    const auto vehicle =
        vehicleFrom(R"({"id":"v1","type":"absetzer","nickname":"Absetzer 2","number_plate":"L-BR 202",
        "assigned_user":"u1","latitude":51.3,"longitude":12.4,"excluded_container_types":["md3"],
        "additional_container_types":["c6","kombi15"],"truck_configuration":"","created":"2026-01-01 10:00:00.000Z",
        "expand":{"assigned_user":{"id":"u1","name":"Jens"}}})");
    const QJsonObject json = vehicle.toJson();
    // The whole object is compared, so an extra key fails as well as a missing one. The id, the
    // creation time and the driver's name are read above but must not be written, and absent
    // values go out as null instead of being left out.
    EXPECT_EQ(json, (QJsonObject{
                        {u"type"_s, u"absetzer"_s},
                        {u"nickname"_s, u"Absetzer 2"_s},
                        {u"number_plate"_s, u"L-BR 202"_s},
                        {u"assigned_user"_s, u"u1"_s},
                        {u"latitude"_s, 51.3},
                        {u"longitude"_s, 12.4},
                        {u"location_updated"_s, QJsonValue::Null},
                        {u"excluded_container_types"_s, array("md3")},
                        {u"additional_container_types"_s, array("c6 kombi15")},
                        {u"truck_configuration"_s, QJsonValue::Null},
                    }));

    // A changed copy, so that the last check can show that the comparison of vehicles notices the
    // new fields. The moment is written with "T" and milliseconds, in UTC.
    auto located = vehicle;
    located.locationUpdated = QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC);
    located.truckConfigurationId = u"t1"_s;
    EXPECT_EQ(located.toJson().value(u"location_updated"_s), u"2026-12-01T07:30:00.000Z"_s);
    EXPECT_EQ(located.toJson().value(u"truck_configuration"_s), u"t1"_s);
    EXPECT_NE(located, vehicle);
}
