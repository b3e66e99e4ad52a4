#pragma once
#include "core/state/cubit.h"
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ContainerRepository;

struct ContainerListInitial {
    bool operator==(const ContainerListInitial &) const = default;
};
struct ContainerListLoading {
    bool operator==(const ContainerListLoading &) const = default;
};
struct ContainerListLoaded {
    QList<ContainerModel> containers; // by identifier, as the repository gives them
    bool operator==(const ContainerListLoaded &) const = default;
};
struct ContainerListError {
    QString message;
    bool operator==(const ContainerListError &) const = default;
};

using ContainerListState =
    std::variant<ContainerListInitial, ContainerListLoading, ContainerListLoaded, ContainerListError>;

// The container stock, and the two actions of the detail page: back to the home yard, delete.
class ContainerListCubit : public Cubit<ContainerListState>
{
    Q_OBJECT
public:
    explicit ContainerListCubit(std::shared_ptr<ContainerRepository> repository);

    QCoro::Task<> loadContainers();

    // Each writes, then reloads unless told not to; a refusal sets ContainerListError, loads
    // nothing and is given back as the text to tell the user (none when the write went through).
    QCoro::Task<std::optional<QString>> moveToHomebase(QString containerId, bool reload = true);
    QCoro::Task<std::optional<QString>> deleteContainer(QString containerId, bool reload = true);

private:
    QCoro::Task<std::optional<QString>> reloadAfter(std::optional<QString> refusal, bool reload);

    std::shared_ptr<ContainerRepository> m_repository;
};
