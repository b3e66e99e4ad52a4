/*
 * Decides which offers a list shows and holds the loaded offers with their two filters. The
 * filters live in the state and are changed by replacing it, while the search text and the inbox
 * are passed in with each call to shownOfferIndexes. That function narrows the places found by the
 * search, so its results are positions in the loaded list, not copies of offers.
 */
#include "features/offers/presentation/cubits/offer_list_cubit.h"

#include "features/offers/data/repositories/offer_repository.h"
#include "features/shared/data/models/offer_review.h"

bool offerMatchesFilters(const OfferModel &offer, std::optional<OfferStatus> status,
                         std::optional<DocumentType> documentType)
{
    return (!status || offer.status == *status) && (!documentType || offer.documentType == *documentType);
}

ListSearch offerSearch(const QList<OfferModel> &offers)
{
    // The list is captured by value, so the search can outlive the caller's list; QList shares its
    // data, which keeps the copy cheap.
    return ListSearch(offers.size(), [offers](qsizetype place) {
        const OfferModel &offer = offers.at(place);
        QStringList texts;
        if (offer.title)
            texts.append(*offer.title);
        if (offer.expandedClient)
            texts.append(offer.expandedClient->displayName());
        return texts;
    });
}

bool offerInInbox(const OfferModel &offer, OfferInbox inbox, const QString &userId)
{
    const bool inReview = offer.reviewState == offer_review::review;
    switch (inbox) {
    case OfferInbox::draft:
        return offer.status == OfferStatus::draft;
    case OfferInbox::review:
        return inReview;
    case OfferInbox::mine:
        // Without the check for an empty id, an offer whose assignedTo is empty would count as
        // assigned to nobody's user.
        return inReview && !userId.isEmpty() && offer.assignedTo == userId;
    case OfferInbox::all:
        break;
    }
    return true;
}

QList<OfferModel> OfferListLoaded::filteredOffers() const
{
    if (!statusFilter && !documentTypeFilter)
        return offers;
    QList<OfferModel> kept;
    for (const auto &offer : offers)
        if (offerMatchesFilters(offer, statusFilter, documentTypeFilter))
            kept.append(offer);
    return kept;
}

// The search must have been built from loaded.offers, as its places index that list. Example: if
// the query leaves 0, 2 and 3 and the status filter rejects offer 2, the result is 0 and 3.
QList<qsizetype> shownOfferIndexes(const OfferListLoaded &loaded, ListSearch &search, const QString &query,
                                   OfferInbox inbox, const QString &userId)
{
    QList<qsizetype> shown = search.matching(query);
    shown.removeIf([&](qsizetype i) {
        const OfferModel &offer = loaded.offers.at(i);
        return !offerMatchesFilters(offer, loaded.statusFilter, loaded.documentTypeFilter) ||
               !offerInInbox(offer, inbox, userId);
    });
    return shown;
}

QList<qsizetype> shownOfferIndexes(const OfferListLoaded &loaded, const QString &query, OfferInbox inbox,
                                   const QString &userId)
{
    // Built anew on each call; a caller that asks repeatedly for the same list can keep one search
    // and use the other overload.
    ListSearch search = offerSearch(loaded.offers);
    return shownOfferIndexes(loaded, search, query, inbox, userId);
}

OfferListCubit::OfferListCubit(std::shared_ptr<OfferRepository> repository)
    : Cubit<OfferListState>(OfferListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> OfferListCubit::loadOffers()
{
    return guardedRun<OfferListLoading, OfferListLoaded, OfferListError>(m_repository->getAll());
}

void OfferListCubit::filterByStatus(std::optional<OfferStatus> status)
{
    const auto *loaded = std::get_if<OfferListLoaded>(&state());
    if (!loaded)
        return;
    // The new state is built completely from the old one before it replaces it, so reading through
    // the pointer is still valid here. An absent status clears this filter and leaves the document
    // type filter as it is.
    setState(OfferListLoaded{loaded->offers, status, loaded->documentTypeFilter});
}

void OfferListCubit::filterByDocumentType(std::optional<DocumentType> documentType)
{
    const auto *loaded = std::get_if<OfferListLoaded>(&state());
    if (!loaded)
        return;
    setState(OfferListLoaded{loaded->offers, loaded->statusFilter, documentType});
}

QString OfferListCubit::signedInUserId() const
{
    return m_repository->signedInUser().id;
}

QString OfferListCubit::signedInRole() const
{
    return m_repository->signedInUser().role;
}
