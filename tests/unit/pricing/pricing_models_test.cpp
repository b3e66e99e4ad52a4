/*
 * Checks the pricing rules through plain calls: reading records, display texts, the choice of
 * price and toll, place lookup, list filters, number entry, and a place's way into its record form
 * and back. Most tests run a table through one or two functions, and a trace or a streamed text
 * names the row that failed. The helpers record and place build the input, and the ids that place
 * composes let the lookup test tell which entry was found. No test depends on another.
 */
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/pricing/presentation/cubits/pricing_list_cubit.h"
#include "features/pricing/presentation/pages/bulk_goods_form_page.h"
#include "features/pricing/presentation/widgets/decimal_field.h"
#include "features/pricing/presentation/widgets/pricing_tabs.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

pb::RecordModel record(QJsonObject data)
{
    return pb::RecordModel(std::move(data));
}

// The id joins city, postal code and district, so two districts of one town stay distinguishable,
// as in "Leipzig|04103|Zentrum" and "Leipzig|04103|gohlis". The default of 100 for mulde makes a
// place count as priced. The lookup test passes 0 to get an unpriced one.
LocationPriceModel place(const QString &city, const QString &postalCode, const QString &ortsteil = {},
                         double mulde = 100)
{
    LocationPriceModel model;
    model.id = city + u'|' + postalCode + u'|' + ortsteil;
    model.cityName = city;
    model.postalCode = postalCode;
    model.ortsteil = ortsteil;
    model.muldeAnstellen = mulde;
    return model;
}

} // namespace

TEST(PricingModelsTest, BulkGoodsPriceReadsLeniently)
{
    // Each row stores only the fields it is about, so the other expectations in the row also check
    // the defaults.
    struct Case {
        const char *what;
        QJsonObject data;
        double taxRate;
        BulkGoodsDirection direction;
        BulkGoodsCustomerType customerType;
    };
    // The tax rate is taken only from a JSON number. The text "7" falls back to 19, while a stored
    // 0 stays 0, so the fallback must not be triggered by a zero. Direction and customer type are
    // matched with their case: "SALE" is unknown and becomes intake.
    const QList<Case> cases{
        {"nothing stored", {}, 19, BulkGoodsDirection::intake, BulkGoodsCustomerType::business},
        {"tax as text",
         {{u"tax_rate"_s, u"7"_s}},
         19,
         BulkGoodsDirection::intake,
         BulkGoodsCustomerType::business},
        {"tax 0", {{u"tax_rate"_s, 0}}, 0, BulkGoodsDirection::intake, BulkGoodsCustomerType::business},
        {"tax 10 kept",
         {{u"tax_rate"_s, 10}},
         10,
         BulkGoodsDirection::intake,
         BulkGoodsCustomerType::business},
        {"fractional tax",
         {{u"tax_rate"_s, 5.5}},
         5.5,
         BulkGoodsDirection::intake,
         BulkGoodsCustomerType::business},
        {"sale, private",
         {{u"direction"_s, u"sale"_s}, {u"customer_type"_s, u"private"_s}},
         19,
         BulkGoodsDirection::sale,
         BulkGoodsCustomerType::private_},
        {"unknown texts",
         {{u"direction"_s, u"SALE"_s}, {u"customer_type"_s, u"x"_s}},
         19,
         BulkGoodsDirection::intake,
         BulkGoodsCustomerType::business},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = BulkGoodsPriceModel::fromRecord(record(c.data));
        // An exact comparison works here because the rate is passed through without arithmetic.
        EXPECT_EQ(model.taxRate, c.taxRate);
        EXPECT_EQ(model.direction, c.direction);
        EXPECT_EQ(model.customerType, c.customerType);
    }
}

TEST(PricingModelsTest, BulkGoodsPriceTellsAStoredDateFromNone)
{
    const QDateTime before = QDateTime::currentDateTime();
    // An empty text counts as no date. The flag is the only way to tell this from a stored date,
    // since validFrom is filled in both cases.
    const auto none = BulkGoodsPriceModel::fromRecord(record({{u"valid_from"_s, u""_s}}));
    EXPECT_FALSE(none.hasValidFrom);
    // readers that only look at validFrom see the moment of reading
    EXPECT_GE(none.validFrom, before.addSecs(-1));
    // One bound is taken before the read and the other after it, so together they enclose the
    // moment of reading, with a second of slack at each end.
    EXPECT_LE(none.validFrom, QDateTime::currentDateTime().addSecs(1));

    const auto dated =
        BulkGoodsPriceModel::fromRecord(record({{u"valid_from"_s, u"2025-03-03 00:00:00.000Z"_s}}));
    EXPECT_TRUE(dated.hasValidFrom);
    // Midnight UTC is a sharp case: moved into a zone west of UTC before the day is taken, it
    // would give 2 March.
    EXPECT_EQ(dated.validFrom.date(), QDate(2025, 3, 3));
}

