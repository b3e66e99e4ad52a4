/*
 * Exercises the article repository and the list and form cubits against the shared test server,
 * signed in as a worker. Each call is awaited to its end before its outcome is checked. Records of
 * other tests may lie on the same server, so the tests use unique names, and the order test looks
 * only at names with its own tag.
 */
#include "features/articles/data/repositories/article_repository.h"
#include "features/articles/presentation/cubits/article_form_cubit.h"
#include "features/articles/presentation/cubits/article_list_cubit.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Keeps the order of the given list, so a comparison of the result also checks the sorting. The
// tag is cut off, which leaves short names such as "a".
QStringList namesWith(const QList<ArticleModel> &articles, const QString &tag)
{
    QStringList names;
    for (const auto &article : articles)
        if (article.name.startsWith(tag))
            names.append(article.name.mid(tag.size()));
    return names;
}

// Goes through the form's own conversion, so these records have the shape a saved form would send.
// The form's values are text, hence the number turned into a string.
QJsonObject articleRecord(const QString &name, int sortOrder, bool active)
{
    return articleFormBody({.name = name,
                            .unitName = u"Stk"_s,
                            .unitPriceNet = u"1"_s,
                            .sortOrder = QString::number(sortOrder),
                            .category = wireString(ArticleCategory::material),
                            .isActive = active});
}

} // namespace

TEST(ArticleRepository, ListsBySortOrderThenNameAndActiveOnesOnly)
{
    auto &server = TestServer::shared();
    // The closing space keeps a tag from matching a longer one that begins with the same
    // characters.
    const QString tag = unique(u"Art"_s) + u" "_s;
    server.createRecords(u"articles"_s,
                         {articleRecord(tag + u"c"_s, 1, true), articleRecord(tag + u"b"_s, 2, true),
                          articleRecord(tag + u"a"_s, 1, false), articleRecord(tag + u"d"_s, 0, true)});
    SignedInClient worker(u"worker"_s);
    ArticleRepository repository(*worker);

    // d has sort order 0, a and c tie on 1 and go by name, b has 2. The records were sent as c, b,
    // a, d, so the order of creation would not pass. The inactive a is missing from the second
    // list.
    EXPECT_EQ(namesWith(await(repository.getAll()), tag), (QStringList{u"d"_s, u"a"_s, u"c"_s, u"b"_s}));
    EXPECT_EQ(namesWith(await(repository.getActive()), tag), (QStringList{u"d"_s, u"c"_s, u"b"_s}));
}

TEST(ArticleRepository, CreateAndUpdateGiveTheStoredArticle)
{
    SignedInClient worker(u"worker"_s);
    ArticleRepository repository(*worker);
    const QString name = unique(u"Bagger"_s);
    // The price has three decimals on purpose: a value rounded to two on its way would fail the
    // exact comparison below.
    ArticleFormValues values{.name = name,
                             .unitName = u"Stunde"_s,
                             .unitPriceNet = u"12.345"_s,
                             .taxRate = u"7.5"_s,
                             .sortOrder = u"4"_s,
                             .category = wireString(ArticleCategory::erdarbeiten),
                             .isActive = true};
    const auto created = await(repository.create(articleFormBody(values)));
    EXPECT_FALSE(created.id.isEmpty());
    EXPECT_EQ(created.unitPriceNet, 12.345);
    EXPECT_EQ(created.taxRate, 7.5);
    EXPECT_EQ(created.category, ArticleCategory::erdarbeiten);
    // A description left out of the form must come back as no value, not as an empty text.
    EXPECT_FALSE(created.description.has_value());

    // Sends the whole form again with one field changed, so the checks after it also show that
    // name and price survive an update.
    values.isActive = false;
    const auto updated = await(repository.update(created.id, articleFormBody(values)));
    EXPECT_FALSE(updated.isActive);
    EXPECT_EQ(updated.name, name);
    EXPECT_EQ(updated.unitPriceNet, 12.345);
}

TEST(ArticleListCubit, LoadsFiltersAndClearsTheFilterOnReload)
{
    auto &server = TestServer::shared();
    // Guarantees at least one material article, which the check for a non-empty result further
    // down relies on.
    server.createRecord(u"articles"_s, articleRecord(unique(u"Art"_s), 0, true));
    SignedInClient worker(u"worker"_s);
    auto cubit = std::make_shared<ArticleListCubit>(std::make_shared<ArticleRepository>(*worker));

    cubit->filterByCategory(ArticleCategory::material); // not loaded: ignored
    EXPECT_TRUE(std::holds_alternative<ArticleListInitial>(cubit->state()));

    await(cubit->loadArticles());
    ASSERT_TRUE(std::holds_alternative<ArticleListLoaded>(cubit->state()));
    cubit->filterByCategory(ArticleCategory::material);
    // A reference into the cubit's state, so it is read only before the next load replaces that
    // state.
    const auto &filtered = std::get<ArticleListLoaded>(cubit->state());
    EXPECT_EQ(filtered.selectedCategory, ArticleCategory::material);
    for (const auto &article : filtered.filteredArticles())
        EXPECT_EQ(article.category, ArticleCategory::material);
    // The loop above would also pass on an empty list; this check rules that out.
    EXPECT_FALSE(filtered.filteredArticles().isEmpty());

    await(cubit->loadArticles());
    EXPECT_FALSE(std::get<ArticleListLoaded>(cubit->state()).selectedCategory.has_value());
}

TEST(ArticleFormCubit, AFailedSaveCarriesTheServersText)
{
    SignedInClient worker(u"worker"_s);
    auto cubit = std::make_shared<ArticleFormCubit>(std::make_shared<ArticleRepository>(*worker));
    // an article that someone else removed meanwhile
    await(cubit->updateArticle(u"nosucharticle00"_s, {.name = u"x"_s}));
    const auto *error = std::get_if<ArticleFormError>(&cubit->state());
    // Stops the test here if the save ended in another state, since the next line reads through
    // the pointer.
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"statusCode: 404"_s)) << error->message.toStdString();

    // Uses the same cubit again: an earlier error must not keep a later save from succeeding.
    await(cubit->createArticle({.name = unique(u"y"_s), .unitName = u"Stk"_s}));
    EXPECT_TRUE(std::holds_alternative<ArticleFormSuccess>(cubit->state()));
}
