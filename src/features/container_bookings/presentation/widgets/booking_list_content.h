#pragma once
#include "core/constants/enums.h"
#include "core/widgets/card_content.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class CardListView;
class EmptyPanel;
class FilterChip;
class QStackedWidget;
class Router;
class SearchField;

// The card of one booking.
CardSpec bookingCard(const ContainerBookingModel &booking);

// Whether a booking stays in the list for the search text: its client's name, its assigned
// container's identifier or its site's nickname contains the text, case ignored, blanks kept.
// The empty text keeps every booking.
bool bookingMatchesSearch(const ContainerBookingModel &booking, const QString &query);

// The bookings of a loaded list as cards under a search field and the four status chips. The
// chips set the holder's filter; the search text lives here. A tap opens the booking and reloads
// the list when its page closes.
class BookingListContent : public QWidget
{
    Q_OBJECT
public:
    BookingListContent(std::shared_ptr<ContainerBookingListCubit> cubit, Router &router,
                       QWidget *parent = nullptr);

    void setLoaded(const ContainerBookingListLoaded &loaded);
    // Back to an empty search, as a fresh list starts.
    void clearSearch();

    SearchField *searchField() const { return m_search; }
    CardListView *listView() const { return m_list; }
    // All, pending, accepted, declined.
    FilterChip *chip(int index) const { return m_chips.at(index); }
    QList<ContainerBookingModel> shownBookings() const;
    bool showsEmpty() const;

private:
    void showFiltered();
    const CardSpec &cardOf(qsizetype booking);
    void open(const ContainerBookingModel &booking);

    std::shared_ptr<ContainerBookingListCubit> m_cubit;
    Router &m_router;
    ContainerBookingListLoaded m_loaded;
    // Per loaded booking, made at most once per load: its card when first shown, its search
    // texts in lower case when first searched.
    QList<std::optional<CardSpec>> m_cards;
    QList<std::array<QString, 3>> m_keys;
    QString m_query;
    QList<qsizetype> m_shown; // places in m_loaded.bookings, in list order: a booking is big to copy
    SearchField *m_search;
    std::array<FilterChip *, 4> m_chips{};
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
};
