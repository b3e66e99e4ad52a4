#include "features/clients/presentation/cubits/client_list_cubit.h"

#include "features/clients/data/repositories/client_repository.h"

QList<ClientModel> shownClients(const QList<ClientModel> &clients, ClientFilter filter, const QString &query)
{
    if (filter == ClientFilter::all && query.isEmpty())
        return clients; // shared, not copied client by client: the whole list on every open
    const QString needle = query.toLower();
    QList<ClientModel> kept;
    for (const auto &client : clients) {
        if (filter == ClientFilter::business && !client.isCompany)
            continue;
        if (filter == ClientFilter::private_ && client.isCompany)
            continue;
        if (!needle.isEmpty() && !client.displayName().toLower().contains(needle) &&
            !client.companyName.toLower().contains(needle) && !client.city.toLower().contains(needle) &&
            !client.street.toLower().contains(needle))
            continue;
        kept.append(client);
    }
    return kept;
}

ClientCounts countClients(const QList<ClientModel> &clients)
{
    ClientCounts counts;
    counts.all = int(clients.size());
    for (const auto &client : clients)
        ++(client.isCompany ? counts.business : counts.private_);
    return counts;
}

ClientListCubit::ClientListCubit(std::shared_ptr<ClientRepository> repository)
    : Cubit<ClientListState>(ClientListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ClientListCubit::loadClients()
{
    return guardedRun<ClientListLoading, ClientListLoaded, ClientListError>(m_repository->getAll());
}

QCoro::Task<std::optional<QString>> ClientListCubit::deleteClient(QString id, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<ClientListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    if (reload)
        co_await loadClients();
    co_return std::nullopt;
}
