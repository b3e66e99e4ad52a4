#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/offer_builder/data/models/builder_offer_model.h"
#include "features/offer_builder/data/models/offer_catalogue_model.h"
#include "features/shared/data/repositories/reference_repository.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>

#include <QCoro/QCoroTask>

// Data access of the offer builder: the builder's part of an offers record through the offer
// routes, the catalogue lists, blocks, templates and favourites, the draft preview and the
// issued PDF. Made per page on the session's client; keeps no data; catches no failure.
class OfferBuilderRepository : public RepositoryBase
{
public:
    static constexpr std::chrono::milliseconds downloadLimit{30000};

    // limit: how long a preview or PDF download may take (tests shorten it).
    explicit OfferBuilderRepository(pb::PbClient &pb, std::chrono::milliseconds limit = downloadLimit)
        : RepositoryBase(pb), m_references(pb), m_limit(limit)
    {
    }

    // The signed-in user as the client's auth store knows it ("" without one).
    QString signedInUserId() const;
    QString signedInRole() const;

    // The offers record, no expansion.
    QCoro::Task<BuilderOfferModel> get(QString id) const;
    // Row id -> costing object of the offer's offer_costings record; empty without one.
    QCoro::Task<QJsonObject> getCosts(QString id) const;
    // All seven lists, requested together; when any fails, the first failure to arrive is
    // raised after every request has ended, and nothing is returned.
    QCoro::Task<OfferCatalogue> loadCatalogue() const;

    // The save body (offerDraftBody); the stored record.
    QCoro::Task<BuilderOfferModel> save(QJsonObject body) const;
    QCoro::Task<BuilderOfferModel> finalize(QString id, int expectedRevision) const;
    QCoro::Task<BuilderOfferModel> reconcile(QString id) const;

    // The draft's PDF as last saved. A status outside 200-299 or no answer within the limit fails
    // with a pb::ClientException; no redirect is followed.
    QCoro::Task<QByteArray> preview(QString id) const;
    // The issued PDF of the offer, fetched with a file token.
    QCoro::Task<QByteArray> issuedPdf(BuilderOfferModel offer) const;

    // The body of offerTemplateBody.
    QCoro::Task<OfferTemplateModel> saveTemplate(QJsonObject body) const;
    // Deletes the first of `favourites` whose source is `source`, or creates one for the
    // signed-in user when there is none.
    QCoro::Task<> toggleFavourite(QString source, QList<OfferFavouriteModel> favourites) const;
    // Updates block `id` with the body (offerBlockReleaseBody, offerBlockDeactivationBody), or
    // creates one when `id` is empty.
    QCoro::Task<OfferBlockModel> saveBlock(QString id, QJsonObject body) const;

private:
    ReferenceRepository m_references;
    std::chrono::milliseconds m_limit;
};
