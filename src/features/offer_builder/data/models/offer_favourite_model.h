#pragma once
#include "core/pocketbase/record_model.h"

#include <QJsonObject>
#include <QString>

// One catalogue entry a user marked: one record of offer_favourites. Read leniently.
struct OfferFavouriteModel {
    QString id;
    QString user;
    QString source; // "<collection>:<id>" of the marked entry

    static OfferFavouriteModel fromRecord(const pb::RecordModel &record);

    bool operator==(const OfferFavouriteModel &) const = default;
};

struct OfferFavouriteValues {
    QString user{}; // a user id
    QString source{};
};

QJsonObject offerFavouriteBody(const OfferFavouriteValues &values);
