/*
 * Turns record values into optionals, and optionals back into JSON. Apart from storedNumber, the
 * readers build on getString or getDouble, where a missing key or null has already become "" or 0,
 * so they judge absence from that result. storedNumber checks the raw JSON value, which keeps a
 * real 0 apart from a missing one. The orNull overloads write an explicit null for an absent
 * value.
 */
#include "core/pocketbase/record_fields.h"

#include "core/utils/date_utils.h"

#include <cmath>
#include <limits>

namespace record_read
{

std::optional<QString> optionalText(const pb::RecordModel &record, const QString &key)
{
    QString text = record.getString(key);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<int> positiveCount(const pb::RecordModel &record, const QString &key)
{
    const double number = record.getDouble(key);
    if (!(number > 0))
        return std::nullopt;
    const double whole = std::trunc(number);
    // Casting a double beyond int's range is undefined, so 3000000000 is capped at 2147483647
    // first; 2.9 simply becomes 2.
    if (whole > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

std::optional<double> amount(const pb::RecordModel &record, const QString &key)
{
    const double number = record.getDouble(key);
    // Missing, null and non-numeric text arrive here as 0 too; a negative such as -3.5 is kept.
    if (number == 0)
        return std::nullopt;
    return number;
}

std::optional<double> aboveZero(const pb::RecordModel &record, const QString &key)
{
    const double number = record.getDouble(key);
    if (number > 0)
        return number;
    return std::nullopt;
}

std::optional<double> storedNumber(const pb::RecordModel &record, const QString &key)
{
    const QJsonValue value = record.get(key);
    // No text is parsed here: "5" is absent, though amount reads it as 5.
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

std::optional<QDateTime> date(const pb::RecordModel &record, const QString &key)
{
    const QString text = record.getString(key);
    if (text.isEmpty())
        return std::nullopt;
    return safeParseDateOrNull(text);
}

} // namespace record_read

namespace record_write
{

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(value->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

} // namespace record_write
