#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/shared/data/models/named_refs.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class PricingRepository;
class VehicleRepository;

// The choice lists: users by name (id and name), truck configurations by name.
// listsFailed: the last read of them failed, so both are empty and the form says so.
struct VehicleFormInitial {
    QList<PersonRef> users;
    QList<TruckConfigurationModel> truckConfigurations;
    bool listsFailed = false;
    bool operator==(const VehicleFormInitial &) const = default;
};
struct VehicleFormLoading {
    bool operator==(const VehicleFormLoading &) const = default;
};
struct VehicleFormSuccess {
    VehicleModel vehicle;
    bool operator==(const VehicleFormSuccess &) const = default;
};
struct VehicleFormError {
    QString message;
    bool operator==(const VehicleFormError &) const = default;
};

using VehicleFormState =
    std::variant<VehicleFormInitial, VehicleFormLoading, VehicleFormSuccess, VehicleFormError>;

// Creating and editing one vehicle, with the drivers and truck configurations to choose from.
class VehicleFormCubit : public Cubit<VehicleFormState>
{
    Q_OBJECT
public:
    VehicleFormCubit(std::shared_ptr<VehicleRepository> vehicles, std::shared_ptr<PricingRepository> pricing);

    // No loading state; when either list fails both are empty and listsFailed is set.
    QCoro::Task<> loadUsers();
    QCoro::Task<> createVehicle(VehicleFormValues values);
    QCoro::Task<> updateVehicle(QString id, VehicleFormValues values);

private:
    QCoro::Task<VehicleFormInitial> readLists() const;

    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<PricingRepository> m_pricing;
};
