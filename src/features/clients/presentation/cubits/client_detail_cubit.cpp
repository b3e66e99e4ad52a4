/*
 * Passes the repository's construction-site query for one client to guardedRun, together with the
 * three state types that stand for loading, success and failure.
 */
#include "features/clients/presentation/cubits/client_detail_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"

ClientDetailCubit::ClientDetailCubit(std::shared_ptr<ConstructionSiteRepository> repository)
    : Cubit<ClientDetailState>(ClientDetailInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ClientDetailCubit::loadConstructionSites(QString clientId)
{
    return guardedRun<ClientDetailLoading, ClientDetailLoaded, ClientDetailError>(
        m_repository->getByClient(std::move(clientId)));
}
