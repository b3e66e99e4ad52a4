/*
 * Tests the rules that turn two truck weighings into a billed line. WeighingCalculation rounds
 * both weights to whole kilograms and derives net weight and direction; these decide which prices
 * are offered, whether a flat-rate tier replaces the chosen price, and what quantity the line
 * bills. WeighOutPreview runs the same chain on half-filled input and leaves parts empty where the
 * rules themselves would raise an error. Prices come from JSON where reading matters and from
 * small builders elsewhere.
 */
#include "features/weighing/domain/weigh_out_preview.h"
#include "features/weighing/domain/weighing_calculation.h"
#include "support/time_zone.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace
{

// These texts are compared character for character, so a change of wording in the program has to
// be repeated here. The tables below hold references to them.
const QString invalidWeight = u"Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben."_s;
const QString equalWeights = u"Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen."_s;
const QString aboveFlatRate =
    u"Die gewogene Menge überschreitet die Pauschale. Bitte den Tonnenpreis auswählen."_s;
const QString priceMismatch = u"Der Materialpreis passt nicht zur ermittelten Wiegung."_s;
const QString invalidQuantity = u"Bitte eine gültige Menge und einen gültigen Materialpreis eingeben."_s;

// Comparisons such as < or > with NaN are false, so a range check written as a test for bad values
// would let it through. That is why NaN gets its own cases beside infinity.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double endless = std::numeric_limits<double>::infinity();

// The message of the format error the call raises, or "" when it raises none.
template <class F> QString refusal(F &&call)
{
    // Catches the format error alone: any other exception leaves the helper and fails the test
    // instead of passing for a refusal.
    try {
        call();
    } catch (const WeighingFormatError &error) {
        return error.message();
    }
    return {};
}

// A price as the server stores it, read the way the program reads it.
BulkGoodsPriceModel price(const QByteArray &json)
{
    return BulkGoodsPriceModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}

// Direction and customer type keep the defaults of the model, which the tests below rely on to
// mean an intake from a business client.
BulkGoodsPriceModel tonnePrice(const QString &id, const QString &name, double amount = 10)
{
    BulkGoodsPriceModel p;
    p.id = id;
    p.name = name;
    p.unit = u"t"_s;
    p.price = amount;
    return p;
}

// No price group is set, so it is the company flag that makes this client a business customer.
ClientModel business()
{
    ClientModel client;
    client.id = u"c1"_s;
    client.isCompany = true;
    return client;
}

// Keeps the order, so the comparisons also check how the prices are sorted.
QStringList ids(const QList<BulkGoodsPriceModel> &prices)
{
    QStringList result;
    for (const auto &p : prices)
        result.append(p.id);
    return result;
}

// A price taken in from business clients under the unit, in a flat-rate group when given.
BulkGoodsPriceModel intakePrice(const QString &id, const QString &unit, const QString &group = {},
                                double limitKg = 0)
{
    // The id is part of the name, which makes each price a material of its own. With equal names,
    // prices of the same unit would count as one material and just the newest would be offered.
    auto p = tonnePrice(id, u"Grünschnitt "_s + id);
    p.unit = unit;
    p.flatRateGroup = group;
    p.flatRateLimitKg = limitKg;
    return p;
}

// An empty text stands for no price, matching the empty fields in the tables.
QString idOf(const std::optional<BulkGoodsPriceModel> &price)
{
    return price ? price->id : QString();
}

} // namespace

