/*
 * Turns server records into place models, place values into request bodies, and a container job
 * into its price or toll. Reading a record and building a body both walk the one table of amounts,
 * which pairs a record key with a pointer to a double member, so an amount listed there is read
 * and written under the same key. The price and toll lookups do not use the table; they pick
 * members directly from the category's position and the action.
 */
#include "features/pricing/data/models/location_price_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;

LocationPriceModel LocationPriceModel::fromRecord(const pb::RecordModel &record)
{
    LocationPriceModel place;
    place.id = record.id();
    place.cityName = record.getString(u"city_name"_s);
    place.postalCode = record.getString(u"postal_code"_s);
    place.ortsteil = record.getString(u"ortsteil"_s);
    place.validFrom = safeParseDate(record.getString(u"valid_from"_s));
    place.created = safeParseDate(record.created());
    place.updated = safeParseDate(record.updated());
    // Each row writes through its member pointer, so the value under km_one_way lands in kmOneWay.
    // An amount missing from the table would keep its default of 0 here and be absent from the
    // body.
    for (const auto &amount : locationPriceAmounts())
        place.*amount.member = record.getDouble(amount.recordKey);
    return place;
}

QJsonObject LocationPriceModel::toJson() const
{
    // The model binds to its LocationPriceFormValues base, which leaves id, created and updated
    // out of the body.
    return locationPriceFormBody(*this);
}

QJsonObject locationPriceFormBody(const LocationPriceFormValues &values)
{
    QJsonObject json{
        {u"city_name"_s, values.cityName},
        {u"postal_code"_s, values.postalCode},
        {u"ortsteil"_s, values.ortsteil},
        {u"valid_from"_s, toIsoDate(values.validFrom.date())}, // the calendar date, no time zone in between
    };
    for (const auto &amount : locationPriceAmounts())
        json.insert(amount.recordKey, values.*amount.member);
    return json;
}

const QList<LocationPriceAmount> &locationPriceAmounts()
{
    using M = LocationPriceFormValues;
    // Built once on the first call and then shared, so the returned reference stays valid. All
    // members are doubles, so a row that pairs a key with the wrong member still compiles; check
    // key and pointer together when editing.
    static const QList<LocationPriceAmount> list{
        {u"kmOneWay"_s, u"km_one_way"_s, &M::kmOneWay},
        {u"muldeAnstellen"_s, u"mulde_anstellen"_s, &M::muldeAnstellen},
        {u"muldeAbholenTauschen"_s, u"mulde_abholen_tauschen"_s, &M::muldeAbholenTauschen},
        {u"containerAnstellen"_s, u"container_anstellen"_s, &M::containerAnstellen},
        {u"containerAbholenTauschen"_s, u"container_abholen_tauschen"_s, &M::containerAbholenTauschen},
        {u"kombiAnstellen"_s, u"kombi_anstellen"_s, &M::kombiAnstellen},
        {u"kombiAbholenTauschen"_s, u"kombi_abholen_tauschen"_s, &M::kombiAbholenTauschen},
        {u"mautMuldeAnstellen"_s, u"maut_mulde_anstellen"_s, &M::mautMuldeAnstellen},
        {u"mautMuldeAbholenTauschen"_s, u"maut_mulde_abholen_tauschen"_s, &M::mautMuldeAbholenTauschen},
        {u"mautContainerAnstellen"_s, u"maut_container_anstellen"_s, &M::mautContainerAnstellen},
        {u"mautContainerAbholenTauschen"_s, u"maut_container_abholen_tauschen"_s,
         &M::mautContainerAbholenTauschen},
        {u"mautKombiAnstellen"_s, u"maut_kombi_anstellen"_s, &M::mautKombiAnstellen},
        {u"mautKombiAbholenTauschen"_s, u"maut_kombi_abholen_tauschen"_s, &M::mautKombiAbholenTauschen},
        {u"materiallieferung"_s, u"materiallieferung"_s, &M::materiallieferung},
        {u"mautMateriallieferung"_s, u"maut_materiallieferung"_s, &M::mautMateriallieferung},
        {u"bagger"_s, u"bagger"_s, &M::bagger},
        {u"mautBagger"_s, u"maut_bagger"_s, &M::mautBagger},
    };
    return list;
}

double LocationPriceModel::getPriceForAction(ContainerCategory category,
                                             ContainerTransportAction action) const
{
    const bool setDown = action == ContainerTransportAction::anstellen;
    // by position: the first family, the second, and every later one
    switch (enumIndex(category)) {
    case 0:
        return setDown ? muldeAnstellen : muldeAbholenTauschen;
    case 1:
        return setDown ? containerAnstellen : containerAbholenTauschen;
    default:
        return setDown ? kombiAnstellen : kombiAbholenTauschen;
    }
}

// The cases must stay in step with getPriceForAction, or price and toll would come from different
// families. For index 1 and anstellen, that one gives containerAnstellen and this one
// mautContainerAnstellen.
double LocationPriceModel::getMautForAction(ContainerCategory category, ContainerTransportAction action) const
{
    const bool setDown = action == ContainerTransportAction::anstellen;
    switch (enumIndex(category)) {
    case 0:
        return setDown ? mautMuldeAnstellen : mautMuldeAbholenTauschen;
    case 1:
        return setDown ? mautContainerAnstellen : mautContainerAbholenTauschen;
    default:
        return setDown ? mautKombiAnstellen : mautKombiAbholenTauschen;
    }
}

// Collect-or-exchange prices, tolls and the distance do not count: a place with only
// muldeAbholenTauschen = 90 returns false, and matchPostalCode passes over it.
bool LocationPriceModel::hasBasePrice() const
{
    return muldeAnstellen > 0 || containerAnstellen > 0 || kombiAnstellen > 0 || materiallieferung > 0 ||
           bagger > 0;
}
