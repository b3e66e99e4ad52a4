/*
 * Keeps the loaded rentals as the state of the list page, narrows them by status or search text,
 * and runs the actions on a single rental. Each action starts a repository call and hands it to
 * act, which returns the error text on failure and otherwise reads the list again if it was
 * requested before. Filtering works on the loaded rentals without a new read. approvableEquipment
 * only passes a result through and leaves the state alone.
 */
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"

#include "core/utils/text_search.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"

#include <algorithm>

QList<EquipmentRentalModel> EquipmentRentalListLoaded::filteredRentals() const
{
    if (!statusFilter)
        return rentals;
    QList<EquipmentRentalModel> kept;
    for (const auto &rental : rentals)
        if (rental.status == *statusFilter)
            kept.append(rental);
    return kept;
}

// Counts over all loaded rentals, not the filtered ones: with 5 rentals of which 2 are pending,
// the pending count stays 2 whichever filter is set.
int EquipmentRentalListLoaded::countOf(RentalStatus status) const
{
    return static_cast<int>(
        std::count_if(rentals.begin(), rentals.end(),
                      [status](const EquipmentRentalModel &r) { return r.status == status; }));
}

QList<EquipmentRentalModel> searchRentals(const QList<EquipmentRentalModel> &rentals, const QString &query)
{
    // Only related records that are present add a text, so a rental with no equipment yet can
    // still be found by its client or site.
    return keepMatching(rentals, query, [](const EquipmentRentalModel &rental) {
        QStringList texts;
        if (rental.equipment)
            texts.append(rental.equipment->name);
        if (rental.client)
            texts.append(rental.client->displayName());
        if (rental.constructionSite)
            texts.append(rental.constructionSite->nickname);
        return texts;
    });
}

EquipmentRentalListCubit::EquipmentRentalListCubit(std::shared_ptr<EquipmentRentalRepository> repository,
                                                   std::shared_ptr<EquipmentRepository> equipment)
    : Cubit<EquipmentRentalListState>(EquipmentRentalListInitial{}), m_repository(std::move(repository)),
      m_equipment(std::move(equipment))
{
}

QCoro::Task<> EquipmentRentalListCubit::loadRentals()
{
    // Set before the read, so a first load that fails still counts, and the next successful action
    // tries the list again.
    m_listed = true;
    return guardedRun<EquipmentRentalListLoading, EquipmentRentalListLoaded, EquipmentRentalListError>(
        m_repository->getAll());
}

void EquipmentRentalListCubit::filterByStatus(std::optional<RentalStatus> status)
{
    const auto *loaded = std::get_if<EquipmentRentalListLoaded>(&state());
    if (!loaded)
        return;
    // Passes on the full list with the new filter, so switching to another status or to none
    // brings back rentals hidden before.
    setState(EquipmentRentalListLoaded{loaded->rentals, status});
}

// A template because the status changes yield a model and the deletion yields nothing; the result
// itself is not used.
template <class T> QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::act(QCoro::Task<T> change)
{
    // Keeps the cubit alive until the change and the reload are done, even if its page lets go of
    // it.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<EquipmentRentalListError>(std::move(change));
    if (refusal)
        co_return refusal;
    // A cubit that only acts on a rental and never listed any skips this read.
    if (m_listed)
        co_await loadRentals();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::approveRental(QString id, QString equipmentId)
{
    return act(m_repository->approveRental(std::move(id), std::move(equipmentId)));
}

QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::rejectRental(QString id)
{
    return act(m_repository->rejectRental(std::move(id)));
}

QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::activateRental(QString id)
{
    return act(m_repository->activateRental(std::move(id)));
}

QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::completeRental(QString id)
{
    return act(m_repository->completeRental(std::move(id)));
}

QCoro::Task<std::optional<QString>> EquipmentRentalListCubit::deleteRental(QString id)
{
    return act(m_repository->remove(std::move(id)));
}

QCoro::Task<QList<EquipmentModel>> EquipmentRentalListCubit::approvableEquipment(EquipmentRentalModel rental)
{
    const auto self = shared_from_this(); // the read uses the equipment repository the cubit holds
    auto pending = m_repository->approvableEquipment(std::move(rental), *m_equipment);
    // Nothing is caught here, so unlike the actions above a failed read reaches the caller as an
    // exception.
    auto found = co_await pending;
    co_return found;
}
