/*
 * Pins the two form checks, which return std::nullopt for an accepted text and the German message
 * otherwise. They are tested with plain texts, without any form around them.
 */
#include "core/utils/validators.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

TEST(RequiredCheck, RefusesEmptyAndBlankTexts)
{
    // Tabs and line breaks count as blank too, and a null text is treated like an empty one.
    for (const auto &text : {QString(), u""_s, u"   "_s, u"\t\n "_s})
        EXPECT_EQ(requiredCheck(text), u"Pflichtfeld"_s) << '"' << text.toStdString() << '"';
    // One visible character is enough, and "0" is a text, not an absent value.
    for (const auto &text : {u"a"_s, u" a "_s, u"0"_s})
        EXPECT_EQ(requiredCheck(text), std::nullopt) << '"' << text.toStdString() << '"';
}

TEST(EmailCheck, AcceptsWholeAddresses)
{
    // A quoted part before the @ may hold a blank or an escaped quote, which the unquoted form
    // refuses.
    const QStringList accepted{
        u"max@example.de"_s,
        u"MAX.Mustermann@Example.DE"_s, // lower-cased before the check
        u"a@b.c"_s,
        u"user+tag@sub.example.com"_s,
        u"o'brien_{x}@example.ie"_s,
        u"m\u00FCller@b\u00E4ckerei.de"_s,
        u"x@a-b.example.org"_s,
        u"x@123.example.de"_s,
        u"x@a~b.c_d"_s,
        u"\"john doe\"@example.com"_s,
        u"\"a\\\"b\"@example.com"_s,
    };
    for (const auto &text : accepted)
        EXPECT_EQ(emailCheck(text), std::nullopt) << text.toStdString();
}

TEST(EmailCheck, RefusesAnythingElse)
{
    // The check does not trim, so blanks around an address have to go beforehand. The long domain
    // guards against a pattern that backtracks through its many labels.
    const QStringList refused{
        u""_s,
        u" max@example.de"_s,
        u"max@example.de "_s,
        u"max@example.de\n"_s,
        u"max"_s,
        u"max@"_s,
        u"@example.de"_s,
        u"max@example"_s,
        u"max@@example.de"_s,
        u"max..mu@example.de"_s,
        u".max@example.de"_s,
        u"max.@example.de"_s,
        u"max mu@example.de"_s,
        u"max@exa mple.de"_s,
        u"max@-example.de"_s,
        u"max@example-.de"_s,
        u"max@example.de1"_s,
        u"max@example.1de"_s,
        u"max@example.de."_s,
        u"max@.example.de"_s,
        u"max(x)@example.de"_s,
        u"\"unclosed@example.de"_s,
        u"max\U0001F600@example.de"_s, // outside the allowed ranges
        // A long domain that fails at its very end.
        u"a@"_s + u"a."_s.repeated(40) + u"1"_s,
    };
    for (const auto &text : refused)
        EXPECT_EQ(emailCheck(text), u"Ung\u00FCltige E-Mail-Adresse"_s) << '"' << text.toStdString() << '"';
}

} // namespace
