/*
 * Feeds small JSON records to the weighing, receipt, stock movement and number plate models and
 * checks what they read, show and write back. A literal is parsed by object(), wrapped in
 * pb::RecordModel where a whole record is needed, and handed to fromRecord; the result is compared
 * by field, by display text or by its toJson map. Empty or wrongly typed values often read as
 * unset instead of failing, but a price snapshot with a quantity and broken fields throws. The
 * last test skips JSON and sums hand-built movements into stock rows.
 */
#include "features/weighing/data/models/inventory_transaction_model.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/models/weighing_receipt_snapshot.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "support/time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A literal that does not parse to an object fails the test but does not stop it: the caller goes
// on with an empty object, so later failures in the same test may only follow from this one.
QJsonObject object(const QByteArray &json)
{
    const auto document = QJsonDocument::fromJson(json);
    EXPECT_TRUE(document.isObject()) << json.constData();
    return document.object();
}

// Takes the same entry point as a stored record, so the defaults and the type errors of fromRecord
// are part of what is tested; a JsonTypeError passes through to the caller.
WeighingRecordModel weighing(const QByteArray &json)
{
    return WeighingRecordModel::fromRecord(pb::RecordModel(object(json)));
}

InventoryTransactionModel movement(const QByteArray &json)
{
    return InventoryTransactionModel::fromRecord(pb::RecordModel(object(json)));
}

} // namespace

TEST(WeighingRecordModelTest, SecondWeightAndNetAreReadOnlyAboveZero)
{
    // X stands for the key, so each row runs twice: once as weight_out and once as net_weight. The
    // stored part begins with a comma because it is appended after another key, and the empty row
    // means the key is missing altogether.
    const struct {
        QByteArray stored;
        std::optional<double> read;
        const char *shown;
    } cases[] = {
        {"", std::nullopt, "-"},
        {R"(,"X":0)", std::nullopt, "-"},
        {R"(,"X":-3.5)", std::nullopt, "-"},
        {R"(,"X":null)", std::nullopt, "-"},
        {R"(,"X":"abc")", std::nullopt, "-"},
        {R"(,"X":0.001)", 0.001, "0.001 t"},
        {R"(,"X":12.34)", 12.34, "12.340 t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        // The first row gives {"id":"a"}, the last one {"id":"a","weight_out":12.34} once X is
        // replaced.
        QByteArray out = "{\"id\":\"a\"" + c.stored + "}";
        out.replace("\"X\"", "\"weight_out\"");
        const auto outRead = weighing(out);
        EXPECT_EQ(outRead.weightOut, c.read);
        EXPECT_EQ(outRead.weightOutDisplay(), QString::fromUtf8(c.shown));
        // A second weight alone does not produce a net weight; the model does not work one out
        // while reading.
        EXPECT_EQ(outRead.netWeight, std::nullopt);

        // the net weight follows its own stored value, not the second weight
        QByteArray net = "{\"id\":\"a\",\"weight_out\":20" + c.stored + "}";
        net.replace("\"X\"", "\"net_weight\"");
        const auto netRead = weighing(net);
        EXPECT_EQ(netRead.netWeight, c.read);
        EXPECT_EQ(netRead.netWeightDisplay(), QString::fromUtf8(c.shown));
        // The second weight stays at 20 through all rows, which shows that an unusable net weight
        // does not drag it down to a dash.
        EXPECT_EQ(netRead.weightOutDisplay(), u"20.000 t"_s);
    }
    // the first weight has no such rule: missing is 0
    EXPECT_EQ(weighing("{}").weightInDisplay(), u"0.000 t"_s);
    EXPECT_EQ(weighing(R"({"weight_in":24.56})").weightInDisplay(), u"24.560 t"_s);
}

TEST(WeighingRecordModelTest, DirectionAndStatusTexts)
{
    // Empty text and a missing key leave the direction open, but any other unknown text counts as
    // intake. The comparison is exact, so "Sale" with a capital is read as intake, not as a sale.
    const struct {
        const char *direction;
        std::optional<WeighingDirection> read;
    } directions[] = {
        {"", std::nullopt},
        {"intake", WeighingDirection::intake},
        {"sale", WeighingDirection::sale},
        {"Sale", WeighingDirection::intake},
        {"verkauf", WeighingDirection::intake},
    };
    // The wrapped QByteArray makes + join the texts; a literal and a char pointer cannot be added.
    for (const auto &c : directions)
        EXPECT_EQ(weighing("{\"direction\":\"" + QByteArray(c.direction) + "\"}").direction, c.read)
            << c.direction;
    EXPECT_EQ(weighing("{}").direction, std::nullopt);

    // Unlike the direction, the status has no unset state: empty or unknown text such as
    // "storniert" reads as weighed in, the open state.
    const struct {
        const char *status;
        WeighingStatus read;
    } statuses[] = {
        {"weighed_in", WeighingStatus::weighedIn}, {"completed", WeighingStatus::completed},
        {"invoiced", WeighingStatus::invoiced},    {"cancelled", WeighingStatus::cancelled},
        {"weighedIn", WeighingStatus::weighedIn},  {"", WeighingStatus::weighedIn},
        {"storniert", WeighingStatus::weighedIn},
    };
    for (const auto &c : statuses)
        EXPECT_EQ(weighing("{\"status\":\"" + QByteArray(c.status) + "\"}").status, c.read) << c.status;
}

TEST(WeighingRecordModelTest, PriceSnapshotOnlyFromAnObjectWithQuantity)
{
    // The snapshot uses camel case keys, unlike the record around it, and its null description
    // reads as unset.
    const auto line = weighing(R"({"price_snapshot":{"name":"Sand","description":null,"quantity":8.4,
        "unitName":"t","unitPriceNet":12.5,"taxRate":7}})");
    ASSERT_TRUE(line.priceSnapshot);
    EXPECT_EQ(*line.priceSnapshot, (LineItemModel{u"Sand"_s, std::nullopt, 8.4, u"t"_s, 12.5, 7}));

    // The quantity decides whether there is a snapshot: an object with name, unit and price but no
    // quantity still reads as none. JSON kept inside a string is not unpacked either.
    for (const QByteArray stored :
         {"null", "\"\"", "{}", R"({"name":"Sand","unitName":"t","unitPriceNet":1})", R"("{\"quantity\":1}")",
          "[]"})
        EXPECT_EQ(weighing("{\"price_snapshot\":" + stored + "}").priceSnapshot, std::nullopt)
            << stored.constData();

    // a snapshot that claims a quantity but is no line is a broken record, not a missing price
    EXPECT_THROW(weighing(R"({"price_snapshot":{"quantity":1,"name":5,"unitName":"t","unitPriceNet":1}})"),
                 JsonTypeError);
    // A quantity given as text is not converted: "1" throws where the number 1 would be read.
    EXPECT_THROW(
        weighing(R"({"price_snapshot":{"quantity":"1","name":"a","unitName":"t","unitPriceNet":1}})"),
        JsonTypeError);
}

