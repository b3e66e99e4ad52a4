#pragma once
// Lenient field readers and null-writing helpers shared by the record models.
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Lenient record readers shared by the record models of this program.
namespace record_read
{
// Absent when the text is empty.
std::optional<QString> optionalText(const pb::RecordModel &record, const QString &key);
// A number above 0, cut towards zero; absent otherwise.
std::optional<int> positiveCount(const pb::RecordModel &record, const QString &key);
// Absent when the number is exactly 0.
std::optional<double> amount(const pb::RecordModel &record, const QString &key);
// Absent unless the number is above 0.
std::optional<double> aboveZero(const pb::RecordModel &record, const QString &key);
// The number as stored, 0 and below too; absent when the value is no number.
std::optional<double> storedNumber(const pb::RecordModel &record, const QString &key);
// An ISO-8601 date or date-time (the server's blank form too); absent when empty or unreadable.
std::optional<QDateTime> date(const pb::RecordModel &record, const QString &key);
// Absent when the text is empty; otherwise the set's reading (default for unknown texts).
template <ReadableRecordEnum E>
std::optional<E> enumeration(const pb::RecordModel &record, const QString &key)
{
    const QString text = record.getString(key);
    if (text.isEmpty())
        return std::nullopt;
    return fromString<E>(text);
}
// The expanded record under the key read into its model; absent without that expansion.
template <class Model> std::optional<Model> expanded(const pb::RecordModel &record, const QString &key)
{
    if (const auto nested = record.expandedOne(key))
        return Model::fromRecord(*nested);
    return std::nullopt;
}
} // namespace record_read

// JSON null for an absent value.
namespace record_write
{
QJsonValue orNull(const std::optional<QString> &value);
QJsonValue orNull(const std::optional<int> &value);
QJsonValue orNull(const std::optional<double> &value);
// ISO-8601 with milliseconds; "Z" for a UTC moment, no suffix for local time.
QJsonValue orNull(const std::optional<QDateTime> &value);
template <RecordEnum E> QJsonValue orNull(const std::optional<E> &value)
{
    return value ? QJsonValue(wireString(*value)) : QJsonValue(QJsonValue::Null);
}
// The key only when the value is there: an update without it keeps what is stored.
template <class T> void insertIfSet(QJsonObject &body, const QString &key, const std::optional<T> &value)
{
    if (value)
        body.insert(key, *value);
}
} // namespace record_write
