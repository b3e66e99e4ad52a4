#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// A stock movement booked by hand on the stock tab: an addition or a withdrawal of one bulk-goods
// price's material. The quantity is the amount entered (tonnes, above 0); a withdrawal is stored
// negative.
struct ManualStockMovement {
    QString priceId;
    QString materialName;
    double quantity = 0;
    bool withdrawal = false;
    std::optional<QString> notes; // none: the field was never touched

    // The body of the inventory_transactions record: no unit, no weighing record.
    QJsonObject toJson() const;
};
