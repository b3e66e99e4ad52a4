/*
 * Converts the scale settings between a server record, the form's text fields and the JSON body to
 * be written. An unusable port text becomes 0 when it comes from a record, but 1234 when it comes
 * from the form. toJson builds its body through appSettingsFormBody too, so id and dates stay out
 * of it.
 */
#include "features/settings/data/models/app_settings_model.h"

#include "features/users/data/models/user_model.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace
{

// A text must be a whole number; the record reader's own rule would take "502.9" as 502.
int readPort(const pb::RecordModel &record)
{
    const auto value = record.get(u"scale_port"_s);
    if (!value.isString())
        return record.getInt(u"scale_port"_s);
    bool ok = false;
    // Parsed as 64 bits so that the int range can be tested before the cast: " 502 " gives 502,
    // while "502.9" and "3000000000" give 0.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(number);
}

} // namespace

AppSettingsModel AppSettingsModel::fromRecord(const pb::RecordModel &record)
{
    return AppSettingsModel{
        .id = record.id(),
        .scaleIp = record.getString(u"scale_ip"_s),
        .scalePort = readPort(record),
        .created = readRecordDate(record, u"created"_s),
        .updated = readRecordDate(record, u"updated"_s),
    };
}

QJsonObject AppSettingsModel::toJson() const
{
    return appSettingsFormBody({.scaleIp = scaleIp, .scalePort = scalePort});
}

std::optional<int> scalePortNumber(const QString &text)
{
    bool ok = false;
    // An empty text, "12a" or a number beyond int gives none.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int scalePortValue(const QString &text)
{
    return scalePortNumber(text).value_or(1234);
}

QJsonObject appSettingsFormBody(const AppSettingsFormValues &values)
{
    return {{u"scale_ip"_s, values.scaleIp}, {u"scale_port"_s, values.scalePort}};
}

AppSettingsFormValues scaleSettingsValues(const QString &scaleIp, const QString &scalePort)
{
    return {.scaleIp = scaleIp.trimmed(), .scalePort = scalePortValue(scalePort)};
}
