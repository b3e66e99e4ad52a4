#pragma once
#include "core/constants/enums.h"
#include "core/widgets/filtered_card_list.h"
#include "features/offers/presentation/cubits/offer_list_cubit.h"
#include "features/shared/data/models/offer_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class FilterChip;

// The offers of a loaded list under the search field and three chip lines: document type and
// status (the holder's filters) and the inbox (kept here with the search text). A tap asks the
// page to open the offer.
class OfferListContent : public FilteredCardList
{
    Q_OBJECT
public:
    // userId: the signed-in user's, for the inbox "Mir zugewiesen".
    OfferListContent(std::shared_ptr<OfferListCubit> cubit, QString userId, QWidget *parent = nullptr);

    void setLoaded(const OfferListLoaded &loaded);
    // Back to an empty search and the inbox "Alle", as a fresh list starts.
    void reset();

    // "Alle", then one per document type / status in their declared order.
    const QList<FilterChip *> &documentTypeChips() const { return m_typeChips; }
    const QList<FilterChip *> &statusChips() const { return m_statusChips; }
    // "Alle", "Entwürfe", "Büro-Eingang", "Mir zugewiesen".
    const QList<FilterChip *> &inboxChips() const { return m_inboxChips; }
    OfferInbox inbox() const { return m_inbox; }
    QList<OfferModel> shownOffers() const;

Q_SIGNALS:
    void offerTapped(const OfferModel &offer);

private:
    void showFiltered();
    void syncChips();

    std::shared_ptr<OfferListCubit> m_cubit;
    QString m_userId;
    OfferListLoaded m_loaded;
    ListSearch m_search;
    OfferInbox m_inbox = OfferInbox::all;
    QList<FilterChip *> m_typeChips;
    QList<FilterChip *> m_statusChips;
    QList<FilterChip *> m_inboxChips;
};
