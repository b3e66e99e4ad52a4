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
    // name, email and the role's wire string: what a form writes.
    QJsonObject toJson() const;

    bool operator==(const UserModel &) const = default;
};

// The server's record timestamp under key, read strictly: a missing or unreadable text throws
// std::invalid_argument naming the key and the text.
QDateTime readRecordDate(const pb::RecordModel &record, const QString &key);
