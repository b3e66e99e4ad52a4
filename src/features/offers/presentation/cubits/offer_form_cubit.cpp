/*
 * Gathers the lists an offer wizard chooses from, prices a tour, booking or rental into line
 * items, and saves the result as a new record. Both saves go through save, which optionally
 * creates the document in the invoicing service, then creates the record, then links it to its
 * source. The members m_attempt, m_syncKey, m_serviceDocumentId and m_createdOfferId remember how
 * far a save got, so the order of these steps and the moment each member is set decide what a
 * retry skips. They are cleared only after the last step has succeeded.
 */
#include "features/offers/presentation/cubits/offer_form_cubit.h"

#include "core/utils/random_id.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/domain/line_item_list.h"
#include "features/offers/domain/source_lines.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/shared/data/models/linked_offers.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/domain/pricing_calculator.h"

#include <QJsonArray>
#include <stdexcept>

using namespace Qt::StringLiterals;

OfferFormCubit::OfferFormCubit(
    std::shared_ptr<OfferRepository> offers, std::shared_ptr<ClientRepository> clients,
    std::shared_ptr<ConstructionSiteRepository> sites, std::shared_ptr<ArticleRepository> articles,
    std::shared_ptr<InvoiceNinjaClientRepository> ninjaClients,
    std::shared_ptr<InvoiceNinjaDocumentRepository> ninjaDocuments, std::shared_ptr<PricingRepository> prices,
    std::shared_ptr<TourRepository> tours, std::shared_ptr<ContainerBookingRepository> bookings,
    std::shared_ptr<EquipmentRentalRepository> rentals)
    : Cubit(OfferFormInitial{}), m_offers(std::move(offers)), m_clients(std::move(clients)),
      m_sites(std::move(sites)), m_articles(std::move(articles)), m_ninjaClients(std::move(ninjaClients)),
      m_ninjaDocuments(std::move(ninjaDocuments)), m_prices(std::move(prices)), m_tours(std::move(tours)),
      m_bookings(std::move(bookings)), m_rentals(std::move(rentals))
{
}

// The six lists are fetched one after another into a local value, so a failure part way leaves
// m_lists as the last complete load filled it and only the state turns to an error.
QCoro::Task<> OfferFormCubit::loadData()
{
    // Holds the cubit alive across every co_await below; this needs the cubit to be owned by a
    // shared_ptr.
    const auto self = shared_from_this();
    try {
        OfferFormLists lists;
        auto clients = co_await m_clients->getAll();
        lists.clients = std::move(clients);
        auto sites = co_await m_sites->getAll();
        lists.constructionSites = std::move(sites);
        auto articles = co_await m_articles->getActive();
        lists.articles = std::move(articles);
        auto tours = co_await m_tours->getAll();
        lists.tours = std::move(tours);
        auto bookings = co_await m_bookings->getAll();
        lists.bookings = std::move(bookings);
        auto rentals = co_await m_rentals->getAll();
        lists.rentals = std::move(rentals);
        // The cubit may have been closed while the requests ran; then neither m_lists nor the
        // state changes.
        if (isClosed())
            co_return;
        // Copied first, because the next line moves the lists into the state.
        m_lists = lists;
        setState(OfferFormInitial{std::move(lists)});
    } catch (...) {
        setState(OfferFormError{refusalText(std::current_exception())});
    }
}

QCoro::Task<QList<LineItemModel>> OfferFormCubit::generateFromTour(TourModel tour)
{
    const auto self = shared_from_this();
    // Stays empty when the tour has no vehicle or the vehicle names no truck configuration; the
    // calculator is then called without one.
    std::optional<TruckConfigurationModel> truck;
    if (tour.vehicle && tour.vehicle->truckConfigurationId) {
        auto found = co_await m_prices->getTruckConfigurationById(*tour.vehicle->truckConfigurationId);
        truck = std::move(found);
    }
    const PricingCalculator calculator(*m_prices);
    auto pricing = co_await calculator.calculateTourPricing(tourStepDetailsOf(tour), tour, truck);
    auto lines = source_lines::fromTourPricing(pricing);
    co_return lines;
}

// A location with a base price decides the lines. Otherwise the booking falls back to one hourly
// line for its truck, and without a truck configuration the result is an empty list, not an error.
QCoro::Task<QList<LineItemModel>> OfferFormCubit::generateFromBooking(ContainerBookingModel booking)
{
    const auto self = shared_from_this();
    const PricingCalculator calculator(*m_prices);
    // An empty district is passed as absent, so the lookup does not receive an empty string as a
    // district name.
    const std::optional<QString> ortsteil =
        booking.ortsteil.isEmpty() ? std::nullopt : std::optional<QString>(booking.ortsteil);
    auto place = co_await calculator.findLocation(booking.city, booking.postalCode, ortsteil);
    if (place && place->hasBasePrice()) {
        auto lines = source_lines::fromBookingLocation(booking, *place);
        co_return lines;
    }
    QList<LineItemModel> lines;
    // Each part is checked in turn because the id can be set while the vehicle itself is not
    // expanded, or the vehicle can lack a truck configuration.
    if (!booking.vehicleId.isEmpty() && booking.vehicle && booking.vehicle->truckConfigurationId) {
        auto truck = co_await m_prices->getTruckConfigurationById(*booking.vehicle->truckConfigurationId);
        if (truck)
            lines.append(source_lines::bookingHourlyLine(booking, *truck));
    }
    co_return lines;
}

