#include "features/clients/presentation/cubits/client_detail_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"

ClientDetailCubit::ClientDetailCubit(std::shared_ptr<ConstructionSiteRepository> repository)
    : Cubit<ClientDetailState>(ClientDetailInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ClientDetailCubit::loadConstructionSites(QString clientId)
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(ClientDetailLoading{});
    try {
        auto sites = co_await m_repository->getByClient(std::move(clientId));
        setState(ClientDetailLoaded{std::move(sites)});
    } catch (const std::exception &error) {
        setState(ClientDetailError{QString::fromUtf8(error.what())});
    }
}
