/*
 * Reads the choice lists for the vehicle form and saves the vehicle, each ending in a new cubit
 * state. The lists are part of VehicleFormInitial, so a save's states do not carry them and a page
 * must keep its own copy.
 */
#include "features/vehicles/presentation/cubits/vehicle_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

VehicleFormCubit::VehicleFormCubit(std::shared_ptr<VehicleRepository> vehicles,
                                   std::shared_ptr<PricingRepository> pricing)
    : Cubit<VehicleFormState>(VehicleFormInitial{}), m_vehicles(std::move(vehicles)),
      m_pricing(std::move(pricing))
{
}

QCoro::Task<> VehicleFormCubit::loadUsers()
{
    // readLists catches a failed read itself, so it arrives as VehicleFormInitial with listsFailed
    // set, not as VehicleFormError.
    return guardedRun<void, VehicleFormInitial, VehicleFormError>(readLists());
}

QCoro::Task<VehicleFormInitial> VehicleFormCubit::readLists() const
{
    // Both reads start before either is awaited.
    auto usersTask = m_vehicles->getUsers();
    auto configurationsTask = m_pricing->getTruckConfigurations();
    VehicleFormInitial lists;
    bool failed = false;
    // Each awaited on its own, so the second is never left running unawaited.
    try {
        auto users = co_await usersTask;
        lists.users = std::move(users);
    } catch (const std::exception &) {
        failed = true;
    }
    try {
        auto configurations = co_await configurationsTask;
        lists.truckConfigurations = std::move(configurations);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        // Drops the list that did load as well: users read but configurations failed gives two
        // empty lists. The flag is set afterwards, because this reset puts it back to false.
        lists = VehicleFormInitial{};
        lists.listsFailed = true;
    }
    co_return lists;
}

QCoro::Task<> VehicleFormCubit::createVehicle(VehicleFormValues values)
{
    return guardedRun<VehicleFormLoading, VehicleFormSuccess, VehicleFormError>(
        m_vehicles->create(vehicleFormBody(values)));
}

QCoro::Task<> VehicleFormCubit::updateVehicle(QString id, VehicleFormValues values)
{
    return guardedRun<VehicleFormLoading, VehicleFormSuccess, VehicleFormError>(
        m_vehicles->update(std::move(id), vehicleFormBody(values)));
}
