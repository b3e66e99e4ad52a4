/*
 * Checks the two previews shown for a booking: its price and its tour lines. `bookingPricePreview`
 * looks for a place that fits the typed address and prices the container type and action there;
 * failing that, it takes the chosen vehicle's hourly rate, and failing that too, it gives
 * `NoPricing`. `tourPreviewLines` flattens tours into one line per stop. Both work on plain lists,
 * so the tests build their data by hand.
 */
#include "features/container_bookings/domain/booking_preview.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Sets a single price, `muldeAnstellen`, and leaves the others at the model's defaults. Passing 0
// for `mulde` makes a place that counts as unpriced.
LocationPriceModel place(const QString &id, const QString &city, const QString &postalCode,
                         const QString &ortsteil = {}, double mulde = 100)
{
    LocationPriceModel model;
    model.id = id;
    model.cityName = city;
    model.postalCode = postalCode;
    model.ortsteil = ortsteil;
    model.muldeAnstellen = mulde;
    return model;
}

// Without a configuration the vehicle has no hourly rate to fall back to.
VehicleModel truck(const QString &id, std::optional<TruckConfigurationModel> configuration)
{
    VehicleModel vehicle;
    vehicle.id = id;
    vehicle.nickname = id;
    vehicle.truckConfiguration = std::move(configuration);
    return vehicle;
}

TruckConfigurationModel configuration(double rate, double maut)
{
    TruckConfigurationModel c;
    c.hourlyRate = rate;
    c.mautPerKm = maut;
    return c;
}

} // namespace

