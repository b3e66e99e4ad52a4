#include "features/weighing/data/repositories/inventory_repository.h"

QList<InventoryItem> aggregateInventory(const QList<InventoryTransactionModel> &)
{
    return {};
}

QCoro::Task<QList<InventoryTransactionModel>> InventoryRepository::getAll() const
{
    co_return {};
}
QCoro::Task<QList<InventoryItem>> InventoryRepository::getAggregatedInventory() const
{
    co_return {};
}
QCoro::Task<InventoryTransactionModel> InventoryRepository::create(QJsonObject) const
{
    co_return {};
}
