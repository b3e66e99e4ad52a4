#pragma once
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/domain/tour_pricing.h"

#include <QHash>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

// Prices tours against the location price list of the pricing repository (read once, then from
// its cache). Holds the repository and nothing else; a failure of the list load reaches the caller.
class PricingCalculator
{
public:
    explicit PricingCalculator(PricingRepository &prices) : m_prices(&prices) {}

    QCoro::Task<std::optional<LocationPriceModel>> findLocation(QString city, QString postalCode,
                                                                std::optional<QString> ortsteil) const;
    QCoro::Task<TourPricing> calculateTourPricing(QHash<QString, TourStepDetails> details, TourModel tour,
                                                  std::optional<TruckConfigurationModel> truck) const;

private:
    PricingRepository *m_prices;
};

// The details of every stop that can be priced (postal code and container type known).
QHash<QString, TourStepDetails> tourStepDetailsOf(const TourModel &tour);
