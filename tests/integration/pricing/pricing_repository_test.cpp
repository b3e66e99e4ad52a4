/*
 * Runs a PricingRepository against the shared test server, signed in as a dispatcher. The caching
 * tests send its requests through a recording proxy and count the list reads, so a cache hit shows
 * as a count that stays put. The lookup and write tests connect without the proxy and check only
 * what the repository returns. Some records are created on the server directly, which the
 * repository does not notice and which therefore leaves its cache alone. Other tests may use the
 * same server, so the data carries unique names or postal codes.
 */
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// A repository whose requests pass a recording proxy, so that the test sees each fetch.
struct Recorded {
    // The order of these members matters: the client is built from the proxy's address and the
    // repository from the client, and destruction runs the other way round.
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
    SignedInClient client{u"dispatcher"_s, TestServer::shared(), proxy.url()};
    PricingRepository repository{*client};

    // Full-list reads of the collection so far.
    int reads(const QString &collection) const
    {
        int count = 0;
        // The question mark limits the count to list requests, since a single record is addressed
        // as records/ followed by its id. Each matching GET counts, so an expected 1 also means
        // that the list arrived in one request.
        const QByteArray path = "/api/collections/" + collection.toUtf8() + "/records?";
        for (const auto &request : proxy.requests())
            if (request.method == "GET" && request.path.startsWith(path))
                ++count;
        return count;
    }
};

} // namespace

// The count runs on through the whole test: 1 after three calls, 2 after the write, 3 after
// clearCache, and still 3 after the failed delete.
TEST(PricingRepositoryTest, ListsAreCachedUntilAnyWriteOrClear)
{
    Recorded r;
    const auto first = await(r.repository.getTruckConfigurations());
    const auto second = await(r.repository.getTruckConfigurations());
    EXPECT_EQ(first, second);
    // every later caller gets the whole list too, not what an earlier one left of it
    EXPECT_EQ(await(r.repository.getTruckConfigurations()), first);
    EXPECT_EQ(r.reads(u"truck_configurations"_s), 1);

    // a write on another collection clears this cache too
    const auto created = await(
        r.repository.createBulkGoodsPrice(bulkGoodsPriceFormBody({.name = unique(u"Cache"_s), .price = 1})));
    await(r.repository.getTruckConfigurations());
    EXPECT_EQ(r.reads(u"truck_configurations"_s), 2);

    r.repository.clearCache();
    await(r.repository.getTruckConfigurations());
    EXPECT_EQ(r.reads(u"truck_configurations"_s), 3);

    // a failed write leaves the caches as they were
    EXPECT_ANY_THROW(await(r.repository.deleteTruckConfiguration(u"missing0000000x"_s)));
    await(r.repository.getTruckConfigurations());
    EXPECT_EQ(r.reads(u"truck_configurations"_s), 3);

    // The server outlives this test, so the price made above is removed again.
    await(r.repository.deleteBulkGoodsPrice(created.id));
}

TEST(PricingRepositoryTest, AClearDuringAFetchKeepsNothingOfThatFetch)
{
    Recorded r;
    auto running = r.repository.getLocationPrices(); // sent, not yet answered
    r.repository.clearCache();
    const QString city = unique(u"Nachher"_s);
    // Created past the repository, so the clearCache above stays the only reason to drop the
    // running fetch.
    const QString place = idOf(TestServer::shared().createRecord(
        u"location_prices"_s,
        locationPriceFormBody({.cityName = city, .postalCode = unique(u"P"_s), .muldeAnstellen = 90})));
    // The older fetch must finish before the next call, or it would have no chance to store its
    // list. Its result is not checked, because it may or may not contain the new place.
    await(std::move(running));

    const auto fresh = await(r.repository.getLocationPrices());
    // One read is the overtaken fetch, the other the fresh one. A count of 1 would mean that the
    // older list had been kept.
    EXPECT_EQ(r.reads(u"location_prices"_s), 2);
    EXPECT_TRUE(
        std::any_of(fresh.begin(), fresh.end(), [&](const auto &model) { return model.cityName == city; }));
    // and that fresh list is the one kept
    await(r.repository.getLocationPrices());
    EXPECT_EQ(r.reads(u"location_prices"_s), 2);
    TestServer::shared().admin("DELETE", u"/api/collections/location_prices/records/"_s + place);
}

TEST(PricingRepositoryTest, FindsPlacesOnTheServerList)
{
    SignedInClient client(u"dispatcher"_s);
    PricingRepository repository(*client);
    const QString code = unique(u"P"_s);
    const auto add = [&](const QString &city, const QString &ortsteil, double mulde) {
        return idOf(TestServer::shared().createRecord(
            u"location_prices"_s,
            locationPriceFormBody(
                {.cityName = city, .postalCode = code, .ortsteil = ortsteil, .muldeAnstellen = mulde})));
    };
    // Both places share one postal code, so the code alone cannot tell them apart; they differ in
    // city, Ortsteil and base price.
    const QString aachen = add(u"Aachen"_s, {}, 0);
    const QString muenchen = add(u"München"_s, u"Schwabing"_s, 120);

    // The capital Ü needs case folding beyond ASCII, and leaving out the Ortsteil must not rule
    // out a place that has one.
    auto found = await(repository.findLocation(u"MÜNCHEN"_s, code, std::nullopt));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, muenchen);
    // The city fits neither place, so the hit has to come from the other two arguments, both given
    // with a stray space.
    found = await(repository.findLocation(u"Irgendwo"_s, u" "_s + code, u"SCHWABING "_s));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, muenchen);
    // Aachen comes first but has no base price
    found = await(repository.findByPostalCode(code));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, muenchen);
    // A matching city is returned even with a base price of 0, unlike in the search by postal code
    // alone.
    found = await(repository.findLocation(u"aachen"_s, code));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, aachen);
    EXPECT_FALSE(await(repository.findByPostalCode(code + u"x"_s)));

    EXPECT_FALSE(await(repository.getTruckConfigurationById(QString())));
}

TEST(PricingRepositoryTest, WritesSendTheBodyAndAnswerTheStoredRecord)
{
    SignedInClient client(u"dispatcher"_s);
    PricingRepository repository(*client);
    const QString name = unique(u"LKW"_s);
    const auto created =
        await(repository.createTruckConfiguration(truckConfigurationFormBody({.name = name,
                                                                              .identifier = u"3AX"_s,
                                                                              .hourlyRate = 85.5,
                                                                              .totalWeightTons = 26,
                                                                              .mautPerKm = 0.35})));
    EXPECT_EQ(created.name, name);
    // Only the display rounds, 85.5 to 86; the rate itself is still 85.5 after the update below.
    EXPECT_EQ(created.rateDisplay(), u"86 €/Std."_s);
    EXPECT_EQ(created.payloadTons, 0);

    const auto byId = await(repository.getTruckConfigurationById(created.id));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->id, created.id);

    const auto updated =
        await(repository.updateTruckConfiguration(created.id, {{u"maut_per_km"_s, 0.1 + 0.2}}));
    // The sum is 0.30000000000000004 as a double, and the comparison is exact, so any rounding on
    // the way to the server and back would fail here.
    EXPECT_EQ(updated.mautPerKm, 0.1 + 0.2);
    EXPECT_EQ(updated.hourlyRate, 85.5);

    await(repository.deleteTruckConfiguration(created.id));
    // A missing record is an empty result here, not an exception.
    EXPECT_FALSE(await(repository.getTruckConfigurationById(created.id)));
}
