/*
 * Loads all construction sites into list states, deletes single ones and filters a loaded list by
 * text. A deletion is followed by a fresh load only if loadSites was called before.
 */
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"

QList<ConstructionSiteModel> filterSites(const QList<ConstructionSiteModel> &sites, const QString &query)
{
    if (query.isEmpty())
        return sites;
    const QString needle = query.toLower();
    const auto matches = [&needle](const QString &text) { return text.toLower().contains(needle); };
    QList<ConstructionSiteModel> kept;
    for (const auto &site : sites) {
        // A site whose client is not expanded can still match by its own three fields.
        if (matches(site.nickname) || matches(site.street) || matches(site.city) ||
            (site.client && matches(site.client->displayName())))
            kept.append(site);
    }
    return kept;
}

ConstructionSiteListCubit::ConstructionSiteListCubit(std::shared_ptr<ConstructionSiteRepository> repository)
    : Cubit<ConstructionSiteListState>(ConstructionSiteListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ConstructionSiteListCubit::loadSites()
{
    // Set before the request runs, so a load that fails still counts and a later deletion reads
    // the list again.
    m_listed = true;
    return guardedRun<ConstructionSiteListLoading, ConstructionSiteListLoaded, ConstructionSiteListError>(
        m_repository->getAll());
}

QCoro::Task<std::optional<QString>> ConstructionSiteListCubit::deleteSite(QString id)
{
    // Keeps the cubit alive across both waits, even if its last outside owner goes meanwhile; this
    // needs a cubit held by a shared_ptr.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<ConstructionSiteListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    if (m_listed)
        co_await loadSites();
    co_return std::nullopt;
}
