/*
 * Checks the list edits behind an offer's line items and the lines and sums that go with them.
 * Short lists are built from names, each edit is applied to the same three-item list, and the
 * names of the result are compared with the expected order. An index or gap outside the list gives
 * back an equal list instead of failing. The second test covers the defaults of new lines and sums
 * that keep their full precision.
 */
#include "features/offers/domain/line_item_list.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The lines differ in nothing but the name, so comparing names is enough to see which line ended
// up where.
LineItemModel named(const QString &name)
{
    return LineItemModel{name, std::nullopt, 1, u"Stk"_s, 10, 19};
}

QList<LineItemModel> lines(const QStringList &names)
{
    QList<LineItemModel> result;
    for (const auto &name : names)
        result.append(named(name));
    return result;
}

QStringList names(const QList<LineItemModel> &list)
{
    QStringList result;
    for (const auto &line : list)
        result.append(line.name);
    return result;
}

} // namespace

TEST(LineItemList, EditsGiveNewListsAndLeaveTheGivenOne)
{
    const QList<LineItemModel> abc = lines({u"A"_s, u"B"_s, u"C"_s});
    const struct {
        const char *what;
        QList<LineItemModel> result;
        QStringList expected;
    } cases[] = {
        {"drag first behind last", line_items::movedToGap(abc, 0, 3), {u"B"_s, u"C"_s, u"A"_s}},
        {"drag last to the front", line_items::movedToGap(abc, 2, 0), {u"C"_s, u"A"_s, u"B"_s}},
        {"drag first before second: no move", line_items::movedToGap(abc, 0, 1), {u"A"_s, u"B"_s, u"C"_s}},
        {"drag middle behind last", line_items::movedToGap(abc, 1, 3), {u"A"_s, u"C"_s, u"B"_s}},
        {"drag from outside", line_items::movedToGap(abc, 3, 0), {u"A"_s, u"B"_s, u"C"_s}},
        {"drag past the end", line_items::movedToGap(abc, 0, 4), {u"A"_s, u"B"_s, u"C"_s}},
        {"one up", line_items::movedBy(abc, 1, -1), {u"B"_s, u"A"_s, u"C"_s}},
        {"one down", line_items::movedBy(abc, 1, 1), {u"A"_s, u"C"_s, u"B"_s}},
        {"first up stays", line_items::movedBy(abc, 0, -1), {u"A"_s, u"B"_s, u"C"_s}},
        {"last down stays", line_items::movedBy(abc, 2, 1), {u"A"_s, u"B"_s, u"C"_s}},
        {"remove first", line_items::removed(abc, 0), {u"B"_s, u"C"_s}},
        {"remove outside", line_items::removed(abc, -1), {u"A"_s, u"B"_s, u"C"_s}},
        {"replace middle", line_items::replaced(abc, 1, named(u"X"_s)), {u"A"_s, u"X"_s, u"C"_s}},
        {"replace outside", line_items::replaced(abc, 3, named(u"X"_s)), {u"A"_s, u"B"_s, u"C"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(c.result), c.expected) << c.what;
    // All edits ran while the table was being filled, so this one check covers every one of them.
    EXPECT_EQ(names(abc), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

TEST(LineItemList, NewLinesAndSumsStayUnrounded)
{
    EXPECT_EQ(line_items::freeLine(), (LineItemModel{QString(), std::nullopt, 1, u"Stk"_s, 0, 19}));

    // Name, description, unit, price and rate come from the article, the quantity starts at 1. The
    // third decimal of 12.345 must survive.
    ArticleModel article;
    article.name = u"Container-Miete"_s;
    article.description = u"je angefangener Tag"_s;
    article.unitName = u"Tag"_s;
    article.unitPriceNet = 12.345;
    article.taxRate = 7;
    EXPECT_EQ(line_items::articleLine(article),
              (LineItemModel{u"Container-Miete"_s, u"je angefangener Tag"_s, 1, u"Tag"_s, 12.345, 7}));

    // Net is 2 x 100 + 50 = 250. Gross applies each line's own rate: 200 x 1.19 + 50 x 1.07 = 238
    // + 53.5 = 291.5.
    const QList<LineItemModel> mixed{{u"a"_s, std::nullopt, 2, u"Stk"_s, 100, 19},
                                     {u"b"_s, std::nullopt, 1, u"Stk"_s, 50, 7}};
    EXPECT_DOUBLE_EQ(line_items::netSum(mixed), 250);
    EXPECT_DOUBLE_EQ(line_items::grossSum(mixed), 291.5);
    // Rounding to cents would turn this into 0.33.
    const QList<LineItemModel> thirds{{u"a"_s, std::nullopt, 1, u"Stk"_s, 1.0 / 3, 0}};
    EXPECT_DOUBLE_EQ(line_items::netSum(thirds), 1.0 / 3);
    EXPECT_EQ(line_items::netSum({}), 0);
}
