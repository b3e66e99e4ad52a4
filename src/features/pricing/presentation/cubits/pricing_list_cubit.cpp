/*
 * Loads the three price lists into one state, narrows the places by a search query and deletes
 * entries. A deletion that succeeds runs the full load again. The query is kept outside the state,
 * so it outlasts the loading and error states.
 */
#include "features/pricing/presentation/cubits/pricing_list_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

QList<LocationPriceModel> PricingListLoaded::filteredLocationPrices() const
{
    if (searchQuery.isEmpty())
        return locationPrices;
    // The query is not trimmed, so a blank in it has to match too. "HAL" becomes "hal" and keeps
    // Halle.
    const QString needle = searchQuery.toLower();
    QList<LocationPriceModel> kept;
    for (const auto &place : locationPrices)
        if (place.cityName.toLower().contains(needle) || place.postalCode.contains(needle))
            kept.append(place);
    return kept;
}

PricingListLoaded PricingListLoaded::copyWith(QString query) const
{
    PricingListLoaded next = *this;
    next.searchQuery = std::move(query);
    return next;
}

PricingListCubit::PricingListCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<PricingListState>(PricingListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> PricingListCubit::load()
{
    // Has to come before readAll() is called, or the getters could answer from the cache.
    m_repository->clearCache();
    return guardedRun<PricingListLoading, PricingListLoaded, PricingListError>(readAll());
}

QCoro::Task<PricingListLoaded> PricingListCubit::readAll() const
{
    // The lists are read one after another; if one read throws, no partly filled state is built.
    auto places = co_await m_repository->getLocationPrices();
    auto trucks = co_await m_repository->getTruckConfigurations();
    auto bulkGoods = co_await m_repository->getBulkGoodsPrices();
    PricingListLoaded loaded;
    loaded.locationPrices = std::move(places);
    loaded.truckConfigurations = std::move(trucks);
    loaded.bulkGoodsPrices = std::move(bulkGoods);
    loaded.searchQuery = m_query; // the query as it stands when the reads are done
    co_return loaded;
}

void PricingListCubit::search(const QString &query)
{
    m_query = query;
    // loaded points into the current state, so copyWith makes a complete new state before setState
    // replaces it.
    if (const auto *loaded = std::get_if<PricingListLoaded>(&state()))
        setState(loaded->copyWith(query));
}

QCoro::Task<> PricingListCubit::deleteLocationPrice(QString id)
{
    return deleteAndReload(Table::locations, std::move(id));
}

QCoro::Task<> PricingListCubit::deleteTruckConfiguration(QString id)
{
    return deleteAndReload(Table::trucks, std::move(id));
}

QCoro::Task<> PricingListCubit::deleteBulkGoodsPrice(QString id)
{
    return deleteAndReload(Table::bulkGoods, std::move(id));
}

QCoro::Task<> PricingListCubit::removal(Table table, QString id) const
{
    switch (table) {
    case Table::locations:
        return m_repository->deleteLocationPrice(std::move(id));
    case Table::trucks:
        return m_repository->deleteTruckConfiguration(std::move(id));
    case Table::bulkGoods:
        // Leaves the switch for the return below, which gives the function a result on every path.
        break;
    }
    return m_repository->deleteBulkGoodsPrice(std::move(id));
}

QCoro::Task<> PricingListCubit::deleteAndReload(Table table, QString id)
{
    // Holds the cubit across both waits, even if its other owners let go; this needs a cubit that
    // is owned by a shared_ptr.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<PricingListError>(removal(table, std::move(id)));
    if (!refusal)
        co_await load();
}
