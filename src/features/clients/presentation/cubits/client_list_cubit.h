#pragma once
#include "core/state/cubit.h"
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

// What the list and the map show: the filter first, then the search. An empty query keeps
// everyone; otherwise the query, lower-cased but not trimmed, must occur in the lower-cased
// display name, company name, city or street. The order stays.
QList<ClientModel> shownClients(const QList<ClientModel> &clients, ClientFilter filter, const QString &query);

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
