/*
 * Runs the form's site read and its saves through guardedRun, whose type arguments name the states
 * for running, success and failure. A save turns the form's values into a body, sends it and drops
 * the model that comes back.
 */
#include "features/equipment/presentation/cubits/equipment_form_cubit.h"

#include "features/equipment/data/repositories/equipment_repository.h"

EquipmentFormCubit::EquipmentFormCubit(std::shared_ptr<EquipmentRepository> repository)
    : Cubit<EquipmentFormState>(EquipmentFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> EquipmentFormCubit::loadSites()
{
    return guardedRun<void, EquipmentFormInitial, EquipmentFormError>(readSites());
}

QCoro::Task<EquipmentFormInitial> EquipmentFormCubit::readSites() const
{
    EquipmentFormInitial lists;
    try {
        auto sites = co_await m_repository->getAssignableSites();
        lists.sites = std::move(sites);
    } catch (const std::exception &) {
        // Caught here, so that a failed site read leaves a form that can still be filled in rather
        // than EquipmentFormError.
        lists.sitesFailed = true;
    }
    co_return lists;
}

QCoro::Task<> EquipmentFormCubit::createEquipment(EquipmentFormValues values)
{
    return guardedRun<EquipmentFormLoading, EquipmentFormSuccess, EquipmentFormError>(
        withoutValue(m_repository->create(equipmentFormBody(values))));
}

QCoro::Task<> EquipmentFormCubit::updateEquipment(QString id, EquipmentFormValues values)
{
    return guardedRun<EquipmentFormLoading, EquipmentFormSuccess, EquipmentFormError>(
        withoutValue(m_repository->update(std::move(id), equipmentFormBody(values))));
}
