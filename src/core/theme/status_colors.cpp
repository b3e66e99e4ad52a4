/*
 * Maps status and category enumerations to fixed colours, in three forms: a single strong colour,
 * a dark and light pair, or a light tint. Each switch names every enumerator it knows and has no
 * default, so a compiler that checks switches can point out a newly added one. One enumerator
 * breaks out to the return after the switch, which also serves any value outside the enumeration.
 */
#include "core/theme/status_colors.h"

QColor bookingStatusColor(BookingStatus status)
{
    switch (status) {
    case BookingStatus::accepted:
        return StatusColors::green;
    case BookingStatus::declined:
        return StatusColors::red;
    case BookingStatus::pending:
        break;
    }
    return StatusColors::orange;
}

// A planned site shares the grey fallback, so a value outside the enumeration looks like a site
// not yet started.
QColor siteStatusColor(ConstructionSiteStatus status)
{
    switch (status) {
    case ConstructionSiteStatus::aktiv:
        return StatusColors::green;
    case ConstructionSiteStatus::pausiert:
        return StatusColors::orange;
    case ConstructionSiteStatus::abgeschlossen:
        return StatusColors::blue;
    case ConstructionSiteStatus::geplant:
        break;
    }
    return StatusColors::grey;
}

namespace
{
// made when asked for: other files' statics may ask before this file's would be set
StatusShades shades(QRgb dark, QRgb light)
{
    // fromRgba keeps the top byte as alpha, so each literal needs its leading FF to be opaque:
    // 0xFF2E7D32 is alpha 255, red 46, green 125, blue 50.
    return {QColor::fromRgba(dark), QColor::fromRgba(light)};
}
} // namespace

namespace StatusPairs
{
StatusShades green()
{
    return shades(0xFF2E7D32, 0xFFE8F5E9);
}
StatusShades blue()
{
    return shades(0xFF1565C0, 0xFFE3F2FD);
}
StatusShades orange()
{
    return shades(0xFFE65100, 0xFFFFF3E0);
}
StatusShades red()
{
    return shades(0xFFC62828, 0xFFFFEBEE);
}
StatusShades grey()
{
    return shades(0xFF616161, 0xFFEEEEEE);
}
} // namespace StatusPairs

using StatusPairs::blue;
using StatusPairs::green;
using StatusPairs::grey;
using StatusPairs::orange;
using StatusPairs::red;

// The unqualified names here are the pair functions brought in by the using declarations above;
// the single colours of the same names stay reachable only through StatusColors. Kombi is the
// fallback, whereas categoryColors falls back to skip.
StatusShades vehicleCategoryShades(ContainerCategory category)
{
    switch (category) {
    case ContainerCategory::skip:
        return blue();
    case ContainerCategory::rolloff:
        return orange();
    case ContainerCategory::kombi:
        break;
    }
    return green();
}

StatusShades equipmentStatusShades(EquipmentStatus status)
{
    switch (status) {
    case EquipmentStatus::verfuegbar:
        return green();
    case EquipmentStatus::imEinsatz:
        return blue();
    case EquipmentStatus::vermietet:
        return orange();
    case EquipmentStatus::inWartung:
        break;
    }
    return grey();
}

// Uses the same hue per status as rentalStatusTint, so a change to one mapping belongs in both.
// The fallbacks differ: an unknown value is grey here and orange there.
StatusShades rentalStatusShades(RentalStatus status)
{
    switch (status) {
    case RentalStatus::pending:
        return orange();
    case RentalStatus::approved:
        return blue();
    case RentalStatus::rejected:
        return red();
    case RentalStatus::active:
        return green();
    case RentalStatus::completed:
        break;
    }
    return grey();
}

// Follows the hues of bookingStatusColor, so a filter chip and its status mark agree.
QColor bookingStatusTint(BookingStatus status)
{
    switch (status) {
    case BookingStatus::accepted:
        return StatusTints::success;
    case BookingStatus::declined:
        return StatusTints::error;
    case BookingStatus::pending:
        break;
    }
    return StatusTints::warning;
}

QColor rentalStatusTint(RentalStatus status)
{
    switch (status) {
    case RentalStatus::approved:
        return StatusTints::info;
    case RentalStatus::rejected:
        return StatusTints::error;
    case RentalStatus::active:
        return StatusTints::success;
    case RentalStatus::completed:
        return StatusTints::neutral;
    case RentalStatus::pending:
        break;
    }
    return StatusTints::warning;
}

// Holds its own literals because its light shades are deeper than those of StatusPairs: blue is
// 0xFFBBDEFB here and 0xFFE3F2FD there. This QColor constructor ignores the alpha byte, so the
// colours are opaque either way.
StatusShades categoryColors(ContainerCategory category)
{
    switch (category) {
    case ContainerCategory::rolloff:
        return {QColor(0xFFE65100), QColor(0xFFFFE0B2)};
    case ContainerCategory::kombi:
        return {QColor(0xFF1B5E20), QColor(0xFFC8E6C9)};
    case ContainerCategory::skip:
        break;
    }
    return {QColor(0xFF0D47A1), QColor(0xFFBBDEFB)};
}
