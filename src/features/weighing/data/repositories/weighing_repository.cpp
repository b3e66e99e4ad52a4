#include "features/weighing/data/repositories/weighing_repository.h"

#include "core/pocketbase/filter.h"
#include "features/offers/data/models/line_item_model.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QJsonArray>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const QString weighingsCollection = u"weighing_records"_s;
const QString stockCollection = u"inventory_transactions"_s;
const QString expandRelations = u"client,construction_site,material,offer"_s;
const QString routeBase = u"/api/brantel/weighings/"_s;

pb::QueryOptions expanded()
{
    pb::QueryOptions options;
    options.expand = expandRelations;
    return options;
}

// The id goes into a route's path: nothing but a record id may get there.
void requireRouteId(const QString &id)
{
    if (!isWeighingRecordId(id))
        throw std::invalid_argument("Die Wiegung hat keine gültige ID.");
}

QString actionPath(const QString &id)
{
    return routeBase + id + u"/action"_s;
}

// The instant the server compares against, as the route expects it.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Weights are stored as whole kilograms in tonnes; compared the same way so that a float's last
// digit never decides.
bool sameKilograms(double a, double b)
{
    return std::llround(a * 1000.0) == std::llround(b * 1000.0);
}

pb::SendOptions post(QJsonObject body)
{
    pb::SendOptions options;
    options.method = "POST";
    options.body = body;
    return options;
}
} // namespace