TEST(WeighingCalculationTest, TwoWeighingsGiveWholeKilogramsNetAndDirection)
{
    // Each weight is rounded before subtracting: 24.5605 t is 24,560.5 kg and becomes 24,561,
    // 12.3404 t becomes 12,340, so the net is 12,221 kg. Subtracting first would give 12,220. A
    // truck that leaves lighter has delivered (intake), one that leaves heavier has loaded (sale).
    const struct {
        double first, second;
        double expectedFirst, expectedSecond, net;
        WeighingDirection direction;
    } cases[] = {
        {24.5605, 12.3404, 24.561, 12.340, 12.221, WeighingDirection::intake},
        {12.3404, 24.5605, 12.340, 24.561, 12.221, WeighingDirection::sale},
        // no tolerance: one kilogram is a movement
        {10, 10.001, 10, 10.001, 0.001, WeighingDirection::sale},
        {10.001, 10, 10.001, 10, 0.001, WeighingDirection::intake},
        // halves away from zero: 0.5 kg is one kilogram, 1.5 kg two
        {0.0005, 0.0015, 0.001, 0.002, 0.001, WeighingDirection::sale},
        {1'000'000, 0.001, 1'000'000, 0.001, 999'999.999, WeighingDirection::intake},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " -> " << c.second);
        const WeighingCalculation calculation(c.first, c.second);
        // Thousandths have no exact binary form, hence the comparison that tolerates the last few
        // bits.
        EXPECT_DOUBLE_EQ(calculation.firstWeight(), c.expectedFirst);
        EXPECT_DOUBLE_EQ(calculation.secondWeight(), c.expectedSecond);
        EXPECT_DOUBLE_EQ(calculation.netWeight(), c.net);
        EXPECT_EQ(calculation.direction(), c.direction);
    }
}

TEST(WeighingCalculationTest, RefusedWeighings)
{
    // Weights are compared after rounding: 10.0004 t and 10.0001 t differ as typed but are both
    // 10,000 kg. In the other direction 0.0004 t rounds to 0 kg and is refused as a weight.
    const struct {
        double first, second;
        const QString &message;
    } cases[] = {
        {10.0004, 10.0001, equalWeights}, // both 10,000 kg
        {10, 10, equalWeights},
        {0, 5, invalidWeight},
        {5, -1, invalidWeight},
        {notANumber, 5, invalidWeight},
        {5, endless, invalidWeight},
        {0.0004, 5, invalidWeight},
        {1'000'000.001, 5, invalidWeight},
        // an invalid weight is named before the weights are compared
        {0, 0, invalidWeight},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal([&] { WeighingCalculation(c.first, c.second); }), c.message)
            << c.first << " -> " << c.second;
}

TEST(WeighingCalculationTest, WeightLimits)
{
    // The limits apply to the rounded weight: 0.0005 t becomes 1 kg and passes, 0.0004 t becomes 0
    // kg and does not. The upper limit of 1,000,000 t is itself allowed, one kilogram more is not.
    const struct {
        double tons;
        bool accepted;
    } cases[] = {
        {1'000'000, true}, {1'000'000.001, false}, {0.0005, true}, {0.0004, false},     {0.001, true},
        {0, false},        {-0.0, false},          {-3, false},    {notANumber, false}, {endless, false},
        {-endless, false}, {1e-300, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal([&] { WeighingCalculation::validateWeight(c.tons); }),
                  c.accepted ? QString() : invalidWeight)
            << c.tons;
    EXPECT_DOUBLE_EQ(WeighingCalculation::roundToKilograms(24.5605), 24.561);
    EXPECT_DOUBLE_EQ(WeighingCalculation::roundToKilograms(12.3404), 12.340);
}

TEST(WeighingCalculationTest, MoneyRoundsCentsHalvesAwayFromZero)
{
    // 10.005 and 71.435 have no exact binary form, so the product or amount can lie a hair beside
    // the half cent and must still round up like the decimal number. 0.125 is exact and shows the
    // direction: 0.13 and not the 0.12 of rounding halves to even; negative amounts mirror this.
    const struct {
        double amount, rounded;
    } cases[] = {
        {3 * 10.005, 30.02}, {71.435, 71.44}, {71.43, 71.43}, {0.125, 0.13}, {-0.125, -0.13},
        {0.375, 0.38},       {12.344, 12.34}, {0, 0},         {-20, -20},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(WeighingCalculation::money(c.amount), c.rounded) << c.amount;
}

TEST(WeighingCalculationTest, PlateKeysAndStoredPlates)
{
    // The key serves comparison: upper case with letters, umlauts and digits kept, while blanks,
    // hyphens and other signs go. The stored form stays readable: it is trimmed, upper-cased and
    // has each run of blanks made one. The two can differ in emptiness, as " - " leaves "-" to
    // store but no key, and "é" is kept in the stored form yet missing from the key.
    const struct {
        QString typed;
        QString key;
        QString stored;
    } cases[] = {
        {u"b-ab 123"_s, u"BAB123"_s, u"B-AB 123"_s},
        {u"BAB123"_s, u"BAB123"_s, u"BAB123"_s},
        {u"  b-ab   123  "_s, u"BAB123"_s, u"B-AB 123"_s},
        {u"b-ab\t\n123"_s, u"BAB123"_s, u"B-AB 123"_s},
        {u"m-ü 7"_s, u"MÜ7"_s, u"M-Ü 7"_s},
        {u"ö-äx 1"_s, u"ÖÄX1"_s, u"Ö-ÄX 1"_s},
        {u"é·1"_s, u"1"_s, u"É·1"_s},
        {u" - "_s, QString(), u"-"_s},
        {QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(WeighingCalculation::plateKey(c.typed), c.key);
        EXPECT_EQ(WeighingCalculation::normalizePlate(c.typed), c.stored);
    }
}

TEST(WeighingCalculationTest, UnitVocabulary)
{
    const std::optional<QString> none;
    // A weight unit can be billed from the scales alone and is t or kg; the billing units add
    // volume, pieces and flat rate. "Pro  TONNEN" is lower-cased, loses "pro" with the blanks
    // after it, and "tonnen" is then looked up as a whole. So "protonne" and "t netto" find
    // nothing.
    const struct {
        QString unit;
        std::optional<QString> weight;
        std::optional<QString> billing;
    } cases[] = {
        {u"t"_s, u"t"_s, u"t"_s},
        {u" Tonne "_s, u"t"_s, u"t"_s},
        {u"pro Tonne"_s, u"t"_s, u"t"_s},
        {u"Pro  TONNEN"_s, u"t"_s, u"t"_s},
        {u"to"_s, u"t"_s, u"t"_s},
        {u"KG"_s, u"kg"_s, u"kg"_s},
        {u"pro Kilogramm"_s, u"kg"_s, u"kg"_s},
        {u"Pro m3"_s, none, u"m³"_s},
        {u"cbm"_s, none, u"m³"_s},
        {u"m³"_s, none, u"m³"_s},
        {u"Pauschale"_s, none, u"pauschal"_s},
        {u"pro pauschal"_s, none, u"pauschal"_s},
        {u"St."_s, none, u"Stück"_s},
        {u"Stk"_s, none, u"Stück"_s},
        {u"stück"_s, none, u"Stück"_s},
        {u"ST"_s, none, u"Stück"_s},
        {u"Liter"_s, none, none},
        {QString(), none, none},
        {u"pro"_s, none, none},
        {u"protonne"_s, none, none},
        // only one leading "pro" goes
        {u"pro pro t"_s, none, none},
        {u"t netto"_s, none, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        EXPECT_EQ(WeighingCalculation::weightUnit(c.unit), c.weight);
        EXPECT_EQ(WeighingCalculation::billingUnit(c.unit), c.billing);
    }
}

TEST(WeighingCalculationTest, CustomerTypeOfAClient)
{
    // A price group decides by itself, even against the company flag; the flag counts when there
    // is no group.
    const struct {
        std::optional<PriceGroup> group;
        bool isCompany;
        BulkGoodsCustomerType type;
    } cases[] = {
        {PriceGroup::gewerblich, false, BulkGoodsCustomerType::business},
        {PriceGroup::privat, true, BulkGoodsCustomerType::private_},
        {std::nullopt, false, BulkGoodsCustomerType::private_},
        {std::nullopt, true, BulkGoodsCustomerType::business},
    };
    for (const auto &c : cases) {
        ClientModel client;
        client.priceGroup = c.group;
        client.isCompany = c.isCompany;
        EXPECT_EQ(WeighingCalculation::customerType(client), c.type) << c.isCompany;
    }
}

TEST(WeighingCalculationTest, AvailablePricesFilterByDirectionCustomerUnitAndAmount)
{
    // The records left out of the business intake each break one condition: "sale" the direction,
    // "private" the customer type, "liter" the unit, "negative" the amount. A price of 0 is valid.
    // Missing direction and customer type are read as intake and business.
    const QList<BulkGoodsPriceModel> prices{
        price(R"({"id":"sale","name":"Sand","direction":"sale","unit":"t","price":10})"),
        price(R"({"id":"private","name":"Sand","customer_type":"private","unit":"t","price":10})"),
        price(R"({"id":"liter","name":"Öl","unit":"Liter","price":1})"),
        price(R"({"id":"negative","name":"Erde","unit":"t","price":-0.01})"),
        price(R"({"id":"free","name":"Erde","eak_number":"17 05 04","unit":"t","price":0})"),
        price(R"({"id":"kies","name":"Kies","unit":"pro Tonne","price":8})"),
        price(R"({"id":"beton","name":"Beton","unit":"m3","price":30})"),
        price(R"({"id":"lower","name":"asphalt","unit":"Pauschale","price":50})"),
    };
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0));
    // business intake: sorted by name with upper case first
    EXPECT_EQ(ids(WeighingCalculation::availablePrices(prices, business(), WeighingDirection::intake, now)),
              (QStringList{u"beton"_s, u"free"_s, u"kies"_s, u"lower"_s}));
    EXPECT_EQ(ids(WeighingCalculation::availablePrices(prices, business(), WeighingDirection::sale, now)),
              QStringList{u"sale"_s});
    // A client with neither price group nor company flag counts as private.
    ClientModel person;
    EXPECT_EQ(ids(WeighingCalculation::availablePrices(prices, person, WeighingDirection::intake, now)),
              QStringList{u"private"_s});

    // Built in code because JSON has no way to write NaN or infinity.
    auto broken = tonnePrice(u"notANumber"_s, u"X"_s, notANumber);
    auto unbounded = tonnePrice(u"inf"_s, u"Y"_s, endless);
    EXPECT_TRUE(WeighingCalculation::availablePrices(QList<BulkGoodsPriceModel>{broken, unbounded},
                                                     business(), WeighingDirection::intake, now)
                    .isEmpty());
}

TEST(WeighingCalculationTest, AvailablePricesKeepTheNewestValidPriceOfAMaterial)
{
    // Validity goes by the local day, so the zone is fixed before any local time is used;
    // otherwise the results would depend on the machine. The last check shows it: 22:30 UTC on 10
    // May is 00:30 on 11 May in Berlin, when the price starting that day is already valid.
    const testsupport::ScopedTimeZone berlin("Europe/Berlin");
    const auto at = [](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute)); // local time
    };
    const auto old = price(R"({"id":"old","name":"Sand","eak_number":"1","unit":"t","price":10,
        "valid_from":"2023-01-01 00:00:00.000Z"})");
    // The blanks and lower case in the name and the unit "Tonne" are deliberate differences: this
    // must still be taken as the same material as the price before.
    const auto current = price(R"({"id":"current","name":" sand ","eak_number":"1","unit":"Tonne","price":11,
        "valid_from":"2024-05-01 00:00:00.000Z"})");
    const auto tomorrow = price(R"({"id":"tomorrow","name":"SAND","eak_number":"1","unit":"t","price":12,
        "valid_from":"2024-05-11 00:00:00.000Z"})");
    const auto otherCode = price(R"({"id":"code2","name":"Sand","eak_number":"2","unit":"t","price":9,
        "valid_from":"2023-01-01 00:00:00.000Z"})");
    const auto perCubic = price(R"({"id":"cubic","name":"Sand","eak_number":"1","unit":"m³","price":7})");
    // Has no start date, which sets it against the dated prices of the same material.
    const auto undated = price(R"({"id":"undated","name":"Sand","eak_number":"1","unit":"t","price":5})");
    // late in the day in UTC, already the next day in Berlin: the stored day counts
    const auto lateUtc = price(R"({"id":"late","name":"Kies","unit":"t","price":3,
        "valid_from":"2024-05-10 22:30:00.000Z"})");
    // The twins differ in id and amount but share the start date, so nothing but the id can decide
    // between them.
    const auto twinB =
        price(R"({"id":"b","name":"Lehm","unit":"t","price":1,"valid_from":"2024-01-01 00:00:00.000Z"})");
    const auto twinA =
        price(R"({"id":"a","name":"Lehm","unit":"t","price":2,"valid_from":"2024-01-01 00:00:00.000Z"})");

    const struct {
        const char *what;
        QList<BulkGoodsPriceModel> prices;
        QDateTime time;
        QStringList kept;
    } cases[] = {
        {"the newer valid price replaces the old one", {old, current}, at(10, 12, 0), {u"current"_s}},
        {"in either order", {current, old}, at(10, 12, 0), {u"current"_s}},
        {"one valid from tomorrow waits; the current one stays",
         {old, tomorrow, current},
         at(10, 23, 59),
         {u"current"_s}},
        {"from its first day on it replaces it", {old, tomorrow, current}, at(11, 0, 0), {u"tomorrow"_s}},
        {"another waste code or unit is another price",
         {old, otherCode, perCubic},
         at(10, 12, 0),
         {u"old"_s, u"code2"_s, u"cubic"_s}},
        {"a price without start is valid since ever: any dated one is newer",
         {undated, old},
         at(10, 12, 0),
         {u"old"_s}},
        {"and it is offered when it is the only one", {undated, tomorrow}, at(10, 12, 0), {u"undated"_s}},
        {"the day as stored, not shifted into local time", {lateUtc}, at(10, 8, 0), {u"late"_s}},
        {"a stored day after the local day is not offered", {lateUtc}, at(9, 23, 0), {}},
        {"equal starts: the smaller id wins", {twinB, twinA}, at(10, 12, 0), {u"a"_s}},
        {"equal starts in the other order", {twinA, twinB}, at(10, 12, 0), {u"a"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(WeighingCalculation::availablePrices(c.prices, business(), WeighingDirection::intake,
                                                           c.time)),
                  c.kept);
    }
    // a time given in UTC is judged by its local day
    EXPECT_EQ(
        ids(WeighingCalculation::availablePrices({old, tomorrow}, business(), WeighingDirection::intake,
                                                 QDateTime(QDate(2024, 5, 10), QTime(22, 30), Qt::UTC))),
        QStringList{u"tomorrow"_s});
}

