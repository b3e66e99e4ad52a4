/*
 * Checks how numbers become text and how typed text becomes a number. Three formatters are
 * covered: two decimals with a point, German currency, and the shortest form that still identifies
 * the value. parseDecimal goes the other way, and one test joins the two by formatting values and
 * parsing the result back. Results must be the same under any default locale.
 */
#include "core/utils/number_format.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace
{

struct FormatCase {
    double value;
    QString text;
};

// The test main sets a German default locale: none of these may follow it.
TEST(NumberFormat, TwoDecimalsWithAPoint)
{
    const QList<FormatCase> cases{
        {12.5, u"12.50"_s},   {0, u"0.00"_s},     {1234.5, u"1234.50"_s},
        {-20, u"-20.00"_s},   {0.005, u"0.01"_s}, {0.125, u"0.13"_s},  // an exact half rounds away from zero
        {-0.125, u"-0.13"_s}, {2.999, u"3.00"_s}, {-0.004, u"0.00"_s}, // no sign on a zero
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatTwoDecimals(c.value), c.text) << c.value;
}

TEST(NumberFormat, GermanCurrency)
{
    // The euro sign is set off by a non-breaking space, which looks like an ordinary blank in a
    // failure message but does not compare equal to one.
    const QString nbsp(QChar(0x00A0));
    // Grouping has to follow the rounding: 999.995 becomes 1.000,00 and gains a separator that its
    // unrounded digits would not need.
    const QList<FormatCase> cases{
        {1234.5, u"1.234,50"_s + nbsp + u"€"_s},
        {-20, u"-20,00"_s + nbsp + u"€"_s},
        {0, u"0,00"_s + nbsp + u"€"_s},
        {0.005, u"0,01"_s + nbsp + u"€"_s},
        {-0.004, u"0,00"_s + nbsp + u"€"_s},
        {999.995, u"1.000,00"_s + nbsp + u"€"_s},
        {1234567.891, u"1.234.567,89"_s + nbsp + u"€"_s},
        {-1234.5, u"-1.234,50"_s + nbsp + u"€"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCurrencyDe(c.value), c.text) << c.value;
}

TEST(NumberFormat, ShortestForm)
{
    // Whole numbers keep a ".0". Plain digits are used from 1e-6 up to below 1e21 and an exponent
    // outside that range, so 1e20 is written out while 1e21 becomes "1.0e+21".
    const QList<FormatCase> cases{
        {10, u"10.0"_s},
        {12.5, u"12.5"_s},
        {0.1, u"0.1"_s},
        {0.1 + 0.2, u"0.30000000000000004"_s},
        {1.0 / 3, u"0.3333333333333333"_s},
        {0, u"0.0"_s},
        {-2.5, u"-2.5"_s},
        {123456789.125, u"123456789.125"_s},
        {1e20, u"100000000000000000000.0"_s},
        {1e21, u"1.0e+21"_s},
        {1.5e300, u"1.5e+300"_s},
        {1e-6, u"0.000001"_s},
        {1.5e-7, u"1.5e-7"_s},
        {-1e-7, u"-1.0e-7"_s},
        {std::numeric_limits<double>::denorm_min(), u"5.0e-324"_s},
        {std::numeric_limits<double>::quiet_NaN(), u"NaN"_s},
        {std::numeric_limits<double>::infinity(), u"Infinity"_s},
        {-std::numeric_limits<double>::infinity(), u"-Infinity"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatShortest(c.value), c.text) << c.value;
}

TEST(NumberFormat, ShortestFormReadsBackAsTheSameValue)
{
    // The extremes of double are included, down to the smallest subnormal. The last literal, 2^53
    // + 1, has no exact double and is stored as 9007199254740992, so the stored value is what must
    // come back.
    const QList<double> values{0.1 + 0.2,
                               1.0 / 3,
                               2.0 / 3,
                               1e21,
                               1e-7,
                               123.456,
                               -987654.321,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(),
                               9007199254740993.0};
    for (const auto value : values) {
        const auto text = formatShortest(value);
        const auto back = parseDecimal(text);
        // Fatal, because the value is dereferenced next.
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(*back, value) << text.toStdString();
    }
}

struct ParseCase {
    QString text;
    std::optional<double> value;
};

TEST(NumberFormat, ParsesCommaOrPoint)
{
    // Comma and point are both decimal separators and only one may occur, so grouped numbers such
    // as "1.234,5" are refused instead of guessed at. Outer blanks are ignored and an exponent is
    // read, but "1e999" is too large for a double and gives no value, just like "inf" and "nan".
    const QList<ParseCase> cases{
        {u"12,5"_s, 12.5},
        {u"12.5"_s, 12.5},
        {u" 12,5 "_s, 12.5},
        {u"7,"_s, 7.0},
        {u",5"_s, 0.5},
        {u"-3,25"_s, -3.25},
        {u"+1"_s, 1.0},
        {u"0"_s, 0.0},
        {u"1.5e3"_s, 1500.0},
        {u"1.234,5"_s, std::nullopt},
        {u"1,234.5"_s, std::nullopt},
        {u"1.234.567"_s, std::nullopt},
        {u"1 234"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"  "_s, std::nullopt},
        {u","_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"12 €"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"0x10"_s, std::nullopt},
        {u"nan"_s, std::nullopt},
        {u"inf"_s, std::nullopt},
        {u"1e999"_s, std::nullopt},
        {u"\u0661\u0662"_s, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text.toStdString() << '"';
}

} // namespace
