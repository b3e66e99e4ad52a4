/*
 * Reads the stock movements and sums them into items, so both lists in the loaded state describe
 * the same moment. A manual movement is stored first and then shown through that same load path.
 * Price reads run beside it.
 */
#include "features/weighing/presentation/cubits/inventory_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

#include <exception>

InventoryCubit::InventoryCubit(std::shared_ptr<InventoryRepository> repository,
                               std::shared_ptr<PricingRepository> prices)
    : Cubit<InventoryState>(InventoryInitial{}), m_repository(std::move(repository)),
      m_prices(std::move(prices))
{
}

QCoro::Task<InventoryLoaded> InventoryCubit::readAll() const
{
    auto movements = co_await m_repository->getAll();
    InventoryLoaded loaded;
    loaded.items = aggregateInventory(movements);
    // Moved only after the summing above has used the list; the other way round, the items would
    // come from an emptied list.
    loaded.transactions = std::move(movements);
    co_return loaded;
}

QCoro::Task<> InventoryCubit::loadInventory()
{
    return guardedRun<InventoryLoading, InventoryLoaded, InventoryError>(readAll());
}

QCoro::Task<std::optional<QString>> InventoryCubit::addTransaction(ManualStockMovement movement)
{
    // Holds the cubit alive while the coroutine is suspended.
    const auto self = shared_from_this();
    std::optional<QString> refusal;
    try {
        const auto created = co_await m_repository->create(movement.toJson());
        Q_UNUSED(created);
    } catch (const std::exception &) {
        refusal = refusalText(std::current_exception());
    }
    // Outside the try, so trouble while reloading is not reported as a refusal of a movement
    // already stored.
    if (!refusal)
        co_await loadInventory();
    co_return refusal;
}

QCoro::Task<QList<BulkGoodsPriceModel>> InventoryCubit::materials()
{
    const auto self = shared_from_this();
    auto prices = co_await m_prices->getBulkGoodsPrices();
    co_return prices;
}
