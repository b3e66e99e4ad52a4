/*
 * Computes two things from values passed in, without reading or storing anything: a price preview
 * and the text lines of a day's stops. For the price, a matching place comes first, then the
 * vehicle's hourly rate, then no price.
 */
#include "features/container_bookings/domain/booking_preview.h"

#include "features/pricing/data/repositories/pricing_repository.h"

#include <algorithm>

using namespace Qt::StringLiterals;

BookingPricePreview bookingPricePreview(const BookingPriceInput &input,
                                        const QList<LocationPriceModel> &places,
                                        const QList<VehicleModel> &vehicles)
{
    // A matched place wins even when a vehicle is chosen. Price 120 and toll 15, for example, give
    // a total of 135.
    if (const auto place = matchDeliveryAddress(places, input.postalCode, input.city, input.ortsteil)) {
        const ContainerCategory category = containerCategory(input.containerType);
        return LocationPricing{*place, place->getPriceForAction(category, input.action),
                               place->getMautForAction(category, input.action)};
    }
    if (input.vehicleId.isEmpty())
        return NoPricing{};
    const auto vehicle = std::find_if(vehicles.cbegin(), vehicles.cend(),
                                      [&](const VehicleModel &v) { return v.id == input.vehicleId; });
    // The end check must come first: an id missing from the list has no vehicle to ask for its
    // configuration.
    if (vehicle == vehicles.cend() || !vehicle->truckConfiguration)
        return NoPricing{};
    return HourlyPricing{vehicle->truckConfiguration->hourlyRate, vehicle->truckConfiguration->mautPerKm};
}

QList<TourPreviewLine> tourPreviewLines(const QList<TourModel> &tours)
{
    QList<TourPreviewLine> lines;
    for (const auto &tour : tours)
        for (const auto &step : tour.steps) {
            // An absent and an empty site name both fall back to the general word.
            const QString site = step.siteName.value_or(QString());
            lines.append({step.completed, step.action,
                          (site.isEmpty() ? u"Baustelle"_s : site) + u" — "_s + displayName(step.action)});
        }
    return lines;
}
