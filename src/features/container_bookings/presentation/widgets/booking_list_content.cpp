/*
 * Turns a loaded set of bookings into cards and narrows them by search text and status. The
 * records stay whole in m_loaded, and what is visible is a list of indexes into it, so taps and
 * shownBookings translate from row to record through shownPlaces. A chip only tells the cubit its
 * filter; the new state returns through setLoaded, which redraws chips and cards. Typing stays
 * inside the widget and just runs showFiltered again.
 */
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

// The order is shared with the labels in showChips and with chip(index). The empty first entry
// means no status filter.
const std::optional<BookingStatus> kChipFilters[4] = {std::nullopt, BookingStatus::pending,
                                                      BookingStatus::accepted, BookingStatus::declined};

// What the search looks at; empty for a record that was not expanded.
QStringList searchTexts(const ContainerBookingModel &booking)
{
    return {booking.client ? booking.client->displayName() : QString(),
            booking.assignedContainer ? booking.assignedContainer->identifier : QString(),
            booking.constructionSite ? booking.constructionSite->nickname : QString()};
}

// The search of a loaded list: the bookings of one list share a few clients, sites and containers,
// whose texts it lowers and tests once each.
ListSearch bookingSearch(const QList<ContainerBookingModel> &bookings)
{
    // The function captures the list by value, so it stays valid when m_loaded is replaced. QList
    // shares its data, so this copies no bookings.
    return ListSearch(bookings.size(), [bookings](qsizetype i) { return searchTexts(bookings.at(i)); });
}

// Day and month are padded to two digits; an invalid date gives an empty text.
QString dateText(QDate date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

} // namespace

CardSpec bookingCard(const ContainerBookingModel &booking)
{
    const QColor color = bookingStatusColor(booking.status);
    CardSpec card;
    // A booking without an expanded client gets the person icon, like a private client.
    card.avatarIcon = booking.client && booking.client->isCompany ? u"business"_s : u"person"_s;
    card.avatarTint = color;
    card.title = booking.client ? booking.client->displayName() : u"Unbekannt"_s;
    card.subtitles = {booking.requestedContainerDescription(),
                      dateText(booking.startDate) + u" - "_s + dateText(booking.endDate),
                      booking.fullAddress()};
    // Runs parallel to the subtitles, so the empty first entry leaves the container description
    // without an icon. Adding a subtitle means adding an entry here at the same place.
    card.subtitleIcons = {QString(), u"calendar_today"_s, u"place"_s};
    card.chips = offerChips(booking.hasQuotation(), booking.hasInvoice());
    card.trailingText = displayName(booking.status);
    card.trailingColor = color;
    card.trailingPill = true;
    return card;
}

bool bookingMatchesSearch(const ContainerBookingModel &booking, const QString &query)
{
    // An empty query is answered before any text is looked at, so bookings without client,
    // container and site stay in as well.
    return query.isEmpty() || anyTextContains(searchTexts(booking), query.toLower());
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
        // Copied per turn, as the click handler captures it and runs long after the loop has
        // ended.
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
        // A row counts visible cards, not bookings. With shownPlaces 0, 2, 5 a tap on row 1 opens
        // the booking at index 2. Rows outside the shown range are ignored.
        if (row >= 0 && row < shownPlaces().size())
            open(m_loaded.bookings.at(shownPlaces().at(row)));
    });
    // Before the first load this works on an empty m_loaded, so the chips have their texts and the
    // list its first content from the start.
    showChips();
    showFiltered();
}

void BookingListContent::setLoaded(const ContainerBookingListLoaded &loaded)
{
    // Has to be stored before setRecords, because the card function looks bookings up in m_loaded
    // by index.
    m_loaded = loaded;
    // A filter change hands the same list again: the cards and search texts made for it still hold.
    if (!setRecords(m_loaded.bookings, [this](qsizetype i) { return bookingCard(m_loaded.bookings.at(i)); }))
        m_search.reset();
    showChips();
    showFiltered();
}

void BookingListContent::showChips()
{
    // The first number is the size of the whole loaded list, not of what search and filter leave
    // visible.
    const QString labels[4] = {u"Alle (%1)"_s.arg(m_loaded.bookings.size()),
                               u"Ausstehend (%1)"_s.arg(m_loaded.pendingCount()),
                               u"Angenommen (%1)"_s.arg(m_loaded.acceptedCount()),
                               u"Abgelehnt (%1)"_s.arg(m_loaded.declinedCount())};
    for (int i = 0; i < 4; ++i) {
        m_chips[i]->setText(labels[i]);
        m_chips[i]->setAccessibleName(labels[i]);
        // Two empty optionals compare equal, so the first chip is checked when no status is set.
        // setChecked does not emit clicked, so this does not set the filter again.
        m_chips[i]->setChecked(kChipFilters[i] == m_loaded.statusFilter);
    }
}

void BookingListContent::showFiltered()
{
    // Built on first need after a load and then kept, so further typing reuses it.
    if (!m_search)
        m_search = bookingSearch(m_loaded.bookings);
    QList<qsizetype> shown = m_search->matching(query());
    if (m_loaded.statusFilter) {
        const BookingStatus status = *m_loaded.statusFilter;
        // The search result is thinned out in place and keeps its order. If the text matches 0, 3
        // and 4 and the filter is pending while 3 is declined, 0 and 4 remain.
        shown.removeIf([this, status](qsizetype i) { return m_loaded.bookings.at(i).status != status; });
    }
    // One id per shown index, in the same order. They are collected before showPlaces, since that
    // call moves the index list away.
    QList<QVariant> ids;
    ids.reserve(shown.size());
    for (const qsizetype i : std::as_const(shown))
        ids.append(m_loaded.bookings.at(i).id);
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
    // The callback can outlive this widget, so it holds a guarded pointer to it and its own share
    // of the cubit.
    QPointer<BookingListContent> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    // Whatever the detail page did (or back), the list is read again.
    m_router.push(paths::bookings.detail(booking.id), booking, [self, cubit, router](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadBookings());
    });
}
