/*
 * Draws bookings as map markers and reports a tapped one through bookingTapped. setBookings
 * replaces the stored list and all markers together, and the tap handler works on that stored
 * list.
 */
#include "features/container_bookings/presentation/widgets/booking_map_content.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/map/page_maps.h"
#include "core/theme/status_colors.h"

#include <QLabel>

using namespace Qt::StringLiterals;

BookingMapContent::BookingMapContent(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    m_map = addListMap(this, m_settings);
    m_map->setGesturesEnabled(true);
    m_map->setAccessibleName(u"Buchungskarte"_s);

    // Built from the enum and coloured by the same function as the markers, so legend and map
    // agree.
    auto *legend = new MapLegend;
    for (const BookingStatus status : enumValues<BookingStatus>())
        legend->addLine(u"circle"_s, bookingStatusColor(status))->setText(displayName(status));
    addMapLegend(m_map, legend);
    // Gets the address of m_bookings, so taps are looked up in the current list, not in the one
    // from construction time.
    onRecordTapped(m_map, this, &m_bookings,
                   [this](const ContainerBookingModel &booking) { Q_EMIT bookingTapped(booking); });
    // Puts the home marker on the map before any bookings arrive.
    setBookings({});
}

void BookingMapContent::setBookings(const QList<ContainerBookingModel> &bookings)
{
    m_bookings = bookings;
    QList<MapMarker> markers;
    markers.reserve(bookings.size() + 1);
    markers.append(homeBaseMarker(m_settings.home, u"home"_s));
    for (const auto &booking : bookings) {
        if (!booking.hasPosition())
            continue;
        MapMarker marker = MapMarker::tag(GeoPoint{booking.latitude, booking.longitude},
                                          booking.client ? booking.client->displayName() : u"Buchung"_s,
                                          u"event"_s, bookingStatusColor(booking.status), MapMarker::siteBox,
                                          24, booking.requestedContainerDescription());
        // The id links the marker back to its record.
        marker.id = booking.id;
        markers.append(std::move(marker));
    }
    m_map->setMarkers(std::move(markers));
}