TEST(WeighingCalculationTest, FlatRateTiers)
{
    // Tiers are built with the same group name unless one is given, and the limit is in kilograms
    // while the weighed net below is in tonnes.
    const auto tier = [](const QString &id, double limit, const QString &group = u"Grünschnitt"_s) {
        auto p = tonnePrice(id, u"Grünschnitt "_s + id);
        p.unit = u"pauschal"_s;
        p.flatRateGroup = group;
        p.flatRateLimitKg = limit;
        return p;
    };
    const auto small = tier(u"t1000"_s, 1000);
    const auto large = tier(u"t3000"_s, 3000);
    // A limit of 0 means none: this price belongs to the group but is billed by weight and is no
    // tier itself.
    auto perTonne = tier(u"tonne"_s, 0);
    perTonne.unit = u"t"_s;
    // This tier and the next two cover 500 kg and would win the case of 0.4 t if customer type,
    // direction or the exact spelling of the group were ignored.
    auto privateTier = tier(u"p500"_s, 500);
    privateTier.customerType = BulkGoodsCustomerType::private_;
    auto saleTier = tier(u"s500"_s, 500);
    saleTier.direction = BulkGoodsDirection::sale;
    const auto otherGroup = tier(u"o500"_s, 500, u"grünschnitt"_s);
    const auto plain = tonnePrice(u"plain"_s, u"Sand"_s);
    const QList<BulkGoodsPriceModel> group{large, privateTier, saleTier, otherGroup, small, perTonne};

    // The net is rounded to kilograms before the limits are compared: 0.8 t is 800 kg and fits the
    // tier of 1000, 1.0005 t is 1000.5 kg, counts as 1001 and moves to the tier of 3000. At 3.2 t
    // no tier covers: a chosen tier is refused, while the tonne price remains because it has no
    // limit to exceed.
    const struct {
        const char *what;
        BulkGoodsPriceModel chosen;
        double net;
        QString result; // id, or empty for the refusal
    } cases[] = {
        {"the smallest covering tier wins over the chosen one", large, 0.8, u"t1000"_s},
        {"a limit covers its own weight", large, 1.0, u"t1000"_s},
        {"half a kilogram over counts as one more", large, 1.0005, u"t3000"_s},
        {"a larger tier when the small one does not cover", small, 2.5, u"t3000"_s},
        {"above every tier", small, 3.2, QString()},
        {"a member without limit stays when nothing covers", perTonne, 3.2, u"tonne"_s},
        {"a member without limit still gets a covering tier", perTonne, 0.4, u"t1000"_s},
        {"a price outside any group is kept", plain, 50, u"plain"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.result.isEmpty()) {
            EXPECT_EQ(refusal([&] { WeighingCalculation::effectivePrice(c.chosen, group, c.net); }),
                      aboveFlatRate);
        } else {
            EXPECT_EQ(WeighingCalculation::effectivePrice(c.chosen, group, c.net).id, c.result);
        }
    }
    // of two tiers with one limit the first listed wins
    const auto twin = tier(u"twin"_s, 1000);
    // Both tiers cover the 500 kg with the same limit, so the order of the list is the tie-break.
    EXPECT_EQ(WeighingCalculation::effectivePrice(large, {twin, small}, 0.5).id, u"twin"_s);
}

