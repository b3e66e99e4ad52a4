#include "features/articles/data/repositories/article_repository.h"

using namespace Qt::StringLiterals;

namespace
{
const QString articlesCollection = u"articles"_s;

QList<ArticleModel> toArticles(const QList<pb::RecordModel> &records)
{
    QList<ArticleModel> articles;
    articles.reserve(records.size());
    for (const auto &record : records)
        articles.append(ArticleModel::fromRecord(record));
    return articles;
}
} // namespace

QCoro::Task<QList<ArticleModel>> ArticleRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"sort_order,name"_s;
    options.skipTotal = true;
    const auto records = co_await pb().collection(articlesCollection).getFullList(options);
    co_return toArticles(records);
}

QCoro::Task<QList<ArticleModel>> ArticleRepository::getActive() const
{
    pb::QueryOptions options;
    options.filter = u"is_active = true"_s;
    options.sort = u"sort_order,name"_s;
    options.skipTotal = true;
    const auto records = co_await pb().collection(articlesCollection).getFullList(options);
    co_return toArticles(records);
}

QCoro::Task<ArticleModel> ArticleRepository::create(QJsonObject body) const
{
    const auto record = co_await pb().collection(articlesCollection).create(body);
    co_return ArticleModel::fromRecord(record);
}

QCoro::Task<ArticleModel> ArticleRepository::update(QString id, QJsonObject body) const
{
    const auto record = co_await pb().collection(articlesCollection).update(id, body);
    co_return ArticleModel::fromRecord(record);
}
