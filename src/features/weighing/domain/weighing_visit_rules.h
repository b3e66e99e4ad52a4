#pragma once
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the visit screen that hold no widget.
namespace weighingflow
{

// The step a visit shows: 3 with a receipt, 0 without a current record, 1 while it is weighed
// in, else 2.
int stepFor(const std::optional<WeighingRecordModel> &current, bool hasReceipt);
// Id, update time and revision joined by ":": the fields are copied from a record again only
// when this changes.
QString syncKey(const WeighingRecordModel &record);
// Trimmed, every "," a ".", read as a decimal number; none when the text is not one.
std::optional<double> number(const QString &text);
// The plates whose key contains the typed text's key, in list order, at most 30.
QStringList plateSuggestions(const QList<NumberPlateModel> &plates, const QString &text);
// What a typed plate tells of the client and the site: the client when the plates of that key
// name exactly one, the site when exactly one plate has that key.
struct PlateChoice {
    std::optional<QString> client;
    std::optional<QString> site;
    bool operator==(const PlateChoice &) const = default;
};
PlateChoice choosePlate(const QList<NumberPlateModel> &plates, const QString &text);
// The weigh-in's notes: "Importauftrag <number>" and the trimmed remark, the non-empty ones,
// one per line.
QString weighInNotes(const std::optional<QString> &importOrderNumber, const QString &remark);
// Whether an imported transport order's values (not its key names) contain the query, in any
// case; an empty query matches every order.
bool transportOrderMatches(const QJsonObject &order, const QString &query);
// 24.38 → "24,380".
QString commaTonnes(double tonnes);
// A request id for the receipt e-mail: 24 characters of a-z0-9 from the secure source.
QString newRequestId();

} // namespace weighingflow
