#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A person who uses the program: one record of the users collection.
struct UserModel {
    QString id;
    QString name;
    QString email;
    UserRole role = UserRole::driver;
    QDateTime created;
    QDateTime updated;

    // Throws std::invalid_argument when created or updated is missing or unreadable.
    static UserModel fromRecord(const pb::RecordModel &record);
    // The form's body of this user.
    QJsonObject toJson() const;

    bool operator==(const UserModel &) const = default;
};

// What the user form saves, as the page read it; the role as its wire string.
struct UserFormValues {
    QString name{};
    QString email{};
    QString role{};
};

// name, email and role: every key of a create or an update.
QJsonObject userFormBody(const UserFormValues &values);

// The server's record timestamp under key, read strictly: a missing or unreadable text throws
// std::invalid_argument naming the key and the text.
QDateTime readRecordDate(const pb::RecordModel &record, const QString &key);
