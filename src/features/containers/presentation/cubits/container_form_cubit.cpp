/*
 * Drives the container form through its states: loadSites() fetches the sites to choose from, and
 * the two save methods turn the form values into a body and run the repository call through
 * guardedRun(). Site read and save may overlap and share one state, so the site list and its flags
 * are kept in members beside it.
 */
#include "features/containers/presentation/cubits/container_form_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"

ContainerFormCubit::ContainerFormCubit(std::shared_ptr<ContainerRepository> containers,
                                       std::shared_ptr<ConstructionSiteRepository> sites)
    : Cubit<ContainerFormState>(ContainerFormInitial{}), m_containers(std::move(containers)),
      m_siteRepository(std::move(sites))
{
}

QCoro::Task<> ContainerFormCubit::loadSites()
{
    // Keeps the cubit alive across the await, should its owner let go meanwhile.
    const auto self = shared_from_this();
    try {
        auto sites = co_await m_siteRepository->getActiveOrPlanned();
        m_sites = sites;
        m_sitesMissing = false;
        m_sitesRead = true;
        if (saving())
            co_return; // the save's own outcome follows; the form shows these sites then
        setState(ContainerFormInitial{std::move(sites)});
    } catch (const std::exception &error) {
        // Sites from an earlier successful read stay in m_sites, and m_sitesRead stays true.
        m_sitesMissing = true;
        if (!saving())
            setState(ContainerFormError{QString::fromUtf8(error.what())});
    }
}

bool ContainerFormCubit::saving() const
{
    // loadSites() sets no loading state of its own, so this state means a save.
    return std::holds_alternative<ContainerFormLoading>(state());
}

QCoro::Task<> ContainerFormCubit::createContainer(ContainerFormValues values)
{
    return guardedRun<ContainerFormLoading, ContainerFormSuccess, ContainerFormError>(
        m_containers->create(containerFormBody(values)));
}

QCoro::Task<> ContainerFormCubit::updateContainer(QString id, ContainerFormValues values)
{
    return guardedRun<ContainerFormLoading, ContainerFormSuccess, ContainerFormError>(
        m_containers->update(std::move(id), containerFormBody(values)));
}