TEST(WeighingRecordModelTest, OrderAndReceiptNumbers)
{
    // The order number is built from the session when there is one and from the record's own id
    // otherwise, so records of one session share it. The receipt number prefers a non-empty stored
    // number and falls back to the record's id, never to the session: with session sess9x the
    // record abc123 gives A-SESS9X and WS-ABC123.
    const struct {
        QByteArray json;
        const char *order;
        const char *receipt;
    } cases[] = {
        {R"({"id":"abc123"})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","weighing_session":""})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","weighing_session":"sess9x"})", "A-SESS9X", "WS-ABC123"},
        {R"({"id":"abc123","receipt_snapshot":{}})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","receipt_snapshot":{"receipt_number":""}})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","receipt_snapshot":{"receipt_number":null}})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","receipt_snapshot":"WS-9"})", "A-ABC123", "WS-ABC123"},
        {R"({"id":"abc123","receipt_snapshot":{"receipt_number":"WS-2024-0007"}})", "A-ABC123",
         "WS-2024-0007"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json.constData());
        const auto model = weighing(c.json);
        EXPECT_EQ(model.orderNumber(), QString::fromUtf8(c.order));
        EXPECT_EQ(model.receiptNumber(), QString::fromUtf8(c.receipt));
    }
    // A receipt stored as plain text is dropped on reading, not kept as an empty receipt.
    EXPECT_EQ(weighing(R"({"receipt_snapshot":"x"})").receiptSnapshot, std::nullopt);
}

