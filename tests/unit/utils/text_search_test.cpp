#include "core/utils/text_search.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// One search typed into step by step, as a user types, takes back and types again: each step keeps
// exactly what a search of that query alone keeps, whatever the steps before it kept.
TEST(ListSearch, EachQueryKeepsWhatItWouldKeepAloneWhileTheQueryGrowsShrinksAndChanges)
{
    const QList<QStringList> records{
        {u"Müller Bau"_s, u"Leipzig"_s},
        {u"MÜLLER"_s, u"Halle"_s},
        {u"Baumann"_s, QString()},
        {},
        {u"Ab"_s, u"cd"_s},
    };
    struct Step {
        QString query;
        QList<qsizetype> kept;
    };
    const QList<Step> steps{
        {u"m"_s, {0, 1, 2}},
        {u"mü"_s, {0, 1}},
        {u"MÜLL"_s, {0, 1}},   // capitals and umlauts as typed, lower-cased
        {u"müller "_s, {0}},   // a trailing blank is searched for
        {u"müller"_s, {0, 1}}, // taken back: what the longer query dropped comes back
        {u"ll"_s, {0, 1}},
        {u"üll"_s, {0, 1}}, // holds the last query, not as its start
        {u"bau"_s, {0, 2}}, // a new word: the one the last query dropped is found again
        {u""_s, {0, 1, 2, 3, 4}},
        {u"b"_s, {0, 2, 4}},
        {u"bc"_s, {}}, // not across the end of one text and the start of the next
        {u"c"_s, {4}},
        {u"LEIP"_s, {0}},
        {u"leip"_s, {0}},
        {u" "_s, {0}},
        {u"zz"_s, {}},
        {u"zzz"_s, {}},
    };
    ListSearch search(records.size(), [&records](qsizetype place) { return records.at(place); });
    for (const Step &step : steps) {
        SCOPED_TRACE(step.query.toStdString());
        EXPECT_EQ(search.matching(step.query), step.kept);
        ListSearch alone(records.size(), [&records](qsizetype place) { return records.at(place); });
        EXPECT_EQ(alone.matching(step.query), step.kept);
    }
}

} // namespace