bool isWeighingRecordId(const QString &id)
{
    if (id.size() != 15)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar ch) {
        const auto c = ch.unicode();
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::list(pb::QueryOptions options) const
{
    options.expand = expandRelations;
    options.skipTotal = true;
    return pb::fullListOf<WeighingRecordModel>(pb(), weighingsCollection, options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"-created"_s;
    return list(options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getWeighedIn() const
{
    pb::QueryOptions options;
    options.filter = pb::filter(u"status = {:status}"_s, {{u"status"_s, u"weighed_in"_s}});
    options.sort = u"-created"_s;
    return list(options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getByDay(QDate day) const
{
    // the local day's bounds as instants; a day of a clock change is 23 or 25 hours long
    const QDateTime from = QDateTime(day, QTime(0, 0)).toUTC();
    const QDateTime to = QDateTime(day.addDays(1), QTime(0, 0)).toUTC();
    pb::QueryOptions options;
    options.filter = pb::filter(u"weight_in_time >= {:from} && weight_in_time < {:to}"_s,
                                {{u"from"_s, from}, {u"to"_s, to}});
    options.sort = u"-weight_in_time,-created"_s;
    return list(options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getBillable(std::optional<QString> clientId) const
{
    QString expression = u"status = {:status} && receipt_snapshot.payment_status = {:payment}"_s;
    pb::FilterParams params{{u"status"_s, u"completed"_s}, {u"payment"_s, u"unbilled"_s}};
    if (clientId && !clientId->isEmpty()) {
        expression += u" && client = {:client}"_s;
        params.append({u"client"_s, *clientId});
    }
    pb::QueryOptions options;
    options.filter = pb::filter(expression, params);
    options.sort = u"created,id"_s;
    return list(options);
}

QCoro::Task<WeighingRecordModel> WeighingRepository::getById(QString id) const
{
    if (id.isEmpty())
        throw std::invalid_argument("Wiegung ohne ID kann nicht geladen werden.");
    const auto record = co_await pb().collection(weighingsCollection).getOne(id, expanded());
    co_return WeighingRecordModel::fromRecord(record);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getBySession(QString session) const
{
    pb::QueryOptions options;
    options.filter = pb::filter(u"weighing_session = {:session}"_s, {{u"session"_s, session}});
    options.sort = u"created,id"_s;
    return list(options);
}

QCoro::Task<std::optional<WeighingRecordModel>> WeighingRepository::getActiveByPlate(QString plate) const
{
    const QString key = WeighingCalculation::plateKey(plate);
    // an empty key would find every open weighing stored without a plate
    if (key.isEmpty())
        co_return std::nullopt;
    pb::QueryOptions options = expanded();
    options.filter = pb::filter(u"plate_key = {:plate} && status = \"weighed_in\""_s, {{u"plate"_s, key}});
    options.skipTotal = true;
    const auto page = co_await pb().collection(weighingsCollection).getList(1, 1, options);
    if (page.items.isEmpty())
        co_return std::nullopt;
    co_return WeighingRecordModel::fromRecord(page.items.first());
}

QCoro::Task<WeighingRecordModel> WeighingRepository::create(QJsonObject body) const
{
    return createModel<WeighingRecordModel>(weighingsCollection, std::move(body), expanded());
}

QCoro::Task<WeighingRecordModel> WeighingRepository::completeWithInventory(QString id, QJsonObject recordBody,
                                                                           QJsonObject stockBody) const
{
    QJsonObject stock{{u"id"_s, id}};
    for (auto it = stockBody.constBegin(); it != stockBody.constEnd(); ++it)
        stock.insert(it.key(), it.value());
    auto batch = pb().createBatch();
    batch.update(weighingsCollection, id, recordBody).create(stockCollection, stock);

    std::exception_ptr failure;
    try {
        co_await batch.send();
    } catch (...) {
        failure = std::current_exception();
    }
    auto record = co_await getById(id);
    if (!failure)
        co_return record;

    // The writes may have arrived although the reply did not: the stored record tells.
    const bool closed =
        record.status == WeighingStatus::completed || record.status == WeighingStatus::invoiced;
    const bool same = closed && record.weightOut &&
                      sameKilograms(*record.weightOut, recordBody.value(u"weight_out"_s).toDouble()) &&
                      record.material.value_or(QString()) == recordBody.value(u"material"_s).toString() &&
                      record.client.value_or(QString()) == recordBody.value(u"client"_s).toString();
    if (!same)
        std::rethrow_exception(failure);
    // the movement went with it in the same transaction; a missing one is an error worth seeing
    co_await pb().collection(stockCollection).getOne(id);
    co_return record;
}

QCoro::Task<QJsonObject> WeighingRepository::action(QString id, QJsonObject body) const
{
    requireRouteId(id);
    const auto reply = co_await pb().send(actionPath(id), post(std::move(body)));
    if (!reply.isObject())
        throw JsonTypeError(u"action"_s, u"object"_s, reply);
    co_return reply.toObject();
}

QCoro::Task<OfferModel> WeighingRepository::saveReceipt(WeighingRecordModel record, QString paymentMethod,
                                                        std::optional<double> cashReceived) const
{
    QJsonObject body{
        {u"action"_s, u"receipt"_s},
        {u"payment_method"_s, paymentMethod},
        {u"cash_received"_s, cashReceived && std::isfinite(*cashReceived) ? QJsonValue(*cashReceived)
                                                                          : QJsonValue(QJsonValue::Null)},
        {u"revision"_s, record.revision},
        {u"updated"_s, utcText(record.updated)},
    };
    const auto reply = co_await action(record.id, body);
    const QJsonValue receipt = reply.value(u"receipt"_s);
    if (!receipt.isObject())
        throw JsonTypeError(u"receipt"_s, u"object"_s, receipt);
    co_return OfferModel::fromWeighingReceipt(receipt.toObject(), record.id);
}

QCoro::Task<QString> WeighingRepository::bill(QStringList recordIds, QString key) const
{
    recordIds.sort();
    const QJsonObject body{{u"id"_s, key}, {u"record_ids"_s, QJsonArray::fromStringList(recordIds)}};
    const auto reply = co_await pb().send(routeBase + u"bill"_s, post(body));
    const QJsonValue offerId = reply.toObject().value(u"offer_id"_s);
    if (!offerId.isString())
        throw JsonTypeError(u"offer_id"_s, u"string"_s, offerId);
    co_return offerId.toString();
}

QCoro::Task<> WeighingRepository::emailReceipt(QString id, QJsonObject body) const
{
    requireRouteId(id);
    co_await pb().send(routeBase + id + u"/email"_s, post(std::move(body)));
}

QCoro::Task<QList<pb::RecordModel>> WeighingRepository::getTransportOrders() const
{
    pb::QueryOptions options;
    options.sort = u"planned_at,external_number"_s;
    options.skipTotal = true;
    auto records = co_await pb().collection(u"legacy_transport_orders"_s).getFullList(options);
    co_return records;
}
