/*
 * Reads a user's catalogue marks from records and builds the body for a new one, holding user and
 * source.
 */
#include "features/offer_builder/data/models/offer_favourite_model.h"

using namespace Qt::StringLiterals;

OfferFavouriteModel OfferFavouriteModel::fromRecord(const pb::RecordModel &r)
{
    return {r.id(), r.getString(u"user"_s), r.getString(u"source"_s)};
}

QJsonObject offerFavouriteBody(const OfferFavouriteValues &values)
{
    return {{u"user"_s, values.user}, {u"source"_s, values.source}};
}
