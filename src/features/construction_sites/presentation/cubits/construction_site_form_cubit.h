#pragma once
#include "core/state/cubit.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/named_refs.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;

// The selection lists the form offers: clients and the people who can be responsible, by name.
struct ConstructionSiteFormInitial {
    QList<ClientModel> clients;
    QList<PersonRef> users;
    // Set by the load: two empty lists loaded are news to the page, not the state it started in.
    bool loaded = false;
    bool operator==(const ConstructionSiteFormInitial &) const = default;
};
struct ConstructionSiteFormLoading {
    bool operator==(const ConstructionSiteFormLoading &) const = default;
};
// The created site; none after an update.
struct ConstructionSiteFormSuccess {
    std::optional<ConstructionSiteModel> site;
    bool operator==(const ConstructionSiteFormSuccess &) const = default;
};
struct ConstructionSiteFormError {
    QString message;
    bool operator==(const ConstructionSiteFormError &) const = default;
};

using ConstructionSiteFormState = std::variant<ConstructionSiteFormInitial, ConstructionSiteFormLoading,
                                               ConstructionSiteFormSuccess, ConstructionSiteFormError>;

// Creating and editing one site; also driven without its page by quick-entry sheets.
class ConstructionSiteFormCubit : public Cubit<ConstructionSiteFormState>
{
    Q_OBJECT
public:
    // The selection lists are read through the repository too.
    explicit ConstructionSiteFormCubit(std::shared_ptr<ConstructionSiteRepository> repository);

    // No loading state; a failed read moves to the error state.
    QCoro::Task<> loadData();
    // Success carries the created site.
    QCoro::Task<> createSite(ConstructionSiteInput input);
    QCoro::Task<> updateSite(QString id, ConstructionSiteInput input);

private:
    QCoro::Task<ConstructionSiteFormInitial> readLists() const;

    std::shared_ptr<ConstructionSiteRepository> m_repository;
};
