#pragma once
#include "core/state/cubit.h"
#include "core/utils/text_search.h"
#include "features/shared/data/models/client_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;

struct ClientListInitial {
    bool operator==(const ClientListInitial &) const = default;
};
struct ClientListLoading {
    bool operator==(const ClientListLoading &) const = default;
};
struct ClientListLoaded {
    QList<ClientModel> clients; // newest first, as the repository gives them
    bool operator==(const ClientListLoaded &) const = default;
};
struct ClientListError {
    QString message;
    bool operator==(const ClientListError &) const = default;
};

using ClientListState = std::variant<ClientListInitial, ClientListLoading, ClientListLoaded, ClientListError>;

// The list page's filter chips.
enum class ClientFilter { all, business, private_ };

// The search of a loaded list: a query, lower-cased but not trimmed, must occur in the lower-cased
// display name, company name, city or street.
ListSearch clientSearch(const QList<ClientModel> &clients);
// What the list and the map show, as places in clients: the filter and the search of clients (an
// empty query keeps everyone). The order stays.
QList<qsizetype> shownClientPlaces(const QList<ClientModel> &clients, ListSearch &search, ClientFilter filter,
                                   const QString &query);

// The chip counts, over the whole loaded list (they ignore the search).
struct ClientCounts {
    int all = 0;
    int business = 0;
    int private_ = 0;
};
ClientCounts countClients(const QList<ClientModel> &clients);

// The client list and deleting a client.
class ClientListCubit : public Cubit<ClientListState>
{
    Q_OBJECT
public:
    explicit ClientListCubit(std::shared_ptr<ClientRepository> repository);

    QCoro::Task<> loadClients();

    // Deletes, then reloads the list unless told not to; a refused delete sets ClientListError
    // and loads nothing. Gives back what to tell the user about a refusal (the server's own
    // message when it sent one), or none when the record is gone.
    QCoro::Task<std::optional<QString>> deleteClient(QString id, bool reload = true);

private:
    std::shared_ptr<ClientRepository> m_repository;
};
