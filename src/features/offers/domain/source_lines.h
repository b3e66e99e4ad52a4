#pragma once
// How tours, bookings and rentals become document lines, once their prices are known. Every line
// has quantity 1, no description and 19 % unless said otherwise; amounts are net euros, unrounded.
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/tours/domain/tour_pricing.h"

#include <QList>
#include <optional>

namespace source_lines
{

// Per priced stop a "Pauschale" line at its price (also 0), and a "Maut - …" line right behind
// it when its toll is above 0.
QList<LineItemModel> fromTourPricing(const TourPricing &pricing);

// The placing and pickup lines with their tolls at a priced place, each only when above 0.
QList<LineItemModel> fromBookingLocation(const ContainerBookingModel &booking,
                                         const LocationPriceModel &place);
// One "Stunde" line at the truck's hourly rate (also 0).
LineItemModel bookingHourlyLine(const ContainerBookingModel &booking, const TruckConfigurationModel &truck);

// Whole days from start to end, rounded toward zero; 0 for the same day.
int rentalSpanDays(const EquipmentRentalModel &rental);
// The equipment's name when it came with the rental, else the requested category's label.
QString rentalItemName(const EquipmentRentalModel &rental);
// One "Miete …" line of at least one day at the daily rate; none without a rate above 0.
QList<LineItemModel> fromRental(const EquipmentRentalModel &rental);

} // namespace source_lines
