#pragma once
#include "core/pocketbase/record_model.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// Where a client sits or a site lies: the address keys clients and construction_sites share,
// with the same wire names in both. Read leniently like every record model.
struct Address {
    QString street;
    std::optional<QString> houseNumber;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> country;
    std::optional<QString> bundesland;
    std::optional<QString> regierungsbezirk;
    std::optional<QString> kreis;

    static Address fromRecord(const pb::RecordModel &record);
    // Puts the eleven keys into a record body; null for an absent value.
    void writeTo(QJsonObject &body) const;

    // "S N, P O C": street, house number, postal code, part of town and city; an empty part is
    // left out with its separator, so a client without a street reads "P C", never ", P C".
    QString fullAddress() const;

    bool operator==(const Address &) const = default;
};

// "S, P O C" from the parts that are not empty (blank-only counts as empty); nothing else is trimmed.
QString joinAddress(const QString &street, const QString &postalCode, const QString &ortsteil,
                    const QString &city);

// The address part of a form's values that carry the eleven fields under the same names.
template <class Values> Address addressOf(const Values &v)
{
    return Address{
        .street = v.street,
        .houseNumber = v.houseNumber,
        .postalCode = v.postalCode,
        .city = v.city,
        .ortsteil = v.ortsteil,
        .latitude = v.latitude,
        .longitude = v.longitude,
        .country = v.country,
        .bundesland = v.bundesland,
        .regierungsbezirk = v.regierungsbezirk,
        .kreis = v.kreis,
    };
}
