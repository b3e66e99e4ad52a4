#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/articles/data/models/article_model.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/tours/data/models/tour_model.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ArticleRepository;
class ClientRepository;
class ConstructionSiteRepository;
class ContainerBookingRepository;
class EquipmentRentalRepository;
class InvoiceNinjaClientRepository;
class InvoiceNinjaDocumentRepository;
class OfferRepository;
class PricingRepository;
class TourRepository;

// What the wizard offers to choose from.
struct OfferFormLists {
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    QList<ArticleModel> articles;
    QList<TourModel> tours;
    QList<ContainerBookingModel> bookings;
    QList<EquipmentRentalModel> rentals;

    bool operator==(const OfferFormLists &) const = default;
};

struct OfferFormInitial {
    OfferFormLists lists;
    bool operator==(const OfferFormInitial &) const = default;
};
struct OfferFormLoading {
    bool operator==(const OfferFormLoading &) const = default;
};
struct OfferFormSuccess {
    QString offerId;
    bool operator==(const OfferFormSuccess &) const = default;
};
struct OfferFormError {
    QString message;
    bool operator==(const OfferFormError &) const = default;
};
using OfferFormState = std::variant<OfferFormInitial, OfferFormLoading, OfferFormSuccess, OfferFormError>;

// The one tour, booking or rental a document was made from.
struct OfferFormSource {
    OfferSourceType type = OfferSourceType::manual;
    QString id;
    bool operator==(const OfferFormSource &) const = default;
};

// The document as the wizard saves it; texts already trimmed, blanks as none.
struct OfferFormInput {
    QString clientId;
    std::optional<QString> constructionSiteId;
    DocumentType documentType = DocumentType::quotation;
    std::optional<QString> introduction;
    QList<LineItemModel> lines;
    std::optional<QString> notes;
    std::optional<QString> remark;
    OfferSourceType sourceType = OfferSourceType::manual;
    std::optional<QString> title;
    QDate voucherDate;
    // Set only when every line came from one booking, rental or tour.
    std::optional<OfferFormSource> source;

    bool operator==(const OfferFormInput &) const = default;
};

// The offer wizard: loads what it offers, turns tours, bookings and rentals into lines and saves
// the new document as a draft or, after creating it in the invoicing service, as open. The lists
// are kept beside the state, so a failed save leaves them in place.
//
// A retried save does not repeat what an attempt before it made: the invoicing service gets the
// same idempotency key while the input stays the same, and a record already created is only
// linked to its source again.
class OfferFormCubit : public Cubit<OfferFormState>
{
    Q_OBJECT
public:
    OfferFormCubit(std::shared_ptr<OfferRepository> offers, std::shared_ptr<ClientRepository> clients,
                   std::shared_ptr<ConstructionSiteRepository> sites,
                   std::shared_ptr<ArticleRepository> articles,
                   std::shared_ptr<InvoiceNinjaClientRepository> ninjaClients,
                   std::shared_ptr<InvoiceNinjaDocumentRepository> ninjaDocuments,
                   std::shared_ptr<PricingRepository> prices, std::shared_ptr<TourRepository> tours,
                   std::shared_ptr<ContainerBookingRepository> bookings,
                   std::shared_ptr<EquipmentRentalRepository> rentals);

    const OfferFormLists &lists() const { return m_lists; }
    bool busy() const { return std::holds_alternative<OfferFormLoading>(state()); }

    QCoro::Task<> loadData();
    // Failures of the pricing requests reach the caller.
    QCoro::Task<QList<LineItemModel>> generateFromTour(TourModel tour);
    QCoro::Task<QList<LineItemModel>> generateFromBooking(ContainerBookingModel booking);
    QList<LineItemModel> generateFromRental(const EquipmentRentalModel &rental) const;

    QCoro::Task<> saveDraft(OfferFormInput input);
    QCoro::Task<> saveAndSync(OfferFormInput input);

    // The record both saves write (status and invoicing id aside).
    static OfferValues valuesOf(const OfferFormInput &input);

private:
    QCoro::Task<> save(OfferFormInput input, bool sync);
    QCoro::Task<QString> createInService(const OfferFormInput &input);
    QCoro::Task<> linkToSource(OfferFormSource source, QString offerId);

    std::shared_ptr<OfferRepository> m_offers;
    std::shared_ptr<ClientRepository> m_clients;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<ArticleRepository> m_articles;
    std::shared_ptr<InvoiceNinjaClientRepository> m_ninjaClients;
    std::shared_ptr<InvoiceNinjaDocumentRepository> m_ninjaDocuments;
    std::shared_ptr<PricingRepository> m_prices;
    std::shared_ptr<TourRepository> m_tours;
    std::shared_ptr<ContainerBookingRepository> m_bookings;
    std::shared_ptr<EquipmentRentalRepository> m_rentals;

    OfferFormLists m_lists;
    // The attempt a retry continues: its input, its key for the invoicing service, what it made.
    std::optional<OfferFormInput> m_attempt;
    QString m_syncKey;
    QString m_serviceDocumentId;
    QString m_createdOfferId;
};
