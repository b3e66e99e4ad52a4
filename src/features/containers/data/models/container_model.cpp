/*
 * Turns container records from the record server into models and builds the JSON bodies that write
 * them back. Reading goes through the two fromRecord() functions, writing through toJson() or the
 * free body functions. The free functions always write the yard flag and the site together, and a
 * body that sets the flag carries a null site.
 */
#include "features/containers/data/models/container_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/pocketbase/related_models.h"
#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;

ContainerModel ContainerModel::fromRecord(const pb::RecordModel &record, pb::RelatedModels *related)
{
    ContainerModel c;
    c.id = record.id();
    c.identifier = record.getString(u"identifier"_s);
    c.containerType = fromString<ContainerStructureType>(record.getString(u"container_type"_s));
    // Read as an optional, unlike the two enums beside it, which the model holds as plain values.
    c.wasteType = record_read::enumeration<WasteType>(record, u"waste_type"_s);
    c.ownership = fromString<ContainerOwnership>(record.getString(u"ownership"_s));
    c.currentSiteId = record.getString(u"current_site"_s);
    // Without an expansion currentSite stays empty while currentSiteId may be set, so test the id
    // to learn whether there is a site.
    if (const auto site = record.expandedOne(u"current_site"_s))
        c.currentSite = pb::readRelated<ConstructionSiteModel>(*site, related);
    c.isAtHomebase = record.getBool(u"is_at_homebase"_s);
    c.created = safeParseDate(record.created());
    c.updated = safeParseDate(record.updated());
    return c;
}

ContainerPlace ContainerPlace::fromRecord(const pb::RecordModel &record)
{
    return ContainerPlace{record.getString(u"current_site"_s), record.getBool(u"is_at_homebase"_s)};
}

// Writes the fields as they stand: no site goes out as empty text, and a site id is kept even when
// the yard flag is set.
QJsonObject ContainerModel::toJson() const
{
    return QJsonObject{
        {u"identifier"_s, identifier},
        {u"container_type"_s, wireString(containerType)},
        {u"waste_type"_s, wasteType ? wireString(*wasteType) : QString()},
        {u"ownership"_s, wireString(ownership)},
        {u"current_site"_s, currentSiteId},
        {u"is_at_homebase"_s, isAtHomebase},
    };
}

QJsonObject containerFormBody(const ContainerFormValues &values)
{
    // The flag wins over the site: flag true with site "abc" sends null. Flag false with an empty
    // id also sends null, which leaves the container without a known place.
    const bool onSite = !values.isAtHomebase && !values.currentSiteId.isEmpty();
    return QJsonObject{
        {u"identifier"_s, values.identifier},
        {u"container_type"_s, wireString(values.containerType)},
        {u"waste_type"_s, values.wasteType ? wireString(*values.wasteType) : QString()},
        {u"ownership"_s, wireString(values.ownership)},
        {u"current_site"_s, onSite ? QJsonValue(values.currentSiteId) : QJsonValue(QJsonValue::Null)},
        {u"is_at_homebase"_s, values.isAtHomebase},
    };
}

QJsonObject containerAtHomebaseBody()
{
    return QJsonObject{{u"is_at_homebase"_s, true}, {u"current_site"_s, QJsonValue(QJsonValue::Null)}};
}

QJsonObject containerOnSiteBody(const QString &siteId)
{
    return QJsonObject{{u"is_at_homebase"_s, false}, {u"current_site"_s, siteId}};
}
