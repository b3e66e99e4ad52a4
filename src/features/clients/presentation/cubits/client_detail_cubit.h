/*
 * Describes the states a client's construction-site section can be in and the cubit that holds
 * them. The variant holds exactly one at a time: Initial until a load starts, Loading during it,
 * then Loaded with the sites or Error with a message.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;

struct ClientDetailInitial {
    bool operator==(const ClientDetailInitial &) const = default;
};
struct ClientDetailLoading {
    bool operator==(const ClientDetailLoading &) const = default;
};
struct ClientDetailLoaded {
    // An empty list is a successful load too, not an error.
    QList<ConstructionSiteModel> sites;
    bool operator==(const ClientDetailLoaded &) const = default;
};
struct ClientDetailError {
    QString message;
    bool operator==(const ClientDetailError &) const = default;
};

using ClientDetailState =
    std::variant<ClientDetailInitial, ClientDetailLoading, ClientDetailLoaded, ClientDetailError>;

// The construction sites and delivery addresses of the client a detail page shows.
class ClientDetailCubit : public Cubit<ClientDetailState>
{
    Q_OBJECT
public:
    explicit ClientDetailCubit(std::shared_ptr<ConstructionSiteRepository> repository);

    QCoro::Task<> loadConstructionSites(QString clientId);

private:
    std::shared_ptr<ConstructionSiteRepository> m_repository;
};
