#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/container_bookings/data/models/container_booking_model.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on container_bookings. Keeps the session's record-server client; no work at
// construction and no cache. Every failure of the client reaches the caller unchanged. Every read
// and write but the delete expands the client, site, assigned container, vehicle and linked offers.
class ContainerBookingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every booking, newest first.
    QCoro::Task<QList<ContainerBookingModel>> getAll() const;
    // A new booking is always pending, whatever status the body holds.
    QCoro::Task<ContainerBookingModel> create(QJsonObject body) const;
    // Keys left out of body keep their stored values; the status too unless the body has one.
    QCoro::Task<ContainerBookingModel> update(QString id, QJsonObject body) const;
    // Only the booking changes: the container's own record stays as it is.
    QCoro::Task<ContainerBookingModel> acceptBooking(QString id, QString containerId) const;
    QCoro::Task<ContainerBookingModel> declineBooking(QString id) const;
    QCoro::Task<> remove(QString id) const;

    // The containers that accepted bookings other than exceptBookingId still hold on that day: those
    // whose end date is the day or later, or that have none.
    QCoro::Task<QSet<QString>> heldContainerIds(QString exceptBookingId, QDate day) const;
};
