/*
 * Reads and writes the records of one collection through the client held by the base class. Both
 * reads wait for the full list and convert it to models; both writes pass a ready JSON body to a
 * base-class helper and hand back its task.
 */
#include "features/articles/data/repositories/article_repository.h"

using namespace Qt::StringLiterals;

namespace
{
const QString articlesCollection = u"articles"_s;
} // namespace

QCoro::Task<QList<ArticleModel>> ArticleRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"sort_order,name"_s;
    // Leaves out the server's count of matching records, which is not used here.
    options.skipTotal = true;
    const auto records = co_await pb().collection(articlesCollection).getFullList(options);
    co_return pb::modelsOf<ArticleModel>(records);
}

QCoro::Task<QList<ArticleModel>> ArticleRepository::getActive() const
{
    pb::QueryOptions options;
    // The server does the filtering, so inactive articles are not transferred.
    options.filter = u"is_active = true"_s;
    options.sort = u"sort_order,name"_s;
    options.skipTotal = true;
    const auto records = co_await pb().collection(articlesCollection).getFullList(options);
    co_return pb::modelsOf<ArticleModel>(records);
}

QCoro::Task<ArticleModel> ArticleRepository::create(QJsonObject body) const
{
    return createModel<ArticleModel>(articlesCollection, std::move(body));
}

QCoro::Task<ArticleModel> ArticleRepository::update(QString id, QJsonObject body) const
{
    return updateModel<ArticleModel>(articlesCollection, std::move(id), std::move(body));
}
