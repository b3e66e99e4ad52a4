/*
 * Translates an article between the server's record, the typed model and the JSON sent back.
 * Reading goes through fromRecord; writing has two routes, toJson for a model and articleFormBody
 * for the raw texts of the form, and both produce the same eight keys.
 */
#include "features/articles/data/models/article_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"

using namespace Qt::StringLiterals;

ArticleModel ArticleModel::fromRecord(const pb::RecordModel &r)
{
    ArticleModel a;
    a.id = r.getString(u"id"_s);
    a.name = r.getString(u"name"_s);
    a.description = record_read::optionalText(r, u"description"_s);
    a.unitName = r.getString(u"unit_name"_s);
    a.unitPriceNet = r.getDouble(u"unit_price_net"_s);
    a.taxRate = r.getDouble(u"tax_rate"_s);
    a.category = fromString<ArticleCategory>(r.getString(u"category"_s));
    a.isActive = r.getBool(u"is_active"_s);
    a.sortOrder = r.getInt(u"sort_order"_s);
    a.created = safeParseDate(r.getString(u"created"_s));
    a.updated = safeParseDate(r.getString(u"updated"_s));
    return a;
}

QJsonObject ArticleModel::toJson() const
{
    // The id and the two timestamps are read from a record but stay out of the body.
    return QJsonObject{
        {u"name"_s, name},          {u"description"_s, record_write::orNull(description)},
        {u"unit_name"_s, unitName}, {u"unit_price_net"_s, unitPriceNet},
        {u"tax_rate"_s, taxRate},   {u"category"_s, wireString(category)},
        {u"is_active"_s, isActive}, {u"sort_order"_s, sortOrder},
    };
}

QJsonObject articleFormBody(const ArticleFormValues &values)
{
    const QString description = values.description.trimmed();
    // toInt clears this flag for text that is not a whole number in int range: " 12 " gives 12
    // after trimming, while "1,5" and an empty text end up as 0 below.
    bool isInteger = false;
    const int sortOrder = values.sortOrder.trimmed().toInt(&isInteger);
    return QJsonObject{
        {u"name"_s, values.name.trimmed()},
        {u"description"_s, description.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(description)},
        {u"unit_name"_s, values.unitName.trimmed()},
        {u"unit_price_net"_s, parseDecimal(values.unitPriceNet).value_or(0)},
        {u"tax_rate"_s, parseDecimal(values.taxRate).value_or(19)},
        {u"category"_s, values.category},
        {u"is_active"_s, values.isActive},
        {u"sort_order"_s, isInteger ? sortOrder : 0},
    };
}
