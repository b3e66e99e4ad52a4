#pragma once
// Every status colour of the program in one table: the status enumerations of the records, the
// container categories and the light tints behind status chips. None is a Material role.
#include "core/constants/enums.h"

#include <QColor>
#include <QString>

// Light tints behind the status chips of business documents, with the scheme's onSurface text on
// them. Blue, green, red and orange at shade 100, and a stronger green (shade 200) for a settled
// document; grey at shade 200 for a closed state.
namespace StatusTints
{
inline const QColor info{0xBB, 0xDE, 0xFB};
inline const QColor success{0xC8, 0xE6, 0xC9};
inline const QColor error{0xFF, 0xCD, 0xD2};
inline const QColor warning{0xFF, 0xE0, 0xB2};
inline const QColor successStrong{0xA5, 0xD6, 0xA7};
inline const QColor neutral{0xE0, 0xE0, 0xE0};
// the text on the info and success tints of the "AG" and "RE" document chips
inline const QColor infoText{0xFF0D47A1};
inline const QColor successText{0xFF1B5E20};
} // namespace StatusTints

// The Material 500 shades the maps and badges use.
namespace StatusColors
{
inline const QColor green{0xFF4CAF50};
inline const QColor orange{0xFFFF9800};
inline const QColor red{0xFFF44336};
inline const QColor blue{0xFF2196F3};
inline const QColor grey{0xFF9E9E9E};
inline const QColor pink{0xFFE91E63};
inline const QColor purple{0xFF7B1FA2};
} // namespace StatusColors

// A status drawn as text and symbol in the dark shade on the light one.
struct StatusShades {
    QColor dark;
    QColor light;
};

// The pairs the status shades are made of, for a page's own marks (a vehicle's GPS badge, its
// excluded and additional container types, a machine that can be rented).
namespace StatusPairs
{
StatusShades green();
StatusShades blue();
StatusShades orange();
StatusShades red();
StatusShades grey();
} // namespace StatusPairs

// The colour at this share of opacity, for tints behind a status text.
inline QColor tinted(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// pending orange, accepted green, declined red
QColor bookingStatusColor(BookingStatus status);
// geplant grey, aktiv green, pausiert orange, abgeschlossen blue
QColor siteStatusColor(ConstructionSiteStatus status);
// verfuegbar green, imEinsatz blue, vermietet orange, inWartung grey
StatusShades equipmentStatusShades(EquipmentStatus status);
// pending orange, approved blue, rejected red, active green, completed grey
StatusShades rentalStatusShades(RentalStatus status);
// The light tint of a status behind a selected filter chip.
QColor bookingStatusTint(BookingStatus status);
QColor rentalStatusTint(RentalStatus status);
// a container type's tag: skip blue, rolloff orange, kombi green
StatusShades categoryColors(ContainerCategory category);
// a vehicle's compatible container categories, in the lighter pairs: skip blue, rolloff orange, kombi green
StatusShades vehicleCategoryShades(ContainerCategory category);

// A container's avatar: blue at the home yard, orange away from it; a customer's tag purple.
inline const QColor containerHomeBlue = StatusColors::blue;
inline const QColor containerAwayOrange = StatusColors::orange;
inline const QColor customerPurple = StatusColors::purple;
inline const QString homeYardText = QStringLiteral("Homebase (Vorlin Recycling)");