QList<LineItemModel> OfferFormCubit::generateFromRental(const EquipmentRentalModel &rental) const
{
    return source_lines::fromRental(rental);
}

OfferValues OfferFormCubit::valuesOf(const OfferFormInput &input)
{
    // Both totals are derived from the same lines that are stored, so they cannot drift apart from
    // lineItems.
    return {.documentType = input.documentType,
            .sourceType = input.sourceType,
            .sourceId = input.source ? std::optional<QString>(input.source->id) : std::nullopt,
            .client = input.clientId,
            .constructionSite = input.constructionSiteId,
            .title = input.title,
            .introduction = input.introduction,
            .remark = input.remark,
            .voucherDate = input.voucherDate,
            .totalNet = line_items::netSum(input.lines),
            .totalGross = line_items::grossSum(input.lines),
            .lineItems = input.lines,
            .notes = input.notes};
}

QCoro::Task<> OfferFormCubit::saveDraft(OfferFormInput input)
{
    return save(std::move(input), false);
}

QCoro::Task<> OfferFormCubit::saveAndSync(OfferFormInput input)
{
    return save(std::move(input), true);
}

QCoro::Task<> OfferFormCubit::save(OfferFormInput input, bool sync)
{
    const auto self = shared_from_this();
    // The Loading state itself is the lock. Nothing is awaited between this check and setState, so
    // a second call made during the first finds Loading and returns.
    if (busy())
        co_return;
    setState(OfferFormLoading{});
    // A record already made stays the one this save ends with; otherwise a changed input starts over.
    if (m_createdOfferId.isEmpty() && (!m_attempt || *m_attempt != input)) {
        // Example: the service document is made but creating the record fails. A retry with equal
        // input keeps the key and the document id and goes straight to the record; a retry with a
        // changed title gets a new key and no document id, so a new document is created.
        m_attempt = input;
        m_syncKey = randomRecordId();
        m_serviceDocumentId.clear();
    }
    try {
        // Skipped when an earlier attempt already made the record and only linking failed; the
        // retry then changes nothing in that record, even if the input differs.
        if (m_createdOfferId.isEmpty()) {
            OfferValues record = valuesOf(input);
            if (sync) {
                if (m_serviceDocumentId.isEmpty()) {
                    auto documentId = co_await createInService(input);
                    // Stored as soon as it is known, before the record is created, so it survives
                    // a failure of that next request.
                    m_serviceDocumentId = documentId;
                }
                record.invoiceNinjaId = m_serviceDocumentId;
            }
            record.status = sync ? OfferStatus::open : OfferStatus::draft;
            const QJsonObject body = offerBody(record);
            auto created = co_await m_offers->create(body);
            // From here on a retry goes directly to the link below.
            m_createdOfferId = created.id;
        }
        // The attempt holds the input the record was made from, so the link follows that input's
        // source and not one changed since.
        const std::optional<OfferFormSource> source = m_attempt ? m_attempt->source : input.source;
        if (source)
            co_await linkToSource(*source, m_createdOfferId);
        // Copied before the members are cleared, as the success state still needs the id.
        const QString offerId = m_createdOfferId;
        m_attempt.reset();
        m_syncKey.clear();
        m_serviceDocumentId.clear();
        m_createdOfferId.clear();
        setState(OfferFormSuccess{offerId});
    } catch (...) {
        // The attempt's members are left in place on purpose: they are what the next save
        // continues from. Leaving Loading also ends busy().
        setState(OfferFormError{refusalText(std::current_exception())});
    }
}

// The input is taken by reference across suspensions. That holds because save awaits this task at
// once and keeps the input in its own frame until it ends.
QCoro::Task<QString> OfferFormCubit::createInService(const OfferFormInput &input)
{
    auto client = co_await m_clients->getById(input.clientId);
    // The client goes first, since the document must name the client by the service's id.
    auto serviceClientId = co_await m_ninjaClients->syncClient(client);
    // The values are matched by position, so their order must follow the fields of
    // InvoiceNinjaDocumentInput.
    InvoiceNinjaDocumentInput document{serviceClientId, input.lines,        input.voucherDate.startOfDay(),
                                       input.title,     input.introduction, input.remark,
                                       m_syncKey};
    auto created = co_await m_ninjaDocuments->createDocument(input.documentType, std::move(document));
    const QString id = InvoiceNinjaDocumentRepository::idOf(created);
    // An empty id would look to save like a document not yet created, so it is treated as a
    // failure. The key stays, and the next attempt with equal input sends it again.
    if (id.isEmpty())
        throw std::runtime_error("Der Rechnungsdienst hat keine Dokument-ID geliefert.");
    co_return id;
}

QCoro::Task<> OfferFormCubit::linkToSource(OfferFormSource source, QString offerId)
{
    const QJsonObject body = linkOfferChange(offerId);
    // Manual documents have no record to update and end in the default branch together with tours.
    switch (source.type) {
    case OfferSourceType::containerBooking:
        co_await m_bookings->update(source.id, body);
        break;
    case OfferSourceType::equipmentRental:
        co_await m_rentals->update(source.id, body);
        break;
    default: // tours keep no list of documents
        break;
    }
}