TEST(PricingModelsTest, DisplayTexts)
{
    TruckConfigurationModel truck;
    struct Rate {
        double rate;
        QString text;
    };
    // Halves round away from zero. The row -2.5 shows it, as rounding halves to the even number
    // would give -2. The row -0.4 rounds to zero and must not appear as "-0".
    for (const auto &[rate, text] : QList<Rate>{{85.5, u"86 €/Std."_s},
                                                {85.49, u"85 €/Std."_s},
                                                {0, u"0 €/Std."_s},
                                                {-0.4, u"0 €/Std."_s},
                                                {-2.5, u"-3 €/Std."_s}}) {
        truck.hourlyRate = rate;
        EXPECT_EQ(truck.rateDisplay(), text) << rate;
    }
    truck.mautPerKm = 0.35;
    // Tolls keep two decimals and a decimal point, unlike the hourly rate, which is shown as a
    // whole number.
    EXPECT_EQ(truck.mautDisplay(), u"0.35 €/km"_s);
    BulkGoodsPriceModel price;
    price.price = 12.5;
    price.unit = u"pro Tonne"_s;
    // The price is padded to two decimals, and the unit is placed after the slash as it is stored,
    // so "pro Tonne" keeps its first word.
    EXPECT_EQ(price.priceDisplay(), u"12.50 €/pro Tonne"_s);
}

TEST(PricingModelsTest, PriceAndTollByFamilyAndAction)
{
    LocationPriceModel model;
    // Every field gets a number of its own, so reading the wrong one cannot pass by chance. Each
    // toll is its price plus 10, which lets one table check both lookups.
    model.muldeAnstellen = 1;
    model.muldeAbholenTauschen = 2;
    model.containerAnstellen = 3;
    model.containerAbholenTauschen = 4;
    model.kombiAnstellen = 5;
    model.kombiAbholenTauschen = 6;
    model.mautMuldeAnstellen = 11;
    model.mautMuldeAbholenTauschen = 12;
    model.mautContainerAnstellen = 13;
    model.mautContainerAbholenTauschen = 14;
    model.mautKombiAnstellen = 15;
    model.mautKombiAbholenTauschen = 16;
    using C = ContainerCategory;
    using A = ContainerTransportAction;
    struct Case {
        C category;
        A action;
        double price;
    };
    // Nine combinations map onto six fields, because abholen and tauschen share one. The category
    // skip reads the mulde fields and rolloff the container fields: skip with tauschen gives 2,
    // and its toll is 12.
    const QList<Case> cases{
        {C::skip, A::anstellen, 1},    {C::skip, A::abholen, 2},    {C::skip, A::tauschen, 2},
        {C::rolloff, A::anstellen, 3}, {C::rolloff, A::abholen, 4}, {C::rolloff, A::tauschen, 4},
        {C::kombi, A::anstellen, 5},   {C::kombi, A::abholen, 6},   {C::kombi, A::tauschen, 6},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(model.getPriceForAction(c.category, c.action), c.price)
            << toString(c.category).toStdString();
        EXPECT_EQ(model.getMautForAction(c.category, c.action), c.price + 10)
            << toString(c.action).toStdString();
    }
}

