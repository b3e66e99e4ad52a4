/*
 * Holds the loaded catalogue and narrows it without asking the server again. The loaded state
 * keeps the full list beside the chosen category, so filteredArticles can work out another
 * selection from it, and searchArticles can then be applied to that result.
 */
#include "features/articles/presentation/cubits/article_list_cubit.h"

#include "features/articles/data/repositories/article_repository.h"

QList<ArticleModel> ArticleListLoaded::filteredArticles() const
{
    if (!selectedCategory)
        return articles;
    QList<ArticleModel> kept;
    for (const auto &article : articles)
        if (article.category == *selectedCategory)
            kept.append(article);
    return kept;
}

QList<ArticleModel> searchArticles(const QList<ArticleModel> &articles, const QString &query)
{
    // An empty text is contained in any string, so this skips the scan without changing the
    // result.
    if (query.isEmpty())
        return articles;
    const QString needle = query.toLower();
    QList<ArticleModel> kept;
    for (const auto &article : articles) {
        if (article.name.toLower().contains(needle) ||
            (article.description && article.description->toLower().contains(needle)) ||
            displayName(article.category).toLower().contains(needle))
            kept.append(article);
    }
    return kept;
}

ArticleListCubit::ArticleListCubit(std::shared_ptr<ArticleRepository> repository)
    : Cubit<ArticleListState>(ArticleListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ArticleListCubit::loadArticles()
{
    return guardedRun<ArticleListLoading, ArticleListLoaded, ArticleListError>(m_repository->getAll());
}

void ArticleListCubit::filterByCategory(std::optional<ArticleCategory> category)
{
    const auto *loaded = std::get_if<ArticleListLoaded>(&state());
    if (!loaded)
        return;
    // Builds the new state from the full list, not the filtered one, so going from one category to
    // another loses nothing.
    setState(ArticleListLoaded{loaded->articles, category});
}
