/*
 * Checks how a tour is priced from a list of places, with the truck's hourly rate as the fallback.
 * tourOf turns a compact table of stops into a tour plus a hash of details keyed by step id, and
 * priceTour joins the two with the price list and an optional truck. A stop whose place has base
 * prices takes its price and toll from there, and another one is estimated as hours times rate.
 * The remaining tests cover stops without details, the texts shown for a stop, and the reading of
 * typed hours.
 */
#include "features/tours/domain/tour_pricing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Only two price columns and one toll are filled. The tests rely on the untouched columns holding
// 0: collecting an m7 here costs 0.00 €.
LocationPriceModel musterstadt()
{
    LocationPriceModel place;
    place.cityName = u"Musterstadt"_s;
    place.postalCode = u"12345"_s;
    place.muldeAnstellen = 85;
    place.mautMuldeAnstellen = 12.40;
    place.containerAbholenTauschen = 120;
    return place;
}

TruckConfigurationModel truck(double hourlyRate)
{
    TruckConfigurationModel config;
    config.id = u"t1"_s;
    config.hourlyRate = hourlyRate;
    return config;
}

// The tables fill this by position, so the order of the fields must match their rows.
struct Stop {
    const char *id;
    TourStepAction action;
    const char *postalCode;
    const char *city;
    ContainerStructureType type;
    std::optional<double> hours;
};

// A tour of the stops and their details (every stop has details).
std::pair<TourModel, QHash<QString, TourStepDetails>> tourOf(const QList<Stop> &stops)
{
    TourModel tour;
    QHash<QString, TourStepDetails> details;
    for (const auto &stop : stops) {
        TourStepModel step;
        step.id = QString::fromUtf8(stop.id);
        step.action = stop.action;
        // The site name ends up in the stop's description. No container identifier is set, so
        // descriptions begin with the general word "Container".
        step.siteName = u"Baustelle "_s + step.id;
        tour.steps.append(step);
        // The step id is the key that links a stop to its details. Ids must differ within one
        // table row, as a second insert with the same id replaces the first.
        details.insert(step.id, TourStepDetails{QString::fromUtf8(stop.city),
                                                QString::fromUtf8(stop.postalCode), stop.type, stop.hours});
    }
    return {tour, details};
}

constexpr auto bringen = TourStepAction::containerBringen;
constexpr auto holen = TourStepAction::containerHolen;
using T = ContainerStructureType;

} // namespace