TEST(WeighingCalculationTest, LineOfAWeighing)
{
    // Nets of 12.221 t and 0.35 t; the price used on a line must have the direction of its
    // weighing.
    const WeighingCalculation intake(24.5605, 12.3404);
    const WeighingCalculation sale(12.0, 12.35);
    const auto priced = [](const QString &unit, BulkGoodsDirection direction = BulkGoodsDirection::intake) {
        auto p = tonnePrice(u"p1"_s, u"Bauschutt"_s, 12.5);
        p.unit = unit;
        p.direction = direction;
        p.taxRate = 7;
        return p;
    };

    const auto tonnes = WeighingCalculation::lineItem(intake, priced(u"pro Tonne"_s), u"B-AB 123"_s);
    // Comparing the whole item pins the description text as well. "pro Tonne" is written as "t",
    // and the weights appear with three decimals and a point.
    EXPECT_EQ(
        tonnes,
        (LineItemModel{u"Bauschutt"_s,
                       u"Abladung / Annahme; Kennzeichen: B-AB 123; Einfahrt: 24.561 t; Ausfahrt: 12.340 t; "
                       u"Netto: 12.221 t"_s,
                       12.221, u"t"_s, 12.5, 7}));

    // Kilograms and tonnes come from the scales: 0.35 t is billed as 350 kg or 0.35 t, and a given
    // 99 is ignored. A flat rate is one even when 9 is given. Volume and pieces cannot be weighed
    // and take the given quantity.
    const struct {
        const char *what;
        BulkGoodsPriceModel price;
        std::optional<double> quantity;
        double billed;
        QString unit;
    } billed[] = {
        {"kilograms of the net weight", priced(u"kg"_s, BulkGoodsDirection::sale), std::nullopt, 350,
         u"kg"_s},
        {"a flat rate is one, whatever was weighed", priced(u"Pauschale"_s, BulkGoodsDirection::sale), 9, 1,
         u"pauschal"_s},
        {"cubic metres as given", priced(u"cbm"_s, BulkGoodsDirection::sale), 4.5, 4.5, u"m³"_s},
        {"pieces as given", priced(u"Stk"_s, BulkGoodsDirection::sale), 2, 2, u"Stück"_s},
        {"tonnes ignore a given quantity", priced(u"t"_s, BulkGoodsDirection::sale), 99, 0.35, u"t"_s},
    };
    for (const auto &c : billed) {
        SCOPED_TRACE(c.what);
        const auto line = WeighingCalculation::lineItem(sale, c.price, u"X 1"_s, c.quantity);
        EXPECT_DOUBLE_EQ(line.quantity, c.billed);
        EXPECT_EQ(line.unitName, c.unit);
        EXPECT_EQ(
            line.description,
            u"Beladung / Verkauf; Kennzeichen: X 1; Einfahrt: 12.000 t; Ausfahrt: 12.350 t; Netto: 0.350 t"_s);
    }

    auto negative = priced(u"t"_s);
    negative.price = -1;
    auto broken = priced(u"t"_s);
    broken.price = notANumber;
    // The rate of 120 is the sole fault here: unit, amount and the quantity of 3 in its case are
    // acceptable.
    auto taxless = priced(u"m³"_s);
    taxless.taxRate = 120;
    // Two messages are kept apart: what is wrong with the price itself (unit, direction, amount)
    // is a mismatch with the weighing, while a bad quantity or tax rate is reported as invalid
    // input.
    const struct {
        const char *what;
        BulkGoodsPriceModel price;
        std::optional<double> quantity;
        const QString &message;
    } refused[] = {
        {"a unit that is never billed", priced(u"Liter"_s), std::nullopt, priceMismatch},
        {"a sale price on an intake", priced(u"t"_s, BulkGoodsDirection::sale), std::nullopt, priceMismatch},
        {"a negative price", negative, std::nullopt, priceMismatch},
        {"no price", broken, std::nullopt, priceMismatch},
        {"cubic metres without quantity", priced(u"m³"_s), std::nullopt, invalidQuantity},
        {"pieces of nothing", priced(u"Stück"_s), 0, invalidQuantity},
        {"cubic metres with a tax rate above 100", taxless, 3, invalidQuantity},
    };
    for (const auto &c : refused)
        EXPECT_EQ(refusal([&] { WeighingCalculation::lineItem(intake, c.price, u"X"_s, c.quantity); }),
                  c.message)
            << c.what;
}

