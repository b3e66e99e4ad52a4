#include "features/weighing/presentation/cubits/weighing_form_cubit.h"

#include "core/state/launch.h"
#include "core/utils/random_id.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace
{
const QString missingSnapshot =
    u"Gespeicherter Preis fehlt. Diese ältere Wiegung muss vor der Abrechnung geprüft werden."_s;

[[noreturn]] void refuse(const QString &message)
{
    throw WeighingFormatError(message);
}

// A number of the screen's map; none (or anything else) is not a number.
double numberOf(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> optionalNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

// A text of the screen's map; none is the empty text.
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QString nowUtcText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool isClosedStatus(WeighingStatus status)
{
    return status == WeighingStatus::completed || status == WeighingStatus::invoiced;
}

bool sameKilograms(double a, double b)
{
    return std::llround(a * 1000.0) == std::llround(b * 1000.0);
}

double lineNet(const LineItemModel &line)
{
    return WeighingCalculation::money(line.quantity * line.unitPriceNet);
}

double lineTax(const LineItemModel &line)
{
    return WeighingCalculation::money(lineNet(line) * line.taxRate / 100.0);
}

// The revision and the instant of the record as last read: the server refuses a change to a
// record that changed since.
void stampRevision(QJsonObject &body, const WeighingRecordModel &record)
{
    body.insert(u"revision"_s, record.revision);
    body.insert(u"updated"_s, record.updated.toUTC().toString(Qt::ISODateWithMs));
}
} // namespace

WeighingFormCubit::WeighingFormCubit(std::shared_ptr<WeighingRepository> weighings,
                                     std::shared_ptr<ClientRepository> clients,
                                     std::shared_ptr<ConstructionSiteRepository> sites,
                                     std::shared_ptr<PricingRepository> prices,
                                     std::shared_ptr<OfferRepository> offers,
                                     std::shared_ptr<NumberPlateRepository> plates)
    : Cubit(WeighingFormInitial{}), m_weighings(std::move(weighings)), m_clientRepository(std::move(clients)),
      m_siteRepository(std::move(sites)), m_priceRepository(std::move(prices)), m_offers(std::move(offers)),
      m_plateRepository(std::move(plates)), m_sessionId(newId())
{
}

bool WeighingFormCubit::busy() const
{
    return std::holds_alternative<WeighingFormSaving>(state()) ||
           std::holds_alternative<WeighingFormLoading>(state());
}

QString WeighingFormCubit::newId()
{
    return randomRecordId();
}

QString WeighingFormCubit::weightNotes(const QJsonValue &notes)
{
    return textOf(notes).trimmed();
}

void WeighingFormCubit::ready()
{
    setState(WeighingFormReady{m_clients, m_sites, m_prices, m_plates});
}

void WeighingFormCubit::fail(const std::exception_ptr &failure)
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const WeighingFormatError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. ("_s +
                  QString::fromUtf8(error.what()) + u")"_s;
    } catch (...) {
        message = u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. (unbekannter Fehler)"_s;
    }
    setState(WeighingFormError{message});
}

std::optional<ClientModel> WeighingFormCubit::validateCustomer(const QJsonValue &clientIdValue,
                                                               const QJsonValue &siteIdValue,
                                                               bool required) const
{
    const QString clientId = textOf(clientIdValue);
    const QString siteId = textOf(siteIdValue);
    std::optional<ClientModel> client;
    if (!clientId.isEmpty()) {
        const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                        [&](const ClientModel &c) { return c.id == clientId; });
        if (found != m_clients.end())
            client = *found;
    }
    if ((required && !client) || (!required && !clientId.isEmpty() && !client))
        refuse(u"Bitte einen Kunden aus der Liste auswählen."_s);
    if (!siteId.isEmpty()) {
        const auto site = std::find_if(m_sites.begin(), m_sites.end(),
                                       [&](const ConstructionSiteModel &s) { return s.id == siteId; });
        if (site == m_sites.end() || !client || site->clientId != client->id)
            refuse(u"Bitte eine Baustelle dieses Kunden auswählen."_s);
    }
    return client;
}

