/*
 * Reads truck classes from server records, formats their rate and toll for display, and builds the
 * body the form saves. The model holds the payload as a plain number, while the form values hold
 * it as an optional, so the form can send null.
 */
#include "features/pricing/data/models/truck_configuration_model.h"

#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

TruckConfigurationModel TruckConfigurationModel::fromRecord(const pb::RecordModel &record)
{
    // Designated initializers must follow the order in which the struct declares its members.
    return TruckConfigurationModel{
        .id = record.id(),
        .name = record.getString(u"name"_s),
        .identifier = record.getString(u"identifier"_s),
        .hourlyRate = record.getDouble(u"hourly_rate"_s),
        .payloadTons = record.getDouble(u"payload_tons"_s),
        .totalWeightTons = record.getDouble(u"total_weight_tons"_s),
        .mautPerKm = record.getDouble(u"maut_per_km"_s),
        .created = safeParseDate(record.created()),
        .updated = safeParseDate(record.updated()),
    };
}

QString TruckConfigurationModel::rateDisplay() const
{
    // std::round takes halves away from zero; + 0.0 turns a -0 into 0
    return QString::number(std::round(hourlyRate) + 0.0, 'f', 0) + u" €/Std."_s;
}

QString TruckConfigurationModel::mautDisplay() const
{
    return formatTwoDecimals(mautPerKm) + u" €/km"_s;
}

QJsonObject truckConfigurationFormBody(const TruckConfigurationFormValues &values)
{
    // An optional that holds 0 is written as 0; only an empty one becomes null.
    return QJsonObject{
        {u"name"_s, values.name},
        {u"identifier"_s, values.identifier},
        {u"hourly_rate"_s, values.hourlyRate},
        {u"payload_tons"_s,
         values.payloadTons ? QJsonValue(*values.payloadTons) : QJsonValue(QJsonValue::Null)},
        {u"total_weight_tons"_s, values.totalWeightTons},
        {u"maut_per_km"_s, values.mautPerKm},
    };
}
