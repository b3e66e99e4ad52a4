#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/weighing/data/models/inventory_transaction_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// One row of the stock: the plain sum of a material's movements in one unit.
struct InventoryItem {
    QString materialName;
    double quantity = 0;
    QString unit;

    bool operator==(const InventoryItem &) const = default;
};

// The stock rows of the movements: one per material name and unit, sorted by material name
// (case-sensitive), then unit. A movement counts its quantity when it has one, else its tonnes.
QList<InventoryItem> aggregateInventory(const QList<InventoryTransactionModel> &movements);

// Data access on inventory_transactions. Keeps the session's record-server client; no work at
// construction. Movements of a weighing are written by its completion batch, not here.
class InventoryRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every movement, newest first.
    QCoro::Task<QList<InventoryTransactionModel>> getAll() const;
    // The stock of every movement (aggregateInventory).
    QCoro::Task<QList<InventoryItem>> getAggregatedInventory() const;
    // The body goes out unchanged.
    QCoro::Task<InventoryTransactionModel> create(QJsonObject body) const;
};
