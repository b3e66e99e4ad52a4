#pragma once
#include "core/state/cubit.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/data/models/named_refs.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class EquipmentRepository;

// Ready for input, with the sites to choose from. sitesFailed: the last read of them failed, so
// the list is empty and the form says so.
struct EquipmentFormInitial {
    QList<SiteRef> sites;
    bool sitesFailed = false;
    bool operator==(const EquipmentFormInitial &) const = default;
};
struct EquipmentFormLoading {
    bool operator==(const EquipmentFormLoading &) const = default;
};
struct EquipmentFormSuccess {
    bool operator==(const EquipmentFormSuccess &) const = default;
};
struct EquipmentFormError {
    QString message;
    bool operator==(const EquipmentFormError &) const = default;
};

using EquipmentFormState =
    std::variant<EquipmentFormInitial, EquipmentFormLoading, EquipmentFormSuccess, EquipmentFormError>;

// Creating and editing one item, with the sites it can be sent to.
class EquipmentFormCubit : public Cubit<EquipmentFormState>
{
    Q_OBJECT
public:
    explicit EquipmentFormCubit(std::shared_ptr<EquipmentRepository> repository);

    // No loading state; a failed read ends in EquipmentFormInitial with sitesFailed.
    QCoro::Task<> loadSites();
    QCoro::Task<> createEquipment(EquipmentFormValues values);
    QCoro::Task<> updateEquipment(QString id, EquipmentFormValues values);

private:
    QCoro::Task<EquipmentFormInitial> readSites() const;

    std::shared_ptr<EquipmentRepository> m_repository;
};
