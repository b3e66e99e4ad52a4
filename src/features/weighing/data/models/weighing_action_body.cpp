/*
 * Builds the JSON bodies for the weighing routes; nothing here sends them. The action functions
 * name their step under the "action" key and add its values, while stampAction puts the record's
 * revision and time into a body the caller passes in. quantityValues is shared, so a booked
 * quantity and a corrected one carry the same fields. billBody and receiptEmailBody have no action
 * key.
 */
#include "features/weighing/data/models/weighing_action_body.h"

#include <QJsonArray>
#include <cmath>
#include <type_traits>
#include <variant>

using namespace Qt::StringLiterals;

namespace
{

// None becomes an explicit null, so the key is in the body either way. Presence is tested, not the
// value: a price of 0 goes out as 0.
template <class T> QJsonValue optionalValue(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject quantityValues(const QuantityInput &input)
{
    return {{u"number_plate"_s, input.numberPlate},
            {u"client"_s, input.clientId},
            {u"construction_site"_s, input.siteId},
            {u"construction_site_text"_s, input.siteText.trimmed()},
            {u"material"_s, input.materialId},
            {u"quantity"_s, optionalValue(input.quantity)},
            {u"expected_price"_s, optionalValue(input.expectedPrice)},
            {u"measurement_mode"_s, u"quantity"_s}};
}

} // namespace

void stampAction(QJsonObject &body, const WeighingRecordModel &record)
{
    body.insert(u"revision"_s, record.revision);
    // UTC makes the text independent of the station's time zone: 14:03:07.250 at +02:00 goes out
    // as 12:03:07.250Z. The milliseconds keep two changes within one second apart.
    body.insert(u"updated"_s, record.updated.toUTC().toString(Qt::ISODateWithMs));
}

QJsonObject weighOutActionBody(const WeighOutInput &input)
{
    // Client, site and material are plain texts and may go out empty; tier, price and quantity are
    // null when not set.
    return QJsonObject{
        {u"action"_s, u"complete"_s},
        {u"weight_out"_s, input.weightOut},
        {u"client"_s, input.clientId},
        {u"construction_site"_s, input.siteId},
        {u"construction_site_text"_s, input.siteText.trimmed()},
        {u"material"_s, input.materialId},
        {u"tier"_s, optionalValue(input.tierId)},
        {u"expected_price"_s, optionalValue(input.expectedPrice)},
        {u"quantity"_s, optionalValue(input.quantity)},
    };
}

QJsonObject quantityActionBody(const QuantityInput &input)
{
    QJsonObject body = quantityValues(input);
    // Added apart from the shared values, because amendActionBody sends the same ones under
    // another action.
    body.insert(u"action"_s, u"quantity"_s);
    return body;
}

QJsonObject amendActionBody(const WeighingCorrection &correction)
{
    // The type held by the variant picks the step being corrected. The lambda names QJsonObject as
    // its result because the branches return braced lists and std::visit needs one type from all
    // of them.
    QJsonObject body = std::visit(
        [](const auto &values) -> QJsonObject {
            using T = std::decay_t<decltype(values)>;
            if constexpr (std::is_same_v<T, WeighInInput>) {
                return {{u"number_plate"_s, values.numberPlate},
                        {u"client"_s, values.clientId},
                        {u"construction_site"_s, values.siteId},
                        {u"weight_in"_s, values.weightIn},
                        {u"weight_simulated"_s, values.weightSimulated},
                        {u"notes"_s, values.notes},
                        {u"construction_site_text"_s, values.siteText.trimmed()}};
            } else if constexpr (std::is_same_v<T, WeighOutInput>) {
                return {{u"weight_out"_s, values.weightOut},
                        {u"weight_simulated"_s, values.weightSimulated},
                        {u"client"_s, values.clientId},
                        {u"construction_site"_s, values.siteId},
                        {u"material"_s, values.materialId},
                        {u"expected_price"_s, optionalValue(values.expectedPrice)},
                        {u"construction_site_text"_s, values.siteText.trimmed()},
                        {u"quantity"_s, optionalValue(values.quantity)}};
            } else {
                // Takes whatever alternative is left, which has to be a QuantityInput. Another
                // type added to the variant would not compile here until it gets its own branch.
                return quantityValues(values);
            }
        },
        correction.values);
    // The same action is set for each kind of correction, so the step shows only in the fields,
    // such as weight_in or weight_out.
    body.insert(u"action"_s, u"amend"_s);
    body.insert(u"reason"_s, correction.reason.trimmed());
    return body;
}

QJsonObject cancelActionBody(const QString &reason)
{
    // The reason goes out as given, without the trimming that amendActionBody does.
    return QJsonObject{{u"action"_s, u"cancel"_s}, {u"reason"_s, reason}};
}

QJsonObject continueActionBody(const QString &nextId)
{
    return QJsonObject{{u"action"_s, u"continue"_s}, {u"next_id"_s, nextId}};
}

QJsonObject receiptActionBody(const QString &paymentMethod, std::optional<double> cashReceived)
{
    return QJsonObject{
        {u"action"_s, u"receipt"_s},
        {u"payment_method"_s, paymentMethod},
        {u"cash_received"_s, cashReceived && std::isfinite(*cashReceived) ? QJsonValue(*cashReceived)
                                                                          : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject billBody(QStringList recordIds, const QString &key)
{
    // Sorting gives the same records the same body in whatever order they were picked: b, a goes
    // out as a, b. The list is a copy, so the caller's order stays. Duplicates are kept.
    recordIds.sort();
    return QJsonObject{{u"id"_s, key}, {u"record_ids"_s, QJsonArray::fromStringList(recordIds)}};
}

QJsonObject receiptEmailBody(const ReceiptEmail &email)
{
    // Base64 turns the bytes into ASCII text that JSON can carry, so reading it as Latin-1 loses
    // nothing. Three bytes become four characters.
    QJsonObject body{{u"to"_s, email.to},
                     {u"pdf"_s, QString::fromLatin1(email.pdf.toBase64())},
                     {u"request_id"_s, email.requestId}};
    // An absent number or time is left out, not sent as null like the optionals of the weighing
    // actions.
    if (email.receiptNumber)
        body.insert(u"receipt_number"_s, *email.receiptNumber);
    if (email.receiptCreatedAt)
        body.insert(u"receipt_created_at"_s, *email.receiptCreatedAt);
    return body;
}
