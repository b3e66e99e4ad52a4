#pragma once
#include "core/state/cubit.h"
#include "features/weighing/data/models/inventory_transaction_model.h"
#include "features/weighing/data/models/manual_stock_movement.h"
#include "features/weighing/data/repositories/inventory_repository.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

struct InventoryInitial {
    bool operator==(const InventoryInitial &) const = default;
};
struct InventoryLoading {
    bool operator==(const InventoryLoading &) const = default;
};
struct InventoryLoaded {
    QList<InventoryItem> items;                    // by material name
    QList<InventoryTransactionModel> transactions; // newest first
    bool operator==(const InventoryLoaded &) const = default;
};
struct InventoryError {
    QString message;
    bool operator==(const InventoryError &) const = default;
};

using InventoryState = std::variant<InventoryInitial, InventoryLoading, InventoryLoaded, InventoryError>;

// The stock tab's movements and the stock summed from them.
class InventoryCubit : public Cubit<InventoryState>
{
    Q_OBJECT
public:
    explicit InventoryCubit(std::shared_ptr<InventoryRepository> repository);

    // One read of the movements gives both lists.
    QCoro::Task<> loadInventory();
    // Books one manual movement and, once it is stored, reads the stock again. None when it was
    // stored; otherwise the text to show, and the state stays as it was (the shown stock is
    // still true).
    QCoro::Task<std::optional<QString>> addTransaction(ManualStockMovement movement);

private:
    QCoro::Task<InventoryLoaded> readAll() const;

    std::shared_ptr<InventoryRepository> m_repository;
};
