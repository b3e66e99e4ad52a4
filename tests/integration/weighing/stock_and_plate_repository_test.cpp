/*
 * Checks the stock list and the number plates on the shared server, signed in as a worker. For the
 * stock, movements are written in two shapes, with a quantity and unit or with tonnes alone, and
 * the aggregated rows must add up both. For the plates, client and site must come back expanded
 * from create as well as from the list. Unique suffixes keep the sums and lists apart from what
 * other tests stored.
 */
#include "core/pocketbase/client_exception.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The rows of these materials, in the order the repository gave them.
QList<InventoryItem> rowsOf(const QList<InventoryItem> &rows, const QStringList &materials)
{
    // Names are compared exactly, so Kies and kies stay two materials, and the order is kept
    // because the test checks the sorting.
    QList<InventoryItem> mine;
    for (const auto &row : rows)
        if (materials.contains(row.materialName))
            mine.append(row);
    return mine;
}

} // namespace

TEST(InventoryRepositoryTest, StockIsSummedPerMaterialAndUnitFromEveryMovement)
{
    SignedInClient worker(u"worker"_s);
    InventoryRepository repository(*worker);
    // Stock is summed by material name, so a name shared with another test would change the
    // totals. The suffix gives this test materials of its own.
    const QString suffix = unique(u" "_s);
    const QString sand = u"Sand"_s + suffix;
    const QString kies = u"Kies"_s + suffix;
    const QString kiesLower = u"kies"_s + suffix;

    // movements as a weighing writes them (quantity and unit) and as the stock tab writes them (tonnes only)
    auto &server = TestServer::shared();
    using enum InventoryTransactionType;
    // Sand gets 12.5 t and -2.25 t, plus 4 m³ that carry no tonnes. The lower-case kies gets a
    // withdrawal alone, without quantity or unit.
    const QList<InventoryTransactionValues> movements{
        {.materialName = sand,
         .quantityTons = 12.5,
         .transactionType = manualAdd,
         .quantity = 12.5,
         .quantityUnit = u"t"_s},
        {.materialName = sand,
         .quantityTons = -2.25,
         .transactionType = manualSubtract,
         .quantity = -2.25,
         .quantityUnit = u"t"_s},
        {.materialName = sand,
         .quantityTons = 0,
         .transactionType = manualAdd,
         .quantity = 4,
         .quantityUnit = u"m³"_s},
        {.materialName = kiesLower, .quantityTons = -3, .transactionType = manualSubtract},
    };
    for (const auto &movement : movements)
        server.createRecord(u"inventory_transactions"_s, inventoryTransactionBody(movement));

    // the stock tab's own movements go through the repository
    const auto manual = await(repository.create(inventoryTransactionBody(
        {.materialName = sand, .quantityTons = 1, .transactionType = manualAdd, .notes = u"Nachgezählt"_s})));
    EXPECT_EQ(manual.id.size(), 15);
    EXPECT_EQ(manual.materialName, sand);
    EXPECT_EQ(manual.quantityTons, 1);
    EXPECT_EQ(manual.transactionType, InventoryTransactionType::manualAdd);
    EXPECT_EQ(manual.notes, u"Nachgezählt"_s);
    // A movement written with tonnes alone has no quantity, yet its unit reads as t. That default
    // lets it join the tonne row of the same material.
    EXPECT_EQ(manual.quantity, std::nullopt);
    EXPECT_EQ(manual.quantityUnit, u"t"_s);
    await(repository.create(
        inventoryTransactionBody({.materialName = kies, .quantityTons = 7, .transactionType = manualAdd})));

    const auto all = await(repository.getAll());
    // Newest first. The comparison is strict, so movements created at the same instant do not
    // count as out of order.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto &a, const auto &b) { return a.created > b.created; }));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto &m) { return m.id == manual.id; }));

    const auto rows = rowsOf(await(repository.getAggregatedInventory()), {sand, kies, kiesLower});
    // Four rows from three names: one each for Kies and kies and two for Sand, whose tonnes and
    // cubic metres are not added together.
    ASSERT_EQ(rows.size(), 4);
    // by name with upper case first; one material in two units gives two rows
    EXPECT_EQ(rows[0].materialName, kies);
    EXPECT_DOUBLE_EQ(rows[0].quantity, 7);
    EXPECT_EQ(rows[0].unit, u"t"_s);
    EXPECT_EQ(rows[1].materialName, sand);
    EXPECT_EQ(rows[2].materialName, sand);
    // The order of two rows with the same name is left open here, so they are told apart by unit.
    const auto &tonnes = rows[1].unit == u"t"_s ? rows[1] : rows[2];
    const auto &cubic = rows[1].unit == u"t"_s ? rows[2] : rows[1];
    // 12.5 - 2.25 + 1 = 11.25; the last tonne is the manual movement without a quantity. The 4 m³
    // appear in the other row.
    EXPECT_DOUBLE_EQ(tonnes.quantity, 11.25);
    EXPECT_EQ(cubic.unit, u"m³"_s);
    EXPECT_DOUBLE_EQ(cubic.quantity, 4);
    EXPECT_EQ(rows[3].materialName, kiesLower);
    // Withdrawals without any intake give a negative stock, which is shown and not cut off at
    // zero.
    EXPECT_DOUBLE_EQ(rows[3].quantity, -3);
}

