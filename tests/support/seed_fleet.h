#pragma once
// Arranging machines, rentals and vehicles in states that take more than one of the program's
// writes: the form's body with what a later status change or the drivers' app adds laid over it,
// stored in one create.
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/constants/enums.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/vehicles/data/models/vehicle_model.h"
#include "seed.h"

namespace testsupport
{

// A rental as the form saves it, already in the status (and with the machine) that a status
// change gives it.
inline QJsonObject rentalBody(const EquipmentRentalFormValues &values,
                              RentalStatus status = RentalStatus::pending,
                              const std::optional<QString> &equipmentId = std::nullopt)
{
    return laidOver(equipmentRentalFormBody(values), rentalStatusBody(status, equipmentId));
}

// A vehicle as the form saves it, at the position its driver's app last reported.
inline QJsonObject vehicleBody(const VehicleFormValues &values, const VehiclePosition &position)
{
    return laidOver(vehicleFormBody(values), vehiclePositionBody(position));
}

} // namespace testsupport
