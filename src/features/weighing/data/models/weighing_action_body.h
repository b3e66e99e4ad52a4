#pragma once
// The bodies the station sends to the weighing routes: one action of a visit on
// /api/brantel/weighings/<id>/action, and the collective billing. The server checks each again and
// decides everything else.
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/domain/weighing_inputs.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Adds the revision and the instant of the record as last read: the server refuses an action on a
// record that changed since.
void stampAction(QJsonObject &body, const WeighingRecordModel &record);

// The weigh-out with the price the operator confirmed; site text trimmed.
QJsonObject weighOutActionBody(const WeighOutInput &input);
// A quantity booked without the scale; site text trimmed.
QJsonObject quantityActionBody(const QuantityInput &input);
// A correction: the values of the step it corrects and the reason, both trimmed where typed.
QJsonObject amendActionBody(const WeighingCorrection &correction);
QJsonObject cancelActionBody(const QString &reason);
// Further material: the id the visit goes on with.
QJsonObject continueActionBody(const QString &nextId);
// The checkout; a cash amount that is no finite number goes out as null.
QJsonObject receiptActionBody(const QString &paymentMethod, std::optional<double> cashReceived);
// One offer draft from the records under the key; the ids go out sorted.
QJsonObject billBody(QStringList recordIds, const QString &key);
// The receipt's PDF to one address, with the receipt's number and time when it stores them.
QJsonObject receiptEmailBody(const ReceiptEmail &email);
