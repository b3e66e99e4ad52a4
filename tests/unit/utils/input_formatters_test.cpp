/*
 * Checks the two filters that decide, edit by edit, whether a number field takes what was typed.
 * One table of texts drives both the plain accepts check and filterEdit, which must return the new
 * value when the text fits and the old one when it does not. An emptied field has its own test, as
 * the table holds no empty text.
 */
#include "core/utils/input_formatters.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// GoogleTest finds this through the argument's namespace when it prints a failed comparison.
// Inside the unnamed namespace below it would not be found that way.
void PrintTo(const TextEditingValue &value, std::ostream *os)
{
    *os << '"' << value.text.toStdString() << "\" selection " << value.selectionStart << '-'
        << value.selectionEnd << " composing " << value.composingStart << '-' << value.composingEnd;
}

namespace
{

// The filters differ in the decimals they allow, two against three: "12,505" passes only as a
// weight and "12,5055" as neither. The digits before the separator do not count towards this.
struct FilterCase {
    QString text;
    bool decimal; // accepted by DecimalInputFormatter
    bool weight;  // accepted by WeightInputFormatter
};

const QList<FilterCase> &filterCases()
{
    // Built on first use and shared by reference between the tests.
    static const QList<FilterCase> cases{
        {u"12,5"_s, true, true},
        {u"12.50"_s, true, true},
        {u",5"_s, true, true},
        {u"7,"_s, true, true},
        {u","_s, true, true},
        {u"."_s, true, true},
        {u"0"_s, true, true},
        {u"1234567890"_s, true, true},
        {u"12,505"_s, false, true},
        {u"0.001"_s, false, true},
        {u"12,5055"_s, false, false},
        {u"1234,567"_s, false, true},
        {u"1,2,"_s, false, false},
        {u"1.2.3"_s, false, false},
        {u"1,2.3"_s, false, false},
        {u"-1"_s, false, false},
        {u"+1"_s, false, false},
        {u"1 2"_s, false, false},
        {u" 12"_s, false, false},
        {u"1e3"_s, false, false},
        {u"1.000,5"_s, false, false},
        {u"12,5\n"_s, false, false},
        {u"\u0661\u0662"_s, false, false}, // Arabic-Indic digits
        {u"\uFF11\uFF12"_s, false, false}, // full-width digits
        {u"\u0967,5"_s, false, false},     // Devanagari one
        {u"12\u066B5"_s, false, false},    // Arabic decimal separator
    };
    return cases;
}

TEST(InputFormatters, AcceptOnlyFittingTexts)
{
    const DecimalInputFormatter decimal;
    const WeightInputFormatter weight;
    for (const auto &c : filterCases()) {
        EXPECT_EQ(decimal.accepts(c.text), c.decimal) << "decimal \"" << c.text.toStdString() << '"';
        EXPECT_EQ(weight.accepts(c.text), c.weight) << "weight \"" << c.text.toStdString() << '"';
    }
}

// A refused edit leaves the field exactly as it was, caret and composing range included; an
// accepted one passes through as typed, separator and all.
TEST(InputFormatters, RefusedEditKeepsTheOldValue)
{
    const DecimalInputFormatter decimal;
    const WeightInputFormatter weight;
    // The composing range 2-4 differs from the -1 of every new value. For the row "12,5", where
    // text and caret are the same, it is all that tells the old value from the new.
    const TextEditingValue oldValue{u"12,5"_s, 4, 4, 2, 4};
    for (const auto &c : filterCases()) {
        // The casts are required, since braces do not allow narrowing Qt's size type to int.
        const TextEditingValue newValue{c.text, int(c.text.size()), int(c.text.size()), -1, -1};
        EXPECT_EQ(decimal.filterEdit(oldValue, newValue), c.decimal ? newValue : oldValue);
        EXPECT_EQ(weight.filterEdit(oldValue, newValue), c.weight ? newValue : oldValue);
    }
}

TEST(InputFormatters, ClearingAlwaysPasses)
{
    // The whole text is selected, as when a user marks everything and deletes it.
    const TextEditingValue oldValue{u"12,5"_s, 0, 4, -1, -1};
    const TextEditingValue cleared{QString(), 0, 0, -1, -1};
    EXPECT_EQ(DecimalInputFormatter().filterEdit(oldValue, cleared), cleared);
    EXPECT_EQ(WeightInputFormatter().filterEdit(oldValue, cleared), cleared);
}

} // namespace
