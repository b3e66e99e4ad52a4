#pragma once
#include "core/pocketbase/record_model.h"

#include <QString>

// A person as the choice lists name one: a user record's id and name.
struct PersonName {
    QString id;
    QString name;

    static PersonName fromRecord(const pb::RecordModel &record);

    bool operator==(const PersonName &) const = default;
};
