#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/client_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on clients. Keeps the session's record-server client; no work at construction
// and no cache. Every failure of the client reaches the caller unchanged.
class ClientRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every client, newest first, 1000 per request.
    QCoro::Task<QList<ClientModel>> getAll() const;
    // An empty id fails without a request.
    QCoro::Task<ClientModel> getById(QString id) const;
    QCoro::Task<ClientModel> create(QJsonObject body) const;
    // Keys left out of body keep their stored values.
    QCoro::Task<ClientModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;
};
