#pragma once
#include "core/map/map_settings.h"
#include "features/container_bookings/data/models/container_booking_model.h"

#include <QList>
#include <QWidget>

class MapView;

// Bookings on a map around the home yard: one tag per booking at its delivery position in the
// colour of its status, the home yard, and a legend of the three statuses. A booking without a
// position (0/0) gets no marker. Reads nothing itself: it shows the bookings it is given.
class BookingMapContent : public QWidget
{
    Q_OBJECT
public:
    explicit BookingMapContent(MapSettings settings, QWidget *parent = nullptr);

    void setBookings(const QList<ContainerBookingModel> &bookings);
    MapView *mapView() const { return m_map; }

Q_SIGNALS:
    void bookingTapped(const ContainerBookingModel &booking);

private:
    MapSettings m_settings;
    MapView *m_map;
    QList<ContainerBookingModel> m_bookings;
};
