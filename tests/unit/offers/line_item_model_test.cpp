/*
 * Fixes how a line item is read from JSON, written back, turned into the invoicing form, totalled
 * and copied. Reading is strict about types but fills in a missing tax rate and accepts a missing
 * description. What toJson writes can be read back to an equal item, whereas the invoicing form
 * has its own keys and serves only for sending.
 */
#include "features/shared/data/models/line_item_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Text that does not parse gives an empty object, so a typo in a test's JSON shows up as an error
// about a missing field.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

TEST(LineItemModel, IntegersAndMissingOptionalsReadWithTheirDefaults)
{
    // Quantity and price are whole numbers in the JSON and must still be read into doubles. The
    // unknown key is skipped.
    const auto line = LineItemModel::fromJson(object(R"({"name":"Bagger","quantity":2,"unitName":"Stunde",
        "unitPriceNet":10,"extra":"ignored"})"));
    EXPECT_EQ(line, (LineItemModel{u"Bagger"_s, std::nullopt, 2.0, u"Stunde"_s, 10.0, 19.0}));

    const QJsonObject json = line.toJson();
    // QJsonObject keeps its keys sorted, hence the alphabetical list. The missing description is
    // written as null rather than left out, and the unknown key is not carried along.
    EXPECT_EQ(json.keys(), (QStringList{u"description"_s, u"name"_s, u"quantity"_s, u"taxRate"_s,
                                        u"unitName"_s, u"unitPriceNet"_s}));
    EXPECT_TRUE(json.value(u"description"_s).isNull());
    EXPECT_EQ(json.value(u"taxRate"_s).toDouble(), 19.0);
    EXPECT_EQ(LineItemModel::fromJson(json), line);
}

TEST(LineItemModel, TaxRateNullMeansNineteenButZeroStaysZero)
{
    const auto nullRate = LineItemModel::fromJson(object(
        R"({"name":"a","quantity":1,"unitName":"Stk","unitPriceNet":5,"taxRate":null,"description":null})"));
    EXPECT_EQ(nullRate.taxRate, 19.0);
    EXPECT_FALSE(nullRate.description.has_value());

    // A rate of 0 is a real value: code that treated it like null would apply 19 % and give 17.85
    // instead of 3 x 5 = 15.
    const auto zero = LineItemModel::fromJson(
        object(R"({"name":"a","quantity":3,"unitName":"Stk","unitPriceNet":5,"taxRate":0})"));
    EXPECT_EQ(zero.taxRate, 0.0);
    EXPECT_EQ(zero.totalGross(), 15.0);
}

TEST(LineItemModel, MistypedFieldsFailNamingTheKey)
{
    // Each object has one fault. A required field that is missing is reported like one of the
    // wrong type, a number given as text is not converted, and optional fields may be absent but
    // not mistyped.
    const struct {
        const char *json;
        const char *key;
    } cases[] = {
        {R"({"name":"a","quantity":"2","unitName":"Stk","unitPriceNet":5})", "quantity"},
        {R"({"quantity":2,"unitName":"Stk","unitPriceNet":5})", "name"},
        {R"({"name":"a","quantity":2,"unitName":3,"unitPriceNet":5})", "unitName"},
        {R"({"name":"a","quantity":2,"unitName":"Stk"})", "unitPriceNet"},
        {R"({"name":"a","quantity":2,"unitName":"Stk","unitPriceNet":5,"description":7})", "description"},
        {R"({"name":"a","quantity":2,"unitName":"Stk","unitPriceNet":5,"taxRate":"19"})", "taxRate"},
    };
    for (const auto &c : cases) {
        // Written out rather than using EXPECT_THROW because the key inside the error is checked
        // too. Reaching ADD_FAILURE means the faulty object was accepted.
        try {
            LineItemModel::fromJson(object(c.json));
            ADD_FAILURE() << "read: " << c.json;
        } catch (const JsonTypeError &error) {
            EXPECT_EQ(error.key(), QString::fromLatin1(c.key)) << c.json;
        }
    }
}

TEST(LineItemModel, GrossIsTheUnroundedNetTimesTheFactor)
{
    EXPECT_DOUBLE_EQ((LineItemModel{u"x"_s, {}, 2, u"Stk"_s, 10, 19}.totalGross()), 23.8);
    // net product first, then the factor, nothing rounded
    EXPECT_EQ((LineItemModel{u"x"_s, {}, 3, u"Stk"_s, 0.35, 19}.totalGross()), (3 * 0.35) * (19.0 / 100 + 1));
    // Deductions rely on the sign being kept: -50 at 19 % is -59.5 gross.
    EXPECT_LT((LineItemModel{u"Abzug"_s, {}, 1, u"Pauschale"_s, -50, 19}.totalGross()), 0);
}

TEST(LineItemModel, InvoicingFormUsesTheServiceKeysAndFixedTexts)
{
    // The unit "Tag" has no key in this form, and a missing description becomes an empty text.
    const auto json = LineItemModel{u"Container"_s, std::nullopt, 1.5, u"Tag"_s, 45, 7}.toInvoiceNinjaJson();
    EXPECT_EQ(json, (QJsonObject{{u"product_key"_s, u"Container"_s},
                                 {u"notes"_s, u""_s},
                                 {u"quantity"_s, 1.5},
                                 {u"cost"_s, 45.0},
                                 {u"tax_name1"_s, u"MwSt."_s},
                                 {u"tax_rate1"_s, 7.0},
                                 {u"type_id"_s, u"1"_s}}));
    EXPECT_EQ(LineItemModel({u"a"_s, u"Text"_s, 1, u"Stk"_s, 1, 19}).toInvoiceNinjaJson().value(u"notes"_s),
              u"Text"_s);
}

TEST(LineItemModel, CopyWithReplacesOnlyWhatIsGiven)
{
    const LineItemModel line{u"Mulde"_s, u"7 m³"_s, 1, u"Stk"_s, 120, 7};
    EXPECT_EQ(line.copyWith(), line);
    const auto more = line.copyWith({.quantity = 3.0});
    EXPECT_EQ(more, (LineItemModel{u"Mulde"_s, u"7 m³"_s, 3, u"Stk"_s, 120, 7}));
    // A price of 0 counts as given: whether a field is set decides, not whether its value differs
    // from zero.
    const auto renamed = line.copyWith({.name = u"Abroller"_s, .unitPriceNet = 0.0});
    EXPECT_EQ(renamed, (LineItemModel{u"Abroller"_s, u"7 m³"_s, 1, u"Stk"_s, 0, 7}));
}
