#include "features/pricing/data/models/location_price_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;

LocationPriceModel LocationPriceModel::fromRecord(const pb::RecordModel &record)
{
    return LocationPriceModel{
        .id = record.id(),
        .cityName = record.getString(u"city_name"_s),
        .postalCode = record.getString(u"postal_code"_s),
        .ortsteil = record.getString(u"ortsteil"_s),
        .kmOneWay = record.getDouble(u"km_one_way"_s),
        .muldeAnstellen = record.getDouble(u"mulde_anstellen"_s),
        .muldeAbholenTauschen = record.getDouble(u"mulde_abholen_tauschen"_s),
        .containerAnstellen = record.getDouble(u"container_anstellen"_s),
        .containerAbholenTauschen = record.getDouble(u"container_abholen_tauschen"_s),
        .kombiAnstellen = record.getDouble(u"kombi_anstellen"_s),
        .kombiAbholenTauschen = record.getDouble(u"kombi_abholen_tauschen"_s),
        .mautMuldeAnstellen = record.getDouble(u"maut_mulde_anstellen"_s),
        .mautMuldeAbholenTauschen = record.getDouble(u"maut_mulde_abholen_tauschen"_s),
        .mautContainerAnstellen = record.getDouble(u"maut_container_anstellen"_s),
        .mautContainerAbholenTauschen = record.getDouble(u"maut_container_abholen_tauschen"_s),
        .mautKombiAnstellen = record.getDouble(u"maut_kombi_anstellen"_s),
        .mautKombiAbholenTauschen = record.getDouble(u"maut_kombi_abholen_tauschen"_s),
        .materiallieferung = record.getDouble(u"materiallieferung"_s),
        .mautMateriallieferung = record.getDouble(u"maut_materiallieferung"_s),
        .bagger = record.getDouble(u"bagger"_s),
        .mautBagger = record.getDouble(u"maut_bagger"_s),
        .validFrom = safeParseDate(record.getString(u"valid_from"_s)),
        .created = safeParseDate(record.created()),
        .updated = safeParseDate(record.updated()),
    };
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

bool LocationPriceModel::hasBasePrice() const
{
    return muldeAnstellen > 0 || containerAnstellen > 0 || kombiAnstellen > 0 || materiallieferung > 0 ||
           bagger > 0;
}
