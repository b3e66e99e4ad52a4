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
    m.expandedClient = expanded<ClientModel>(r, u"client"_s);
    m.constructionSite = optionalText(r, u"construction_site"_s);
    m.expandedConstructionSite = expanded<ConstructionSiteModel>(r, u"construction_site"_s);
    m.created = safeParseDate(r.created());
    m.updated = safeParseDate(r.updated());
    return m;
}

QJsonObject NumberPlateModel::toJson() const
{
    QJsonObject json{{u"number_plate"_s, numberPlate}};
    if (client)
        json.insert(u"client"_s, *client);
    if (constructionSite)
        json.insert(u"construction_site"_s, *constructionSite);
    return json;
}
