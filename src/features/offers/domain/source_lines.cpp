/*
 * Translates priced tours, container bookings and equipment rentals into document lines.
 * Fixed-price lines go through flatLine, while the hourly and rental lines are put together in
 * place because their unit differs. Prices come ready in the arguments and aren't rounded here.
 */
#include "features/offers/domain/source_lines.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace source_lines
{

namespace
{

const QString kFlatRate = u"Pauschale"_s;

LineItemModel flatLine(const QString &name, double price)
{
    return LineItemModel{name, std::nullopt, 1, kFlatRate, price, 19};
}

} // namespace

QList<LineItemModel> fromTourPricing(const TourPricing &pricing)
{
    QList<LineItemModel> lines;
    for (const auto &step : pricing.steps) {
        lines.append(flatLine(step.description, step.price));
        // A step with price 80 and toll 12 gives two lines, one with toll 0 gives a single line.
        if (step.maut > 0)
            lines.append(flatLine(u"Maut - "_s + step.description, step.maut));
    }
    return lines;
}

QList<LineItemModel> fromBookingLocation(const ContainerBookingModel &booking,
                                         const LocationPriceModel &place)
{
    const QString type = displayName(booking.requestedContainerType);
    const ContainerCategory category = containerCategory(booking.requestedContainerType);
    // The order here is the order on the document: placing, its toll, pickup, its toll. Amounts of
    // 80, 0, 90 and 12 give three lines, as the placing toll drops out below.
    const struct {
        QString name;
        double amount;
    } candidates[] = {
        {type + u" anstellen - "_s + booking.city,
         place.getPriceForAction(category, ContainerTransportAction::anstellen)},
        {u"Maut - "_s + type + u" anstellen"_s,
         place.getMautForAction(category, ContainerTransportAction::anstellen)},
        {type + u" abholen - "_s + booking.city,
         place.getPriceForAction(category, ContainerTransportAction::abholen)},
        {u"Maut - "_s + type + u" abholen"_s,
         place.getMautForAction(category, ContainerTransportAction::abholen)},
    };
    QList<LineItemModel> lines;
    for (const auto &candidate : candidates)
        if (candidate.amount > 0)
            lines.append(flatLine(candidate.name, candidate.amount));
    return lines;
}

LineItemModel bookingHourlyLine(const ContainerBookingModel &booking, const TruckConfigurationModel &truck)
{
    return LineItemModel{displayName(booking.requestedContainerType) + u" Transport - Stundenbasiert"_s,
                         u"Abrechnung nach Aufwand"_s,
                         1,
                         u"Stunde"_s,
                         truck.hourlyRate,
                         19};
}

int rentalSpanDays(const EquipmentRentalModel &rental)
{
    // The end day isn't counted: 1 May to 4 May gives 3. An end before the start gives a negative
    // number.
    return int(rental.startDate.daysTo(rental.endDate));
}

QString rentalItemName(const EquipmentRentalModel &rental)
{
    return rental.equipment ? rental.equipment->name : displayName(rental.requestedCategory);
}

QList<LineItemModel> fromRental(const EquipmentRentalModel &rental)
{
    // Also keeps the dereference below from reaching an empty optional.
    if (!rental.dailyRate || *rental.dailyRate <= 0)
        return {};
    // Same-day rentals (0) and reversed dates (negative) are billed as one day.
    const int days = std::max(1, rentalSpanDays(rental));
    return {LineItemModel{u"Miete "_s + rentalItemName(rental), std::nullopt, double(days), u"Tag"_s,
                          *rental.dailyRate, 19}};
}

} // namespace source_lines
