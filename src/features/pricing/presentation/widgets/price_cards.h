#pragma once
#include "core/widgets/card_content.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"

// What the cards of the prices page show; every card ends with the delete icon.

// Title the town, then "(postal code) · 12 km"; price chips "Mulde" and "Container" always,
// "Kombi" above 1.0, "Maut M." and "Maut C." above 0.
CardSpec locationPriceCard(const LocationPriceModel &place);
// Title the name, then "Nutzlast: 10.0t · Gesamt: 26.0t" (and "· Maut: 0.35 €/km" above 0);
// the hourly rate as a chip in the primary colour.
CardSpec truckConfigCard(const TruckConfigurationModel &truck);
// Title the name; chips: the price in the primary colour, direction, customer type, and the EAK
// number, category and conversion factor where not empty.
CardSpec bulkGoodsPriceCard(const BulkGoodsPriceModel &price);

// "Mulde: 120.00 €"
QString priceChipText(const QString &label, double value);
