#pragma once
#include "core/pocketbase/repository_base.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>

#include <QCoro/QCoroTask>

// The lists the builder picks from, by collection name: clients, construction_sites, articles,
// offer_blocks, offer_templates, users and offer_favourites.
using OfferCatalogue = QMap<QString, QList<pb::RecordModel>>;

// Data access of the offer builder: the builder's part of an offers record through the offer
// routes, the catalogue lists, blocks, templates and favourites, the draft preview and the
// issued PDF. Made per page on the session's client; keeps no data; catches no failure.
class OfferBuilderRepository : public RepositoryBase
{
public:
    static constexpr std::chrono::milliseconds downloadLimit{30000};

    // limit: how long a preview or PDF download may take (tests shorten it).
    explicit OfferBuilderRepository(pb::PbClient &pb, std::chrono::milliseconds limit = downloadLimit)
        : RepositoryBase(pb), m_limit(limit)
    {
    }

    // The signed-in user as the client's auth store knows it ("" without one).
    QString signedInUserId() const;
    QString signedInRole() const;

    // The raw offers record, no expansion.
    QCoro::Task<pb::RecordModel> get(QString id) const;
    // Row id -> costing object of the offer's offer_costings record; empty without one.
    QCoro::Task<QJsonObject> getCosts(QString id) const;
    // All seven lists, requested together; when any fails, the first failure to arrive is
    // raised after every request has ended, and nothing is returned.
    QCoro::Task<OfferCatalogue> loadCatalogue() const;

    // The save body (id, expectedRevision, header, document, costings); the stored record.
    QCoro::Task<pb::RecordModel> save(QJsonObject body) const;
    QCoro::Task<pb::RecordModel> finalize(QString id, int expectedRevision) const;
    QCoro::Task<pb::RecordModel> reconcile(QString id) const;

    // The draft's PDF as last saved. A status outside 200-299 or no answer within the limit fails
    // with a pb::ClientException; no redirect is followed.
    QCoro::Task<QByteArray> preview(QString id) const;
    // The issued PDF of the record (its issued_pdf file), fetched with a file token.
    QCoro::Task<QByteArray> issuedPdf(pb::RecordModel record) const;

    QCoro::Task<pb::RecordModel> saveTemplate(QJsonObject fields) const;
    // Deletes the first of `favourites` whose source is `source`, or creates one for the
    // signed-in user when there is none.
    QCoro::Task<> toggleFavourite(QString source, QList<pb::RecordModel> favourites) const;
    // Updates block `id`, or creates one when `id` is empty.
    QCoro::Task<pb::RecordModel> saveBlock(QString id, QJsonObject fields) const;

private:
    std::chrono::milliseconds m_limit;
};
