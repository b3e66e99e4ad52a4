#pragma once
// The colour of a booking's status on every booking screen: pending orange, accepted green,
// declined red.
#include "core/constants/enums.h"

#include <QColor>

inline QColor bookingStatusColor(BookingStatus status)
{
    switch (status) {
    case BookingStatus::accepted:
        return QColor(0xFF4CAF50);
    case BookingStatus::declined:
        return QColor(0xFFF44336);
    case BookingStatus::pending:
        break;
    }
    return QColor(0xFFFF9800);
}

// The colour at this share of opacity, for tints behind a status text.
inline QColor tinted(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}
