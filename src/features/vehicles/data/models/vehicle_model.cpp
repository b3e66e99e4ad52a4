/*
 * Maps vehicle records to the model and back to JSON, and works out which container types a
 * vehicle can carry. There are two writers: toJson includes the position, vehicleFormBody leaves
 * it out. Compatibility goes from the vehicle's type to default categories and on to their
 * structure types, then applies the record's own exclusions and additions. It is worked out anew
 * on each call, so a changed type or list takes effect at once.
 */
#include "features/vehicles/data/models/vehicle_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace
{

QList<ContainerStructureType> containerTypes(const pb::RecordModel &record, const QString &key)
{
    QList<ContainerStructureType> types;
    // Each stored name gives one entry, so order and duplicates are kept, and an unknown name
    // becomes the default instead of being dropped.
    for (const auto &name : record.getStringList(key))
        types.append(fromString<ContainerStructureType>(name));
    return types;
}

QJsonArray wireNames(const QList<ContainerStructureType> &types)
{
    QJsonArray names;
    for (const auto type : types)
        names.append(wireString(type));
    return names;
}

} // namespace

VehicleModel VehicleModel::fromRecord(const pb::RecordModel &record)
{
    VehicleModel v;
    v.id = record.id();
    v.type = fromString<VehicleType>(record.getString(u"type"_s));
    v.nickname = record.getString(u"nickname"_s);
    v.numberPlate = record.getString(u"number_plate"_s);
    v.assignedUserId = record.getString(u"assigned_user"_s);
    // The id is read in either case, the name only from an expanded relation: after getTrucks,
    // which expands nothing, assignedUserName stays unset.
    if (const auto driver = record.expandedOne(u"assigned_user"_s))
        v.assignedUserName = driver->getString(u"name"_s);
    v.latitude = record.getDouble(u"latitude"_s);
    v.longitude = record.getDouble(u"longitude"_s);
    v.locationUpdated = record_read::date(record, u"location_updated"_s);
    v.excludedContainerTypes = containerTypes(record, u"excluded_container_types"_s);
    v.additionalContainerTypes = containerTypes(record, u"additional_container_types"_s);
    v.truckConfigurationId = record_read::optionalText(record, u"truck_configuration"_s);
    if (const auto truck = record.expandedOne(u"truck_configuration"_s))
        v.truckConfiguration = TruckConfigurationModel::fromRecord(*truck);
    v.created = safeParseDate(record.created());
    v.updated = safeParseDate(record.updated());
    return v;
}

QJsonObject VehicleModel::toJson() const
{
    QJsonObject json = vehiclePositionBody({latitude, longitude, locationUpdated});
    json.insert(u"type"_s, wireString(type));
    json.insert(u"nickname"_s, nickname);
    json.insert(u"number_plate"_s, numberPlate);
    // Without a driver this sends an empty string, while vehicleFormBody sends null.
    json.insert(u"assigned_user"_s, assignedUserId);
    json.insert(u"excluded_container_types"_s, wireNames(excludedContainerTypes));
    json.insert(u"additional_container_types"_s, wireNames(additionalContainerTypes));
    json.insert(u"truck_configuration"_s, record_write::orNull(truckConfigurationId));
    return json;
}

QList<ContainerCategory> VehicleModel::defaultContainerCategoriesOf(VehicleType type)
{
    switch (type) {
    case VehicleType::abroller:
    case VehicleType::sattelschlepper:
        return {ContainerCategory::rolloff, ContainerCategory::kombi};
    case VehicleType::absetzer:
        return {ContainerCategory::skip};
    case VehicleType::abkipper:
    case VehicleType::ladegreifer:
    case VehicleType::tieflader:
    case VehicleType::mietpark:
        // These types carry nothing by default, so only additionalContainerTypes can make a
        // container type compatible with them.
        break;
    }
    return {};
}

QList<ContainerStructureType> VehicleModel::defaultContainerTypesOf(VehicleType type)
{
    QList<ContainerStructureType> types;
    // Follows the order of the categories: an abroller gets its roll-off types before the kombi
    // ones.
    for (const auto category : defaultContainerCategoriesOf(type))
        types.append(containerTypesByCategory(category));
    return types;
}

QList<ContainerStructureType> VehicleModel::compatibleContainerTypes() const
{
    auto types = defaultContainerTypesOf(type);
    // Exclusions apply to the defaults only and come before the additions, so a type in both lists
    // ends up compatible. Defaults A and B, excluded B, additional B and C: A remains, then B and
    // C are appended, giving A, B, C.
    types.removeIf([this](ContainerStructureType t) { return excludedContainerTypes.contains(t); });
    for (const auto extra : additionalContainerTypes) {
        // Since types grows in this loop, the check also catches a duplicate within the additional
        // list.
        if (!types.contains(extra))
            types.append(extra);
    }
    return types;
}

bool VehicleModel::canHandleContainerType(ContainerStructureType containerType) const
{
    // Builds the whole list for one answer; for many checks on one vehicle, keep the result of
    // compatibleContainerTypes().
    return compatibleContainerTypes().contains(containerType);
}

QJsonObject vehicleFormBody(const VehicleFormValues &values)
{
    // Both list keys are sent even when no list was given, so an update then empties the stored
    // lists instead of keeping them.
    return QJsonObject{
        {u"type"_s, wireString(values.type)},
        {u"nickname"_s, values.nickname},
        {u"number_plate"_s, record_write::orNull(values.numberPlate)},
        {u"assigned_user"_s, record_write::orNull(values.assignedUserId)},
        {u"truck_configuration"_s, record_write::orNull(values.truckConfigurationId)},
        {u"excluded_container_types"_s,
         wireNames(values.excludedContainerTypes.value_or(QList<ContainerStructureType>{}))},
        {u"additional_container_types"_s,
         wireNames(values.additionalContainerTypes.value_or(QList<ContainerStructureType>{}))},
    };
}

QJsonObject vehiclePositionBody(const VehiclePosition &position)
{
    // A position never reported goes out as 0 and 0, which hasPosition() reads back as none.
    return QJsonObject{
        {u"latitude"_s, position.latitude},
        {u"longitude"_s, position.longitude},
        {u"location_updated"_s, record_write::orNull(position.reportedAt)},
    };
}