TEST(PricingModelsTest, PlaceLookup)
{
    // The order matters, because several rows expect the first fitting entry and name it by its
    // index. Inserting a place in the middle shifts the expected numbers below.
    const QList<LocationPriceModel> places{
        place(u"Leipzig"_s, u"04103"_s, u"Zentrum"_s),
        place(u"Leipzig"_s, u"04103"_s, u"gohlis"_s),
        place(u"München"_s, u"80331"_s),
        place(u"Markkleeberg Ost"_s, u"04416"_s),
        place(u"Unpriced"_s, u"09999"_s, {}, 0),
        place(u"Blank"_s, u"01234 "_s),
        place(u"Erster"_s, u"06108"_s, {}, 0),
        place(u"Zweiter"_s, u"06108"_s),
    };
    struct Case {
        const char *what;
        QString city;
        QString postalCode;
        // Without a value no district is asked for. A district that is given but unknown falls
        // back to the town.
        std::optional<QString> ortsteil;
        std::optional<int> expected; // index into places
    };
    // District and city are compared without regard to case or outer blanks, so "GOHLIS " finds
    // entry 1 although entry 0 has the same town and code. Names also match when one contains the
    // other at the start: "Markkleeberg" finds "Markkleeberg Ost", and so does the longer
    // "Markkleeberg Ost bei Leipzig". Without a name match, the first priced place of the code is
    // taken: for 06108 entry 6 costs 0 and is skipped, so entry 7 wins. Only the searched code is
    // trimmed, so the stored "01234 " is never equal to it.
    const QList<Case> cases{
        {"district in capitals with a blank wins over an earlier place", u"Leipzig"_s, u"04103"_s,
         u"GOHLIS "_s, 1},
        {"unknown district falls to the town", u"Leipzig"_s, u"04103"_s, u"Nirgendwo"_s, 0},
        {"umlauts in capitals", u"MÜNCHEN"_s, u"80331"_s, std::nullopt, 2},
        {"city and postal code trimmed", u"  münchen "_s, u" 80331 "_s, std::nullopt, 2},
        {"first word of a longer stored name", u"Markkleeberg"_s, u"04416"_s, std::nullopt, 3},
        {"name containing the stored name", u"Markkleeberg Ost bei Leipzig"_s, u"04416"_s, std::nullopt, 3},
        {"empty city takes the first place of the code", QString(), u"04103"_s, std::nullopt, 0},
        {"only an unpriced place and no name match", u"Anders"_s, u"09999"_s, std::nullopt, std::nullopt},
        {"stored code with a trailing blank never matches", u"Blank"_s, u"01234"_s, std::nullopt,
         std::nullopt},
        {"no name match: the first priced place of the code", u"Anders"_s, u"06108"_s, std::nullopt, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = matchLocation(places, c.city, c.postalCode, c.ortsteil);
        // Both sides must agree on whether there is a result before the expected index is
        // dereferenced below.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->id, places.at(*c.expected).id);
        }
    }
    // The lookup by code alone follows the same rules: unpriced places are passed over and the
    // searched code is trimmed. With 09999 there is only an unpriced place, so nothing is found.
    EXPECT_FALSE(matchPostalCode(places, u"09999"_s));
    EXPECT_EQ(matchPostalCode(places, u" 06108"_s)->cityName, u"Zweiter"_s);
}

TEST(PricingModelsTest, PlaceSearchLowerCasesByUnicodeRules)
{
    PricingListLoaded loaded;
    loaded.locationPrices = {place(u"Nürnberg"_s, u"90402"_s), place(u"München"_s, u"80331"_s),
                             place(u"Fürth"_s, u"90762"_s)};
    struct Case {
        QString query;
        QStringList cities;
    };
    // A query is compared with the city name and the postal code: "90" finds 90402 and 90762 but
    // not 80331. "NÜR" needs Ü lowered to ü, which a conversion limited to ASCII would leave as it
    // is. An empty query keeps all places in their order.
    const QList<Case> cases{
        {QString(), {u"Nürnberg"_s, u"München"_s, u"Fürth"_s}},
        {u"NÜR"_s, {u"Nürnberg"_s}},
        {u"MÜNCHEN"_s, {u"München"_s}},
        {u"904"_s, {u"Nürnberg"_s}},
        {u"90"_s, {u"Nürnberg"_s, u"Fürth"_s}},
        {u" nürnberg"_s, {}}, // the query is not trimmed
        {u"xyz"_s, {}},
    };
    for (const auto &c : cases) {
        QStringList cities;
        // Each row starts again from the full list in loaded, so no query narrows the result of
        // the next.
        for (const auto &model : loaded.copyWith(c.query).filteredLocationPrices())
            cities.append(model.cityName);
        EXPECT_EQ(cities, c.cities) << c.query.toStdString();
    }
}

