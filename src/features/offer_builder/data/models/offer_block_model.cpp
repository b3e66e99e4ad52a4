/*
 * Maps catalogue blocks between records and JSON. blockBody supplies the keys shared by two
 * writers: toJson adds description, origin and sort order for a full block, while
 * offerBlockReleaseBody fills a fresh block from the dialog's values and writes the shared keys
 * alone.
 */
#include "features/offer_builder/data/models/offer_block_model.h"

using namespace Qt::StringLiterals;

namespace
{

const QString activeKey = u"active"_s;

// The keys a release and an import have in common.
QJsonObject blockBody(const OfferBlockModel &block)
{
    // A release writes every key listed here from a newly made block, so a key added here also
    // needs a value in offerBlockReleaseBody, or each release resets it to the member's default.
    return QJsonObject{
        {u"kind"_s, block.kind},         {u"text"_s, block.text},
        {u"category"_s, block.category}, {u"unit"_s, block.unit},
        {u"price"_s, block.price},       {u"has_price"_s, block.hasPrice},
        {u"tax_rate"_s, block.taxRate},  {u"reviewed"_s, block.reviewed},
        {activeKey, block.active},       {u"review_notes"_s, block.reviewNotes},
    };
}

} // namespace

OfferBlockModel OfferBlockModel::fromRecord(const pb::RecordModel &r)
{
    OfferBlockModel b;
    b.id = r.id();
    b.kind = r.getString(u"kind"_s);
    b.text = r.getString(u"text"_s);
    b.description = r.getString(u"description"_s);
    b.category = r.getString(u"category"_s);
    b.unit = r.getString(u"unit"_s);
    b.hasPrice = r.getBool(u"has_price"_s);
    b.price = r.getDouble(u"price"_s);
    b.taxRate = r.getDouble(u"tax_rate"_s);
    b.reviewed = r.getBool(u"reviewed"_s);
    b.active = r.getBool(activeKey);
    b.reviewNotes = r.getString(u"review_notes"_s);
    const QJsonValue source = r.get(u"import_source"_s);
    // Without an object importSource stays none, which toJson writes back as null.
    if (source.isObject()) {
        const QJsonObject from = source.toObject();
        b.importSource =
            OfferBlockSource{from.value(u"file"_s).toString(), from.value(u"sheet"_s).toString()};
    }
    b.sortOrder = r.getDouble(u"sort_order"_s);
    return b;
}

QJsonObject OfferBlockModel::toJson() const
{
    QJsonObject body = blockBody(*this);
    body.insert(u"description"_s, description);
    body.insert(u"import_source"_s, importSource ? QJsonValue(QJsonObject{{u"file"_s, importSource->file},
                                                                          {u"sheet"_s, importSource->sheet}})
                                                 : QJsonValue(QJsonValue::Null));
    body.insert(u"sort_order"_s, sortOrder);
    return body;
}

QJsonObject offerBlockReleaseBody(const OfferBlockValues &values)
{
    OfferBlockModel block;
    block.kind = values.kind;
    block.text = values.text.trimmed();
    block.category = values.category.trimmed();
    block.unit = values.unit.trimmed();
    block.price = values.price.value_or(0);
    // Tells a missing price from a real zero: a position without a readable price gets price 0 and
    // has_price false, a typed 0 gets 0 and true.
    block.hasPrice = values.kind == offer_block_kind::text || values.price.has_value();
    // Only an absent rate becomes 19; a rate of 0 stays 0.
    block.taxRate = values.taxRate.value_or(19);
    block.reviewed = true;
    block.active = true;
    return blockBody(block);
}

QJsonObject offerBlockDeactivationBody()
{
    return {{activeKey, false}};
}
