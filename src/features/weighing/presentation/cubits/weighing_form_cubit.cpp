#include "features/weighing/presentation/cubits/weighing_form_cubit.h"

#include "core/pocketbase/client_exception.h"
#include "core/pocketbase/error_text.h"
#include "core/state/launch.h"
#include "core/state/read_into.h"
#include "core/utils/random_id.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/domain/weigh_out_preview.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

using namespace Qt::StringLiterals;

namespace
{
const QString missingSnapshot =
    u"Gespeicherter Preis fehlt. Diese ältere Wiegung muss vor der Abrechnung geprüft werden."_s;

[[noreturn]] void refuse(const QString &message)
{
    throw WeighingFormatError(message);
}

bool isClosedStatus(WeighingStatus status)
{
    return status == WeighingStatus::completed || status == WeighingStatus::invoiced;
}

// The server refused the values of the weigh-out (its own text, written for the operator), as
// opposed to a failure on the way.
bool isRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const pb::ClientException &error) {
        const int status = error.statusCode();
        return (status == 400 || status == 409) && !error.serverMessage().isEmpty();
    } catch (...) {
        return false;
    }
}

// A refusal shows with the server's text, as the same refusals made here before sending do.
[[noreturn]] void rethrowRefusal(const std::exception_ptr &failure)
{
    if (isRefusal(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const pb::ClientException &error) {
            throw WeighingFormatError(error.serverMessage());
        }
    }
    std::rethrow_exception(failure);
}

// What a write of the station came to. Its reply may be lost after the server stored the write (a
// proxy's 502, a dropped connection), so a failed write is followed by a read of the weighing it
// was to make or change, which tells whether it was stored all the same.
template <class T> struct StationWrite {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> reply; // when it came
    std::exception_ptr failure;                                                    // otherwise
    std::optional<WeighingRecordModel> readBack; // after the failure; none when it cannot be read

    // The weighing read back when `stored` says the write reached it; otherwise the write's
    // failure again.
    WeighingRecordModel storedAfterAll(const std::function<bool(const WeighingRecordModel &)> &stored) const
    {
        if (!readBack || !stored(*readBack))
            std::rethrow_exception(failure);
        return *readBack;
    }
};

template <class T>
QCoro::Task<StationWrite<T>>
written(QCoro::Task<T> write, std::function<QCoro::Task<std::optional<WeighingRecordModel>>()> readBack)
{
    StationWrite<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await write;
            outcome.reply.emplace();
        } else {
            auto reply = co_await write;
            outcome.reply = std::move(reply);
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (outcome.failure) {
        try {
            auto fresh = co_await readBack();
            outcome.readBack = std::move(fresh);
        } catch (...) {
            // unknown: the write's own failure is what the operator sees
        }
    }
    co_return outcome;
}

template <class T> QCoro::Task<std::optional<T>> present(QCoro::Task<T> read)
{
    auto value = co_await read;
    co_return std::optional<T>(std::move(value));
}

// An operation that has nothing to do now (another runs, or no weighing is held): done at once.
QCoro::Task<> ignored()
{
    co_return;
}

bool anyRecord(const WeighingRecordModel &)
{
    return true;
}
} // namespace