TEST(TourPricing, PricesStopsFromTheListOrFromTheHourlyRate)
{
    LocationPriceModel unpriced; // a place without any base price
    unpriced.cityName = u"Leerdorf"_s;
    unpriced.postalCode = u"55555"_s;
    // A toll on its own does not make a place priced: the Leerdorf row expects an estimate and a
    // toll of 0.00 €, not 9.00 €.
    unpriced.mautMuldeAnstellen = 9;

    // In the first row the list gives 85 and 120, and the third stop is estimated at 2.5 h × 95 =
    // 237.50, so the subtotal is 442.50. Only the first stop brings a toll, 12.40, which makes
    // 454.90 in total. The note counts estimated stops and is absent when there are none.
    const struct {
        const char *name;
        QList<Stop> stops;
        // Empty means that no truck is passed to priceTour at all, which is different from a truck
        // with a rate of 0.
        std::optional<double> hourlyRate;
        QStringList prices;
        QStringList locations;
        const char *subtotal;
        const char *maut;
        const char *total;
        std::optional<QString> note;
    } cases[] = {
        {"listed, listed and estimated",
         {{"a", bringen, "12345", "Musterstadt", T::m7, std::nullopt},
          {"b", holen, "12345", "Musterstadt", T::c15, std::nullopt},
          {"c", bringen, "99999", "Irgendwo", T::kombi15, 2.5}},
         95.0,
         {u"85.00 €"_s, u"120.00 €"_s, u"237.50 €"_s},
         {u"Musterstadt"_s, u"Musterstadt"_s, u"Irgendwo"_s},
         "442.50 €",
         "12.40 €",
         "454.90 €",
         u"1 Stopp(s) mit Schätzpreis"_s},
        {"a listed column holding 0 is a price of 0, not an estimate",
         {{"a", holen, "12345", "Musterstadt", T::m7, 3.0}},
         95.0,
         {u"0.00 €"_s},
         {u"Musterstadt"_s},
         "0.00 €",
         "0.00 €",
         "0.00 €",
         std::nullopt},
        {"an empty city takes the first place of the postal code",
         {{"a", bringen, "12345", "", T::m3, std::nullopt}},
         std::nullopt,
         {u"85.00 €"_s},
         {u"Musterstadt"_s},
         "85.00 €",
         "12.40 €",
         "97.40 €",
         std::nullopt},
        {"a place without base prices gives an estimate under its own name",
         {{"a", bringen, "55555", "Leerdorf", T::m7, 2.0}},
         90.0,
         {u"180.00 €"_s},
         {u"Leerdorf"_s},
         "180.00 €",
         "0.00 €",
         "180.00 €",
         u"1 Stopp(s) mit Schätzpreis"_s},
        {"an estimate without truck or without hours is 0",
         {{"a", bringen, "99999", "X", T::m7, 2.0}, {"b", holen, "99999", "Y", T::c6, std::nullopt}},
         std::nullopt,
         {u"0.00 €"_s, u"0.00 €"_s},
         {u"X"_s, u"Y"_s},
         "0.00 €",
         "0.00 €",
         "0.00 €",
         u"2 Stopp(s) mit Schätzpreis"_s},
        {"no stops", {}, 95.0, {}, {}, "0.00 €", "0.00 €", "0.00 €", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [tour, details] = tourOf(c.stops);
        // The explicit std::optional gives both branches a common type, which a bare model and
        // nullopt would not have.
        const std::optional<TruckConfigurationModel> config =
            c.hourlyRate ? std::optional(truck(*c.hourlyRate)) : std::nullopt;
        const auto pricing = priceTour({musterstadt(), unpriced}, details, tour, config);
        QStringList prices, locations;
        for (const auto &step : pricing.steps) {
            prices.append(step.priceDisplay());
            locations.append(step.locationName);
        }
        EXPECT_EQ(prices, c.prices);
        EXPECT_EQ(locations, c.locations);
        EXPECT_EQ(pricing.formattedSubtotal(), QString::fromUtf8(c.subtotal));
        EXPECT_EQ(pricing.formattedTotalMaut(), QString::fromUtf8(c.maut));
        EXPECT_EQ(pricing.formattedTotal(), QString::fromUtf8(c.total));
        EXPECT_EQ(pricing.fallbackNote(), c.note);
        // The flag and the note must agree, even when the estimate comes to 0.00 €.
        EXPECT_EQ(pricing.hasFallbackPricing(), c.note.has_value());
        EXPECT_EQ(pricing.truckConfiguration, config);
    }
}

TEST(TourPricing, StopsWithoutDetailsAreLeftOutInStopOrder)
{
    // Not const, because an entry is taken out of details below while the tour keeps its three
    // stops.
    auto [tour, details] = tourOf({{"a", bringen, "12345", "Musterstadt", T::m7, std::nullopt},
                                   {"b", holen, "12345", "Musterstadt", T::c15, std::nullopt},
                                   {"c", holen, "12345", "Musterstadt", T::kombi15, std::nullopt}});
    details.remove(u"b"_s);
    const auto pricing = priceTour({musterstadt()}, details, tour, std::nullopt);
    // Fatal, since the lines below index both elements.
    ASSERT_EQ(pricing.steps.size(), 2);
    EXPECT_EQ(pricing.steps[0].description, u"Container zu Baustelle a bringen"_s);
    // Stop c moves up to index 1: the result is closed up without a placeholder, so an index into
    // pricing.steps need not match the one in tour.steps.
    EXPECT_EQ(pricing.steps[1].description, u"Container von Baustelle c holen"_s);
    // Pricing has its own terms: containerHolen becomes abholen, and the type kombi15 is reduced
    // to the category kombi.
    EXPECT_EQ(pricing.steps[1].action, ContainerTransportAction::abholen);
    EXPECT_EQ(pricing.steps[1].category, ContainerCategory::kombi);
    EXPECT_TRUE(priceTour({musterstadt()}, {}, tour, std::nullopt).steps.isEmpty());
}

TEST(TourPricing, StopTexts)
{
    // A listed price has no note. An estimate with hours names them with one decimal, 3.0 giving
    // "3.0 Std."; one without hours says that the site is not in the price list.
    const struct {
        ContainerCategory category;
        ContainerTransportAction action;
        bool fallback;
        std::optional<double> hours;
        const char *actionText;
        std::optional<QString> note;
    } cases[] = {
        {ContainerCategory::kombi, ContainerTransportAction::anstellen, false, std::nullopt,
         "Kombi anstellen", std::nullopt},
        {ContainerCategory::skip, ContainerTransportAction::abholen, true, std::nullopt,
         "Absetzmulde abholen", u"Standort nicht in Preisliste"_s},
        {ContainerCategory::rolloff, ContainerTransportAction::abholen, true, 2.5, "Abrollcontainer abholen",
         u"LKW-Stunden: 2.5 Std."_s},
        {ContainerCategory::rolloff, ContainerTransportAction::anstellen, true, 3.0,
         "Abrollcontainer anstellen", u"LKW-Stunden: 3.0 Std."_s},
    };
    for (const auto &c : cases) {
        TourStepPricing step;
        step.category = c.category;
        step.action = c.action;
        step.isFallback = c.fallback;
        step.fallbackHours = c.hours;
        EXPECT_EQ(step.actionDisplay(), QString::fromUtf8(c.actionText));
        EXPECT_EQ(step.estimateNote(), c.note) << c.actionText;
    }
    // Amounts here use a decimal point and no thousands separator, whatever the size.
    EXPECT_EQ(formatTourAmount(1234.5), u"1234.50 €"_s);
}

TEST(TourPricing, EstimatedHoursTakeACommaOrAPoint)
{
    // Blanks around the number are ignored. Zero, negative numbers and words give no hours, and so
    // does "1.234,5", where point and comma appear together.
    const struct {
        const char *text;
        std::optional<double> hours;
    } cases[] = {
        {"2,5", 2.5},        {"2.5", 2.5},         {" 3 ", 3.0},           {"", std::nullopt},
        {"0", std::nullopt}, {"-1", std::nullopt}, {"zwei", std::nullopt}, {"1.234,5", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(estimatedHoursFromText(QString::fromUtf8(c.text)), c.hours) << c.text;
}
