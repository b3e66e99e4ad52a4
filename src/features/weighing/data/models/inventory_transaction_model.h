#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One stock movement of a bulk material: a record of inventory_transactions. A movement made by a
// weighing shares the weighing record's id. Compared by all fields in declaration order.
struct InventoryTransactionModel {
    QString id;
    QString materialName;
    std::optional<QString> bulkGoodsPrice;
    double quantityTons = 0; // signed: intake positive, sale negative
    InventoryTransactionType transactionType = InventoryTransactionType::manualAdd;
    std::optional<QString> weighingRecord;
    std::optional<QString> notes;
    QDateTime created;
    QDateTime updated;
    // Read only when the record names its unit.
    std::optional<double> quantity;
    QString quantityUnit = QStringLiteral("t"); // "t" when none is stored

    static InventoryTransactionModel fromRecord(const pb::RecordModel &record);
    // material_name, bulk_goods_price, quantity_tons, transaction_type, weighing_record, notes.
    QJsonObject toJson() const;

    bool operator==(const InventoryTransactionModel &) const = default;
};

// The values of one stock movement as written: a movement booked on the stock tab gives the
// tonnes only; one of a weighing names its quantity and unit too. Absent optionals are left out.
struct InventoryTransactionValues {
    QString materialName{};
    std::optional<QString> bulkGoodsPrice{};
    double quantityTons = 0; // signed: intake positive, sale negative
    InventoryTransactionType transactionType = InventoryTransactionType::manualAdd;
    std::optional<QString> notes{};
    std::optional<double> quantity{};
    std::optional<QString> quantityUnit{};
};

QJsonObject inventoryTransactionBody(const InventoryTransactionValues &values);
