/*
 * Fetches the location price list and hands it with a tour, its stop details and an optional truck
 * to the pure pricing function. The stop details are built separately from the tour model, so
 * callers prepare them before asking for a price.
 */
#include "features/tours/domain/pricing_calculator.h"

QCoro::Task<std::optional<LocationPriceModel>>
PricingCalculator::findLocation(QString city, QString postalCode, std::optional<QString> ortsteil) const
{
    return m_prices->findLocation(std::move(city), std::move(postalCode), std::move(ortsteil));
}

QCoro::Task<TourPricing>
PricingCalculator::calculateTourPricing(QHash<QString, TourStepDetails> details, TourModel tour,
                                        std::optional<TruckConfigurationModel> truck) const
{
    const auto places = co_await m_prices->getLocationPrices();
    auto pricing = priceTour(places, details, tour, truck);
    co_return pricing;
}

QHash<QString, TourStepDetails> tourStepDetailsOf(const TourModel &tour)
{
    QHash<QString, TourStepDetails> details;
    for (const auto &stop : tour.steps) {
        // This check must stay ahead of the two dereferences below; a stop that fails it gets no
        // details and is therefore not priced.
        if (!stop.hasPricingData())
            continue;
        details.insert(stop.id, TourStepDetails{stop.siteCity.value_or(QString()), *stop.sitePostalCode,
                                                *stop.containerType, stop.estimatedHours});
    }
    return details;
}