WeighingFormError WeighingFormError::fromFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WeighingFormatError &error) {
        return {error.message()};
    } catch (const std::exception &error) {
        return {u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. ("_s +
                pb::errorText(QString::fromUtf8(error.what())) + u")"_s};
    } catch (...) {
        return {u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. (unbekannter Fehler)"_s};
    }
}

WeighingFormCubit::WeighingFormCubit(
    std::shared_ptr<WeighingRepository> weighings, std::shared_ptr<ClientRepository> clients,
    std::shared_ptr<ConstructionSiteRepository> sites, std::shared_ptr<PricingRepository> prices,
    std::shared_ptr<OfferRepository> offers, std::shared_ptr<NumberPlateRepository> plates,
    std::shared_ptr<AppSettingsRepository> settings, std::shared_ptr<ScaleService> scale)
    : Cubit(WeighingFormInitial{}), m_weighings(std::move(weighings)), m_clientRepository(std::move(clients)),
      m_siteRepository(std::move(sites)), m_priceRepository(std::move(prices)), m_offers(std::move(offers)),
      m_plateRepository(std::move(plates)), m_settings(std::move(settings)), m_scale(std::move(scale)),
      m_sessionId(newId())
{
}

QCoro::Task<QList<TransportOrderModel>> WeighingFormCubit::transportOrders()
{
    const auto self = shared_from_this();
    auto orders = co_await m_weighings->getTransportOrders();
    co_return orders;
}

QCoro::Task<> WeighingFormCubit::emailReceipt(QString recordId, ReceiptEmail email)
{
    const auto self = shared_from_this();
    co_await m_weighings->emailReceipt(std::move(recordId), std::move(email));
}

QCoro::Task<StationScaleReading> WeighingFormCubit::readScale()
{
    const auto self = shared_from_this();
    auto reading = co_await readStationScale(m_settings, m_scale);
    co_return reading;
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

std::optional<ClientModel> WeighingFormCubit::validateCustomer(const QString &clientId, const QString &siteId,
                                                               bool required) const
{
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

WeighingFormCubit::ReadBack WeighingFormCubit::byId(QString id) const
{
    return [weighings = m_weighings, id] { return present(weighings->getById(id)); };
}

QCoro::Task<> WeighingFormCubit::loadData(std::optional<WeighingRecordModel> existingRecord)
{
    return guardedRun<WeighingFormLoading, WeighingFormReady, WeighingFormError>(
        readLists(std::move(existingRecord)));
}

QCoro::Task<WeighingFormReady> WeighingFormCubit::readLists(std::optional<WeighingRecordModel> existingRecord)
{
    if (existingRecord) {
        auto record = co_await m_weighings->getById(existingRecord->id);
        co_await resume(std::move(record));
    }
    // all four start before the first is awaited
    // (each list replaces the held one when it arrives)
    auto clients = readInto(m_clientRepository->getAll(), &m_clients);
    auto sites = readInto(m_siteRepository->getAll(), &m_sites);
    auto prices = readInto(m_priceRepository->getBulkGoodsPrices(), &m_prices);
    auto plates = readInto(m_plateRepository->getAll(), &m_plates);
    const ReadOutcome first = co_await clients;
    const ReadOutcome second = co_await sites;
    const ReadOutcome third = co_await prices;
    const ReadOutcome fourth = co_await plates;
    rethrowFirstFailure({first, second, third, fourth});
    WeighingFormReady lists{m_clients, m_sites, m_prices, m_plates};
    co_return lists;
}

QCoro::Task<> WeighingFormCubit::createWeighIn(WeighInInput input)
{
    if (busy())
        return ignored();
    return guardedRun<WeighingFormSaving, WeighingFormStepCompleted, WeighingFormError>(
        storeWeighIn(std::move(input)));
}

QCoro::Task<WeighingRecordModel> WeighingFormCubit::storeWeighIn(WeighInInput input)
{
    const QString plate = WeighingCalculation::normalizePlate(input.numberPlate);
    const QString key = WeighingCalculation::plateKey(plate);
    if (key.isEmpty())
        refuse(u"Bitte ein Kennzeichen eingeben."_s);
    WeighingCalculation::validateWeight(input.weightIn);
    validateCustomer(input.clientId, input.siteId);

    // the vehicle is on the yard already (from this or another station): nothing is written
    auto open = co_await m_weighings->getActiveByPlate(plate);
    if (open) {
        co_await resume(std::move(*open));
        auto current = *m_current;
        co_return current;
    }

    if (!m_pendingId)
        m_pendingId = newId();
    // the create may have arrived although its reply did not, or another station was faster: the
    // vehicle's open weighing is the one the visit goes on with; without one the pending id stays
    // for the next attempt
    const ReadBack openOfPlate = [weighings = m_weighings, plate] {
        return weighings->getActiveByPlate(plate);
    };
    auto weighIn = m_weighings->weighIn(*m_pendingId, input);
    auto write = co_await written(std::move(weighIn), openOfPlate);
    auto created = write.reply ? std::move(*write.reply) : write.storedAfterAll(anyRecord);
    co_await resume(std::move(created));
    m_pendingId.reset();

    const bool known = std::any_of(m_plates.begin(), m_plates.end(), [&](const NumberPlateModel &p) {
        return WeighingCalculation::plateKey(p.numberPlate) == key;
    });
    if (!known)
        launch(registerPlate(plate, input.clientId, input.siteId));
    auto current = *m_current;
    co_return current;
}

QCoro::Task<> WeighingFormCubit::registerPlate(QString plate, QString client, QString site)
{
    const auto self = shared_from_this();
    try {
        auto registered = co_await m_plateRepository->remember(plate, client, site);
        m_plates.append(std::move(registered));
    } catch (...) {
        // a plate that could not be remembered costs the next weigh-in one typed plate, nothing more
    }
}

void WeighingFormCubit::adoptVisit(QList<WeighingRecordModel> visit, const QString &recordId)
{
    const auto done = std::find_if(visit.begin(), visit.end(),
                                   [&](const WeighingRecordModel &r) { return r.id == recordId; });
    const auto open = std::find_if(visit.begin(), visit.end(), [](const WeighingRecordModel &r) {
        return r.status == WeighingStatus::weighedIn;
    });
    m_current = open != visit.end() ? *open : *done;
    m_sessionId = done->weighingSession.value_or(done->id);
    m_records = std::move(visit);
}

QCoro::Task<> WeighingFormCubit::completeWeighOut(QString recordId, WeighOutInput input)
{
    if (busy())
        return ignored();
    return guardedRun<WeighingFormSaving, WeighingFormWeighingCompleted, WeighingFormError>(
        storeWeighOut(std::move(recordId), std::move(input)));
}

QCoro::Task<QList<WeighingRecordModel>> WeighingFormCubit::storeWeighOut(QString recordId,
                                                                         WeighOutInput input)
{
    // the record as the operator saw it: the server refuses it when it changed since
    std::optional<WeighingRecordModel> record;
    if (m_current && m_current->id == recordId) {
        record = *m_current;
    } else {
        auto read = co_await m_weighings->getById(recordId);
        record = std::move(read);
    }
    const auto client = validateCustomer(input.clientId, input.siteId, true);
    // Asked again at every weigh-out: a price edited on this workstation since the visit opened
    // (the edit cleared the repository's cache) is checked here and shown by the step.
    auto prices = co_await m_priceRepository->getBulkGoodsPrices();
    m_prices = std::move(prices);
    const auto quote =
        WeighOutQuote::of(record->weightIn, input.weightOut, *client, m_prices, input.materialId,
                          record->numberPlate, input.quantity, QDateTime::currentDateTime());
    if (input.expectedPrice && std::abs(*input.expectedPrice - quote.price.price) > 1e-9)
        refuse(u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s);

    const ReadBack readBack = byId(recordId);
    auto weighOut = m_weighings->weighOut(*record, input);
    auto write = co_await written(std::move(weighOut), readBack);
    if (write.failure) {
        // closed since: by this weigh-out, whose reply was lost, or by another with other values
        const auto &fresh = write.readBack;
        if (fresh && isClosedStatus(fresh->status)) {
            const bool sameWeight =
                fresh->weightOut && std::abs(*fresh->weightOut - quote.calculation.secondWeight()) < 5e-4;
            const QString material = fresh->material.value_or(QString());
            const bool sameMaterial = material == input.materialId || material == quote.price.id;
            if (!sameWeight || !sameMaterial || fresh->client.value_or(QString()) != client->id)
                refuse(u"Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen."_s);
            co_await resume(*fresh);
            auto records = m_records;
            co_return records;
        }
        // the weighing changed since it was read: the next press goes from what it is now
        bool changed = false;
        try {
            std::rethrow_exception(write.failure);
        } catch (const pb::ClientException &error) {
            changed = error.statusCode() == 409;
        } catch (...) {
        }
        if (changed && fresh && fresh->status == WeighingStatus::weighedIn && m_current &&
            m_current->id == recordId)
            m_current = *fresh;
        // the server checks against the prices it has: after its refusal the held ones may be
        // older (edited on another workstation), so the step shows them anew
        if (isRefusal(write.failure))
            co_await reloadPrices();
        rethrowRefusal(write.failure);
    }
    auto &visit = *write.reply;
    const auto stored = std::find_if(visit.begin(), visit.end(),
                                     [&](const WeighingRecordModel &r) { return r.id == recordId; });
    if (stored == visit.end())
        throw WeighingFormatError(u"Die Wiegung wurde nicht gefunden."_s);
    if (stored->receiptSnapshot || stored->status == WeighingStatus::invoiced) {
        // a repeat of a weigh-out checked out since: its receipt comes with the visit
        co_await resume(*stored);
    } else {
        m_receiptOffer.reset();
        adoptVisit(std::move(visit), recordId);
    }
    auto records = m_records;
    co_return records;
}

QCoro::Task<> WeighingFormCubit::reloadPrices()
{
    m_priceRepository->clearCache();
    try {
        auto prices = co_await m_priceRepository->getBulkGoodsPrices();
        m_prices = std::move(prices);
    } catch (...) {
        // the refusal is what the operator sees; the next weigh-out asks again
    }
}

QCoro::Task<> WeighingFormCubit::createQuantity(QuantityInput input)
{
    if (busy())
        return ignored();
    return guardedRun<WeighingFormSaving, WeighingFormWeighingCompleted, WeighingFormError>(
        storeQuantity(std::move(input)));
}

QCoro::Task<QList<WeighingRecordModel>> WeighingFormCubit::storeQuantity(QuantityInput input)
{
    if (!m_pendingId)
        m_pendingId = newId();
    const QString id = *m_pendingId;
    // A record under the pending id is this booking, stored although its reply was lost: no other
    // booking can take that id. Without one the write's failure stands (the id stays).
    auto booking = m_weighings->bookQuantity(id, input);
    auto record = co_await afterWrite(std::move(booking), id, anyRecord);
    co_await resume(std::move(record));
    m_pendingId.reset();
    auto records = m_records;
    co_return records;
}

QCoro::Task<> WeighingFormCubit::amend(WeighingCorrection correction)
{
    if (busy() || !m_current)
        return ignored();
    const int sent = m_current->revision;
    const QString mark = correction.reason.trimmed();
    // stored when the record moved past the revision sent and carries this correction's note
    Stored stored = [sent, mark](const WeighingRecordModel &fresh) {
        return fresh.revision > sent &&
               (mark.isEmpty() || fresh.notes.value_or(QString()).endsWith(u"Korrektur: "_s + mark));
    };
    return guardedRun<WeighingFormSaving, WeighingFormStepCompleted, WeighingFormError>(
        storeChange(m_weighings->amend(*m_current, std::move(correction)), std::move(stored)));
}

QCoro::Task<> WeighingFormCubit::cancel(QString reason)
{
    if (busy() || !m_current)
        return ignored();
    Stored stored = [](const WeighingRecordModel &fresh) {
        return fresh.status == WeighingStatus::cancelled;
    };
    return guardedRun<WeighingFormSaving, WeighingFormStepCompleted, WeighingFormError>(
        storeChange(m_weighings->cancel(*m_current, std::move(reason)), std::move(stored)));
}

QCoro::Task<WeighingRecordModel> WeighingFormCubit::storeChange(QCoro::Task<> write, Stored stored)
{
    const QString id = m_current->id;
    auto fresh = co_await afterWrite(std::move(write), id, std::move(stored));
    co_await resume(std::move(fresh));
    auto current = *m_current;
    co_return current;
}

QCoro::Task<WeighingRecordModel> WeighingFormCubit::afterWrite(QCoro::Task<> write, QString id, Stored stored)
{
    const ReadBack readBack = byId(id);
    auto outcome = co_await written(std::move(write), readBack);
    if (outcome.failure) {
        auto record = outcome.storedAfterAll(stored);
        co_return record;
    }
    auto fresh = co_await m_weighings->getById(id);
    co_return fresh;
}

QCoro::Task<> WeighingFormCubit::continueVisit()
{
    if (busy() || !m_current)
        return ignored();
    return guardedRun<WeighingFormSaving, WeighingFormStepCompleted, WeighingFormError>(storeContinuation());
}

QCoro::Task<WeighingRecordModel> WeighingFormCubit::storeContinuation()
{
    auto fresh = co_await m_weighings->getById(m_current->id);
    const QString madeId = newId();
    const QString visit = fresh.weighingSession.value_or(fresh.id);
    const ReadBack readBack = byId(madeId);
    auto continuation = m_weighings->continueVisit(fresh, madeId);
    auto write = co_await written(std::move(continuation), readBack);
    // the record under the id made for this call is the one the visit goes on with, when the
    // server made it although its reply was lost
    const QString nextId = write.reply ? *write.reply
                                       : write
                                             .storedAfterAll([&visit](const WeighingRecordModel &made) {
                                                 return made.weighingSession.value_or(made.id) == visit;
                                             })
                                             .id;
    auto next = co_await m_weighings->getById(nextId);
    co_await resume(std::move(next));
    auto current = *m_current;
    co_return current;
}

QCoro::Task<> WeighingFormCubit::checkout(std::optional<double> cashGiven, WeighingPaymentMethod method)
{
    if (busy())
        return ignored();
    return guardedRun<WeighingFormSaving, WeighingFormSuccess, WeighingFormError>(
        storeCheckout(cashGiven, method));
}

QCoro::Task<QString> WeighingFormCubit::storeCheckout(std::optional<double> cashGiven,
                                                      WeighingPaymentMethod method)
{
    if (!m_current)
        refuse(u"Keine Wiegung vorhanden."_s);
    auto fresh = co_await m_weighings->getById(m_current->id);
    co_await resume(std::move(fresh));
    if (m_receiptOffer) // a second checkout shows the stored receipt and writes nothing
        co_return u"Vorhandener Wiegeschein geladen"_s;
    const bool allCompleted =
        !m_records.isEmpty() &&
        std::all_of(m_records.begin(), m_records.end(),
                    [](const WeighingRecordModel &r) { return r.status == WeighingStatus::completed; });
    if (!allCompleted)
        refuse(u"Bitte zuerst alle Wiegungen dieser Einfahrt abschließen."_s);
    const auto &first = m_records.first();
    const QString firstClient = first.client.value_or(QString());
    const QString firstPlate = WeighingCalculation::plateKey(first.numberPlate);
    const bool together = !firstClient.isEmpty() &&
                          std::all_of(m_records.begin(), m_records.end(), [&](const WeighingRecordModel &r) {
                              return r.client.value_or(QString()) == firstClient &&
                                     WeighingCalculation::plateKey(r.numberPlate) == firstPlate;
                          });
    if (!together)
        refuse(u"Die Wiegungen müssen zum selben Kunden und Fahrzeug gehören."_s);
    const double total = totalGross();
    if (method == WeighingPaymentMethod::cash &&
        (!cashGiven || !std::isfinite(*cashGiven) || WeighingCalculation::money(*cashGiven) < total))
        refuse(u"Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen."_s);
    auto receipt =
        co_await m_weighings->saveReceipt(*m_current, weighingPaymentMethodName(method), cashGiven);
    m_receiptOffer = std::move(receipt);
    co_return u"Wiegeschein gespeichert"_s;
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
    return WeighingCalculation::totals(lineItems()).net;
}

double WeighingFormCubit::totalTax() const
{
    return WeighingCalculation::totals(lineItems()).tax;
}

double WeighingFormCubit::totalGross() const
{
    return WeighingCalculation::totals(lineItems()).gross;
}
