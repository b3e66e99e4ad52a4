#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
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

// The same stored receipt as its print shows it. A text is shown as stored (a number or a flag as
// its text, anything else as empty); what the print cannot do without must be there.
struct WeighingReceiptPrint {
    struct Weighing {
        QString materialName{};
        bool intake = false; // direction "intake"; anything else is a sale
        QString eakNumber{};
        QString constructionSite{};
        // Booked without the scale (measurement_mode "quantity"): the quantity and its unit;
        // otherwise the two weights with their times and the net.
        std::optional<double> quantity{};
        QString quantityUnit{};
        double weightIn = 0;
        QDateTime weightInTime{};
        double weightOut = 0;
        QDateTime weightOutTime{};
        double netWeight = 0;
        QString notes{};

        bool operator==(const Weighing &) const = default;
    };

    QString receiptNumber{};
    QDateTime created{};
    QString numberPlate{};
    std::optional<QString> orderNumber{}; // none when absent or null
    QString clientName{};
    QString clientAddress{};
    QList<Weighing> weighings{};
    bool awaitsBilling = false; // payment_status "unbilled"
    QString paymentMethod{};    // "cash", "card", anything else on account
    // Paid in cash: the amount given and the change.
    std::optional<double> cashReceived{};
    std::optional<double> change{};

    // Throws JsonTypeError or FormatError, in the order the print reads them, for a creation time
    // that is no time, records that are no list of maps, a weighing without its quantity or
    // without its weights and times, and for cash without the amount given or the change.
    static WeighingReceiptPrint fromJson(const QJsonObject &map);

    bool operator==(const WeighingReceiptPrint &) const = default;
};

// The delivery note's receipt; none without one or for an empty one.
std::optional<WeighingReceiptSnapshot> receiptOf(const OfferModel &offer);
