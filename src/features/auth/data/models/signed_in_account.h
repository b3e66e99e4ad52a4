#pragma once
#include "core/pocketbase/record_model.h"

#include <QString>

// Whom the session is signed in as: the users record's id and its role as stored ("admin",
// "dispatcher", ...; empty when absent). Read leniently.
struct SignedInAccount {
    QString id;
    QString role;

    static SignedInAccount fromRecord(const pb::RecordModel &record);
    bool isAdmin() const;
    bool operator==(const SignedInAccount &) const = default;
};
