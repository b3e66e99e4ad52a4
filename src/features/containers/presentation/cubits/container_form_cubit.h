#pragma once
#include "core/state/cubit.h"
#include "features/containers/data/models/container_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;
class ContainerRepository;

struct ContainerFormInitial {
    QList<ConstructionSiteModel> sites; // active and planned, by nickname
    bool operator==(const ContainerFormInitial &) const = default;
};
struct ContainerFormLoading {
    bool operator==(const ContainerFormLoading &) const = default;
};
struct ContainerFormSuccess {
    bool operator==(const ContainerFormSuccess &) const = default;
};
struct ContainerFormError {
    QString message;
    bool operator==(const ContainerFormError &) const = default;
};

using ContainerFormState =
    std::variant<ContainerFormInitial, ContainerFormLoading, ContainerFormSuccess, ContainerFormError>;

// The container form: the sites a container can stand on, and saving the container.
class ContainerFormCubit : public Cubit<ContainerFormState>
{
    Q_OBJECT
public:
    ContainerFormCubit(std::shared_ptr<ContainerRepository> containers,
                       std::shared_ptr<ConstructionSiteRepository> sites);

    // Active and planned sites by nickname, into ContainerFormInitial; a failure sets
    // ContainerFormError and marks the sites as missing. A read that ends while a save runs only
    // keeps its sites (or marks them missing): the save's state stays until the save's outcome.
    QCoro::Task<> loadSites();
    QCoro::Task<> createContainer(ContainerFormValues values);
    QCoro::Task<> updateContainer(QString id, ContainerFormValues values);

    // The last sites read, kept across a save and its failure so the form can be saved again.
    const QList<ConstructionSiteModel> &sites() const { return m_sites; }
    // Whether the last site read failed (the form then offers only the container's own site).
    bool sitesMissing() const { return m_sitesMissing; }
    // Whether a site read has succeeded (the sites are then the full offer, even when empty).
    bool sitesRead() const { return m_sitesRead; }

private:
    bool saving() const;

    std::shared_ptr<ContainerRepository> m_containers;
    std::shared_ptr<ConstructionSiteRepository> m_siteRepository;
    QList<ConstructionSiteModel> m_sites;
    bool m_sitesMissing = false;
    bool m_sitesRead = false;
};