// Which place prices a typed address, and what the preview falls back to when none does.
TEST(BookingPreviewTest, PriceForTheTypedAddress)
{
    // The four prices and tolls differ from one another, so picking the wrong field changes the
    // result.
    LocationPriceModel rolloff = place(u"rolloff"_s, u"Halle"_s, u"06112"_s);
    rolloff.containerAnstellen = 180;
    rolloff.containerAbholenTauschen = 150;
    rolloff.mautContainerAnstellen = 8;
    rolloff.mautContainerAbholenTauschen = 6.5;
    // Order matters here: "mitte" precedes "gohlis" under the same code and city, and
    // "first-unpriced" precedes "second-priced" under 04435. A search that took the first hit
    // would return the wrong place in both.
    const QList<LocationPriceModel> places{
        place(u"mitte"_s, u"Leipzig"_s, u"04103"_s, u"Mitte"_s),
        place(u"gohlis"_s, u"Leipzig"_s, u"04103"_s, u" Gohlis "_s),
        place(u"markkleeberg"_s, u"Markkleeberg"_s, u"04416"_s),
        place(u"borna-long"_s, u"Borna bei Leipzig"_s, u"04552"_s),
        place(u"trailing"_s, u"Zwenkau"_s, u"04442 "_s),
        place(u"unpriced"_s, u"Taucha"_s, u"04425"_s, u"Nord"_s, 0),
        place(u"first-unpriced"_s, u"Schkeuditz"_s, u"04435"_s, {}, 0),
        place(u"second-priced"_s, u"Gundorf"_s, u"04435"_s),
        rolloff,
    };
    const QList<VehicleModel> vehicles{truck(u"hourly"_s, configuration(95, 0.35)),
                                       truck(u"no-toll"_s, configuration(80, 0)),
                                       truck(u"no-class"_s, std::nullopt)};

    using T = ContainerStructureType;
    using A = ContainerTransportAction;
    // Inputs are filled by position: postal code, city, district, container type, action, vehicle
    // id. Reordering the fields of `BookingPriceInput` could silently swap the texts in the rows
    // below.
    struct Case {
        const char *what;
        BookingPriceInput input;
        BookingPricePreview expected;
    };
    // The id must belong to one of the places above, because the search result is dereferenced
    // without comparing it with the end.
    const auto at = [&](const QString &id) {
        return *std::find_if(places.cbegin(), places.cend(), [&](const auto &p) { return p.id == id; });
    };
    // The return type is spelled out so that the location price converts to the general preview
    // type the cases hold.
    const auto priced = [&](const QString &id, double price, double toll = 0) -> BookingPricePreview {
        return LocationPricing{at(id), price, toll};
    };
    // The typed code is trimmed, but the stored one is compared as it is: " 04103 " finds "04103",
    // while "04442" misses "04442 ". City names match when either contains the other. A code with
    // places but no price and no matching name goes on to the vehicle, as does the unknown code
    // 99999. A blank code ends the search at once. In the last row a skip is collected, and
    // "rolloff" has no collection price for skips set, so 0 is a real location price and not
    // `NoPricing`.
    const QList<Case> cases{
        {"district in other case and code in blanks beat an earlier place of the code",
         {u" 04103 "_s, u"Leipzig"_s, u"GOHLIS"_s},
         priced(u"gohlis"_s, 100)},
        {"typed city containing the stored name",
         {u"04416"_s, u"Markkleeberg-Ost"_s, {}},
         priced(u"markkleeberg"_s, 100)},
        {"stored name containing the typed city", {u"04552"_s, u"borna"_s, {}}, priced(u"borna-long"_s, 100)},
        {"a stored code with a trailing blank never matches", {u"04442"_s, u"Zwenkau"_s, {}}, NoPricing{}},
        {"no city: the first priced place of the code, not just the first",
         {u"04435"_s, {}, {}},
         priced(u"second-priced"_s, 100)},
        {"a blank code finds nothing, even for a vehicle without class",
         {u"  "_s, u"Leipzig"_s, {}, T::m7, A::anstellen, u"no-class"_s},
         NoPricing{}},
        {"only unpriced places and no name: the truck's hourly rate",
         {u"04425"_s, u"Anderswo"_s, u"Süd"_s, T::m7, A::anstellen, u"hourly"_s},
         HourlyPricing{95, 0.35}},
        {"hourly without a toll",
         {u"99999"_s, {}, {}, T::m7, A::anstellen, u"no-toll"_s},
         HourlyPricing{80, 0}},
        {"a vehicle without truck class",
         {u"99999"_s, {}, {}, T::m7, A::anstellen, u"no-class"_s},
         NoPricing{}},
        {"a vehicle the list does not hold",
         {u"99999"_s, {}, {}, T::m7, A::anstellen, u"gone"_s},
         NoPricing{}},
        {"roll-off swap: the collect-and-swap price and its toll",
         {u"06112"_s, u"Halle"_s, {}, T::c15, A::tauschen},
         priced(u"rolloff"_s, 150, 6.5)},
        {"roll-off set-down",
         {u"06112"_s, u"Halle"_s, {}, T::c33, A::anstellen},
         priced(u"rolloff"_s, 180, 8)},
        {"a skip at a roll-off-only place costs 0",
         {u"06112"_s, u"Halle"_s, {}, T::m3, A::abholen},
         priced(u"rolloff"_s, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole preview, including the place it holds, so a correct price taken from
        // the wrong place fails as well.
        EXPECT_EQ(bookingPricePreview(c.input, places, vehicles), c.expected);
    }
    // Price plus toll: 150 + 6.5.
    EXPECT_DOUBLE_EQ(LocationPricing(at(u"rolloff"_s), 150, 6.5).total(), 156.5);
}

TEST(BookingPreviewTest, TourLinesFollowToursAndStops)
{
    const auto stop = [](std::optional<QString> site, TourStepAction action, bool completed) {
        TourStepModel s;
        s.siteName = std::move(site);
        s.action = action;
        s.completed = completed;
        return s;
    };
    TourModel first;
    // The second stop has no site name and the third an empty one; both must show "Baustelle".
    first.steps = {stop(u"Nord"_s, TourStepAction::containerBringen, true),
                   stop(std::nullopt, TourStepAction::containerHolen, false)};
    TourModel second;
    second.steps = {stop(u""_s, TourStepAction::containerBringen, false)};
    // Lines follow the order of the tours and, within a tour, of its stops: 2 + 1 = 3 lines, with
    // no mark where the second tour begins. The leading flag is the stop's `completed`.
    const QList<TourPreviewLine> expected{
        {true, TourStepAction::containerBringen, u"Nord — Container bringen"_s},
        {false, TourStepAction::containerHolen, u"Baustelle — Container holen"_s},
        {false, TourStepAction::containerBringen, u"Baustelle — Container bringen"_s},
    };
    EXPECT_EQ(tourPreviewLines({first, second}), expected);
    EXPECT_TRUE(tourPreviewLines({}).isEmpty());
}
