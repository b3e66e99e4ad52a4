#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One truck of the fleet: a record of vehicles. Read leniently: missing texts are empty, missing
// numbers 0, missing lists empty, unknown type names the defaults. The driver's name and the truck
// class are there only when the read expanded them. Compared by all fields in declaration order.
struct VehicleModel {
    QString id;
    VehicleType type = VehicleType::abroller;
    QString nickname;
    QString numberPlate;
    QString assignedUserId; // empty: no driver
    std::optional<QString> assignedUserName;
    double latitude = 0;
    double longitude = 0;
    std::optional<QDateTime> locationUpdated;
    QList<ContainerStructureType> excludedContainerTypes;
    QList<ContainerStructureType> additionalContainerTypes;
    std::optional<QString> truckConfigurationId; // absent, never empty
    std::optional<TruckConfigurationModel> truckConfiguration;
    QDateTime created;
    QDateTime updated;

    static VehicleModel fromRecord(const pb::RecordModel &record);
    // The writable keys; the position keys too, though no form sends them.
    QJsonObject toJson() const;

    // What a vehicle of that type carries when nothing is excluded or added.
    static QList<ContainerCategory> defaultContainerCategoriesOf(VehicleType type);
    static QList<ContainerStructureType> defaultContainerTypesOf(VehicleType type);
    QList<ContainerCategory> defaultContainerCategories() const { return defaultContainerCategoriesOf(type); }
    // The defaults without the excluded ones, then the additional ones not yet held, each once.
    QList<ContainerStructureType> compatibleContainerTypes() const;
    bool canHandleContainerType(ContainerStructureType containerType) const;

    // A missing coordinate reads as 0, so 0/0 is "never reported" (it lies in the Atlantic, where
    // no truck of ours stands).
    bool hasPosition() const { return latitude != 0 || longitude != 0; }

    bool operator==(const VehicleModel &) const = default;
};

// What the vehicle form saves. Absent texts go out as null; absent lists as empty lists. The
// position is never part of it, so an update keeps what the server holds.
struct VehicleFormValues {
    VehicleType type = VehicleType::abroller;
    QString nickname{};
    std::optional<QString> numberPlate{};
    std::optional<QString> assignedUserId{};
    std::optional<QString> truckConfigurationId{};
    std::optional<QList<ContainerStructureType>> excludedContainerTypes{};
    std::optional<QList<ContainerStructureType>> additionalContainerTypes{};

    bool operator==(const VehicleFormValues &) const = default;
};

// The body of a create or an update.
QJsonObject vehicleFormBody(const VehicleFormValues &values);

// Where a truck last reported itself. Only the drivers' app writes it, never a form of ours.
struct VehiclePosition {
    double latitude = 0;
    double longitude = 0;
    std::optional<QDateTime> reportedAt{}; // absent: never reported

    bool operator==(const VehiclePosition &) const = default;
};

// The three position keys: latitude, longitude and the moment as ISO-8601 (null when absent).
QJsonObject vehiclePositionBody(const VehiclePosition &position);
