/*
 * Sums stock movements per material and unit, and reads and creates those movements on the server.
 * The stock is not stored by this code: getAggregatedInventory loads the whole list through getAll
 * and adds it up in memory.
 */
#include "features/weighing/data/repositories/inventory_repository.h"

#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
const QString inventoryCollection = u"inventory_transactions"_s;
} // namespace

QList<InventoryItem> aggregateInventory(const QList<InventoryTransactionModel> &movements)
{
    // QMap orders its keys by plain text comparison: by name, then unit
    QMap<std::pair<QString, QString>, double> sums;
    // A new key starts at 0, so 5 and -2 of one material in one unit give 3. A quantity of 0
    // counts as 0; the tonnes step in only when there is no quantity at all.
    for (const auto &movement : movements)
        sums[{movement.materialName, movement.quantityUnit}] +=
            movement.quantity.value_or(movement.quantityTons);
    QList<InventoryItem> rows;
    rows.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        rows.append(InventoryItem{it.key().first, it.value(), it.key().second});
    return rows;
}

QCoro::Task<QList<InventoryTransactionModel>> InventoryRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"-created"_s;
    // Spares the server a count that reading the full list does not need.
    options.skipTotal = true;
    const auto records = co_await pb().collection(inventoryCollection).getFullList(options);
    co_return pb::modelsOf<InventoryTransactionModel>(records);
}

QCoro::Task<QList<InventoryItem>> InventoryRepository::getAggregatedInventory() const
{
    const auto movements = co_await getAll();
    co_return aggregateInventory(movements);
}

QCoro::Task<InventoryTransactionModel> InventoryRepository::create(QJsonObject body) const
{
    return createModel<InventoryTransactionModel>(inventoryCollection, std::move(body));
}
