/*
 * Loads the equipment into a list state, narrows it by category or search text and reloads it
 * after a delete. The loaded state keeps the full list beside the chosen category, so changing the
 * category needs no new read.
 */
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"

#include "core/utils/text_search.h"
#include "features/equipment/data/repositories/equipment_repository.h"

QList<EquipmentModel> EquipmentListLoaded::filteredEquipment() const
{
    if (!selectedCategory)
        return equipment;
    QList<EquipmentModel> kept;
    for (const auto &item : equipment)
        if (item.category == *selectedCategory)
            kept.append(item);
    return kept;
}

QList<EquipmentModel> searchEquipment(const QList<EquipmentModel> &equipment, const QString &query)
{
    return keepMatching(equipment, query, [](const EquipmentModel &item) {
        return QStringList{item.name, item.identifier, displayName(item.category)};
    });
}

EquipmentListCubit::EquipmentListCubit(std::shared_ptr<EquipmentRepository> repository)
    : Cubit<EquipmentListState>(EquipmentListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> EquipmentListCubit::loadEquipment()
{
    // Set before the outcome is known, so a later delete reloads the list even if this load fails.
    m_listed = true;
    return guardedRun<EquipmentListLoading, EquipmentListLoaded, EquipmentListError>(m_repository->getAll());
}

void EquipmentListCubit::filterByCategory(std::optional<EquipmentCategory> category)
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&state());
    if (!loaded)
        return;
    // Builds the new state before the old one is replaced, since loaded points into the old one.
    setState(EquipmentListLoaded{loaded->equipment, category});
}

QCoro::Task<std::optional<QString>> EquipmentListCubit::deleteEquipment(QString id)
{
    // Keeps the cubit alive across both waits, should its page close meanwhile.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<EquipmentListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    // A cubit that was never asked for the list deletes without reading it.
    if (m_listed)
        co_await loadEquipment();
    co_return std::nullopt;
}
