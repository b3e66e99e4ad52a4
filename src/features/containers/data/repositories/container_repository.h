#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/containers/data/models/container_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on containers, and their moves between sites and the home yard. Keeps the
// session's record-server client; no work at construction and no cache. Every failure of the
// client reaches the caller unchanged. Writes and moves expand nothing, so what they answer has
// the site's id but never the site.
class ContainerRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every container by identifier, with its site expanded.
    QCoro::Task<QList<ContainerModel>> getAll() const;
    // Where every container stands, in no particular order: the two keys alone, nothing expanded.
    QCoro::Task<QList<ContainerPlace>> getPlaces() const;
    // The containers at the home yard by identifier, nothing expanded.
    QCoro::Task<QList<ContainerModel>> getAtHomebase() const;
    // How many stand at the home yard: the server's count, with one record transferred at most.
    QCoro::Task<int> getHomebaseCount() const;

    // Back to the yard: the site relation is cleared. Nothing else of the record changes.
    QCoro::Task<ContainerModel> moveToHomebase(QString id) const;
    // Onto a site; an empty site id fails without a request (it would leave the container nowhere).
    QCoro::Task<ContainerModel> moveToSite(QString id, QString siteId) const;

    QCoro::Task<ContainerModel> create(QJsonObject body) const;
    QCoro::Task<ContainerModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;
};
