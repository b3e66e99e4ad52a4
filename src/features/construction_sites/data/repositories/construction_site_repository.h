#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/repositories/reference_repository.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on construction sites. Keeps the session's record-server client; no work at
// construction and no cache. Every list read expands the client and the responsible user;
// failures of the client reach the caller unchanged.
class ConstructionSiteRepository : public RepositoryBase
{
public:
    explicit ConstructionSiteRepository(pb::PbClient &pb) : RepositoryBase(pb), m_references(pb) {}

    // Latest planned start first.
    QCoro::Task<QList<ConstructionSiteModel>> getAll() const;
    // The client's sites; the id is bound as a filter value, never spliced into the filter.
    QCoro::Task<QList<ConstructionSiteModel>> getByClient(QString clientId) const;
    // status = "aktiv", in the server's order.
    QCoro::Task<QList<ConstructionSiteModel>> getActive() const;
    // status "aktiv" or "geplant", by nickname, nothing expanded: the sites a container or a tour
    // stop can be put on.
    QCoro::Task<QList<ConstructionSiteModel>> getActiveOrPlanned() const;
    // Neither returns the expanded client or responsible user.
    QCoro::Task<ConstructionSiteModel> create(QJsonObject body) const;
    QCoro::Task<ConstructionSiteModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;

    // The site form's choices: every client by name, and the people who can be responsible.
    QCoro::Task<QList<ClientModel>> getClientChoices() const { return m_references.getClients(); }
    QCoro::Task<QList<PersonRef>> getStaff() const { return m_references.getStaff(); }

private:
    QCoro::Task<QList<ConstructionSiteModel>> list(pb::QueryOptions options) const;

    ReferenceRepository m_references;
};
