/*
 * Reads and writes construction sites on the record server. getAll(), getByClient() and
 * getActive() set sort or filter and go through list(), which adds the expansion;
 * getActiveOrPlanned() bypasses it with a ready-made query. Writes pass a JSON body to the base
 * class helpers and return the resulting model.
 */
#include "features/construction_sites/data/repositories/construction_site_repository.h"

#include "core/pocketbase/filter.h"

using namespace Qt::StringLiterals;

namespace
{
const QString sitesCollection = u"construction_sites"_s;
const QString listExpand = u"client,responsible_user"_s;
} // namespace

// Works on its own copy of the options and overwrites expand, so a caller's value there would be
// lost.
QCoro::Task<QList<ConstructionSiteModel>> ConstructionSiteRepository::list(pb::QueryOptions options) const
{
    options.expand = listExpand;
    return pb::fullListOf<ConstructionSiteModel>(pb(), sitesCollection, options);
}

QCoro::Task<QList<ConstructionSiteModel>> ConstructionSiteRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"-planned_start"_s;
    co_return co_await list(options);
}

QCoro::Task<QList<ConstructionSiteModel>> ConstructionSiteRepository::getByClient(QString clientId) const
{
    pb::QueryOptions options;
    // pb::filter fills the placeholder from the map, so the name in braces and the map key must
    // match.
    options.filter = pb::filter(u"client = {:clientId}"_s, {{u"clientId"_s, clientId}});
    options.sort = u"-planned_start"_s;
    co_return co_await list(options);
}

QCoro::Task<QList<ConstructionSiteModel>> ConstructionSiteRepository::getActive() const
{
    pb::QueryOptions options;
    options.filter = u"status = \"aktiv\""_s;
    co_return co_await list(options);
}

QCoro::Task<QList<ConstructionSiteModel>> ConstructionSiteRepository::getActiveOrPlanned() const
{
    co_return co_await pb::fullListOf<ConstructionSiteModel>(pb(), sitesCollection, openSitesByNickname());
}

// Not a coroutine itself: it hands on the task of createModel, as update() does with updateModel.
QCoro::Task<ConstructionSiteModel> ConstructionSiteRepository::create(QJsonObject body) const
{
    return createModel<ConstructionSiteModel>(sitesCollection, std::move(body));
}

QCoro::Task<ConstructionSiteModel> ConstructionSiteRepository::update(QString id, QJsonObject body) const
{
    return updateModel<ConstructionSiteModel>(sitesCollection, std::move(id), std::move(body));
}

QCoro::Task<> ConstructionSiteRepository::remove(QString id) const
{
    co_await pb().collection(sitesCollection).remove(id);
}
