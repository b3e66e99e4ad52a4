#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/articles/data/models/article_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on articles. Keeps the session's record-server client; no work at construction,
// no cache. Every failure of the client reaches the caller unchanged. There is no delete: an
// article leaves the line templates when it is switched inactive.
class ArticleRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every article by sort order, then name.
    QCoro::Task<QList<ArticleModel>> getAll() const;
    // The active ones, in the same order.
    QCoro::Task<QList<ArticleModel>> getActive() const;
    QCoro::Task<ArticleModel> create(QJsonObject body) const;
    QCoro::Task<ArticleModel> update(QString id, QJsonObject body) const;
};
