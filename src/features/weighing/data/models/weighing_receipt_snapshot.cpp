#include "features/weighing/data/models/weighing_receipt_snapshot.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace
{
std::optional<QString> stringAt(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
} // namespace

WeighingReceiptSnapshot WeighingReceiptSnapshot::fromJson(const QJsonObject &map)
{
    WeighingReceiptSnapshot receipt;
    receipt.receiptNumber = stringAt(map, u"receipt_number"_s);
    receipt.paymentStatus = map.value(u"payment_status"_s).toString();
    receipt.clientEmail = stringAt(map, u"client_email"_s);
    receipt.createdAt = stringAt(map, u"created_at"_s);
    for (const auto &value : map.value(u"record_ids"_s).toArray())
        if (value.isString() && !value.toString().isEmpty())
            receipt.recordIds.append(value.toString());
    return receipt;
}

std::optional<WeighingReceiptSnapshot> receiptOf(const OfferModel &offer)
{
    if (!offer.weighingCheckout || offer.weighingCheckout->isEmpty())
        return std::nullopt;
    return WeighingReceiptSnapshot::fromJson(*offer.weighingCheckout);
}
