/*
 * Checks an article's way from stored record to screen and from form back to record. Records are
 * read leniently into an ArticleModel, which supplies the card texts and is what the list's
 * category filter and search work on. The form goes another way: its raw texts become the JSON
 * body directly, with rules of their own for numbers and blanks.
 */
#include "core/widgets/card_content.h"
#include "features/articles/data/models/article_model.h"
#include "features/articles/presentation/cubits/article_list_cubit.h"
#include "features/articles/presentation/pages/article_form_page.h"
#include "features/articles/presentation/widgets/article_list_content.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Text that does not parse gives an empty object, so a typo in a test's JSON shows up as missing
// values and not as an error.
ArticleModel articleFrom(const QByteArray &json)
{
    return ArticleModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}

// Sets only what filtering and searching need; price, unit and the rest keep the model's defaults.
ArticleModel article(const QString &name, ArticleCategory category, std::optional<QString> description = {})
{
    ArticleModel a;
    a.name = name;
    a.category = category;
    a.description = std::move(description);
    a.isActive = true;
    return a;
}

QStringList names(const QList<ArticleModel> &articles)
{
    QStringList result;
    for (const auto &a : articles)
        result.append(a.name);
    return result;
}
} // namespace

// Reading never fails on an odd value: the unknown category falls back to sonstiges, the text
// "false" counts as false, 3.9 is cut to 3 and the text "45" becomes 45.
TEST(ArticleModel, MissingValuesReadAsZeroAbsentAndSonstiges)
{
    const auto a = articleFrom(R"({"id":"a1","name":"Bagger","description":"","category":"baustelle",
        "is_active":"false","sort_order":3.9,"unit_price_net":"45"})");
    EXPECT_EQ(a.taxRate, 0.0); // no default of 19 when reading
    EXPECT_FALSE(a.description.has_value());
    EXPECT_EQ(a.category, ArticleCategory::sonstiges);
    EXPECT_FALSE(a.isActive);
    EXPECT_EQ(a.sortOrder, 3);
    EXPECT_EQ(a.unitPriceNet, 45.0);

    const QJsonObject json = a.toJson();
    // value() gives Undefined, not null, for an absent key, so isNull also proves that the key is
    // written.
    EXPECT_TRUE(json.value(u"description"_s).isNull());
    EXPECT_EQ(json.value(u"category"_s), u"sonstiges"_s);
    EXPECT_EQ(json.size(), 8);
    EXPECT_FALSE(json.contains(u"id"_s));
}

TEST(ArticleModel, CardShowsPriceUnitCategoryAndInactivity)
{
    ArticleModel a = article(u"Stundenlohn"_s, ArticleCategory::sonstiges);
    a.unitPriceNet = 12.5;
    a.unitName = u"Stunde"_s;
    EXPECT_EQ(articleCard(a).subtitles, QStringList{u"12.50 € / Stunde · Sonstiges"_s});
    EXPECT_TRUE(articleCard(a).chips.isEmpty());
    a.isActive = false;
    // Half a cent must show as 0.01 and not vanish to 0.00.
    a.unitPriceNet = 0.005;
    ASSERT_EQ(articleCard(a).chips.size(), 1);
    EXPECT_EQ(articleCard(a).chips.first().text, u"Inaktiv"_s);
    EXPECT_EQ(articleCard(a).subtitles.first(), u"0.01 € / Stunde · Sonstiges"_s);
}

TEST(ArticleModel, CategoryFilterAndSearchCombine)
{
    const QList<ArticleModel> all{
        article(u"LKW Fahrt"_s, ArticleCategory::transport),
        article(u"Mulde"_s, ArticleCategory::transport, u"mit KRAN"_s),
        article(u"Kran"_s, ArticleCategory::erdarbeiten),
        article(u"Schotter"_s, ArticleCategory::material),
    };
    // The category narrows the list first and the search runs on what is left. "kran" therefore
    // finds Mulde through its description, ignoring case, while the article named Kran is already
    // out as erdarbeiten.
    const ArticleListLoaded loaded{all, ArticleCategory::transport};
    EXPECT_EQ(names(loaded.filteredArticles()), (QStringList{u"LKW Fahrt"_s, u"Mulde"_s}));
    EXPECT_EQ(names(searchArticles(loaded.filteredArticles(), u"kran"_s)), QStringList{u"Mulde"_s});
    EXPECT_TRUE(searchArticles(loaded.filteredArticles(), u"schotter"_s).isEmpty());
    // a match on the category label alone keeps the whole category
    EXPECT_EQ(names(searchArticles(all, u"MATERIAL"_s)), QStringList{u"Schotter"_s});
    // the query is not trimmed
    EXPECT_EQ(names(searchArticles(all, u"lkw "_s)), QStringList{u"LKW Fahrt"_s});
    // An empty query keeps all four articles.
    EXPECT_EQ(searchArticles(all, u""_s).size(), 4);
}

TEST(ArticleModel, FormBodyReadsCommasTrimsAndDefaults)
{
    const QJsonObject body = articleFormBody(ArticleFormValues{
        .name = u"  Bagger  "_s,
        .description = u"   "_s,
        .unitName = u" Stunde "_s,
        .unitPriceNet = u"12,50"_s,
        .taxRate = u"7,5"_s,
        .sortOrder = u""_s,
        .category = u"transport"_s,
        .isActive = false,
    });
    EXPECT_EQ(body, (QJsonObject{{u"name"_s, u"Bagger"_s},
                                 {u"description"_s, QJsonValue::Null},
                                 {u"unit_name"_s, u"Stunde"_s},
                                 {u"unit_price_net"_s, 12.5},
                                 {u"tax_rate"_s, 7.5},
                                 {u"category"_s, u"transport"_s},
                                 {u"is_active"_s, false},
                                 {u"sort_order"_s, 0}}));
    // A sort order that is not a whole number falls back to 0, unlike a stored 3.9, which is cut
    // to 3 on reading. Blanks around a whole number do no harm.
    EXPECT_EQ(articleFormBody({.sortOrder = u"2.5"_s}).value(u"sort_order"_s), QJsonValue(0));
    EXPECT_EQ(articleFormBody({.sortOrder = u" 7"_s}).value(u"sort_order"_s), QJsonValue(7));
}
