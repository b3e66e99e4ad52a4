#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/repository_base.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on equipment_rentals. Keeps the session's record-server client; no work at
// construction. Every read and write expands client, equipment, site and linked documents.
// Whether a status change fits the stored status is the server's to decide (it refuses the ones
// that do not, with its own message); every failure reaches the caller unchanged.
class EquipmentRentalRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Latest start first.
    QCoro::Task<QList<EquipmentRentalModel>> getAll() const;
    // Every approved or active rental whatever its dates, earliest start first.
    QCoro::Task<QList<EquipmentRentalModel>> getActiveAndUpcoming() const;
    // Always creates a pending rental, whatever status the body holds.
    QCoro::Task<EquipmentRentalModel> create(QJsonObject body) const;
    QCoro::Task<EquipmentRentalModel> update(QString id, QJsonObject body) const;
    QCoro::Task<EquipmentRentalModel> approveRental(QString id, QString equipmentId) const;
    QCoro::Task<EquipmentRentalModel> rejectRental(QString id) const;
    QCoro::Task<EquipmentRentalModel> activateRental(QString id) const;
    QCoro::Task<EquipmentRentalModel> completeRental(QString id) const;
    QCoro::Task<> remove(QString id) const;

    // The equipment that approved or active rentals other than `exceptRentalId` hold on any day
    // from `from` to `to` (both days counted).
    QCoro::Task<QSet<QString>> heldEquipmentIds(QDate from, QDate to, QString exceptRentalId) const;
    // What the rental can be approved with: the rentable, available equipment of its requested
    // category that no other approved or active rental holds on one of its days.
    QCoro::Task<QList<EquipmentModel>> approvableEquipment(EquipmentRentalModel rental,
                                                           const EquipmentRepository &equipment) const;

private:
    QCoro::Task<QList<EquipmentRentalModel>> list(pb::QueryOptions options) const;
    QCoro::Task<EquipmentRentalModel> changeStatus(QString id, QJsonObject body) const;
};
