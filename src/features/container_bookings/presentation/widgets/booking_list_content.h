#pragma once
#include "core/constants/enums.h"
#include "core/utils/text_search.h"
#include "core/widgets/card_content.h"
#include "core/widgets/filtered_card_list.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class FilterChip;
class Router;

// The card of one booking.
CardSpec bookingCard(const ContainerBookingModel &booking);

// Whether a booking stays in the list for the search text: its client's name, its assigned
// container's identifier or its site's nickname contains the text, case ignored, blanks kept.
// The empty text keeps every booking.
bool bookingMatchesSearch(const ContainerBookingModel &booking, const QString &query);

// The bookings of a loaded list as cards under a search field and the four status chips. The
// chips set the holder's filter; the search text lives here. A tap opens the booking and reloads
// the list when its page closes.
class BookingListContent : public FilteredCardList
{
    Q_OBJECT
public:
    BookingListContent(std::shared_ptr<ContainerBookingListCubit> cubit, Router &router,
                       QWidget *parent = nullptr);

    void setLoaded(const ContainerBookingListLoaded &loaded);

    // All, pending, accepted, declined.
    FilterChip *chip(int index) const { return m_chips.at(index); }
    QList<ContainerBookingModel> shownBookings() const;

private:
    void showChips();
    void showFiltered();
    void open(const ContainerBookingModel &booking);

    std::shared_ptr<ContainerBookingListCubit> m_cubit;
    Router &m_router;
    ContainerBookingListLoaded m_loaded;
    // Made once per load, its texts lowered when first searched (the cards are kept likewise, by
    // the list).
    std::optional<ListSearch> m_search;
    std::array<FilterChip *, 4> m_chips{};
};
