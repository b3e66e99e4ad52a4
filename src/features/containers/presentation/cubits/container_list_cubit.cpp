/*
 * Loads the container list into the cubit's state and runs the actions on single containers. Each
 * action first awaits its repository call through attempt(), then passes the outcome to
 * reloadAfter(), which reads the list again if wanted. An empty result means the action succeeded;
 * otherwise it holds the refusal's text.
 */
#include "features/containers/presentation/cubits/container_list_cubit.h"

#include "features/containers/data/repositories/container_repository.h"

ContainerListCubit::ContainerListCubit(std::shared_ptr<ContainerRepository> repository)
    : Cubit<ContainerListState>(ContainerListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ContainerListCubit::loadContainers()
{
    return guardedRun<ContainerListLoading, ContainerListLoaded, ContainerListError>(m_repository->getAll());
}

QCoro::Task<std::optional<QString>> ContainerListCubit::moveToHomebase(QString containerId, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal =
        co_await attempt<ContainerListError>(m_repository->moveToHomebase(std::move(containerId)));
    // With reload false a success leaves the loaded list as it was, so the caller has to call
    // loadContainers() to show the change.
    const auto outcome = co_await reloadAfter(refusal, reload);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ContainerListCubit::deleteContainer(QString containerId, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<ContainerListError>(m_repository->remove(std::move(containerId)));
    const auto outcome = co_await reloadAfter(refusal, reload);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ContainerListCubit::reloadAfter(std::optional<QString> refusal,
                                                                    bool reload)
{
    const auto self = shared_from_this();
    // A closed holder would drop the reload's states anyway: its page is gone.
    if (!refusal && reload && !isClosed())
        co_await loadContainers();
    // Answers for the action alone; how the reload went shows only in the state.
    co_return refusal;
}
