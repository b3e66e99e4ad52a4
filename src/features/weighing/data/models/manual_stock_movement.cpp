/*
 * Turns a booking made by hand into a record body through inventoryTransactionBody, with quantity
 * and unit left unset so that they stay out of it.
 */
#include "features/weighing/data/models/manual_stock_movement.h"

#include "features/weighing/data/models/inventory_transaction_model.h"

using namespace Qt::StringLiterals;

QJsonObject ManualStockMovement::toJson() const
{
    return inventoryTransactionBody({
        .materialName = materialName,
        .bulkGoodsPrice = priceId,
        .quantityTons = withdrawal ? -quantity : quantity,
        .transactionType =
            withdrawal ? InventoryTransactionType::manualSubtract : InventoryTransactionType::manualAdd,
        .notes = notes,
    });
}
