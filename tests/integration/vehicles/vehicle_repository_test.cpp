/*
 * Works through the vehicle repository as a signed-in dispatcher: listing with expanded relations,
 * the truck list, update and removal. formValues supplies one valid form that a test alters where
 * it needs to, and a unique nickname prefix picks the test's own vehicles out of the shared
 * server's list. Records that a form cannot produce, such as a vehicle with a reported position,
 * are planted through the server object. One test goes through a recording proxy, because sorting
 * and expansion are also checked in the query itself.
 */
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/last_query.h"
#include "support/recording_proxy.h"
#include "support/seed_fleet.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// What a vehicle form saves: an Abroller that leaves out the 6 m³ skip and adds the 3 m³ one.
VehicleFormValues formValues(const QString &nickname, const std::optional<QString> &driver = std::nullopt,
                             const std::optional<QString> &truck = std::nullopt)
{
    // Driver and truck class are the parts a caller may leave out; the type and both container
    // lists stay fixed, so the expected container types can be written down in the tests.
    return {.type = VehicleType::abroller,
            .nickname = nickname,
            .numberPlate = u"L-T 1"_s,
            .assignedUserId = driver,
            .truckConfigurationId = truck,
            .excludedContainerTypes = QList{ContainerStructureType::c6},
            .additionalContainerTypes = QList{ContainerStructureType::m3}};
}

// Matches a call that fails with this status of the server.
auto failsWith(int status)
{
    // The matcher calls the object it is given, so it needs a lambda around the awaited call and
    // not the call's result. Another exception type, or none at all, does not match.
    return testing::Throws<pb::ClientException>(testing::Property(&pb::ClientException::statusCode, status));
}

} // namespace

TEST(VehicleRepository, ListsByNicknameWithDriverAndTruckClassExpanded)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    VehicleRepository vehicles(*office);
    const QString tag = unique(u"Fz"_s);
    const QString truck = idOf(server.createRecord(
        u"truck_configurations"_s, truckConfigurationFormBody({.name = tag, .hourlyRate = 95})));

    const auto driven =
        await(vehicles.create(vehicleFormBody(formValues(tag + u"-b"_s, office.user.id, truck))));
    // create expands nothing: the driver's id, not the name
    EXPECT_EQ(driven.assignedUserId, office.user.id);
    EXPECT_FALSE(driven.assignedUserName.has_value());
    EXPECT_EQ(driven.truckConfigurationId, truck);
    EXPECT_FALSE(driven.truckConfiguration.has_value());
    // The excluded c6 is missing from the roll-off types and the additional m3 is appended at the
    // end; the comparison covers the order too.
    EXPECT_EQ(driven.compatibleContainerTypes(),
              (QList{ContainerStructureType::c15, ContainerStructureType::c33,
                     ContainerStructureType::kombi15, ContainerStructureType::m3}));
    // Suffix -a is created after -b, so a list in creation order would not pass the order check
    // below.
    const auto bare = await(vehicles.create(vehicleFormBody(formValues(tag + u"-a"_s))));
    // A missing driver reads as an empty string while a missing truck class reads as no value, so
    // the two need different checks.
    EXPECT_EQ(bare.assignedUserId, QString());
    EXPECT_FALSE(bare.truckConfigurationId.has_value());

    const auto all = await(vehicles.getAll());
    // Has to follow getAll() directly, since it looks at the latest request the proxy recorded.
    const auto query = lastQuery(proxy);
    EXPECT_EQ(queryValue(query, u"sort"_s), u"nickname"_s);
    EXPECT_EQ(queryValue(query, u"expand"_s), u"assigned_user,truck_configuration"_s);
    EXPECT_FALSE(query.hasQueryItem(u"filter"_s));

    QList<VehicleModel> mine;
    for (const auto &vehicle : all)
        if (vehicle.nickname.startsWith(tag))
            mine.append(vehicle);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].id, bare.id);
    EXPECT_FALSE(mine[0].assignedUserName.has_value());
    EXPECT_FALSE(mine[0].truckConfiguration.has_value());
    EXPECT_EQ(mine[1].id, driven.id);
    // The same vehicle that came back from create with an id alone now carries the driver's name,
    // because the list asks for the expansion.
    EXPECT_EQ(mine[1].assignedUserName, office.user.name);
    ASSERT_TRUE(mine[1].truckConfiguration.has_value());
    EXPECT_EQ(mine[1].truckConfiguration->name, tag);
    EXPECT_EQ(mine[1].truckConfiguration->hourlyRate, 95);
    // The form carries no position, so a vehicle created through it has none until one is
    // reported.
    EXPECT_FALSE(mine[1].hasPosition());
}

