/*
 * Converts between user records and the model, and builds the JSON body that the model and the
 * form share, so both send the same keys.
 */
#include "features/users/data/models/user_model.h"

#include "core/utils/date_utils.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

QDateTime readRecordDate(const pb::RecordModel &record, const QString &key)
{
    const QString text = record.getString(key);
    // The parser reports failure as an empty optional; it becomes an exception here, so
    // fromRecord() yields no user with an invalid timestamp.
    const auto moment = safeParseDateOrNull(text);
    if (!moment)
        throw std::invalid_argument(
            QString(u"Ungültiges Datumsformat in „"_s + key + u"“: "_s + text).toStdString());
    return *moment;
}

UserModel UserModel::fromRecord(const pb::RecordModel &record)
{
    return UserModel{
        .id = record.id(),
        .name = record.getString(u"name"_s),
        .email = record.getString(u"email"_s),
        .role = fromString<UserRole>(record.getString(u"role"_s)),
        .created = readRecordDate(record, u"created"_s),
        .updated = readRecordDate(record, u"updated"_s),
    };
}

QJsonObject UserModel::toJson() const
{
    // Leaves out id, created and updated; the role goes as its wire string.
    return userFormBody({.name = name, .email = email, .role = wireString(role)});
}

QJsonObject userFormBody(const UserFormValues &values)
{
    return {{u"name"_s, values.name}, {u"email"_s, values.email}, {u"role"_s, values.role}};
}
