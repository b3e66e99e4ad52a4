#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "core/utils/text_search.h"
#include "features/shared/data/models/offer_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class OfferRepository;

struct OfferListInitial {
    bool operator==(const OfferListInitial &) const = default;
};
struct OfferListLoading {
    bool operator==(const OfferListLoading &) const = default;
};
struct OfferListLoaded {
    QList<OfferModel> offers;                  // newest voucher date first, as the repository gives them
    std::optional<OfferStatus> statusFilter{}; // absent: all
    std::optional<DocumentType> documentTypeFilter{}; // absent: all

    // The offers of both filters, in the loaded order.
    QList<OfferModel> filteredOffers() const;

    bool operator==(const OfferListLoaded &) const = default;
};
struct OfferListError {
    QString message;
    bool operator==(const OfferListError &) const = default;
};

using OfferListState = std::variant<OfferListInitial, OfferListLoading, OfferListLoaded, OfferListError>;

// The views of the list for the office's review.
enum class OfferInbox {
    all,    // every offer
    draft,  // status draft
    review, // handed to the office (review_state "review")
    mine,   // handed to the office and assigned to the signed-in user
};

// Whether the offer passes the status filter and the document-type filter (absent: any).
bool offerMatchesFilters(const OfferModel &offer, std::optional<OfferStatus> status,
                         std::optional<DocumentType> documentType);
// The search of a loaded list: the empty query keeps every offer; otherwise the lower-cased query
// (blanks kept) must occur in the lower-cased title or in the expanded client's display name. An
// offer with neither is dropped.
ListSearch offerSearch(const QList<OfferModel> &offers);
// userId: the signed-in user's id; nobody signed in (empty) has nothing assigned.
bool offerInInbox(const OfferModel &offer, OfferInbox inbox, const QString &userId);
// What the list shows, as places in loaded.offers: the filters, the search (offerSearch of
// loaded.offers) and the inbox, in the loaded order.
QList<qsizetype> shownOfferIndexes(const OfferListLoaded &loaded, ListSearch &search, const QString &query,
                                   OfferInbox inbox, const QString &userId);
// The same with a search of its own.
QList<qsizetype> shownOfferIndexes(const OfferListLoaded &loaded, const QString &query, OfferInbox inbox,
                                   const QString &userId);

// Every record of offers behind the list page, with its document-type and status filters. Every
// load starts again without a filter. Never throws: a failure ends in OfferListError.
class OfferListCubit : public Cubit<OfferListState>
{
    Q_OBJECT
public:
    explicit OfferListCubit(std::shared_ptr<OfferRepository> repository);

    QCoro::Task<> loadOffers();
    // Only on a loaded list; no request.
    void filterByStatus(std::optional<OfferStatus> status);
    void filterByDocumentType(std::optional<DocumentType> documentType);

    // Of the signed-in users record; empty while nobody is signed in.
    QString signedInUserId() const;
    QString signedInRole() const;

private:
    std::shared_ptr<OfferRepository> m_repository;
};
