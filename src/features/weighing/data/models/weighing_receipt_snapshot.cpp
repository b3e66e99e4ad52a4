/*
 * Reads the receipt stored at checkout in two ways. WeighingReceiptSnapshot::fromJson is
 * forgiving: what is missing or of the wrong type becomes none or empty.
 * WeighingReceiptPrint::fromJson lets plain texts be empty but throws for the times, numbers and
 * records it needs, and hands each record to printedWeighing. receiptOf starts from an offer and
 * uses the forgiving reader.
 */
#include "features/weighing/data/models/weighing_receipt_snapshot.h"

#include "features/shared/data/models/line_item_model.h"

#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace
{
// Only a JSON string counts: a number gives none here, whereas shown turns it into text. An empty
// string is still a value.
std::optional<QString> stringAt(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A value as the print shows it; nothing for a missing or null value.
QString shown(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // The shortest text that reads back as the same number, with a decimal point whatever the
        // locale: 12.5 gives "12.5".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    // Reached for null, arrays, objects and the undefined value of a missing key.
    default:
        return {};
    }
}

QDateTime requireTime(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString())
        throw JsonTypeError(key, u"string"_s, value);
    // A copy is altered, so the error below still quotes the text as stored. The date takes ten
    // characters, which puts the separator at index 10; the size test keeps that access in range.
    QString text = value.toString();
    // The record server writes a blank where ISO 8601 has the "T".
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        throw FormatError(u"Ungültige Zeitangabe unter "_s + key + u": "_s + value.toString());
    return moment;
}

WeighingReceiptPrint::Weighing printedWeighing(const QJsonObject &record)
{
    WeighingReceiptPrint::Weighing weighing;
    weighing.materialName = shown(record, u"material_name"_s);
    weighing.intake = shown(record, u"direction"_s) == u"intake"_s;
    weighing.eakNumber = shown(record, u"eak_number"_s);
    weighing.constructionSite = shown(record, u"construction_site"_s);
    // The mode decides which numbers are required. Without the scale the weights stay 0 and their
    // times invalid; with it quantity stays none. So check quantity before using the weights.
    if (shown(record, u"measurement_mode"_s) == u"quantity"_s) {
        weighing.quantity = requireJsonNumber(record, u"quantity"_s);
        weighing.quantityUnit = shown(record, u"quantity_unit"_s);
    } else {
        weighing.weightIn = requireJsonNumber(record, u"weight_in"_s);
        weighing.weightInTime = requireTime(record, u"weight_in_time"_s);
        weighing.weightOut = requireJsonNumber(record, u"weight_out"_s);
        weighing.weightOutTime = requireTime(record, u"weight_out_time"_s);
        weighing.netWeight = requireJsonNumber(record, u"net_weight"_s);
    }
    weighing.notes = shown(record, u"notes"_s);
    return weighing;
}
} // namespace

WeighingReceiptSnapshot WeighingReceiptSnapshot::fromJson(const QJsonObject &map)
{
    WeighingReceiptSnapshot receipt;
    receipt.receiptNumber = stringAt(map, u"receipt_number"_s);
    receipt.paymentStatus = map.value(u"payment_status"_s).toString();
    receipt.clientEmail = stringAt(map, u"client_email"_s);
    receipt.createdAt = stringAt(map, u"created_at"_s);
    // toArray gives an empty array for anything that is not one, so a mistyped value yields no ids
    // and no error.
    for (const auto &value : map.value(u"record_ids"_s).toArray())
        if (value.isString() && !value.toString().isEmpty())
            receipt.recordIds.append(value.toString());
    return receipt;
}

WeighingReceiptPrint WeighingReceiptPrint::fromJson(const QJsonObject &map)
{
    WeighingReceiptPrint receipt;
    receipt.receiptNumber = shown(map, u"receipt_number"_s);
    receipt.created = requireTime(map, u"created_at"_s);
    receipt.numberPlate = shown(map, u"number_plate"_s);
    // Tests the raw value, since shown gives an empty text for a missing number as well as for an
    // empty one. A stored "" yields a present but empty order number, null yields none.
    if (const QJsonValue order = map.value(u"order_number"_s); !order.isUndefined() && !order.isNull())
        receipt.orderNumber = shown(map, u"order_number"_s);
    receipt.clientName = shown(map, u"client_name"_s);
    receipt.clientAddress = shown(map, u"client_address"_s);
    const QJsonValue records = map.value(u"records"_s);
    // Checked here because toArray would turn a wrong type into an empty list, and the print would
    // silently lack its weighings. An empty array passes.
    if (!records.isArray())
        throw JsonTypeError(u"records"_s, u"array"_s, records);
    for (const auto &record : records.toArray()) {
        if (!record.isObject())
            throw JsonTypeError(u"records"_s, u"object"_s, record);
        receipt.weighings.append(printedWeighing(record.toObject()));
    }
    receipt.awaitsBilling = shown(map, u"payment_status"_s) == u"unbilled"_s;
    receipt.paymentMethod = shown(map, u"payment_method"_s);
    // For other payment methods both amounts stay none, even if the map holds them.
    if (receipt.paymentMethod == u"cash"_s) {
        receipt.cashReceived = requireJsonNumber(map, u"cash_received"_s);
        receipt.change = requireJsonNumber(map, u"change"_s);
    }
    return receipt;
}

std::optional<WeighingReceiptSnapshot> receiptOf(const OfferModel &offer)
{
    // Presence is tested first, since isEmpty reads through the optional. Without the second test
    // an empty object would become a receipt with blank fields.
    if (!offer.weighingCheckout || offer.weighingCheckout->isEmpty())
        return std::nullopt;
    return WeighingReceiptSnapshot::fromJson(*offer.weighingCheckout);
}
