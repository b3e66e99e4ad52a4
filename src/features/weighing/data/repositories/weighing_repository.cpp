/*
 * Reads weighings through filtered queries on the collection and changes them, after the weigh-in,
 * through server routes. The list reads differ only in filter and sort and share list(), which
 * sets the expansions. The steps on one weighing build a body, stamp it with the record they were
 * decided on where there is one, and send it through action(), which checks the id and the shape
 * of the reply. A reply lacking the expected value raises a JsonTypeError, so callers do not
 * mistake it for an empty result.
 */
#include "features/weighing/data/repositories/weighing_repository.h"

#include "core/pocketbase/filter.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/data/models/weighing_action_body.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QTime>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const QString weighingsCollection = u"weighing_records"_s;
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
    // A slash or a question mark in the id would make the request address another route. Thrown
    // inside a coroutine, the exception reaches the caller when the task is awaited.
    if (!isWeighingRecordId(id))
        throw std::invalid_argument("Die Wiegung hat keine gültige ID.");
}

QString actionPath(const QString &id)
{
    return routeBase + id + u"/action"_s;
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
    // Compared by code value because QChar::isLower would also accept letters such as ä.
    // "abc123def456ghi" passes; one capital letter or a missing character fails.
    return std::all_of(id.begin(), id.end(), [](QChar ch) {
        const auto c = ch.unicode();
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::list(pb::QueryOptions options) const
{
    // Overwrites whatever the caller set, so callers only choose filter and sort.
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
    // The same status text that weighInBody writes; the two have to change together.
    options.filter = pb::filter(u"status = {:status}"_s, {{u"status"_s, u"weighed_in"_s}});
    options.sort = u"-created"_s;
    return list(options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getByDay(QDate day) const
{
    // the local day's bounds as instants; a day of a clock change is 23 or 25 hours long
    const QDateTime from = QDateTime(day, QTime(0, 0)).toUTC();
    // The start of the next calendar day, not 24 hours later, which would miss or add an hour when
    // the clocks change.
    const QDateTime to = QDateTime(day.addDays(1), QTime(0, 0)).toUTC();
    pb::QueryOptions options;
    // The upper bound is excluded, so a weigh-in at exactly midnight belongs to the new day alone
    // and is not listed twice.
    options.filter = pb::filter(u"weight_in_time >= {:from} && weight_in_time < {:to}"_s,
                                {{u"from"_s, from}, {u"to"_s, to}});
    options.sort = u"-weight_in_time,-created"_s;
    return list(options);
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::getBillable(std::optional<QString> clientId) const
{
    // The payment status is a key inside the stored receipt JSON, so a record without a receipt
    // does not match.
    QString expression = u"status = {:status} && receipt_snapshot.payment_status = {:payment}"_s;
    pb::FilterParams params{{u"status"_s, u"completed"_s}, {u"payment"_s, u"unbilled"_s}};
    // No id and an empty id both mean all clients; an empty one must not become a condition, or it
    // would match only weighings without a client.
    if (clientId && !clientId->isEmpty()) {
        // The condition and its parameter are added together, so the placeholder has a value
        // whenever it occurs.
        expression += u" && client = {:client}"_s;
        params.append({u"client"_s, *clientId});
    }
    pb::QueryOptions options;
    options.filter = pb::filter(expression, params);
    // The id settles the order of records created at the same instant, so repeated reads list them
    // alike.
    options.sort = u"created,id"_s;
    return list(options);
}

QCoro::Task<WeighingRecordModel> WeighingRepository::getById(QString id) const
{
    // Only emptiness is refused here; the full form of an id is demanded where it enters a
    // weighing route.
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
    // Stored keys come from this same function through weighInBody. Changing how it forms a key
    // would hide weighings already open from this search.
    const QString key = WeighingCalculation::plateKey(plate);
    // an empty key would find every open weighing stored without a plate
    if (key.isEmpty())
        co_return std::nullopt;
    pb::QueryOptions options = expanded();
    options.filter = pb::filter(u"plate_key = {:plate} && status = \"weighed_in\""_s, {{u"plate"_s, key}});
    options.skipTotal = true;
    // One match is enough, so a single entry is requested, without a total.
    const auto page = co_await pb().collection(weighingsCollection).getList(1, 1, options);
    if (page.items.isEmpty())
        co_return std::nullopt;
    co_return WeighingRecordModel::fromRecord(page.items.first());
}

QCoro::Task<WeighingRecordModel> WeighingRepository::weighIn(QString id, WeighInInput input) const
{
    // weighInBody takes its values as they are, so plate, weight and texts are brought into stored
    // form here. The weigh-in time is the moment of this call, not a value from the input.
    QJsonObject body = weighInBody(WeighInValues{
        .id = id,
        .numberPlate = WeighingCalculation::normalizePlate(input.numberPlate),
        .weightIn = WeighingCalculation::roundToKilograms(input.weightIn),
        .weightInTime = QDateTime::currentDateTimeUtc(),
        .clientId = input.clientId,
        .siteId = input.siteId,
        .siteText = input.siteText.trimmed(),
        .notes = input.notes.trimmed(),
    });
    return createModel<WeighingRecordModel>(weighingsCollection, std::move(body), expanded());
}

QCoro::Task<QList<WeighingRecordModel>> WeighingRepository::weighOut(WeighingRecordModel record,
                                                                     WeighOutInput input) const
{
    QJsonObject body = weighOutActionBody(input);
    // Has to happen before sending: the stamp ties the request to the record the user saw.
    stampAction(body, record);
    const auto reply = co_await action(record.id, body);
    const QJsonValue records = reply.value(u"records"_s);
    // A missing list is an error, since an empty result would look like a visit without weighings.
    if (!records.isArray())
        throw JsonTypeError(u"records"_s, u"array"_s, records);
    QList<WeighingRecordModel> visit;
    for (const auto &item : records.toArray())
        visit.append(WeighingRecordModel::fromRecord(pb::RecordModel(item.toObject())));
    co_return visit;
}

QCoro::Task<> WeighingRepository::bookQuantity(QString id, QuantityInput input) const
{
    // No stamp here: the booking starts from an id alone, with no record read before.
    QJsonObject body = quantityActionBody(input);
    co_await action(id, body);
}

QCoro::Task<> WeighingRepository::amend(WeighingRecordModel record, WeighingCorrection correction) const
{
    QJsonObject body = amendActionBody(correction);
    // The correction applies to the record as it was read, so it carries the stamp like the
    // weigh-out.
    stampAction(body, record);
    co_await action(record.id, body);
}

QCoro::Task<> WeighingRepository::cancel(WeighingRecordModel record, QString reason) const
{
    QJsonObject body = cancelActionBody(reason);
    stampAction(body, record);
    co_await action(record.id, body);
}

QCoro::Task<QString> WeighingRepository::continueVisit(WeighingRecordModel record, QString nextId) const
{
    QJsonObject body = continueActionBody(nextId);
    stampAction(body, record);
    // The id is taken from the reply and not assumed to be nextId, because the server decides
    // which weighing the visit goes on with.
    const auto reply = co_await action(record.id, body);
    const QJsonValue id = reply.value(u"id"_s);
    if (!id.isString())
        throw JsonTypeError(u"id"_s, u"string"_s, id);
    co_return id.toString();
}

QCoro::Task<QJsonObject> WeighingRepository::action(QString id, QJsonObject body) const
{
    // Checked before anything is sent, so a bad id causes no request. The steps above rely on this
    // and do not check again.
    requireRouteId(id);
    const auto reply = co_await pb().send(actionPath(id), post(std::move(body)));
    if (!reply.isObject())
        throw JsonTypeError(u"action"_s, u"object"_s, reply);
    co_return reply.toObject();
}

QCoro::Task<OfferModel> WeighingRepository::saveReceipt(WeighingRecordModel record, QString paymentMethod,
                                                        std::optional<double> cashReceived) const
{
    QJsonObject body = receiptActionBody(paymentMethod, cashReceived);
    stampAction(body, record);
    const auto reply = co_await action(record.id, body);
    // The note is built from the receipt the server stored, not from the payment values passed in.
    const QJsonValue receipt = reply.value(u"receipt"_s);
    if (!receipt.isObject())
        throw JsonTypeError(u"receipt"_s, u"object"_s, receipt);
    co_return OfferModel::fromWeighingReceipt(receipt.toObject(), record.id);
}

QCoro::Task<QString> WeighingRepository::bill(QStringList recordIds, QString key) const
{
    // The ids travel in the body, not in the path, so the route id check is not applied to them.
    const QJsonObject body = billBody(std::move(recordIds), key);
    const auto reply = co_await pb().send(routeBase + u"bill"_s, post(body));
    // A reply that is no object turns into an empty one here, so it ends in the same type error as
    // a missing offer id.
    const QJsonValue offerId = reply.toObject().value(u"offer_id"_s);
    if (!offerId.isString())
        throw JsonTypeError(u"offer_id"_s, u"string"_s, offerId);
    co_return offerId.toString();
}

QCoro::Task<> WeighingRepository::emailReceipt(QString id, ReceiptEmail email) const
{
    // This request does not pass through action(), so it needs its own check.
    requireRouteId(id);
    QJsonObject body = receiptEmailBody(email);
    co_await pb().send(routeBase + id + u"/email"_s, post(std::move(body)));
}

QCoro::Task<QList<TransportOrderModel>> WeighingRepository::getTransportOrders() const
{
    pb::QueryOptions options;
    options.sort = u"planned_at,external_number"_s;
    options.skipTotal = true;
    auto records = co_await pb().collection(u"legacy_transport_orders"_s).getFullList(options);
    co_return pb::modelsOf<TransportOrderModel>(records);
}
