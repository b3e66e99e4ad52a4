#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/weighing/data/models/inventory_transaction_model.h"
#include "features/weighing/data/models/manual_stock_movement.h"
#include "features/weighing/data/repositories/inventory_repository.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class PricingRepository;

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

// The stock tab's movements and the stock summed from them, and the materials a manual movement
// may book.
class InventoryCubit : public Cubit<InventoryState>
{
    Q_OBJECT
public:
    InventoryCubit(std::shared_ptr<InventoryRepository> repository,
                   std::shared_ptr<PricingRepository> prices);

    // One read of the movements gives both lists.
    QCoro::Task<> loadInventory();
    // Books one manual movement and, once it is stored, reads the stock again. None when it was
    // stored; otherwise the text to show, and the state stays as it was (the shown stock is
    // still true).
    QCoro::Task<std::optional<QString>> addTransaction(ManualStockMovement movement);
    // The bulk-goods prices, one per material a movement may book. Outside the stock's state: sets
    // none, and a failure reaches the caller.
    QCoro::Task<QList<BulkGoodsPriceModel>> materials();

private:
    QCoro::Task<InventoryLoaded> readAll() const;

    std::shared_ptr<InventoryRepository> m_repository;
    std::shared_ptr<PricingRepository> m_prices;
};
