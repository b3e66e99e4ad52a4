#pragma once
#include "core/pocketbase/repository_base.h"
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
    using RepositoryBase::RepositoryBase;

    // Every vehicle by nickname, with its driver and truck class expanded.
    QCoro::Task<QList<VehicleModel>> getAll() const;
    // The trucks (roll-off and skip loaders) by nickname, nothing expanded.
    QCoro::Task<QList<VehicleModel>> getTrucks() const;
    // Every user by name, as raw records holding only id and name: a driver choice needs no more.
    QCoro::Task<QList<pb::RecordModel>> getUsers() const;
    // Create and update expand nothing: the answer has the driver's id but not the name.
    QCoro::Task<VehicleModel> create(QJsonObject body) const;
    // Keys left out of body (the position) keep their stored values.
    QCoro::Task<VehicleModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;
};
