#pragma once
#include "core/pocketbase/record_model.h"

#include <QString>

// A person a record can name (a vehicle's driver, a site's responsible): the account's id and
// name, all that a choice of them shows. Read leniently from a users record.
struct PersonRef {
    QString id;
    QString name;

    static PersonRef fromRecord(const pb::RecordModel &record);
    bool operator==(const PersonRef &) const = default;
};

// A site a record can name (where a machine stands): the site's id and its nickname.
struct SiteRef {
    QString id;
    QString name;

    static SiteRef fromRecord(const pb::RecordModel &record);
    bool operator==(const SiteRef &) const = default;
};
