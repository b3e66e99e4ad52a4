/*
 * Reads and writes the containers collection through the session's client. The reads differ in how
 * much they ask for: full records with their site, the two place keys, or just a count. The moves
 * send the small place bodies of the container model, while create() and update() pass on the body
 * they are given.
 */
#include "features/containers/data/repositories/container_repository.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const QString containersCollection = u"containers"_s;
// Shared by the yard list and the yard count, so both select the same containers.
const QString atHomebase = u"is_at_homebase = true"_s;
} // namespace

QCoro::Task<QList<ContainerModel>> ContainerRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"identifier"_s;
    options.expand = u"current_site"_s;
    auto containers = co_await pb::fullListOf<ContainerModel>(pb(), containersCollection, options);
    co_return containers;
}

QCoro::Task<QList<ContainerPlace>> ContainerRepository::getPlaces() const
{
    pb::QueryOptions options;
    // Exactly the keys ContainerPlace::fromRecord() reads; a field added there must be requested
    // here too.
    options.fields = u"current_site,is_at_homebase"_s;
    auto places = co_await pb::fullListOf<ContainerPlace>(pb(), containersCollection, options);
    co_return places;
}

QCoro::Task<QList<ContainerModel>> ContainerRepository::getAtHomebase() const
{
    pb::QueryOptions options;
    options.filter = atHomebase;
    options.sort = u"identifier"_s;
    const auto records = co_await pb().collection(containersCollection).getFullList(options);
    co_return pb::modelsOf<ContainerModel>(records);
}

QCoro::Task<int> ContainerRepository::getHomebaseCount() const
{
    pb::QueryOptions options;
    options.filter = atHomebase;
    options.fields = u"id"_s;
    // Asks for page 1 with one record per page, because totalItems counts all matches and not the
    // page: with 37 containers in the yard, one record arrives and 37 is returned.
    const auto page = co_await pb().collection(containersCollection).getList(1, 1, options);
    co_return page.totalItems;
}

QCoro::Task<ContainerModel> ContainerRepository::moveToHomebase(QString id) const
{
    return updateModel<ContainerModel>(containersCollection, std::move(id), containerAtHomebaseBody());
}

QCoro::Task<ContainerModel> ContainerRepository::moveToSite(QString id, QString siteId) const
{
    // As this is a coroutine, the exception reaches the caller through the task when it is
    // awaited, not at the call.
    if (siteId.isEmpty())
        throw std::invalid_argument("Container ohne Baustelle kann nicht verschoben werden.");
    QJsonObject body = containerOnSiteBody(siteId);
    auto moved = co_await updateModel<ContainerModel>(containersCollection, std::move(id), std::move(body));
    co_return moved;
}

// The body is not checked here, so the rule that a yard container has no site holds only if the
// caller built it that way, as containerFormBody() does.
QCoro::Task<ContainerModel> ContainerRepository::create(QJsonObject body) const
{
    return createModel<ContainerModel>(containersCollection, std::move(body));
}

QCoro::Task<ContainerModel> ContainerRepository::update(QString id, QJsonObject body) const
{
    return updateModel<ContainerModel>(containersCollection, std::move(id), std::move(body));
}

QCoro::Task<> ContainerRepository::remove(QString id) const
{
    co_await pb().collection(containersCollection).remove(id);
}
