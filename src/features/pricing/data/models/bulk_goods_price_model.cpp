/*
 * Translates bulk-goods prices between stored records and the program. fromRecord reads a record
 * into the model and fills gaps with defaults, while bulkGoodsPriceFormBody turns the form's
 * values into the JSON to save. Both spell out the same field names, so a renamed field has to
 * change in both.
 */
#include "features/pricing/data/models/bulk_goods_price_model.h"

#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"

using namespace Qt::StringLiterals;

BulkGoodsPriceModel BulkGoodsPriceModel::fromRecord(const pb::RecordModel &record)
{
    // Read as raw JSON to tell a stored 0 from a missing rate: 0 stays 0, while an absent or
    // non-numeric value becomes 19.
    const QJsonValue tax = record.get(u"tax_rate"_s);
    const auto validFrom = safeParseDateOrNull(record.getString(u"valid_from"_s));
    // Designated initialisers must follow the order in which the struct declares its fields.
    return BulkGoodsPriceModel{
        .id = record.id(),
        .name = record.getString(u"name"_s),
        .eakNumber = record.getString(u"eak_number"_s),
        .direction = fromString<BulkGoodsDirection>(record.getString(u"direction"_s)),
        .customerType = fromString<BulkGoodsCustomerType>(record.getString(u"customer_type"_s)),
        .unit = record.getString(u"unit"_s),
        .price = record.getDouble(u"price"_s),
        .taxRate = tax.isDouble() ? tax.toDouble() : 19.0,
        .flatRateGroup = record.getString(u"flat_rate_group"_s),
        .flatRateLimitKg = record.getDouble(u"flat_rate_limit_kg"_s),
        .category = record.getString(u"category"_s),
        .cbmToTonRatio = record.getString(u"cbm_to_ton_ratio"_s),
        .validFrom = validFrom.value_or(QDateTime::currentDateTime()),
        .hasValidFrom = validFrom.has_value(),
        .created = safeParseDate(record.created()),
        .updated = safeParseDate(record.updated()),
    };
}

QString BulkGoodsPriceModel::priceDisplay() const
{
    return formatTwoDecimals(price) + u" €/"_s + unit;
}

QJsonObject bulkGoodsPriceFormBody(const BulkGoodsPriceFormValues &values)
{
    QJsonObject body{
        {u"name"_s, values.name},
        {u"eak_number"_s, values.eakNumber},
        {u"direction"_s, values.direction},
        {u"customer_type"_s, values.customerType},
        {u"unit"_s, values.unit},
        {u"price"_s, values.price},
        {u"tax_rate"_s, values.taxRate},
        {u"category"_s, values.category},
        {u"cbm_to_ton_ratio"_s, values.cbmToTonRatio},
        {u"valid_from"_s, values.validFrom.isValid() ? toIsoDate(values.validFrom) : QString()},
    };
    // An absent value leaves its key out of the body altogether; an empty text or a 0 that is
    // present is still written.
    if (values.flatRateGroup)
        body.insert(u"flat_rate_group"_s, *values.flatRateGroup);
    if (values.flatRateLimitKg)
        body.insert(u"flat_rate_limit_kg"_s, *values.flatRateLimitKg);
    return body;
}