// Reading keeps an empty receipt number as present, while receiptNumber() of a record skips it and
// builds one from the id. Changing the reading here would blur the difference between an empty
// number and none.
TEST(WeighingReceiptSnapshotTest, ReadsOnlyValuesOfTheirTypeAndKeepsEmptyNumbers)
{
    // Rows name only the fields they expect; the others stay at their defaults, so comparing the
    // whole snapshot also catches a value that was read by mistake.
    const struct {
        const char *name;
        QByteArray stored;
        WeighingReceiptSnapshot read;
    } cases[] = {
        {"nothing stored", "{}", {}},
        {"every value",
         R"({"receipt_number":"WS-A1","payment_status":"unbilled","client_email":"k@x.de",
             "created_at":"2026-03-29T08:00:00Z","record_ids":["a1","b2"]})",
         {u"WS-A1"_s, u"unbilled"_s, u"k@x.de"_s, u"2026-03-29T08:00:00Z"_s, {u"a1"_s, u"b2"_s}}},
        {"an empty number is still the stored one", R"({"receipt_number":""})", {.receiptNumber = QString()}},
        {"values of another type are none",
         R"({"receipt_number":7,"client_email":null,"created_at":false,"record_ids":"a1"})",
         {}},
        {"only non-empty string ids", R"({"record_ids":["",3,"c3",null]})", {.recordIds = {u"c3"_s}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WeighingReceiptSnapshot::fromJson(object(c.stored)), c.read) << c.name;
}

// The two sources differ on an empty object: for a record it is a receipt, for a delivery note it
// is not.
TEST(WeighingReceiptSnapshotTest, ARecordAndADeliveryNoteWithoutReceiptHaveNone)
{
    EXPECT_EQ(weighing("{}").receipt(), std::nullopt);
    EXPECT_TRUE(weighing(R"({"receipt_snapshot":{}})").receipt().has_value())
        << "a record's empty receipt is still its receipt";
    OfferModel note;
    EXPECT_EQ(receiptOf(note), std::nullopt);
    note.weighingCheckout = QJsonObject{};
    EXPECT_EQ(receiptOf(note), std::nullopt) << "an empty checkout is no receipt to send";
    note.weighingCheckout = object(R"({"payment_status":"paid"})");
    // Stops the test here if there is no receipt, since the next line dereferences it.
    ASSERT_TRUE(receiptOf(note));
    EXPECT_FALSE(receiptOf(note)->awaitsBilling());
}

// The print shows texts as they are stored, a number or a flag as its text and anything else as
// nothing; a weighing shows its quantity or its weights, and only cash its amounts.
TEST(WeighingReceiptPrintTest, ReadsWhatThePrintShows)
{
    // The cases store this instant both with a space and with a T between date and time; both
    // forms must give 13:40 UTC.
    const QDateTime created(QDate(2025, 2, 3), QTime(13, 40), Qt::UTC);
    // In the second case 7, true and 2.5 become text, while null and the array give nothing. Cash
    // received without the cash method is dropped. In the last case the first weighing has a
    // quantity of 4 but is not in quantity mode, so its weights are read and the 4 is ignored; the
    // second is in that mode and shows 2 m³.
    const struct {
        const char *name;
        QByteArray stored;
        WeighingReceiptPrint read;
    } cases[] = {
        {"the least a print needs",
         R"({"created_at":"2025-02-03 13:40:00.000Z","records":[]})",
         {.created = created}},
        {"texts of other types",
         R"({"created_at":"2025-02-03T13:40:00Z","records":[],"receipt_number":7,"number_plate":true,
             "client_name":null,"client_address":["Ring"],"order_number":2.5,"payment_status":"unbilled",
             "payment_method":"card"})",
         {.receiptNumber = u"7"_s,
          .created = created,
          .numberPlate = u"true"_s,
          .orderNumber = u"2.5"_s,
          .awaitsBilling = true,
          .paymentMethod = u"card"_s}},
        {"an empty order is shown; amounts only for cash",
         R"({"created_at":"2025-02-03T13:40:00Z","records":[],"order_number":"","cash_received":5})",
         {.created = created, .orderNumber = QString()}},
        {"cash with its amounts",
         R"({"created_at":"2025-02-03T13:40:00Z","records":[],"payment_method":"cash","cash_received":50,
             "change":1.5})",
         {.created = created, .paymentMethod = u"cash"_s, .cashReceived = 50, .change = 1.5}},
        {"a weighed and a booked weighing",
         R"({"created_at":"2025-02-03T13:40:00Z","records":[{"material_name":"Bauschutt","direction":"intake",
             "weight_in":32.48,"weight_in_time":"2025-02-03 13:07:00.000Z","weight_out":14.2,
             "weight_out_time":"2025-02-03T13:31:00Z","net_weight":18.28,"notes":"Plane","quantity":4},
             {"material_name":"Mulch","measurement_mode":"quantity","quantity":2,"quantity_unit":"m³",
             "eak_number":7,"construction_site":"Ring"}]})",
         {.created = created,
          .weighings = {{.materialName = u"Bauschutt"_s,
                         .intake = true,
                         .weightIn = 32.48,
                         .weightInTime = QDateTime(QDate(2025, 2, 3), QTime(13, 7), Qt::UTC),
                         .weightOut = 14.2,
                         .weightOutTime = QDateTime(QDate(2025, 2, 3), QTime(13, 31), Qt::UTC),
                         .netWeight = 18.28,
                         .notes = u"Plane"_s},
                        {.materialName = u"Mulch"_s,
                         .eakNumber = u"7"_s,
                         .constructionSite = u"Ring"_s,
                         .quantity = 2,
                         .quantityUnit = u"m³"_s}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WeighingReceiptPrint::fromJson(object(c.stored)), c.read) << c.name;
}