TEST(InventoryRepositoryTest, RefusedWritesReachTheCallerAsTheServerSentThem)
{
    SignedInClient worker(u"worker"_s);
    InventoryRepository repository(*worker);
    try {
        await(repository.create(inventoryTransactionBody(
            {.materialName = unique(u"Fehl"_s), .bulkGoodsPrice = u"missing00000000"_s, .quantityTons = 1})));
        // Reached when create does not throw. Without it a stored movement would let the test pass
        // silently.
        FAIL() << "a movement of an unknown price was stored";
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400);
    }
}

TEST(NumberPlateRepositoryTest, PlatesComeInPlateOrderWithTheirClientAndSite)
{
    auto &server = TestServer::shared();
    SignedInClient worker(u"worker"_s);
    NumberPlateRepository repository(*worker);
    ClientFormValues client;
    client.name = u"Erika"_s;
    client.companyName = u"Erdbau GmbH"_s;
    client.isCompany = true;
    const QString clientId = idOf(server.createRecord(u"clients"_s, clientFormBody(client)));
    ConstructionSiteInput site;
    site.nickname = u"Halle 3"_s;
    site.clientId = clientId;
    const QString siteId =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));
    // Used as the end of both plates, so that the list can be filtered by it. Upper case and no
    // underscores make it look like part of a plate.
    const QString key = unique().toUpper().remove(u'_');

    // the later plate in plate order is written first
    const auto known = await(repository.create(
        numberPlateBody({.numberPlate = u"ZZ-"_s + key, .client = clientId, .constructionSite = siteId})));
    EXPECT_EQ(known.client, clientId);
    // An assertion and not an expectation, because the next line dereferences it.
    ASSERT_TRUE(known.expandedClient);
    // For a company the display name is the company's, not the contact's name Erika that is also
    // set.
    EXPECT_EQ(known.expandedClient->displayName(), u"Erdbau GmbH"_s);
    ASSERT_TRUE(known.expandedConstructionSite);
    EXPECT_EQ(known.expandedConstructionSite->nickname, u"Halle 3"_s);

    const auto bare = await(repository.create(numberPlateBody({.numberPlate = u"AA-"_s + key})));
    EXPECT_EQ(bare.client, std::nullopt);
    EXPECT_EQ(bare.expandedClient, std::nullopt);
    EXPECT_EQ(bare.constructionSite, std::nullopt);

    QList<NumberPlateModel> mine;
    for (const auto &plate : await(repository.getAll()))
        if (plate.numberPlate.endsWith(key))
            mine.append(plate);
    ASSERT_EQ(mine.size(), 2);
    // Whole models are compared, so the list must expand client and site just as create did. AA
    // comes first although it was written second.
    EXPECT_EQ(mine[0], bare);
    EXPECT_EQ(mine[1], known);
}
