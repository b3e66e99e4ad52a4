/*
 * Turns the stops of a tour into priced steps and derives totals, counts and display texts from
 * them. Each stop is matched against the price list and takes the listed price and toll, or falls
 * back to hours times the truck's hourly rate. The sums are computed from the steps on each call,
 * so nothing has to be refreshed when the steps change.
 */
#include "features/tours/domain/tour_pricing.h"

#include "core/utils/number_format.h"
#include "features/pricing/data/repositories/pricing_repository.h"

using namespace Qt::StringLiterals;

QString formatTourAmount(double euros)
{
    return formatTwoDecimals(euros) + u" €"_s;
}

QString TourStepPricing::priceDisplay() const
{
    return formatTourAmount(price);
}

QString TourStepPricing::actionDisplay() const
{
    // Every action other than anstellen reads as abholen.
    return displayName(category) +
           (action == ContainerTransportAction::anstellen ? u" anstellen"_s : u" abholen"_s);
}

std::optional<QString> TourStepPricing::estimateNote() const
{
    if (!isFallback)
        return std::nullopt;
    if (!fallbackHours)
        return u"Standort nicht in Preisliste"_s;
    // One decimal is always written, so 3 hours read "3.0 Std.".
    return u"LKW-Stunden: "_s + QString::number(*fallbackHours, 'f', 1) + u" Std."_s;
}

double TourPricing::subtotalContainerTransport() const
{
    double sum = 0;
    for (const auto &step : steps)
        sum += step.price;
    return sum;
}

double TourPricing::totalMaut() const
{
    double sum = 0;
    for (const auto &step : steps)
        sum += step.maut;
    return sum;
}

double TourPricing::totalPrice() const
{
    return subtotalContainerTransport() + totalMaut();
}

QString TourPricing::formattedSubtotal() const
{
    return formatTourAmount(subtotalContainerTransport());
}

QString TourPricing::formattedTotalMaut() const
{
    return formatTourAmount(totalMaut());
}

QString TourPricing::formattedTotal() const
{
    return formatTourAmount(totalPrice());
}

int TourPricing::validStepsCount() const
{
    int count = 0;
    // Only listed prices count; estimates add nothing.
    for (const auto &step : steps)
        count += step.isFallback ? 0 : 1;
    return count;
}

bool TourPricing::hasFallbackPricing() const
{
    // False for a tour without priced steps, since 0 is not less than 0.
    return validStepsCount() < steps.size();
}

std::optional<QString> TourPricing::fallbackNote() const
{
    if (!hasFallbackPricing())
        return std::nullopt;
    // With five steps of which three have a listed price, the text names 2.
    return QString::number(steps.size() - validStepsCount()) + u" Stopp(s) mit Schätzpreis"_s;
}

TourPricing priceTour(const QList<LocationPriceModel> &places, const QHash<QString, TourStepDetails> &details,
                      const TourModel &tour, const std::optional<TruckConfigurationModel> &truck)
{
    TourPricing pricing;
    pricing.truckConfiguration = truck;
    for (const auto &stop : tour.steps) {
        const auto input = details.constFind(stop.id);
        // A stop without details is left out entirely, so the result can hold fewer steps than the
        // tour has stops.
        if (input == details.constEnd())
            continue;
        const auto place = matchLocation(places, input->city, input->postalCode, std::nullopt);

        TourStepPricing priced;
        priced.description = stop.actionDescription();
        priced.locationName = place ? place->cityName : input->city;
        priced.category = containerCategory(input->containerType);
        // Only containerHolen is priced as a pickup; every other action takes the anstellen price.
        priced.action = stop.action == TourStepAction::containerHolen ? ContainerTransportAction::abholen
                                                                      : ContainerTransportAction::anstellen;
        if (place && place->hasBasePrice()) {
            // a listed place is never an estimate, even where its column holds 0
            priced.price = place->getPriceForAction(priced.category, priced.action);
            priced.maut = place->getMautForAction(priced.category, priced.action);
        } else {
            // Also reached when the place was found but has no base price. The toll stays 0 for an
            // estimate.
            priced.isFallback = true;
            priced.fallbackHours = input->estimatedHours;
            // A rate of 80 and 2.5 hours give 200. Without a truck or without hours the price
            // stays 0, and the step still counts as an estimate.
            if (truck && input->estimatedHours)
                priced.price = truck->hourlyRate * *input->estimatedHours;
        }
        pricing.steps.append(std::move(priced));
    }
    return pricing;
}

std::optional<double> estimatedHoursFromText(const QString &text)
{
    const auto hours = parseDecimal(text);
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // values.
    if (!hours || !(*hours > 0))
        return std::nullopt;
    return hours;
}