TEST(WeighingRecordModelTest, WeighInTimeIsNoneWithoutAReadableTime)
{
    // Display texts use the local zone, so it is fixed for as long as this object lives. In May
    // Berlin is two hours ahead of UTC, so 22:30 on the 1st shows as 00:30 on the 2nd; in January
    // it is one hour, so 07:05 shows as 08:05.
    const testsupport::ScopedTimeZone berlin("Europe/Berlin");
    const struct {
        QByteArray stored;
        bool present;
        const char *shown;
    } cases[] = {
        {"", false, "-"},
        {R"(,"weight_in_time":"")", false, "-"},
        {R"(,"weight_in_time":"  ")", false, "-"},
        {R"(,"weight_in_time":"gestern")", false, "-"},
        {R"(,"weight_in_time":null)", false, "-"},
        // stored in UTC, shown in local time
        {R"(,"weight_in_time":"2024-05-01 22:30:00.000Z")", true, "02.05.2024 00:30"},
        {R"(,"weight_in_time":"2024-01-15T07:05:00Z")", true, "15.01.2024 08:05"},
    };
    // Presence and text are checked together: unreadable text such as "gestern" must give no time
    // at all, not an invalid one that happens to print as a dash.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.constData());
        const auto model = weighing("{\"id\":\"a\"" + c.stored + "}");
        EXPECT_EQ(model.weightInTime.has_value(), c.present);
        EXPECT_EQ(model.weightInTimeDisplay(), QString::fromUtf8(c.shown));
    }
    // The second weighing's time follows the same rule: it is read as UTC, and empty text gives
    // none.
    const auto out = weighing(R"({"weight_out_time":"2024-05-01 10:00:00.000Z"})");
    ASSERT_TRUE(out.weightOutTime);
    EXPECT_EQ(*out.weightOutTime, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(weighing(R"({"weight_out_time":""})").weightOutTime, std::nullopt);
}

TEST(WeighingRecordModelTest, ExpandedRecordsAndTheClientShown)
{
    // Without an expansion only the ids are known. The client then shows as a dash, not as its raw
    // id.
    const auto bare = weighing(R"({"client":"c1","construction_site":"s1","material":"m1"})");
    EXPECT_EQ(bare.client, u"c1"_s);
    EXPECT_EQ(bare.expandedClient, std::nullopt);
    EXPECT_EQ(bare.expandedConstructionSite, std::nullopt);
    EXPECT_EQ(bare.expandedMaterial, std::nullopt);
    EXPECT_EQ(bare.clientDisplay(), u"-"_s);

    // Relations and optional texts turn empty strings into unset, so later code needs to test for
    // one kind of missing only. The free site text is a plain string and stays empty when its key
    // is absent.
    const auto empty = weighing(R"({"client":"","construction_site":"","material":"","material_name":"",
        "offer":"","weighing_session":"","notes":""})");
    for (const auto &field : {empty.client, empty.constructionSite, empty.material, empty.materialName,
                              empty.offer, empty.weighingSession, empty.notes})
        EXPECT_EQ(field, std::nullopt);
    EXPECT_EQ(empty.constructionSiteText, QString());

    // an expansion may come as an object or as a list of one
    const auto full = weighing(R"({"client":"c1","construction_site":"s1","material":"m1","expand":{
        "client":{"id":"c1","name":"Max Muster","company_name":"Muster Bau GmbH","is_company":true},
        "construction_site":[{"id":"s1","nickname":"Halle 3","client":"c1"}],
        "material":{"id":"m1","name":"Bauschutt","unit":"t","price":12.5}}})");
    // All three are dereferenced below, so the test ends here if one is missing.
    ASSERT_TRUE(full.expandedClient && full.expandedConstructionSite && full.expandedMaterial);
    // For a client marked as a company the company name wins over the person's name.
    EXPECT_EQ(full.clientDisplay(), u"Muster Bau GmbH"_s);
    EXPECT_EQ(full.expandedConstructionSite->nickname, u"Halle 3"_s);
    EXPECT_EQ(full.expandedMaterial->price, 12.5);
}

