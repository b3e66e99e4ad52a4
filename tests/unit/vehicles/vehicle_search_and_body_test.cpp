/*
 * Tests two functions of the vehicle list on values built by hand, without a server:
 * filterVehicles narrows an already loaded list by a typed query, and vehicleFormBody turns the
 * values of the form into the JSON body to be sent.
 */
#include "features/vehicles/data/models/vehicle_model.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The nickname doubles as id; fields not set here keep the defaults of the model.
VehicleModel vehicle(const QString &nickname, const QString &plate)
{
    VehicleModel v;
    v.id = nickname;
    v.nickname = nickname;
    v.numberPlate = plate;
    return v;
}

// Keeps the order of the list, so the comparisons below check the order as well as the selection.
QStringList names(const QList<VehicleModel> &vehicles)
{
    QStringList out;
    for (const auto &v : vehicles)
        out.append(v.nickname);
    return out;
}

} // namespace

TEST(VehicleSearch, KeepsNicknameOrPlateMatchesInLoadedOrder)
{
    // "LKW 2" has a null plate, which must neither match a query nor keep the vehicle from being
    // found by its nickname.
    const QList<VehicleModel> loaded{vehicle(u"Abroller Eins"_s, u"L-AB 100"_s),
                                     vehicle(u"Kipper"_s, u"L-XY 7"_s), vehicle(u"LKW 2"_s, QString()),
                                     vehicle(u"Greifer"_s, u"L-AB 200"_s)};
    struct Case {
        QString query;
        QStringList found;
    };
    // A null query filters nothing out. "l-ab" occurs in no nickname, so its two hits show that
    // the plate is searched too.
    const QList<Case> cases{
        {QString(), {u"Abroller Eins"_s, u"Kipper"_s, u"LKW 2"_s, u"Greifer"_s}},
        {u"ABROLLER"_s, {u"Abroller Eins"_s}},           // case is ignored
        {u"l-ab"_s, {u"Abroller Eins"_s, u"Greifer"_s}}, // through the plate, order kept
        {u"nichts"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(names(filterVehicles(loaded, c.query)), c.found);
    }
    // The query is not trimmed: a blank finds only nicknames or plates that hold one.
    const QList<VehicleModel> noBlanks{vehicle(u"Kipper"_s, u"LXY7"_s), vehicle(u"LKW 2"_s, QString())};
    // Trimming would turn this query into an empty one and return both vehicles.
    EXPECT_EQ(names(filterVehicles(noBlanks, u" "_s)), QStringList{u"LKW 2"_s});
}

TEST(VehicleFormBody, WritesSevenKeysWithNullsAndEmptyListsForWhatIsAbsent)
{
    VehicleFormValues bare;
    bare.nickname = u"LKW 1"_s;
    const QJsonObject none = vehicleFormBody(bare);
    // The count proves that the absent values are present as null keys. An absent key would not
    // pass the isNull() checks below either, since it reads as undefined.
    EXPECT_EQ(none.size(), 7);
    // The type was not set above, so this is the default of the form values.
    EXPECT_EQ(none.value(u"type"_s).toString(), u"abroller"_s);
    EXPECT_EQ(none.value(u"nickname"_s).toString(), u"LKW 1"_s);
    EXPECT_TRUE(none.value(u"number_plate"_s).isNull());
    EXPECT_TRUE(none.value(u"assigned_user"_s).isNull());
    EXPECT_TRUE(none.value(u"truck_configuration"_s).isNull());
    EXPECT_EQ(none.value(u"excluded_container_types"_s).toArray(), QJsonArray());
    EXPECT_EQ(none.value(u"additional_container_types"_s).toArray(), QJsonArray());
    EXPECT_FALSE(none.contains(u"latitude"_s)); // the position stays as the server holds it
    EXPECT_FALSE(none.contains(u"location_updated"_s));

    // Starts from the bare values and fills in the other six, so that each key is seen once with
    // its default and once with a value.
    VehicleFormValues full = bare;
    full.type = VehicleType::absetzer;
    full.numberPlate = u"N-AB 1234"_s;
    full.assignedUserId = u"u1"_s;
    full.truckConfigurationId = u"t1"_s;
    full.excludedContainerTypes = QList{ContainerStructureType::m3};
    full.additionalContainerTypes = QList{ContainerStructureType::c6, ContainerStructureType::kombi15};
    const QJsonObject body = vehicleFormBody(full);
    EXPECT_EQ(body.value(u"type"_s).toString(), u"absetzer"_s);
    EXPECT_EQ(body.value(u"number_plate"_s).toString(), u"N-AB 1234"_s);
    EXPECT_EQ(body.value(u"assigned_user"_s).toString(), u"u1"_s);
    EXPECT_EQ(body.value(u"truck_configuration"_s).toString(), u"t1"_s);
    EXPECT_EQ(body.value(u"excluded_container_types"_s).toArray(), QJsonArray{u"m3"_s});
    EXPECT_EQ(body.value(u"additional_container_types"_s).toArray(), (QJsonArray{u"c6"_s, u"kombi15"_s}));
}
