#pragma once
// The lists the builder picks from, each read into its model.
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/articles/data/models/article_model.h"
#include "features/offer_builder/data/models/offer_block_model.h"
#include "features/offer_builder/data/models/offer_favourite_model.h"
#include "features/offer_builder/data/models/offer_template_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/named_refs.h"

#include <QList>
#include <QString>

// An article as the catalogue offers it: the article, and its category as stored, which the
// catalogue filters by as free text (the article's own category knows only the fixed set).
struct CatalogueArticle {
    ArticleModel article;
    QString category;

    static CatalogueArticle fromRecord(const pb::RecordModel &record);

    bool operator==(const CatalogueArticle &) const = default;
};

struct OfferCatalogue {
    // False until every list was read.
    bool loaded = false;
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> sites;
    QList<CatalogueArticle> articles;      // active ones only
    QList<OfferBlockModel> blocks;         // every block, in catalogue order
    QList<OfferTemplateModel> templates;   // active ones only
    QList<PersonRef> colleagues;           // the office users a draft can be handed to
    QList<OfferFavouriteModel> favourites; // the signed-in user's

    bool operator==(const OfferCatalogue &) const = default;
};

// What a row taken from the entry keeps as its source, and what marks the entry as a favourite:
// "<collection>:<id>".
QString catalogueSource(const CatalogueArticle &article);
QString catalogueSource(const OfferBlockModel &block);
QString catalogueSource(const OfferTemplateModel &offerTemplate);
