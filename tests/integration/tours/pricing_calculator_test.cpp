/*
 * Prices a small tour with PricingCalculator over a price list loaded from the server, and checks
 * that a failed load leaves the calculation as an exception.
 */
#include "features/tours/domain/pricing_calculator.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

TourModel pricedTour()
{
    TourStepModel step;
    step.id = u"s1"_s;
    step.siteCity = u"Musterstadt"_s;
    step.sitePostalCode = u"12345"_s;
    step.containerType = ContainerStructureType::m7;
    step.estimatedHours = 2;
    // Without a container type the step yields no details, so the key list checked in the test
    // holds "s1" alone although the tour has two steps.
    TourStepModel unpriceable; // no container type
    unpriceable.id = u"s2"_s;
    unpriceable.sitePostalCode = u"12345"_s;
    TourModel tour;
    tour.steps = {step, unpriceable};
    return tour;
}

} // namespace

TEST(PricingCalculator, PricesFromTheServersListAndPassesALoadFailureOn)
{
    SignedInClient office(u"dispatcher"_s);
    PricingRepository prices(*office);
    PricingCalculator calculator(prices);
    const auto tour = pricedTour();
    const auto details = tourStepDetailsOf(tour);
    ASSERT_EQ(details.keys(), QStringList{u"s1"_s});

    TruckConfigurationModel truck;
    truck.hourlyRate = 90;
    // whatever the shared list holds, an unknown postal code is estimated from the rate
    auto unknown = details;
    // The random code matches no entry, so the price comes from the estimate: 2 hours at a rate of
    // 90 make 180.00 €.
    unknown[u"s1"_s].postalCode = unique(u"X"_s);
    const auto pricing = await(calculator.calculateTourPricing(unknown, tour, truck));
    ASSERT_EQ(pricing.steps.size(), 1);
    EXPECT_TRUE(pricing.steps[0].isFallback);
    EXPECT_EQ(pricing.formattedTotal(), u"180.00 €"_s);

    SignedInClient unreachable(u"dispatcher"_s, TestServer::shared(), QUrl(u"http://127.0.0.1:1"_s));
    PricingRepository offline(*unreachable);
    // No fallback estimate hides the failed load here.
    EXPECT_THROW(await(PricingCalculator(offline).calculateTourPricing(details, tour, truck)),
                 pb::ClientException);
}
