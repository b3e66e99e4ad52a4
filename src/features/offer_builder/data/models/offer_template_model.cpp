/*
 * Reads offer templates from records and writes them as JSON. offerTemplateBody gives the body of
 * a new template, and toJson builds on it, then adds or replaces the keys in which an existing
 * template can differ.
 */
#include "features/offer_builder/data/models/offer_template_model.h"

using namespace Qt::StringLiterals;

namespace
{
const QString wholeOfferKind = u"offer"_s;
const QString sectionKind = u"section"_s;
const QString activeKey = u"active"_s;
} // namespace

OfferTemplateModel OfferTemplateModel::fromRecord(const pb::RecordModel &r)
{
    OfferTemplateModel t;
    t.id = r.id();
    t.name = r.getString(u"name"_s);
    t.description = r.getString(u"description"_s);
    t.category = r.getString(u"category"_s);
    // Any kind other than "offer" reads as a section, including an empty one.
    t.wholeOffer = r.getString(u"kind"_s) == wholeOfferKind;
    const QJsonValue document = r.get(u"document"_s);
    if (document.isObject())
        t.document = document.toObject();
    t.introduction = r.getString(u"introduction"_s);
    t.remark = r.getString(u"remark"_s);
    t.active = r.getBool(activeKey);
    t.author = r.getString(u"author"_s);
    return t;
}

QJsonObject OfferTemplateModel::toJson() const
{
    // A missing document is written as an empty object.
    QJsonObject body =
        offerTemplateBody({name, wholeOffer, document.value_or(QJsonObject()), introduction, remark, author});
    // Replaces the true that offerTemplateBody puts there; without it an inactive template would
    // be written as active.
    body.insert(activeKey, active);
    body.insert(u"description"_s, description);
    body.insert(u"category"_s, category);
    return body;
}

QJsonObject offerTemplateBody(const OfferTemplateValues &values)
{
    return QJsonObject{
        {u"name"_s, values.name},         {u"kind"_s, values.wholeOffer ? wholeOfferKind : sectionKind},
        {u"document"_s, values.document}, {u"introduction"_s, values.introduction},
        {u"remark"_s, values.remark},     {activeKey, true},
        {u"author"_s, values.author},
    };
}