QCoro::Task<> WeighingFormCubit::resume(WeighingRecordModel record)
{
    m_receiptOffer.reset();
    m_sessionId = record.weighingSession.value_or(record.id);
    if (!record.weighingSession) {
        m_records = {record};
    } else {
        auto visit = co_await m_weighings->getBySession(m_sessionId);
        visit.removeIf([](const WeighingRecordModel &r) { return r.status == WeighingStatus::cancelled; });
        m_records = std::move(visit);
    }
    const auto open = std::find_if(m_records.begin(), m_records.end(), [](const WeighingRecordModel &r) {
        return r.status == WeighingStatus::weighedIn;
    });
    m_current = open != m_records.end() ? *open : record;

    if (record.status == WeighingStatus::invoiced && record.offer) {
        auto offer = co_await m_offers->getById(*record.offer);
        m_receiptOffer = std::move(offer);
    } else if (record.receiptSnapshot) {
        m_receiptOffer = OfferModel::fromWeighingReceipt(*record.receiptSnapshot, record.id);
    }
}

QCoro::Task<> WeighingFormCubit::loadData(std::optional<WeighingRecordModel> existingRecord)
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(WeighingFormLoading{});
    try {
        if (existingRecord) {
            auto record = co_await m_weighings->getById(existingRecord->id);
            co_await resume(std::move(record));
        }
        // all four start before the first is awaited
        auto clients = fetchInto(m_clientRepository->getAll(), &m_clients);
        auto sites = fetchInto(m_siteRepository->getAll(), &m_sites);
        auto prices = fetchInto(m_priceRepository->getBulkGoodsPrices(), &m_prices);
        auto plates = fetchInto(m_plateRepository->getAll(), &m_plates);
        Fetched fetched[4];
        fetched[0] = co_await clients;
        fetched[1] = co_await sites;
        fetched[2] = co_await prices;
        fetched[3] = co_await plates;
        for (const auto &each : fetched)
            if (each.failure)
                std::rethrow_exception(each.failure);
        ready();
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::createWeighIn(QJsonObject values)
{
    if (busy())
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        const QString plate = WeighingCalculation::normalizePlate(textOf(values.value(u"number_plate"_s)));
        const QString key = WeighingCalculation::plateKey(plate);
        if (key.isEmpty())
            refuse(u"Bitte ein Kennzeichen eingeben."_s);
        const double weight = numberOf(values.value(u"weight_in"_s));
        WeighingCalculation::validateWeight(weight);
        validateCustomer(values.value(u"client"_s), values.value(u"construction_site"_s));

        // the vehicle is on the yard already (from this or another station): nothing is written
        auto open = co_await m_weighings->getActiveByPlate(plate);
        if (open) {
            co_await resume(std::move(*open));
            setState(WeighingFormStepCompleted{*m_current});
            co_return;
        }

        if (!m_pendingId)
            m_pendingId = newId();
        QJsonObject body = values;
        body.remove(u"weight_simulated"_s);
        body.insert(u"id"_s, *m_pendingId);
        body.insert(u"number_plate"_s, plate);
        body.insert(u"plate_key"_s, key);
        body.insert(u"weight_in"_s, WeighingCalculation::roundToKilograms(weight));
        body.insert(u"status"_s, u"weighed_in"_s);
        body.insert(u"weight_in_time"_s, nowUtcText());
        body.insert(u"weighing_session"_s, m_sessionId);
        body.insert(u"notes"_s, weightNotes(values.value(u"notes"_s)));

        std::optional<WeighingRecordModel> created;
        std::exception_ptr createFailure;
        try {
            auto record = co_await m_weighings->create(body);
            created = std::move(record);
        } catch (...) {
            createFailure = std::current_exception();
        }
        if (createFailure) {
            // the create may have arrived although its reply did not, or another station was faster
            auto found = co_await m_weighings->getActiveByPlate(plate);
            if (!found)
                std::rethrow_exception(createFailure); // the pending id stays for the next attempt
            created = std::move(found);
        }
        co_await resume(std::move(*created));
        m_pendingId.reset();
        setState(WeighingFormStepCompleted{*m_current});

        const bool known = std::any_of(m_plates.begin(), m_plates.end(), [&](const NumberPlateModel &p) {
            return WeighingCalculation::plateKey(p.numberPlate) == key;
        });
        if (!known)
            launch(registerPlate(plate, values.value(u"client"_s), values.value(u"construction_site"_s)));
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::registerPlate(QString plate, QJsonValue client, QJsonValue site)
{
    const auto self = shared_from_this();
    try {
        const QJsonObject body{{u"number_plate"_s, plate},
                               {u"client"_s, textOf(client)},
                               {u"construction_site"_s, textOf(site)}};
        auto registered = co_await m_plateRepository->create(body);
        m_plates.append(std::move(registered));
    } catch (...) {
        // a plate that could not be remembered costs the next weigh-in one typed plate, nothing more
    }
}

QCoro::Task<> WeighingFormCubit::completeWeighOut(QString recordId, QJsonObject values)
{
    if (busy())
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        auto record = co_await m_weighings->getById(recordId);
        const WeighingCalculation calculation(record.weightIn, numberOf(values.value(u"weight_out"_s)));
        const QString material = textOf(values.value(u"material"_s));
        const QString clientId = textOf(values.value(u"client"_s));

        if (isClosedStatus(record.status)) {
            // a repeated attempt whose first reply was lost, or another station
            const bool same = record.weightOut &&
                              sameKilograms(*record.weightOut, calculation.secondWeight()) &&
                              record.material.value_or(QString()) == material &&
                              record.client.value_or(QString()) == clientId;
            if (!same)
                refuse(u"Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen."_s);
            co_await resume(std::move(record));
        } else {
            const auto client =
                validateCustomer(values.value(u"client"_s), values.value(u"construction_site"_s), true);
            auto prices = co_await m_priceRepository->getBulkGoodsPrices();
            m_prices = std::move(prices);
            const auto available = WeighingCalculation::availablePrices(
                m_prices, *client, calculation.direction(), QDateTime::currentDateTime());
            const auto chosen = std::find_if(available.begin(), available.end(),
                                             [&](const BulkGoodsPriceModel &p) { return p.id == material; });
            if (chosen == available.end())
                refuse(u"Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut "
                       u"auswählen."_s);
            const auto effective =
                WeighingCalculation::effectivePrice(*chosen, available, calculation.netWeight());
            if (const auto expected = optionalNumber(values.value(u"expected_price"_s));
                expected && std::abs(*expected - effective.price) > 1e-9)
                refuse(
                    u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s);
            const auto line = WeighingCalculation::lineItem(calculation, effective, record.numberPlate,
                                                            optionalNumber(values.value(u"quantity"_s)));

            const QJsonObject recordBody{
                {u"client"_s, client->id},
                {u"construction_site"_s, textOf(values.value(u"construction_site"_s))},
                {u"construction_site_text"_s, textOf(values.value(u"construction_site_text"_s))},
                {u"material"_s, effective.id},
                {u"material_name"_s, effective.name},
                {u"weight_out"_s, calculation.secondWeight()},
                {u"net_weight"_s, calculation.netWeight()},
                {u"weight_out_time"_s, nowUtcText()},
                {u"direction"_s, enumName(calculation.direction())},
                {u"status"_s, u"completed"_s},
                {u"price_snapshot"_s, line.toJson()},
                {u"quantity"_s, line.quantity},
                {u"quantity_unit"_s, line.unitName},
                {u"measurement_mode"_s, u"weight"_s},
                {u"notes"_s, record.notes.value_or(QString()).trimmed()},
            };
            // the stock always moves in tonnes, whatever unit the line is billed in
            const bool intake = calculation.direction() == WeighingDirection::intake;
            const double tons = intake ? calculation.netWeight() : -calculation.netWeight();
            const QJsonObject stockBody{
                {u"material_name"_s, effective.name},
                {u"bulk_goods_price"_s, effective.id},
                {u"quantity_tons"_s, tons},
                {u"quantity"_s, tons},
                {u"quantity_unit"_s, u"t"_s},
                {u"transaction_type"_s, intake ? u"weighing_intake"_s : u"weighing_sale"_s},
                {u"weighing_record"_s, recordId},
            };
            auto completed = co_await m_weighings->completeWithInventory(recordId, recordBody, stockBody);
            co_await resume(std::move(completed));
        }
        setState(WeighingFormWeighingCompleted{m_records});
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::createQuantity(QJsonObject values)
{
    if (busy())
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        if (!m_pendingId)
            m_pendingId = newId();
        const QString id = *m_pendingId;
        QJsonObject body = values;
        body.insert(u"action"_s, u"quantity"_s);
        co_await m_weighings->action(id, body);
        auto record = co_await m_weighings->getById(id);
        co_await resume(std::move(record));
        m_pendingId.reset();
        setState(WeighingFormWeighingCompleted{m_records});
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::changeRecord(QJsonObject values)
{
    if (busy() || !m_current)
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        const QString id = m_current->id;
        QJsonObject body = values;
        stampRevision(body, *m_current);
        co_await m_weighings->action(id, body);
        auto record = co_await m_weighings->getById(id);
        co_await resume(std::move(record));
        setState(WeighingFormStepCompleted{*m_current});
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::continueVisit()
{
    if (busy() || !m_current)
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        auto fresh = co_await m_weighings->getById(m_current->id);
        QJsonObject body{{u"action"_s, u"continue"_s}, {u"next_id"_s, newId()}};
        stampRevision(body, fresh);
        const auto reply = co_await m_weighings->action(fresh.id, body);
        const QJsonValue nextId = reply.value(u"id"_s);
        if (!nextId.isString())
            throw JsonTypeError(u"id"_s, u"string"_s, nextId);
        auto next = co_await m_weighings->getById(nextId.toString());
        co_await resume(std::move(next));
        setState(WeighingFormStepCompleted{*m_current});
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::checkout(std::optional<double> cashGiven, WeighingPaymentMethod method)
{
    if (busy())
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        if (!m_current)
            refuse(u"Keine Wiegung vorhanden."_s);
        auto fresh = co_await m_weighings->getById(m_current->id);
        co_await resume(std::move(fresh));
        if (m_receiptOffer) {
            // a second checkout shows the stored receipt and writes nothing
            setState(WeighingFormSuccess{u"Vorhandener Wiegeschein geladen"_s});
            co_return;
        }
        const bool allCompleted =
            !m_records.isEmpty() &&
            std::all_of(m_records.begin(), m_records.end(),
                        [](const WeighingRecordModel &r) { return r.status == WeighingStatus::completed; });
        if (!allCompleted)
            refuse(u"Bitte zuerst alle Wiegungen dieser Einfahrt abschließen."_s);
        const auto &first = m_records.first();
        const QString firstClient = first.client.value_or(QString());
        const QString firstPlate = WeighingCalculation::plateKey(first.numberPlate);
        const bool together =
            !firstClient.isEmpty() &&
            std::all_of(m_records.begin(), m_records.end(), [&](const WeighingRecordModel &r) {
                return r.client.value_or(QString()) == firstClient &&
                       WeighingCalculation::plateKey(r.numberPlate) == firstPlate;
            });
        if (!together)
            refuse(u"Die Wiegungen müssen zum selben Kunden und Fahrzeug gehören."_s);
        const double total = WeighingCalculation::money(totalNet() + totalTax());
        if (method == WeighingPaymentMethod::cash &&
            (!cashGiven || !std::isfinite(*cashGiven) || WeighingCalculation::money(*cashGiven) < total))
            refuse(u"Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen."_s);
        auto receipt =
            co_await m_weighings->saveReceipt(*m_current, weighingPaymentMethodName(method), cashGiven);
        m_receiptOffer = std::move(receipt);
        setState(WeighingFormSuccess{u"Wiegeschein gespeichert"_s});
    } catch (...) {
        fail(std::current_exception());
    }
}

QList<LineItemModel> WeighingFormCubit::lineItems() const
{
    QList<LineItemModel> lines;
    for (const auto &record : m_records) {
        if (!isClosedStatus(record.status))
            continue;
        if (!record.priceSnapshot)
            refuse(missingSnapshot);
        lines.append(*record.priceSnapshot);
    }
    return lines;
}

double WeighingFormCubit::totalNet() const
{
    double sum = 0;
    for (const auto &line : lineItems())
        sum += lineNet(line);
    return WeighingCalculation::money(sum);
}

double WeighingFormCubit::totalTax() const
{
    double sum = 0;
    for (const auto &line : lineItems())
        sum += lineTax(line);
    return WeighingCalculation::money(sum);
}

double WeighingFormCubit::totalGross() const
{
    return WeighingCalculation::money(totalNet() + totalTax());
}
