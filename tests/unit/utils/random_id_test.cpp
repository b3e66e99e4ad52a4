/*
 * Checks the random text functions by form, edge lengths and distribution. Real random draws are
 * used, so the tests assert what holds for practically any draw and leave fixed values to the
 * cases where length or alphabet allow one result.
 */
#include "core/utils/random_id.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

TEST(RandomId, RecordIdsAndHexHaveTheirForm)
{
    const QRegularExpression recordId(QRegularExpression::anchoredPattern(u"[a-z0-9]{15}"_s));
    const QRegularExpression hex(QRegularExpression::anchoredPattern(u"[0-9a-f]{32}"_s));
    QSet<QString> ids;
    for (int i = 0; i < 200; ++i) {
        const auto id = randomRecordId();
        EXPECT_TRUE(recordId.match(id).hasMatch()) << id.toStdString();
        ids.insert(id);
        const auto key = randomHex(32);
        EXPECT_TRUE(hex.match(key).hasMatch()) << key.toStdString();
    }
    // With 36^15 possible ids a repeat among 200 is practically impossible, so a smaller set
    // points to a poor source.
    EXPECT_EQ(ids.size(), 200);
}

TEST(RandomId, LengthsAndAlphabetEdges)
{
    EXPECT_EQ(randomString(0, u"abc"_s), QString());
    EXPECT_EQ(randomString(-3, u"abc"_s), QString());
    EXPECT_EQ(randomHex(0), QString());
    EXPECT_EQ(randomString(5, u"x"_s), u"xxxxx"_s);
    // Length 0 needs no symbol, so an empty alphabet passes here, while four symbols from it
    // cannot be drawn and throw.
    EXPECT_EQ(randomString(0, QString()), QString());
    EXPECT_THROW(randomString(4, QString()), std::invalid_argument);
}

// Every symbol is drawn, the last one included, and none is favoured.
TEST(RandomId, DrawsEverySymbolEvenly)
{
    const auto alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789"_s;
    const int perSymbol = 1000;
    // 36 symbols times 1000 give 36,000 draws.
    const auto text = randomString(perSymbol * int(alphabet.size()), alphabet);
    QHash<QChar, int> counts;
    for (const auto c : text)
        ++counts[c];
    ASSERT_EQ(counts.size(), alphabet.size());
    // Binomial spread is about 31 per symbol: 200 is more than six standard deviations.
    for (const auto c : alphabet)
        EXPECT_NEAR(counts.value(c), perSymbol, 200) << QString(c).toStdString();
}

} // namespace
