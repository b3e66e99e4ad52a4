/*
 * Loads and deletes clients for the list state, and supplies the functions that search, filter and
 * count a loaded list. Results are places, meaning indexes into that list, so a search and the
 * list passed with it must belong together.
 */
#include "features/clients/presentation/cubits/client_list_cubit.h"

#include "features/clients/data/repositories/client_repository.h"

ListSearch clientSearch(const QList<ClientModel> &clients)
{
    // clients is captured by value, so the search does not depend on the caller's reference
    // staying valid.
    return ListSearch(clients.size(), [clients](qsizetype place) {
        const ClientModel &client = clients.at(place);
        return QStringList{client.displayName(), client.companyName, client.city, client.street};
    });
}

QList<qsizetype> shownClientPlaces(const QList<ClientModel> &clients, ListSearch &search, ClientFilter filter,
                                   const QString &query)
{
    QList<qsizetype> places = search.matching(query);
    if (filter == ClientFilter::all)
        return places;
    const bool companies = filter == ClientFilter::business;
    // With places 0, 1 and 2, where only 1 is a private client, business leaves 0 and 2, and
    // private_ leaves 1.
    places.removeIf(
        [&clients, companies](qsizetype place) { return clients.at(place).isCompany != companies; });
    return places;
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
    // Keeps the cubit alive over both waits, even if its last outside owner lets go meanwhile.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<ClientListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    if (reload)
        co_await loadClients();
    co_return std::nullopt;
}
