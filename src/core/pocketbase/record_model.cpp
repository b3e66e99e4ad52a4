/*
 * Reads loosely typed JSON values out of one record without failing. The getters look the key up
 * and hand the value to a static converter that switches on its JSON type; an absent key yields
 * Undefined, which falls to the default branch and gives the empty result. The integer getters
 * narrow step by step, from getDouble through getInt64 to getInt. Related records are taken from
 * the nested "expand" object and wrapped as records of their own.
 */
#include "core/pocketbase/record_model.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace pb
{

bool RecordModel::isNull(const QString &key) const
{
    const auto value = m_data.value(key);
    // An empty text, 0 or false counts as a value here, not as null.
    return value.isUndefined() || value.isNull();
}

QString RecordModel::valueToString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because the 'g' format may switch to an exponent,
        // turning 1000000 into "1e+06". Below 9.0e15, under 2^53, a double holds each whole number
        // exactly.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

double RecordModel::valueToDouble(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String: {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        // Texts such as "inf" or "nan" can parse successfully, so finiteness is checked as well.
        return ok && std::isfinite(number) ? number : 0.0;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool RecordModel::valueToBool(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const auto text = value.toString().toLower();
        // The text is not trimmed or parsed as a number: "FALSE" is false, but "0.0" is true.
        return !(text.isEmpty() || text == QStringLiteral("false") || text == QStringLiteral("0"));
    }
    default:
        return false;
    }
}

QString RecordModel::getString(const QString &key) const
{
    return valueToString(m_data.value(key));
}

double RecordModel::getDouble(const QString &key) const
{
    return valueToDouble(m_data.value(key));
}

qint64 RecordModel::getInt64(const QString &key) const
{
    const double number = getDouble(key);
    if (!std::isfinite(number))
        return 0;
    const double truncated = std::trunc(number);
    // The limit lies just inside the qint64 range of about 9.22e18, beyond which the cast is
    // undefined. Such numbers read as 0 and are not capped.
    if (truncated >= 9.2e18 || truncated <= -9.2e18)
        return 0;
    return static_cast<qint64>(truncated);
}

int RecordModel::getInt(const QString &key) const
{
    const qint64 number = getInt64(key);
    // Out of range gives 0 here as well: 3000000000 reads as 0, whereas record_read::positiveCount
    // caps it.
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(number);
}

bool RecordModel::getBool(const QString &key) const
{
    return valueToBool(m_data.value(key));
}

QJsonArray RecordModel::getList(const QString &key) const
{
    return m_data.value(key).toArray();
}

QStringList RecordModel::getStringList(const QString &key) const
{
    const auto value = m_data.value(key);
    QStringList list;
    if (value.isArray()) {
        for (const auto &item : value.toArray())
            list.append(valueToString(item));
    } else if (value.isString() && !value.toString().isEmpty()) {
        // A lone text becomes a list of one; a lone number or bool leaves the list empty.
        list.append(value.toString());
    }
    return list;
}

std::optional<RecordModel> RecordModel::expandedOne(const QString &key) const
{
    const auto value = m_data.value(QStringLiteral("expand")).toObject().value(key);
    if (value.isObject())
        return RecordModel(value.toObject());
    if (value.isArray()) {
        const auto array = value.toArray();
        // Only the first element is looked at, so a list starting with a non-object counts as
        // absent.
        if (!array.isEmpty() && array.first().isObject())
            return RecordModel(array.first().toObject());
    }
    return std::nullopt;
}

QList<RecordModel> RecordModel::expandedList(const QString &key) const
{
    const auto value = m_data.value(QStringLiteral("expand")).toObject().value(key);
    QList<RecordModel> list;
    if (value.isArray()) {
        const auto array = value.toArray();
        list.reserve(array.size());
        // Elements that are no objects are skipped, so the result can be shorter than the array.
        for (const auto &item : array)
            if (item.isObject())
                list.append(RecordModel(item.toObject()));
    } else if (value.isObject()) {
        list.append(RecordModel(value.toObject()));
    }
    return list;
}

} // namespace pb
