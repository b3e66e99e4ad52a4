/*
 * Turns the form's requests into repository calls and lets guardedRun publish each outcome as a
 * cubit state. Loading the lists names no loading state, while create and update both pass through
 * one and share the same success and error states.
 */
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"

ConstructionSiteFormCubit::ConstructionSiteFormCubit(std::shared_ptr<ConstructionSiteRepository> repository)
    : Cubit<ConstructionSiteFormState>(ConstructionSiteFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ConstructionSiteFormCubit::loadData()
{
    return guardedRun<void, ConstructionSiteFormInitial, ConstructionSiteFormError>(readLists());
}

QCoro::Task<ConstructionSiteFormInitial> ConstructionSiteFormCubit::readLists() const
{
    auto clients = co_await m_repository->getClientChoices();
    auto users = co_await m_repository->getStaff();
    // Built only after both reads have finished, so a listener never gets clients without staff;
    // the reads run one after the other.
    ConstructionSiteFormInitial lists{std::move(clients), std::move(users), true};
    co_return lists;
}

QCoro::Task<> ConstructionSiteFormCubit::createSite(ConstructionSiteInput input)
{
    return guardedRun<ConstructionSiteFormLoading, ConstructionSiteFormSuccess, ConstructionSiteFormError>(
        m_repository->create(constructionSiteBody(input, true)));
}

QCoro::Task<> ConstructionSiteFormCubit::updateSite(QString id, ConstructionSiteInput input)
{
    // withoutValue drops what the update returns, which leaves the success state without a site.
    return guardedRun<ConstructionSiteFormLoading, ConstructionSiteFormSuccess, ConstructionSiteFormError>(
        withoutValue(m_repository->update(std::move(id), constructionSiteBody(input, false))));
}
