#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/named_refs.h"
#include "features/shared/data/repositories/reference_repository.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on vehicles, and the users that can drive them. Keeps the session's record-server
// client; no work at construction and no cache. Every failure of the client reaches the caller
// unchanged.
class VehicleRepository : public RepositoryBase
{
public:
    explicit VehicleRepository(pb::PbClient &pb) : RepositoryBase(pb), m_references(pb) {}

    // Every vehicle by nickname, with its driver and truck class expanded.
    QCoro::Task<QList<VehicleModel>> getAll() const;
    // The trucks (roll-off and skip loaders) by nickname, nothing expanded.
    QCoro::Task<QList<VehicleModel>> getTrucks() const;
    // Every user by name, id and name only: a driver choice needs no more.
    QCoro::Task<QList<PersonRef>> getUsers() const { return m_references.getStaff(); }
    // Create and update expand nothing: the answer has the driver's id but not the name.
    QCoro::Task<VehicleModel> create(QJsonObject body) const;
    // Keys left out of body (the position) keep their stored values.
    QCoro::Task<VehicleModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;

private:
    ReferenceRepository m_references;
};
