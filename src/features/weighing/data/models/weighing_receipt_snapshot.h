#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The receipt a checkout stored: on each weighing of the visit (receipt_snapshot) and on the
// visit's delivery note (weighing_checkout). Read leniently: a missing or mistyped key is none.
struct WeighingReceiptSnapshot {
    std::optional<QString> receiptNumber{}; // as stored, also when empty
    QString paymentStatus{};                // "unbilled" for one taken on account
    std::optional<QString> clientEmail{};
    std::optional<QString> createdAt{}; // as stored
    QStringList recordIds{};            // the weighings it covers; the non-empty ids only

    static WeighingReceiptSnapshot fromJson(const QJsonObject &map);
    bool awaitsBilling() const { return paymentStatus == QLatin1String("unbilled"); }

    bool operator==(const WeighingReceiptSnapshot &) const = default;
};

// The delivery note's receipt; none without one or for an empty one.
std::optional<WeighingReceiptSnapshot> receiptOf(const OfferModel &offer);
