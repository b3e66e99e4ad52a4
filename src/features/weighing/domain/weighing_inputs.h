#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

// What the visit screen hands to the visit for one step, as entered. The repository turns each into
// the body of its request; the server checks it again and decides everything else (status, times,
// revision, visit, price snapshot, stock).

// The first weighing of a vehicle.
struct WeighInInput {
    QString numberPlate; // as typed
    double weightIn = 0; // tonnes, as read or typed
    QString clientId;    // empty: none yet
    QString siteId;      // empty: none
    QString siteText;
    QString notes;
    bool weightSimulated = false; // sent only with a correction: a first weighing has nothing to correct
};

// The second weighing of an open weighing, with the price the operator confirmed.
struct WeighOutInput {
    double weightOut = 0; // tonnes
    QString clientId;
    QString siteId;
    QString siteText;
    QString materialId;                  // the price chosen from the list
    std::optional<QString> tierId;       // the flat-rate tier shown for it, when it has one
    std::optional<double> expectedPrice; // the unit price shown; none: whatever applies
    std::optional<double> quantity;      // counts for m³ and Stück only
    bool weightSimulated = false;
};

// A quantity booked without the scale.
struct QuantityInput {
    QString numberPlate;
    QString clientId;
    QString siteId;
    QString siteText;
    QString materialId;
    std::optional<double> quantity;
    std::optional<double> expectedPrice;
};

// A correction of the visit's current weighing: the values of the step it corrects and the reason.
struct WeighingCorrection {
    std::variant<WeighInInput, WeighOutInput, QuantityInput> values;
    QString reason;
};

// The receipt as a PDF to one address. One request id per receipt shown and address: the server
// answers a repeat with what it did the first time.
struct ReceiptEmail {
    QString to;
    QByteArray pdf;
    QString requestId;
    std::optional<QString> receiptNumber; // as the receipt stores them
    std::optional<QString> receiptCreatedAt;
};