TEST(PricingModelsTest, BulkGoodsFilters)
{
    const auto price = [](const QString &name, BulkGoodsDirection direction, BulkGoodsCustomerType type) {
        BulkGoodsPriceModel model;
        model.name = name;
        model.direction = direction;
        model.customerType = type;
        return model;
    };
    using D = BulkGoodsDirection;
    using T = BulkGoodsCustomerType;
    // The four entries cover each pairing of direction and customer type once, so a filter that
    // ignores or swaps a criterion changes the result.
    const QList<BulkGoodsPriceModel> prices{
        price(u"a"_s, D::intake, T::business), price(u"b"_s, D::sale, T::business),
        price(u"c"_s, D::intake, T::private_), price(u"d"_s, D::sale, T::private_)};
    // Joining the names checks the order as well as the selection. A missing criterion lets
    // everything through, and two given criteria must both hold.
    const auto names = [&](std::optional<D> direction, std::optional<T> type) {
        QStringList result;
        for (const auto &model : BulkGoodsTab::filtered(prices, direction, type))
            result.append(model.name);
        return result.join(u',');
    };
    EXPECT_EQ(names(std::nullopt, std::nullopt), u"a,b,c,d"_s);
    EXPECT_EQ(names(D::sale, std::nullopt), u"b,d"_s);
    EXPECT_EQ(names(std::nullopt, T::private_), u"c,d"_s);
    EXPECT_EQ(names(D::intake, T::business), u"a"_s);
}

TEST(PricingModelsTest, PriceEntries)
{
    struct Case {
        QString text;
        // No message means that the entry is accepted.
        std::optional<QString> message;
        std::optional<double> decimal; // what an amount field of the other forms reads
    };
    // Comma and point both work as the decimal sign, but not together: "1.234,5" is refused, so
    // there is no grouping of thousands. Blanks alone count as an empty entry. The two functions
    // part ways at "-0,01": the price check refuses it, while the plain amount is read as -0.01.
    const QList<Case> cases{
        {u"12,5"_s, std::nullopt, 12.5},
        {u"12.5"_s, std::nullopt, 12.5},
        {u"0"_s, std::nullopt, 0.0},
        {QString(), u"Pflichtfeld"_s, std::nullopt},
        {u"  "_s, u"Pflichtfeld"_s, std::nullopt},
        {u"abc"_s, u"Ungültige Zahl"_s, std::nullopt},
        {u","_s, u"Ungültige Zahl"_s, std::nullopt},
        {u"1.234,5"_s, u"Ungültige Zahl"_s, std::nullopt},
        {u"-0,01"_s, u"Der Preis darf nicht negativ sein"_s, -0.01},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(priceEntryCheck(c.text), c.message) << c.text.toStdString();
        EXPECT_EQ(decimalFieldValue(c.text), c.decimal) << c.text.toStdString();
    }
}

// The form's body: every amount under its record key, valid_from as the calendar date; what it
// writes reads back as the same place.
TEST(PricingModelsTest, PlaceRecordFormReadsBackAsTheSamePlace)
{
    LocationPriceModel stored = place(u"Taucha"_s, u"04425"_s, u"Pönitz"_s);
    // The amounts run 1.25, 2.25 and so on. Quarters are exact in binary, so the later comparisons
    // need no tolerance, and distinct values expose two fields that were swapped.
    double amount = 1.25;
    for (const auto &field : locationPriceAmounts()) {
        // field.member is a pointer to a data member, so one loop reaches all amounts. A new
        // amount is covered once it is in locationPriceAmounts.
        stored.*field.member = amount;
        amount += 1;
    }
    // Half an hour before midnight on the last day of a month, a conversion to UTC from a zone
    // west of it would already give 1 April.
    stored.validFrom = QDateTime(QDate(2025, 3, 31), QTime(23, 30));
    const QJsonObject json = stored.toJson();
    // The 17 stands for the amounts and the final 1 for valid_from. The exact sum makes a
    // forgotten key fail as well as an additional one.
    EXPECT_EQ(json.size(), 3 + 17 + 1);
    EXPECT_EQ(json.value(u"km_one_way"_s), 1.25);
    // The seventeenth amount, 1.25 + 16. Together with km_one_way at 1.25 this ties both ends of
    // the amount list to their record keys.
    EXPECT_EQ(json.value(u"maut_bagger"_s), 17.25);
    EXPECT_EQ(json.value(u"valid_from"_s), u"2025-03-31"_s);

    auto again = LocationPriceModel::fromRecord(record(json));
    for (const auto &field : locationPriceAmounts())
        EXPECT_EQ(again.*field.member, stored.*field.member) << field.recordKey.toStdString();
    EXPECT_EQ(again.cityName, stored.cityName);
    EXPECT_EQ(again.ortsteil, stored.ortsteil);
    EXPECT_EQ(again.validFrom.date(), QDate(2025, 3, 31));
}