TEST(VehicleRepository, TrucksAreTheRollOffAndSkipLoadersByNickname)
{
    SignedInClient office(u"dispatcher"_s);
    VehicleRepository vehicles(*office);
    const QString tag = unique(u"Lkw"_s);
    // Written in the order c, a, b, with the low loader under b: the expected result a, c proves
    // both the sorting and the type filter.
    for (const auto &[suffix, type] :
         {std::pair{u"-c"_s, VehicleType::absetzer}, std::pair{u"-a"_s, VehicleType::abroller},
          std::pair{u"-b"_s, VehicleType::tieflader}}) {
        VehicleFormValues values = formValues(tag + suffix);
        values.type = type;
        await(vehicles.create(vehicleFormBody(values)));
    }

    QStringList mine;
    for (const auto &vehicle : await(vehicles.getTrucks())) {
        // Checked on all rows, including vehicles left by other tests, since the filter has to
        // hold for the full list.
        EXPECT_TRUE(vehicle.type == VehicleType::abroller || vehicle.type == VehicleType::absetzer)
            << vehicle.nickname.toStdString();
        if (vehicle.nickname.startsWith(tag))
            mine.append(vehicle.nickname);
    }
    EXPECT_EQ(mine, (QStringList{tag + u"-a"_s, tag + u"-c"_s}));
}

TEST(VehicleRepository, UpdateKeepsTheReportedPositionAndNullClearsTheDriver)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s);
    VehicleRepository vehicles(*office);
    const QString tag = unique(u"Fz"_s);
    // Planted on the server because the position is no part of the form. Driver and type are set
    // as well, so the update has something to change.
    const QString stored = idOf(server.createRecord(
        u"vehicles"_s,
        vehicleBody({.type = VehicleType::absetzer, .nickname = tag, .assignedUserId = office.user.id},
                    {51.3397, 12.3731, QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC)})));

    const auto updated = await(vehicles.update(stored, vehicleFormBody(formValues(tag))));
    EXPECT_EQ(updated.type, VehicleType::abroller);
    // formValues was called without a driver, and saving that form clears the stored one. The
    // position is absent from the form body and therefore stays as it was.
    EXPECT_EQ(updated.assignedUserId, QString());
    EXPECT_EQ(updated.latitude, 51.3397);
    EXPECT_EQ(updated.longitude, 12.3731);
    EXPECT_TRUE(updated.hasPosition());
    EXPECT_EQ(updated.locationUpdated, QDateTime(QDate(2026, 12, 1), QTime(7, 30), Qt::UTC));
    EXPECT_EQ(updated.excludedContainerTypes, QList{ContainerStructureType::c6});
}

TEST(VehicleRepository, RemoveDeletesAndAnUnknownIdFailsWithTheServersStatus)
{
    SignedInClient office(u"dispatcher"_s);
    VehicleRepository vehicles(*office);
    const auto vehicle = await(vehicles.create(vehicleFormBody(formValues(unique(u"Fz"_s)))));
    EXPECT_NO_THROW(await(vehicles.remove(vehicle.id)));
    for (const auto &other : await(vehicles.getAll()))
        EXPECT_NE(other.id, vehicle.id);
    // Removing the same id again is a simple way to get an id that is well formed but unknown.
    EXPECT_THAT([&] { await(vehicles.remove(vehicle.id)); }, failsWith(404));
}
