#pragma once
#include "core/state/cubit.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;
class ConstructionSiteRepository;
class EquipmentRentalRepository;

struct EquipmentRentalFormInitial {
    bool operator==(const EquipmentRentalFormInitial &) const = default;
};
struct EquipmentRentalFormLoading {
    bool operator==(const EquipmentRentalFormLoading &) const = default;
};
struct EquipmentRentalFormReady {
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    bool isSubmitting = false;

    EquipmentRentalFormReady copyWith(bool submitting) const
    {
        return {clients, constructionSites, submitting};
    }
    bool operator==(const EquipmentRentalFormReady &) const = default;
};
struct EquipmentRentalFormSuccess {
    bool operator==(const EquipmentRentalFormSuccess &) const = default;
};
// A failed read of the lists (listsFailed, both lists empty) or a failed save (the lists kept).
struct EquipmentRentalFormError {
    QString message;
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    bool listsFailed = false;
    bool operator==(const EquipmentRentalFormError &) const = default;
};

using EquipmentRentalFormState =
    std::variant<EquipmentRentalFormInitial, EquipmentRentalFormLoading, EquipmentRentalFormReady,
                 EquipmentRentalFormSuccess, EquipmentRentalFormError>;

// Creating and editing one rental request, with the clients and sites to choose from.
class EquipmentRentalFormCubit : public Cubit<EquipmentRentalFormState>
{
    Q_OBJECT
public:
    EquipmentRentalFormCubit(std::shared_ptr<ClientRepository> clients,
                             std::shared_ptr<ConstructionSiteRepository> sites,
                             std::shared_ptr<EquipmentRentalRepository> rentals);

    // Clients, then sites.
    QCoro::Task<> loadData();
    // Act when ready, and again after a failed save or read (the lists of that state are kept);
    // not while a save runs.
    QCoro::Task<> createRental(EquipmentRentalFormValues values);
    QCoro::Task<> updateRental(QString id, EquipmentRentalFormValues values);

    // The lists of the current state; empty before they were read.
    QList<ClientModel> clients() const;
    QList<ConstructionSiteModel> constructionSites() const;

private:
    QCoro::Task<> submit(std::optional<QString> id, EquipmentRentalFormValues values);

    std::shared_ptr<ClientRepository> m_clients;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<EquipmentRentalRepository> m_rentals;
};
