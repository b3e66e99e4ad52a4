#include "features/pricing/presentation/cubits/pricing_list_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

QList<LocationPriceModel> PricingListLoaded::filteredLocationPrices() const
{
    if (searchQuery.isEmpty())
        return locationPrices;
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
    const auto self = shared_from_this(); // the page may close while we wait
    setState(PricingListLoading{});
    try {
        m_repository->clearCache();
        auto places = co_await m_repository->getLocationPrices();
        auto trucks = co_await m_repository->getTruckConfigurations();
        auto bulkGoods = co_await m_repository->getBulkGoodsPrices();
        PricingListLoaded loaded;
        loaded.locationPrices = std::move(places);
        loaded.truckConfigurations = std::move(trucks);
        loaded.bulkGoodsPrices = std::move(bulkGoods);
        loaded.searchQuery = m_query;
        setState(std::move(loaded));
    } catch (const std::exception &error) {
        setState(PricingListError{QString::fromUtf8(error.what())});
    }
}

void PricingListCubit::search(const QString &query)
{
    m_query = query;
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

QCoro::Task<> PricingListCubit::deleteAndReload(Table table, QString id)
{
    const auto self = shared_from_this();
    try {
        switch (table) {
        case Table::locations:
            co_await m_repository->deleteLocationPrice(id);
            break;
        case Table::trucks:
            co_await m_repository->deleteTruckConfiguration(id);
            break;
        case Table::bulkGoods:
            co_await m_repository->deleteBulkGoodsPrice(id);
            break;
        }
    } catch (const std::exception &error) {
        setState(PricingListError{QString::fromUtf8(error.what())});
        co_return;
    }
    co_await load();
}
