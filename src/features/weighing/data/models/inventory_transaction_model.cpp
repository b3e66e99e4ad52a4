#include "features/weighing/data/models/inventory_transaction_model.h"

InventoryTransactionModel InventoryTransactionModel::fromRecord(const pb::RecordModel &)
{
    return {};
}
QJsonObject InventoryTransactionModel::toJson() const
{
    return {};
}