TEST(WeighingCalculationTest, LineOfABookedQuantity)
{
    const auto priced = [](const QString &unit, double amount = 30, double tax = 19) {
        auto p = tonnePrice(u"p1"_s, u"Beton"_s, amount);
        p.unit = unit;
        p.taxRate = tax;
        return p;
    };
    // No weighing stands behind this line, so it has no description.
    EXPECT_EQ(WeighingCalculation::quantityLine(priced(u"m3"_s), 4.5),
              (LineItemModel{u"Beton"_s, std::nullopt, 4.5, u"m³"_s, 30, 19}));

    // Quantities must be above 0 and at most 1,000,000, amounts at least 0, and tax rates from 0
    // to 100 with both ends allowed. Here every refusal has the same message, even the unknown
    // unit, which lineItem reports as a mismatch.
    const struct {
        const char *what;
        BulkGoodsPriceModel price;
        double quantity;
        std::optional<double> billed; // none: refused
    } cases[] = {
        {"a flat rate is one", priced(u"pauschal"_s), 7, 1},
        {"the largest quantity", priced(u"Stück"_s), 1'000'000, 1'000'000},
        {"free material and no tax", priced(u"t"_s, 0, 0), 2, 2},
        {"a tax rate of 100", priced(u"kg"_s, 1, 100), 2, 2},
        {"quantity 0", priced(u"m³"_s), 0, std::nullopt},
        {"negative quantity", priced(u"m³"_s), -1, std::nullopt},
        {"quantity not a number", priced(u"m³"_s), notANumber, std::nullopt},
        {"endless quantity", priced(u"m³"_s), endless, std::nullopt},
        {"too much", priced(u"m³"_s), 1'000'000.5, std::nullopt},
        {"a negative price", priced(u"m³"_s, -0.01), 1, std::nullopt},
        {"no price", priced(u"m³"_s, notANumber), 1, std::nullopt},
        {"a negative tax rate", priced(u"m³"_s, 30, -1), 1, std::nullopt},
        {"a tax rate above 100", priced(u"m³"_s, 30, 100.5), 1, std::nullopt},
        {"a tax rate that is no number", priced(u"m³"_s, 30, notANumber), 1, std::nullopt},
        {"a unit that is never billed", priced(u"Liter"_s), 1, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.billed) {
            EXPECT_DOUBLE_EQ(WeighingCalculation::quantityLine(c.price, c.quantity).quantity, *c.billed);
        } else {
            EXPECT_EQ(refusal([&] { WeighingCalculation::quantityLine(c.price, c.quantity); }),
                      invalidQuantity);
        }
    }
}

