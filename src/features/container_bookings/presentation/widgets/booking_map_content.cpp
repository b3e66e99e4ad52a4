#include "features/container_bookings/presentation/widgets/booking_map_content.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/theme/status_colors.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
const QColor homeColor{0xFFE91E63}; // pink, as on every map of the program
}

BookingMapContent::BookingMapContent(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    m_map->setAccessibleName(u"Buchungskarte"_s);
    layout->addWidget(m_map);

    auto *legend = new MapLegend;
    for (const BookingStatus status : enumValues<BookingStatus>())
        legend->addLine(u"circle"_s, bookingStatusColor(status))->setText(displayName(status));
    m_map->addOverlay(legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));

    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        for (const auto &booking : std::as_const(m_bookings))
            if (booking.id == id) {
                Q_EMIT bookingTapped(booking);
                return;
            }
    });
    setBookings({});
}

void BookingMapContent::setBookings(const QList<ContainerBookingModel> &bookings)
{
    m_bookings = bookings;
    QList<MapMarker> markers;
    markers.reserve(bookings.size() + 1);
    MapMarker home =
        MapMarker::tag(m_settings.home, u"Homebase"_s, u"home"_s, homeColor, MapMarker::homeTagBox, 28);
    home.id = u"home"_s;
    home.tappable = false;
    markers.append(home);
    for (const auto &booking : bookings) {
        if (!booking.hasPosition())
            continue;
        MapMarker marker = MapMarker::tag(GeoPoint{booking.latitude, booking.longitude},
                                          booking.client ? booking.client->displayName() : u"Buchung"_s,
                                          u"event"_s, bookingStatusColor(booking.status), MapMarker::siteBox,
                                          24, booking.requestedContainerDescription());
        marker.id = booking.id;
        markers.append(std::move(marker));
    }
    m_map->setMarkers(std::move(markers));
}
