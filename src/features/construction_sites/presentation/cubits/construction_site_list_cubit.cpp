#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"

#include "core/pocketbase/client_exception.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"

QList<ConstructionSiteModel> filterSites(const QList<ConstructionSiteModel> &sites, const QString &query)
{
    if (query.isEmpty())
        return sites;
    const QString needle = query.toLower();
    const auto matches = [&needle](const QString &text) { return text.toLower().contains(needle); };
    QList<ConstructionSiteModel> kept;
    for (const auto &site : sites) {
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
    const auto self = shared_from_this(); // the page may close while we wait
    m_listed = true;
    setState(ConstructionSiteListLoading{});
    try {
        auto sites = co_await m_repository->getAll();
        setState(ConstructionSiteListLoaded{std::move(sites)});
    } catch (const std::exception &error) {
        setState(ConstructionSiteListError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<std::optional<QString>> ConstructionSiteListCubit::deleteSite(QString id)
{
    const auto self = shared_from_this();
    std::optional<QString> refusal;
    try {
        co_await m_repository->remove(std::move(id));
    } catch (const pb::ClientException &error) {
        refusal = error.serverMessage().isEmpty() ? error.message() : error.serverMessage();
        setState(ConstructionSiteListError{error.message()});
    } catch (const std::exception &error) {
        refusal = QString::fromUtf8(error.what());
        setState(ConstructionSiteListError{*refusal});
    }
    if (refusal)
        co_return refusal;
    if (m_listed)
        co_await loadSites();
    co_return std::nullopt;
}