TEST(WeighingCalculationTest, FormatErrorCarriesItsTextForEveryReader)
{
    try {
        WeighingCalculation(5, 5);
        // FAIL() returns from the test and does not throw by default, so the handler below does
        // not swallow it.
        FAIL() << "equal weights were accepted";
    } catch (const std::exception &error) {
        // the visit shows what() of other errors; this one must read the same either way
        EXPECT_EQ(QString::fromUtf8(error.what()), equalWeights);
        // Shows that the caught object really is the format error and not another exception with
        // the same text.
        EXPECT_NE(dynamic_cast<const WeighingFormatError *>(&error), nullptr);
    }
}

// Each part of the preview waits for what it needs and stays none while the rules refuse it.
TEST(WeighOutPreviewTest, EachPartComesOnceWhatItNeedsIsThere)
{
    // The first two share a group, so the tier can replace the tonne price up to 1000 kg; the
    // volume price stands outside it.
    const QList<BulkGoodsPriceModel> prices{intakePrice(u"tonne"_s, u"t"_s, u"Grün"_s),
                                            intakePrice(u"small"_s, u"pauschal"_s, u"Grün"_s, 1000),
                                            intakePrice(u"volume"_s, u"m³"_s)};
    const QStringList offered{u"small"_s, u"tonne"_s, u"volume"_s}; // sorted by name
    // The first weight stays at 12 t, so the second alone sets net and direction: 10 means an
    // intake of 2 t, 14 a sale of 2 t.
    const auto entered = [](std::optional<double> out, std::optional<QString> material,
                            std::optional<double> quantity = std::nullopt, bool withClient = true) {
        return WeighOutPreview::Entered{.weightIn = 12,
                                        .weightOut = out,
                                        .client = withClient ? std::optional(business()) : std::nullopt,
                                        .materialId = std::move(material),
                                        .plate = u"L-AB 1"_s,
                                        .quantity = quantity};
    };
    // Leaving with 11.2 t gives a net of 800 kg: the tonne price is chosen, the tier becomes
    // effective and the line bills one flat rate. Leaving with 10 t gives 2000 kg, more than the
    // tier covers, so the tonne price bills 2 t and a chosen tier has no effective price. At 14 t
    // the direction is a sale, for which none of these intake prices is offered.
    const struct {
        const char *what;
        WeighOutPreview::Entered entered;
        bool calculated;
        QStringList offered;
        QString chosen, effective; // empty: none
        std::optional<double> lineQuantity;
    } cases[] = {
        {"no second weight yet", entered(std::nullopt, u"tonne"_s), false, {}, {}, {}, {}},
        {"equal weights measure nothing", entered(12, u"tonne"_s), false, {}, {}, {}, {}},
        {"no client, no prices", entered(10, u"tonne"_s, std::nullopt, false), true, {}, {}, {}, {}},
        {"no material picked", entered(10, std::nullopt), true, offered, {}, {}, {}},
        {"a material of the other direction", entered(14, u"tonne"_s), true, {}, {}, {}, {}},
        {"a covering flat-rate tier applies", entered(11.2, u"tonne"_s), true, offered, u"tonne"_s,
         u"small"_s, 1},
        {"above the tier the tonne price stays", entered(10, u"tonne"_s), true, offered, u"tonne"_s,
         u"tonne"_s, 2},
        {"a tier that does not cover is no price",
         entered(10, u"small"_s),
         true,
         offered,
         u"small"_s,
         {},
         {}},
        {"a volume without its quantity has no line",
         entered(10, u"volume"_s),
         true,
         offered,
         u"volume"_s,
         u"volume"_s,
         {}},
        {"a volume with its quantity", entered(10, u"volume"_s, 3.5), true, offered, u"volume"_s, u"volume"_s,
         3.5},
    };
    // The prices have no start date, so this time does not affect which are offered.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto preview = WeighOutPreview::of(c.entered, prices, now);
        EXPECT_EQ(preview.calculation.has_value(), c.calculated);
        EXPECT_EQ(ids(preview.offered), c.offered);
        EXPECT_EQ(idOf(preview.chosen), c.chosen);
        EXPECT_EQ(idOf(preview.effective), c.effective);
        // Must stop the case on a mismatch, because the expected quantity is dereferenced below
        // whenever there is a line.
        ASSERT_EQ(preview.line.has_value(), c.lineQuantity.has_value());
        if (preview.line) {
            EXPECT_DOUBLE_EQ(preview.line->quantity, *c.lineQuantity);
            // The name follows the effective price, not the picked one: with 800 kg the line names
            // the tier although the tonne price was chosen.
            EXPECT_EQ(preview.line->name, preview.effective->name);
        }
    }
}

TEST(WeighOutPreviewTest, QuantityPricesAreTheVolumeAndPiecePricesOnOffer)
{
    // Sold by the piece, so its unit would qualify; the direction alone has to keep it out of the
    // intake list.
    auto sale = intakePrice(u"sale"_s, u"Stück"_s);
    sale.direction = BulkGoodsDirection::sale;
    // "cbm" and "Stk" are other spellings of m³ and Stück and need a typed quantity. Tonnes come
    // from the scales and a flat rate is one, so neither belongs in the list.
    const QList<BulkGoodsPriceModel> prices{intakePrice(u"tonne"_s, u"t"_s), intakePrice(u"cbm"_s, u"cbm"_s),
                                            intakePrice(u"piece"_s, u"Stk"_s),
                                            intakePrice(u"flat"_s, u"pauschal"_s), sale};
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    EXPECT_EQ(ids(quantityPrices(prices, business(), WeighingDirection::intake, now)),
              (QStringList{u"cbm"_s, u"piece"_s}));
    EXPECT_EQ(ids(quantityPrices(prices, business(), WeighingDirection::sale, now)), QStringList{u"sale"_s});
}
