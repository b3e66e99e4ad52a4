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
} // namespace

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
        // the server's status and message, never the client's whole dump
        message = u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. ("_s +
                  pb::errorText(QString::fromUtf8(error.what())) + u")"_s;
    } catch (...) {
        message = u"Speichern/Laden fehlgeschlagen. Bitte erneut versuchen. (unbekannter Fehler)"_s;
    }
    setState(WeighingFormError{message});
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
        ready();
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::createWeighIn(WeighInInput input)
{
    if (busy())
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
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
            setState(WeighingFormStepCompleted{*m_current});
            co_return;
        }

        if (!m_pendingId)
            m_pendingId = newId();
        std::optional<WeighingRecordModel> created;
        std::exception_ptr createFailure;
        try {
            auto record = co_await m_weighings->weighIn(*m_pendingId, input);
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
            launch(registerPlate(plate, input.clientId, input.siteId));
    } catch (...) {
        fail(std::current_exception());
    }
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
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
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
            refuse(
                u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s);

        std::optional<QList<WeighingRecordModel>> visit;
        std::exception_ptr failure;
        try {
            auto written = co_await m_weighings->weighOut(*record, input);
            visit = std::move(written);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The reply may be lost after the server stored the weigh-out (a proxy's 502, a dropped
            // connection): the weighing as it is now tells whether it counts as done.
            auto fresh = co_await readBack(recordId);
            if (fresh && isClosedStatus(fresh->status)) {
                const bool sameWeight =
                    fresh->weightOut && std::abs(*fresh->weightOut - quote.calculation.secondWeight()) < 5e-4;
                const QString material = fresh->material.value_or(QString());
                const bool sameMaterial = material == input.materialId || material == quote.price.id;
                if (!sameWeight || !sameMaterial || fresh->client.value_or(QString()) != client->id)
                    refuse(
                        u"Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen."_s);
                co_await resume(std::move(*fresh));
                setState(WeighingFormWeighingCompleted{m_records});
                co_return;
            }
            // the weighing changed since it was read: the next press goes from what it is now
            bool changed = false;
            try {
                std::rethrow_exception(failure);
            } catch (const pb::ClientException &error) {
                changed = error.statusCode() == 409;
            } catch (...) {
            }
            if (changed && fresh && fresh->status == WeighingStatus::weighedIn && m_current &&
                m_current->id == recordId)
                m_current = std::move(*fresh);
            // the server checks against the prices it has: after its refusal the held ones may be
            // older (edited on another workstation), so the step shows them anew
            if (isRefusal(failure))
                co_await reloadPrices();
            rethrowRefusal(failure);
        }
        const auto stored = std::find_if(visit->begin(), visit->end(),
                                         [&](const WeighingRecordModel &r) { return r.id == recordId; });
        if (stored == visit->end())
            throw WeighingFormatError(u"Die Wiegung wurde nicht gefunden."_s);
        if (stored->receiptSnapshot || stored->status == WeighingStatus::invoiced) {
            // a repeat of a weigh-out checked out since: its receipt comes with the visit
            co_await resume(*stored);
        } else {
            m_receiptOffer.reset();
            adoptVisit(std::move(*visit), recordId);
        }
        setState(WeighingFormWeighingCompleted{m_records});
    } catch (...) {
        fail(std::current_exception());
    }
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
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    try {
        if (!m_pendingId)
            m_pendingId = newId();
        const QString id = *m_pendingId;
        std::exception_ptr failure;
        try {
            co_await m_weighings->bookQuantity(id, input);
        } catch (...) {
            failure = std::current_exception();
        }
        // A record under the pending id is this booking, stored although its reply was lost: no
        // other booking can take that id. Without one the write's failure stands (the id stays).
        std::optional<WeighingRecordModel> stored;
        try {
            auto read = co_await m_weighings->getById(id);
            stored = std::move(read);
        } catch (...) {
            if (!failure)
                throw;
        }
        if (!stored)
            std::rethrow_exception(failure);
        auto record = std::move(*stored);
        co_await resume(std::move(record));
        m_pendingId.reset();
        setState(WeighingFormWeighingCompleted{m_records});
    } catch (...) {
        fail(std::current_exception());
    }
}

QCoro::Task<> WeighingFormCubit::amend(WeighingCorrection correction)
{
    if (busy() || !m_current)
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    const int sent = m_current->revision;
    const QString mark = correction.reason.trimmed();
    // stored when the record moved past the revision sent and carries this correction's note
    co_await rereadAfter(m_weighings->amend(*m_current, std::move(correction)),
                         [sent, mark](const WeighingRecordModel &fresh) {
                             return fresh.revision > sent &&
                                    (mark.isEmpty() ||
                                     fresh.notes.value_or(QString()).endsWith(u"Korrektur: "_s + mark));
                         });
}

QCoro::Task<> WeighingFormCubit::cancel(QString reason)
{
    if (busy() || !m_current)
        co_return;
    const auto self = shared_from_this();
    setState(WeighingFormSaving{});
    co_await rereadAfter(
        m_weighings->cancel(*m_current, std::move(reason)),
        [](const WeighingRecordModel &fresh) { return fresh.status == WeighingStatus::cancelled; });
}

QCoro::Task<std::optional<WeighingRecordModel>> WeighingFormCubit::readBack(QString id)
{
    std::optional<WeighingRecordModel> found;
    try {
        auto read = co_await m_weighings->getById(id);
        found = std::move(read);
    } catch (...) {
        // unknown: the write's own failure is what the operator sees
    }
    co_return found;
}

QCoro::Task<> WeighingFormCubit::rereadAfter(QCoro::Task<> action,
                                             std::function<bool(const WeighingRecordModel &)> stored)
{
    try {
        const QString id = m_current->id;
        std::exception_ptr failure;
        try {
            co_await action;
        } catch (...) {
            failure = std::current_exception();
        }
        // read again in any case: after a failure the record tells whether the write was stored
        // all the same (its reply lost); if not, the write's failure stands
        std::optional<WeighingRecordModel> fresh;
        try {
            auto read = co_await m_weighings->getById(id);
            fresh = std::move(read);
        } catch (...) {
            if (!failure)
                throw;
        }
        if (failure && (!fresh || !stored(*fresh)))
            std::rethrow_exception(failure);
        auto record = std::move(*fresh);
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
        const QString madeId = newId();
        QString nextId;
        std::exception_ptr failure;
        try {
            nextId = co_await m_weighings->continueVisit(fresh, madeId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // the record under the id made for this call is the one the visit goes on with, when
            // the server made it although its reply was lost
            auto made = co_await readBack(madeId);
            if (!made || made->weighingSession.value_or(made->id) != fresh.weighingSession.value_or(fresh.id))
                std::rethrow_exception(failure);
            nextId = madeId;
        }
        auto next = co_await m_weighings->getById(nextId);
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
        const double total = totalGross();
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
