/*
 * Reads a known plate from its record and builds the body that stores one. fromRecord takes client
 * and site twice, as the id and as the expanded record. toJson goes through numberPlateBody, so
 * the expanded records, the plate's own id and the times are not written.
 */
#include "features/weighing/data/models/number_plate_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using record_read::expanded;
using record_read::optionalText;

NumberPlateModel NumberPlateModel::fromRecord(const pb::RecordModel &r)
{
    NumberPlateModel m;
    m.id = r.id();
    m.numberPlate = r.getString(u"number_plate"_s);
    m.client = optionalText(r, u"client"_s);
    // A related record comes along only when the request asked to expand it, so the id can be set
    // while this is none.
    m.expandedClient = expanded<ClientModel>(r, u"client"_s);
    m.constructionSite = optionalText(r, u"construction_site"_s);
    m.expandedConstructionSite = expanded<ConstructionSiteModel>(r, u"construction_site"_s);
    m.created = safeParseDate(r.created());
    m.updated = safeParseDate(r.updated());
    return m;
}

QJsonObject NumberPlateModel::toJson() const
{
    return numberPlateBody(
        {.numberPlate = numberPlate, .client = client, .constructionSite = constructionSite});
}

QJsonObject numberPlateBody(const NumberPlateValues &values)
{
    QJsonObject json{{u"number_plate"_s, values.numberPlate}};
    // Tests for presence, not content: an empty id is still written.
    if (values.client)
        json.insert(u"client"_s, *values.client);
    if (values.constructionSite)
        json.insert(u"construction_site"_s, *values.constructionSite);
    return json;
}
