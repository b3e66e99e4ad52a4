#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// What the location price form saves: the names, the seventeen amounts (in euro) and the day
// from which they hold. The record model is these plus what the server keeps.
struct LocationPriceFormValues {
    QString cityName{};
    QString postalCode{}; // as stored, not trimmed
    QString ortsteil{};
    double kmOneWay = 0;
    double muldeAnstellen = 0;
    double muldeAbholenTauschen = 0;
    double containerAnstellen = 0;
    double containerAbholenTauschen = 0;
    double kombiAnstellen = 0;
    double kombiAbholenTauschen = 0;
    double mautMuldeAnstellen = 0;
    double mautMuldeAbholenTauschen = 0;
    double mautContainerAnstellen = 0;
    double mautContainerAbholenTauschen = 0;
    double mautKombiAnstellen = 0;
    double mautKombiAbholenTauschen = 0;
    double materiallieferung = 0;
    double mautMateriallieferung = 0;
    double bagger = 0;
    double mautBagger = 0;
    QDateTime validFrom{}; // only its calendar date is written

    bool operator==(const LocationPriceFormValues &) const = default;
};

// The writable keys: names, the seventeen amounts and valid_from as its calendar date.
QJsonObject locationPriceFormBody(const LocationPriceFormValues &values);

// One place of location_prices: distance, prices and tolls per container family and action,
// material delivery and excavator.
struct LocationPriceModel : LocationPriceFormValues {
    QString id;
    QDateTime created;
    QDateTime updated;

    static LocationPriceModel fromRecord(const pb::RecordModel &record);
    // The form's body of this place.
    QJsonObject toJson() const;

    // skip picks the Mulde pair, rolloff the Container pair, kombi the Kombi pair; anstellen the
    // set-down price, abholen and tauschen alike the collect-or-exchange price.
    double getPriceForAction(ContainerCategory category, ContainerTransportAction action) const;
    // The same choice among the six tolls.
    double getMautForAction(ContainerCategory category, ContainerTransportAction action) const;

    // Whether the place has any of the five base prices (set-down prices, delivery, excavator).
    bool hasBasePrice() const;

    bool operator==(const LocationPriceModel &) const = default;
};

// One amount of a place: the member's name (what a form calls the field), its record key, the member.
struct LocationPriceAmount {
    QString name;
    QString recordKey;
    double LocationPriceFormValues::*member;
};
// The seventeen amounts in the form's order: distance, prices and tolls, delivery, excavator.
const QList<LocationPriceAmount> &locationPriceAmounts();
