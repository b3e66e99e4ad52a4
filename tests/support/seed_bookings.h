#pragma once
// Bookings and containers as the office's own steps leave them: the form's values with the body
// of the step that filed, accepted or declined the booking, so a test never spells one of the
// server's keys.
#include "features/container_bookings/data/models/container_booking_model.h"
#include "seed.h"

#include <QJsonObject>
#include <initializer_list>

namespace testsupport
{

// The form's body of the values, then each step's body on top in turn.
inline QJsonObject bookingBodyAfter(const ContainerBookingFormValues &values,
                                    std::initializer_list<QJsonObject> steps)
{
    QJsonObject body = containerBookingFormBody(values);
    for (const QJsonObject &step : steps)
        body = laidOver(body, step);
    return body;
}

// A new booking as the form files it: pending.
inline QJsonObject filedBookingBody(const ContainerBookingFormValues &values)
{
    return containerBookingCreateBody(containerBookingFormBody(values));
}

} // namespace testsupport
