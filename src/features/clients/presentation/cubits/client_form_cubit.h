/*
 * Holds the states of saving one client and the cubit that runs the save. One variant covers
 * creating and updating: Initial before a save, Loading during it, then Success with the stored
 * record or Error with a message.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/shared/data/models/client_model.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;

struct ClientFormInitial {
    bool operator==(const ClientFormInitial &) const = default;
};
struct ClientFormLoading {
    bool operator==(const ClientFormLoading &) const = default;
};
struct ClientFormSuccess {
    ClientModel client; // as the server stored it
    bool operator==(const ClientFormSuccess &) const = default;
};
struct ClientFormError {
    QString message;
    bool operator==(const ClientFormError &) const = default;
};

using ClientFormState =
    std::variant<ClientFormInitial, ClientFormLoading, ClientFormSuccess, ClientFormError>;

// Saving one client, from the client form or a quick sheet. Never throws.
class ClientFormCubit : public Cubit<ClientFormState>
{
    Q_OBJECT
public:
    using CreateArgs = ClientFormValues;

    explicit ClientFormCubit(std::shared_ptr<ClientRepository> repository);

    // The values become the request body before the first wait, so later edits in the form do not
    // reach a running save.
    QCoro::Task<> createClient(ClientFormValues values);
    QCoro::Task<> updateClient(QString id, ClientFormValues values);

private:
    std::shared_ptr<ClientRepository> m_repository;
};
