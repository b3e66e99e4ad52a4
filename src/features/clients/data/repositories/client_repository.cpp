/*
 * Reads and writes client records in one fixed collection through the inherited record-server
 * client and hands them out as ClientModel. Listing, creating and updating pass on the task of a
 * shared helper, while fetching one record and removing await the collection call themselves.
 */
#include "features/clients/data/repositories/client_repository.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const QString clientsCollection = u"clients"_s;
}

QCoro::Task<QList<ClientModel>> ClientRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"-created"_s;
    options.skipTotal = true;
    return pb::fullListOf<ClientModel>(pb(), clientsCollection, options);
}

QCoro::Task<ClientModel> ClientRepository::getById(QString id) const
{
    // The exception is kept in the task and surfaces when the caller awaits it.
    if (id.isEmpty())
        throw std::invalid_argument("Kunde ohne ID kann nicht geladen werden.");
    const auto record = co_await pb().collection(clientsCollection).getOne(id);
    co_return ClientModel::fromRecord(record);
}

QCoro::Task<ClientModel> ClientRepository::create(QJsonObject body) const
{
    return createModel<ClientModel>(clientsCollection, std::move(body));
}

QCoro::Task<ClientModel> ClientRepository::update(QString id, QJsonObject body) const
{
    return updateModel<ClientModel>(clientsCollection, std::move(id), std::move(body));
}

QCoro::Task<> ClientRepository::remove(QString id) const
{
    co_await pb().collection(clientsCollection).remove(id);
}
