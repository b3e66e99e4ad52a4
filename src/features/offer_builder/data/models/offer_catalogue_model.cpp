/*
 * Reads articles together with their raw category text and builds the source strings that tie a
 * catalogue entry to its collection, such as "articles:" plus the id for an article.
 */
#include "features/offer_builder/data/models/offer_catalogue_model.h"

using namespace Qt::StringLiterals;

CatalogueArticle CatalogueArticle::fromRecord(const pb::RecordModel &record)
{
    return {ArticleModel::fromRecord(record), record.getString(u"category"_s)};
}

QString catalogueSource(const CatalogueArticle &article)
{
    return u"articles:"_s + article.article.id;
}

QString catalogueSource(const OfferBlockModel &block)
{
    return u"offer_blocks:"_s + block.id;
}

QString catalogueSource(const OfferTemplateModel &offerTemplate)
{
    return u"offer_templates:"_s + offerTemplate.id;
}
