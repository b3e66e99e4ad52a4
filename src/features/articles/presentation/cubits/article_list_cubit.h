#pragma once
#include "core/state/cubit.h"
#include "features/articles/data/models/article_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ArticleRepository;

struct ArticleListInitial {
    bool operator==(const ArticleListInitial &) const = default;
};
struct ArticleListLoading {
    bool operator==(const ArticleListLoading &) const = default;
};
struct ArticleListLoaded {
    QList<ArticleModel> articles;
    std::optional<ArticleCategory> selectedCategory{};

    // Every article without a category, else those of the category, in list order.
    QList<ArticleModel> filteredArticles() const;
    bool operator==(const ArticleListLoaded &) const = default;
};
struct ArticleListError {
    QString message;
    bool operator==(const ArticleListError &) const = default;
};

using ArticleListState =
    std::variant<ArticleListInitial, ArticleListLoading, ArticleListLoaded, ArticleListError>;

// What the catalogue's search keeps: everything for an empty query; otherwise the articles whose
// name, description or category label, lower-cased, contains the lower-cased query (not trimmed).
QList<ArticleModel> searchArticles(const QList<ArticleModel> &articles, const QString &query);

// The article catalogue shown in the prices page's "Leistungen" tab.
class ArticleListCubit : public Cubit<ArticleListState>
{
    Q_OBJECT
public:
    explicit ArticleListCubit(std::shared_ptr<ArticleRepository> repository);

    // A reload always clears the category filter.
    QCoro::Task<> loadArticles();
    // Only while loaded; none clears the filter.
    void filterByCategory(std::optional<ArticleCategory> category);

private:
    std::shared_ptr<ArticleRepository> m_repository;
};