TEST(WeighingRecordModelTest, MapFormHoldsTheWritableKeysOnly)
{
    // The record mixes set values, empty strings and keys the map must leave out, such as
    // revision, receipt_snapshot and plate_key.
    const auto model = weighing(R"({"id":"rec000000000001","number_plate":"B-AB 123","client":"c1",
        "construction_site":"","material":"m1","material_name":"Sand","weight_in":24.56,
        "weight_in_time":"2024-05-01 08:00:00.000Z","weight_out":12.34,"weight_out_time":"",
        "net_weight":12.22,"direction":"intake","status":"weighed_in","offer":"","weighing_session":"s1",
        "notes":"","price_snapshot":{"name":"Sand","description":null,"quantity":12.22,"unitName":"t",
        "unitPriceNet":10,"taxRate":19},"construction_site_text":"Hof","measurement_mode":"weight",
        "quantity":12.22,"quantity_unit":"t","receipt_snapshot":{"receipt_number":"WS-1"},"revision":4,
        "plate_key":"BAB123","weight_simulated":true,
        "created":"2024-05-01 08:00:00.000Z","updated":"2024-05-01 09:00:00.000Z"})");
    EXPECT_EQ(model.revision, 4);

    const QJsonObject json = model.toJson();
    // Empty strings come back as null, so writing the map clears those fields explicitly. Times
    // change from the stored form with a space to the one with a T, and the price snapshot keeps
    // its null description.
    const QJsonObject expected = object(R"({"number_plate":"B-AB 123","client":"c1","construction_site":null,
        "material":"m1","material_name":"Sand","weight_in":24.56,"weight_in_time":"2024-05-01T08:00:00.000Z",
        "weight_out":12.34,"weight_out_time":null,"net_weight":12.22,"direction":"intake",
        "status":"weighed_in","offer":null,"weighing_session":"s1","notes":null,
        "price_snapshot":{"name":"Sand","description":null,"quantity":12.22,"unitName":"t",
        "unitPriceNet":10,"taxRate":19},"construction_site_text":"Hof","measurement_mode":"weight",
        "quantity":12.22,"quantity_unit":"t"})");
    EXPECT_EQ(json, expected) << QJsonDocument(json).toJson().constData();

    // what the map holds reads back as the same values
    QJsonObject again = json;
    // Puts back the keys toJson leaves out, because the models are compared whole. plate_key and
    // weight_simulated are not restored, so equality does not depend on them.
    again.insert(u"id"_s, model.id);
    again.insert(u"revision"_s, 4);
    again.insert(u"receipt_snapshot"_s, QJsonObject{{u"receipt_number"_s, u"WS-1"_s}});
    again.insert(u"created"_s, u"2024-05-01 08:00:00.000Z"_s);
    again.insert(u"updated"_s, u"2024-05-01 09:00:00.000Z"_s);
    EXPECT_EQ(WeighingRecordModel::fromRecord(pb::RecordModel(again)), model);

    // an open record without weigh-in time, direction and snapshot writes them as null
    const QJsonObject open = weighing(R"({"status":"bogus","direction":"sale"})").toJson();
    EXPECT_EQ(open.value(u"weight_in_time"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(open.value(u"price_snapshot"_s), QJsonValue(QJsonValue::Null));
    // An unknown status is read as weighed in and written that way, so "bogus" does not survive a
    // round trip.
    EXPECT_EQ(open.value(u"status"_s), u"weighed_in"_s);
    EXPECT_EQ(open.value(u"direction"_s), u"sale"_s);
    // A direction that was never set is written as null, not as the intake used for unknown text.
    EXPECT_EQ(weighing("{}").toJson().value(u"direction"_s), QJsonValue(QJsonValue::Null));
}

TEST(WeighingRecordModelTest, QuantityRecords)
{
    EXPECT_TRUE(weighing(R"({"measurement_mode":"quantity"})").isQuantity());
    // The mode is matched exactly: "Quantity" with a capital is no quantity record, and neither is
    // an empty mode.
    for (const QByteArray mode : {"weight", "", "Quantity"})
        EXPECT_FALSE(weighing("{\"measurement_mode\":\"" + mode + "\"}").isQuantity()) << mode.constData();
    // Quantity and unit are read whatever the mode is; only isQuantity() looks at it. A missing
    // unit is empty here, whereas a stock movement falls back to t.
    const auto booked = weighing(R"({"quantity":4,"quantity_unit":"m³"})");
    EXPECT_EQ(booked.quantity, 4);
    EXPECT_EQ(booked.quantityUnit, u"m³"_s);
    EXPECT_EQ(weighing("{}").quantityUnit, QString());
}

TEST(InventoryTransactionModelTest, QuantityCountsOnlyWithItsUnit)
{
    // A quantity without a unit is discarded and the unit becomes t, which leaves quantity_tons as
    // the figure to sum. With a unit but no quantity the result is 0, not unset, so the last row
    // means 0 m³.
    const struct {
        QByteArray json;
        std::optional<double> quantity;
        const char *unit;
    } cases[] = {
        {R"({"quantity_tons":3})", std::nullopt, "t"},
        {R"({"quantity_tons":3,"quantity":5})", std::nullopt, "t"},
        {R"({"quantity_tons":3,"quantity":5,"quantity_unit":""})", std::nullopt, "t"},
        {R"({"quantity_tons":3,"quantity":5,"quantity_unit":"t"})", 5, "t"},
        {R"({"quantity_tons":0,"quantity":4,"quantity_unit":"m³"})", 4, "m³"},
        {R"({"quantity_tons":0,"quantity_unit":"m³"})", 0, "m³"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json.constData());
        const auto model = movement(c.json);
        EXPECT_EQ(model.quantity, c.quantity);
        EXPECT_EQ(model.quantityUnit, QString::fromUtf8(c.unit));
    }
}

TEST(InventoryTransactionModelTest, TypesAndMapForm)
{
    // Both spellings are read, with underscores and in camel case, but only the one with
    // underscores is written. Unknown or empty text becomes a manual addition.
    const struct {
        const char *stored;
        InventoryTransactionType read;
        const char *written;
    } cases[] = {
        {"weighing_intake", InventoryTransactionType::weighingIntake, "weighing_intake"},
        {"weighing_sale", InventoryTransactionType::weighingSale, "weighing_sale"},
        {"manual_add", InventoryTransactionType::manualAdd, "manual_add"},
        {"manual_subtract", InventoryTransactionType::manualSubtract, "manual_subtract"},
        {"manualSubtract", InventoryTransactionType::manualSubtract, "manual_subtract"},
        {"weighingSale", InventoryTransactionType::weighingSale, "weighing_sale"},
        {"", InventoryTransactionType::manualAdd, "manual_add"},
        {"Verkauf", InventoryTransactionType::manualAdd, "manual_add"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const auto model = movement("{\"transaction_type\":\"" + QByteArray(c.stored) + "\"}");
        EXPECT_EQ(model.transactionType, c.read);
        EXPECT_EQ(model.toJson().value(u"transaction_type"_s), QString::fromUtf8(c.written));
    }

    // The id, quantity and unit are missing from the map, although they were read. Reading that
    // map again would leave only the tonnes, here -8.4; the minus sign marks stock going out.
    const auto sale = movement(R"({"id":"rec000000000001","material_name":"Sand","bulk_goods_price":"p1",
        "quantity_tons":-8.4,"transaction_type":"weighing_sale","weighing_record":"rec000000000001",
        "notes":"","quantity":-8.4,"quantity_unit":"t"})");
    EXPECT_EQ(sale.toJson(), object(R"({"material_name":"Sand","bulk_goods_price":"p1","quantity_tons":-8.4,
        "transaction_type":"weighing_sale","weighing_record":"rec000000000001","notes":null})"));
    // An empty link to a weighing is written as null instead of being left out.
    EXPECT_EQ(
        movement(R"({"bulk_goods_price":"","weighing_record":""})").toJson().value(u"weighing_record"_s),
        QJsonValue(QJsonValue::Null));
}

TEST(NumberPlateModelTest, ReadsAndWritesOnlySetRelations)
{
    // The empty site reads as unset and its key is left out of the map, unlike the weighing
    // record, which writes null for it. The expanded client is for display and is not written.
    const auto plate =
        NumberPlateModel::fromRecord(pb::RecordModel(object(R"({"id":"p1","number_plate":"B-AB 123",
        "client":"c1","construction_site":"","expand":{"client":{"id":"c1","name":"Erika"}}})")));
    EXPECT_EQ(plate.client, u"c1"_s);
    EXPECT_EQ(plate.constructionSite, std::nullopt);
    ASSERT_TRUE(plate.expandedClient);
    EXPECT_EQ(plate.expandedClient->displayName(), u"Erika"_s);
    EXPECT_EQ(plate.expandedConstructionSite, std::nullopt);
    EXPECT_EQ(plate.toJson(), object(R"({"number_plate":"B-AB 123","client":"c1"})"));

    const auto bare = NumberPlateModel::fromRecord(pb::RecordModel(object(R"({"id":"p2"})")));
    // The plate text is not optional: it is written even when it is empty.
    EXPECT_EQ(bare.toJson(), object(R"({"number_plate":""})"));
    const auto both = NumberPlateModel::fromRecord(
        pb::RecordModel(object(R"({"number_plate":"X 1","client":"c1","construction_site":"s1"})")));
    EXPECT_EQ(both.toJson(), object(R"({"number_plate":"X 1","client":"c1","construction_site":"s1"})"));
}

TEST(InventoryAggregationTest, SumsPerMaterialAndUnit)
{
    // The defaults match what fromRecord gives for a movement without a unit: no quantity, and t
    // as the unit.
    const auto of = [](const QString &name, double tons, std::optional<double> quantity = std::nullopt,
                       const QString &unit = u"t"_s) {
        InventoryTransactionModel m;
        m.materialName = name;
        m.quantityTons = tons;
        m.quantity = quantity;
        m.quantityUnit = unit;
        return m;
    };
    // For Sand the third movement has no quantity, so its tonne counts: 12.5 - 2.25 + 1 = 11.25 t.
    // For Kies the 9 tonnes are ignored because 4 m³ is there, and the 2 t get a row of their own,
    // since amounts in different units cannot be added. A sum of 0 keeps its row, so a used-up
    // material does not vanish from the list.
    const struct {
        const char *what;
        QList<InventoryTransactionModel> movements;
        QList<InventoryItem> rows;
    } cases[] = {
        {"no movements", {}, {}},
        {"weighings in t and a manual movement without unit",
         {of(u"Sand"_s, 12.5, 12.5), of(u"Sand"_s, -2.25, -2.25), of(u"Sand"_s, 1)},
         {{u"Sand"_s, 11.25, u"t"_s}}},
        {"the quantity counts, not the tonnes, when it is there",
         {of(u"Kies"_s, 9, 4, u"m³"_s), of(u"Kies"_s, 2)},
         {{u"Kies"_s, 4, u"m³"_s}, {u"Kies"_s, 2, u"t"_s}}},
        {"names are compared with their case, upper case first",
         {of(u"kies"_s, 1), of(u"Kies"_s, 2), of(u"Beton"_s, 3)},
         {{u"Beton"_s, 3, u"t"_s}, {u"Kies"_s, 2, u"t"_s}, {u"kies"_s, 1, u"t"_s}}},
        {"sums of 0 and below stay",
         {of(u"Erde"_s, 2), of(u"Erde"_s, -2), of(u"Lehm"_s, -5)},
         {{u"Erde"_s, 0, u"t"_s}, {u"Lehm"_s, -5, u"t"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = aggregateInventory(c.movements);
        // Must come before the loop, which indexes both lists by the same position; a missing row
        // would otherwise be read past the end.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Rows are compared by position, so their order is part of the result.
            EXPECT_EQ(rows[i].materialName, c.rows[i].materialName);
            EXPECT_EQ(rows[i].unit, c.rows[i].unit);
            // Sums of decimals may differ in the last bits, so the quantities are compared with a
            // tiny tolerance.
            EXPECT_DOUBLE_EQ(rows[i].quantity, c.rows[i].quantity);
        }
    }
}
