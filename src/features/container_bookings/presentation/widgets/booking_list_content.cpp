#include "features/container_bookings/presentation/widgets/booking_list_content.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "features/shared/presentation/offer_chips.h"
#include "features/shared/routes/paths.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace
{

const std::optional<BookingStatus> kChipFilters[4] = {std::nullopt, BookingStatus::pending,
                                                      BookingStatus::accepted, BookingStatus::declined};

// What the search looks at, in lower case; empty for a record that was not expanded.
std::array<QString, 3> searchKeys(const ContainerBookingModel &booking)
{
    return {booking.client ? booking.client->displayName().toLower() : QString(),
            booking.assignedContainer ? booking.assignedContainer->identifier.toLower() : QString(),
            booking.constructionSite ? booking.constructionSite->nickname.toLower() : QString()};
}

bool keysMatch(const std::array<QString, 3> &keys, const QString &lowerQuery)
{
    for (const auto &key : keys)
        if (!key.isEmpty() && key.contains(lowerQuery))
            return true;
    return false;
}

QString dateText(QDate date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

} // namespace

CardSpec bookingCard(const ContainerBookingModel &booking)
{
    const QColor color = bookingStatusColor(booking.status);
    CardSpec card;
    card.avatarIcon = booking.client && booking.client->isCompany ? u"business"_s : u"person"_s;
    card.avatarTint = color;
    card.title = booking.client ? booking.client->displayName() : u"Unbekannt"_s;
    card.subtitles = {booking.requestedContainerDescription(),
                      dateText(booking.startDate) + u" - "_s + dateText(booking.endDate),
                      booking.fullAddress()};
    card.subtitleIcons = {QString(), u"calendar_today"_s, u"place"_s};
    card.chips = offerChips(booking.hasQuotation(), booking.hasInvoice());
    card.trailingText = displayName(booking.status);
    card.trailingColor = color;
    card.trailingPill = true;
    return card;
}

bool bookingMatchesSearch(const ContainerBookingModel &booking, const QString &query)
{
    return query.isEmpty() || keysMatch(searchKeys(booking), query.toLower());
}

BookingListContent::BookingListContent(std::shared_ptr<ContainerBookingListCubit> cubit, Router &router,
                                       QWidget *parent)
    : FilteredCardList({u"Buchungen suchen..."_s, u"Buchungen"_s, u"event"_s, u"Keine Buchungen vorhanden"_s},
                       parent),
      m_cubit(std::move(cubit)), m_router(router)
{
    auto *chips = new ChipRow;
    for (int i = 0; i < 4; ++i) {
        m_chips[i] = new FilterChip(QString());
        const auto filter = kChipFilters[i];
        if (filter)
            m_chips[i]->setSelectedColor(bookingStatusTint(*filter));
        chips->addChip(m_chips[i]);
        // a tap on the chosen chip chooses it again: one chip always stays selected
        connect(m_chips[i], &QPushButton::clicked, this, [this, filter, i] {
            m_chips[i]->setChecked(true);
            m_cubit->filterByStatus(filter);
        });
    }
    addToTop(chips);

    connect(this, &FilteredCardList::queryChanged, this, &BookingListContent::showFiltered);
    connect(this, &FilteredCardList::tapped, this, [this](int row) {
        if (row >= 0 && row < shownPlaces().size())
            open(m_loaded.bookings.at(shownPlaces().at(row)));
    });
    showFiltered();
}

void BookingListContent::setLoaded(const ContainerBookingListLoaded &loaded)
{
    m_loaded = loaded;
    // A filter change hands the same list again: the cards and keys made for it still hold.
    if (!setRecords(m_loaded.bookings, [this](qsizetype i) { return bookingCard(m_loaded.bookings.at(i)); }))
        m_keys.clear();
    showFiltered();
}

void BookingListContent::showFiltered()
{
    const QString labels[4] = {u"Alle (%1)"_s.arg(m_loaded.bookings.size()),
                               u"Ausstehend (%1)"_s.arg(m_loaded.pendingCount()),
                               u"Angenommen (%1)"_s.arg(m_loaded.acceptedCount()),
                               u"Abgelehnt (%1)"_s.arg(m_loaded.declinedCount())};
    for (int i = 0; i < 4; ++i) {
        m_chips[i]->setText(labels[i]);
        m_chips[i]->setAccessibleName(labels[i]);
        m_chips[i]->setChecked(kChipFilters[i] == m_loaded.statusFilter);
    }

    const QString lowerQuery = query().toLower();
    if (!lowerQuery.isEmpty() && m_keys.size() != m_loaded.bookings.size()) {
        m_keys.clear();
        m_keys.reserve(m_loaded.bookings.size());
        for (const auto &booking : std::as_const(m_loaded.bookings))
            m_keys.append(searchKeys(booking));
    }
    QList<qsizetype> shown;
    QList<QVariant> ids;
    for (qsizetype i = 0; i < m_loaded.bookings.size(); ++i) {
        const auto &booking = m_loaded.bookings.at(i);
        if (m_loaded.statusFilter && booking.status != *m_loaded.statusFilter)
            continue;
        if (!lowerQuery.isEmpty() && !keysMatch(m_keys.at(i), lowerQuery))
            continue;
        shown.append(i);
        ids.append(booking.id);
    }
    showPlaces(std::move(shown), std::move(ids));
}

QList<ContainerBookingModel> BookingListContent::shownBookings() const
{
    QList<ContainerBookingModel> shown;
    shown.reserve(shownPlaces().size());
    for (const qsizetype index : shownPlaces())
        shown.append(m_loaded.bookings.at(index));
    return shown;
}

void BookingListContent::open(const ContainerBookingModel &booking)
{
    QPointer<BookingListContent> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    // Whatever the detail page did (or back), the list is read again.
    m_router.push(paths::bookings.detail(booking.id), booking, [self, cubit, router](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadBookings());
    });
}
