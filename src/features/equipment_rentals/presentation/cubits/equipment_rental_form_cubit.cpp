/*
 * Drives the rental form from loading through editing to saving. loadData fills the Ready state
 * with clients and sites; createRental and updateRental both run submit, which marks that state as
 * submitting and ends in Success or Error. The lists live only in the state, so each step that
 * should keep them has to copy them into the next one.
 */
#include "features/equipment_rentals/presentation/cubits/equipment_rental_form_cubit.h"

#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"

EquipmentRentalFormCubit::EquipmentRentalFormCubit(std::shared_ptr<ClientRepository> clients,
                                                   std::shared_ptr<ConstructionSiteRepository> sites,
                                                   std::shared_ptr<EquipmentRentalRepository> rentals)
    : Cubit<EquipmentRentalFormState>(EquipmentRentalFormInitial{}), m_clients(std::move(clients)),
      m_sites(std::move(sites)), m_rentals(std::move(rentals))
{
}

QCoro::Task<> EquipmentRentalFormCubit::loadData()
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(EquipmentRentalFormLoading{});
    try {
        // Both reads must succeed: if the sites fail, the clients already read are dropped and the
        // error state holds two empty lists.
        auto clients = co_await m_clients->getAll();
        auto sites = co_await m_sites->getAll();
        setState(EquipmentRentalFormReady{std::move(clients), std::move(sites), false});
    } catch (const std::exception &error) {
        setState(EquipmentRentalFormError{QString::fromUtf8(error.what()), {}, {}, true});
    }
}

QList<ClientModel> EquipmentRentalFormCubit::clients() const
{
    // Returns a copy, so the caller's list outlives the next state change.
    if (const auto *ready = std::get_if<EquipmentRentalFormReady>(&state()))
        return ready->clients;
    if (const auto *error = std::get_if<EquipmentRentalFormError>(&state()))
        return error->clients;
    return {};
}

QList<ConstructionSiteModel> EquipmentRentalFormCubit::constructionSites() const
{
    if (const auto *ready = std::get_if<EquipmentRentalFormReady>(&state()))
        return ready->constructionSites;
    if (const auto *error = std::get_if<EquipmentRentalFormError>(&state()))
        return error->constructionSites;
    return {};
}

QCoro::Task<> EquipmentRentalFormCubit::createRental(EquipmentRentalFormValues values)
{
    return submit(std::nullopt, std::move(values));
}

QCoro::Task<> EquipmentRentalFormCubit::updateRental(QString id, EquipmentRentalFormValues values)
{
    return submit(std::move(id), std::move(values));
}

QCoro::Task<> EquipmentRentalFormCubit::submit(std::optional<QString> id, EquipmentRentalFormValues values)
{
    const auto self = shared_from_this();
    // Both pointers look into the current state, so all that is needed from them is taken before
    // setState replaces it.
    const auto *ready = std::get_if<EquipmentRentalFormReady>(&state());
    const auto *failed = std::get_if<EquipmentRentalFormError>(&state());
    // Lets a save start from an idle Ready or from an Error. A second tap during a save, or a call
    // before loading has finished, ends here without a request or a state change.
    if ((!ready || ready->isSubmitting) && !failed)
        co_return;
    // After a failed read the lists stay empty and missing: the page keeps offering the stored ones.
    const bool listsMissing = failed && failed->listsFailed;
    EquipmentRentalFormReady lists{clients(), constructionSites(), false};
    // copyWith makes a separate value, so lists stays intact for the error state below.
    setState(lists.copyWith(true));
    try {
        // made before the co_await: g++ 12 frees temporaries of an awaited call twice
        auto saving = id ? m_rentals->update(*id, equipmentRentalFormBody(values))
                         : m_rentals->create(equipmentRentalFormBody(values));
        co_await saving;
        setState(EquipmentRentalFormSuccess{});
    } catch (const std::exception &error) {
        // listsMissing is carried over: if the read failed and a save then fails too, the new
        // error still reports the lists as missing instead of as truly empty.
        setState(EquipmentRentalFormError{QString::fromUtf8(error.what()), std::move(lists.clients),
                                          std::move(lists.constructionSites), listsMissing});
    }
}
