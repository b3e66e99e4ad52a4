#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/data/models/transport_order_model.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/domain/weighing_inputs.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

// Data access on weighing_records, legacy_transport_orders and the weighing routes. Keeps the session's
// record-server client; no work at construction. Every read of weighing records expands client, site,
// material and offer. Failures of the client reach the caller unchanged; an id that is not a record id
// is refused before a request that would put it into a route's path.
class WeighingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Newest first.
    QCoro::Task<QList<WeighingRecordModel>> getAll() const;
    // The vehicles on the yard (status weighed_in), newest first.
    QCoro::Task<QList<WeighingRecordModel>> getWeighedIn() const;
    // The weighings whose weigh-in lies within the local calendar day, newest first. A record
    // without weigh-in time is in no day.
    QCoro::Task<QList<WeighingRecordModel>> getByDay(QDate day) const;
    // Completed weighings whose receipt waits for a collective billing (payment status "unbilled"),
    // of one client or of all, oldest first.
    QCoro::Task<QList<WeighingRecordModel>> getBillable(std::optional<QString> clientId = std::nullopt) const;
    QCoro::Task<WeighingRecordModel> getById(QString id) const;
    // The records of one visit, oldest first.
    QCoro::Task<QList<WeighingRecordModel>> getBySession(QString session) const;
    // The open weighing of the vehicle, matched by plate key; none for a plate without key.
    QCoro::Task<std::optional<WeighingRecordModel>> getActiveByPlate(QString plate) const;
    // The weigh-in, created under the given id as the first weighing of its own visit (a repeat
    // with the same id cannot make a second record). Plate and weight go in their stored form.
    QCoro::Task<WeighingRecordModel> weighIn(QString id, WeighInInput input) const;
    // The weigh-out of the record as read (its revision is compared by the server); the server
    // picks the price, writes the line and the stock movement, and answers a repeat of the same
    // request with what it stored. The visit's records as the server holds them after it, oldest
    // first, without cancelled ones.
    QCoro::Task<QList<WeighingRecordModel>> weighOut(WeighingRecordModel record, WeighOutInput input) const;
    // A quantity booked without the scale under the given id (a repeat is done).
    QCoro::Task<> bookQuantity(QString id, QuantityInput input) const;
    // A correction or cancellation of the record as last read.
    QCoro::Task<> amend(WeighingRecordModel record, WeighingCorrection correction) const;
    QCoro::Task<> cancel(WeighingRecordModel record, QString reason) const;
    // Further material for the record's visit: the id of the weighing the visit goes on with.
    QCoro::Task<QString> continueVisit(WeighingRecordModel record, QString nextId) const;
    // One request of the action route as given; the reply object.
    QCoro::Task<QJsonObject> action(QString id, QJsonObject body) const;
    // The checkout of the visit of record: the stored receipt as a delivery note.
    QCoro::Task<OfferModel> saveReceipt(WeighingRecordModel record, QString paymentMethod,
                                        std::optional<double> cashReceived) const;
    // One offer draft from the records; the same key answers the same offer. Ids are sent sorted.
    QCoro::Task<QString> bill(QStringList recordIds, QString key) const;
    QCoro::Task<> emailReceipt(QString id, ReceiptEmail email) const;
    // By planned time, then number.
    QCoro::Task<QList<TransportOrderModel>> getTransportOrders() const;

private:
    QCoro::Task<QList<WeighingRecordModel>> list(pb::QueryOptions options) const;
};

// Whether a text is a record id as this program makes them: 15 characters a-z and 0-9.
bool isWeighingRecordId(const QString &id);
