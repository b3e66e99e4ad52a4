#pragma once
#include "core/state/cubit.h"
#include "features/containers/data/models/container_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;
class ContainerRepository;
class TourRepository;
class VehicleRepository;
struct TourDraft;

struct TourFormInitial {
    QList<VehicleModel> vehicles;       // trucks by nickname
    QList<ConstructionSiteModel> sites; // active and planned, by nickname
    QList<ContainerModel> containers;   // by identifier
    bool operator==(const TourFormInitial &) const = default;
};
struct TourFormLoading {
    bool operator==(const TourFormLoading &) const = default;
};
struct TourFormSuccess {
    bool operator==(const TourFormSuccess &) const = default;
};
struct TourFormError {
    QString message;
    bool operator==(const TourFormError &) const = default;
};

using TourFormState = std::variant<TourFormInitial, TourFormLoading, TourFormSuccess, TourFormError>;

// The tour form: the trucks, sites and containers to choose from, and saving a tour with its
// stops.
class TourFormCubit : public Cubit<TourFormState>
{
    Q_OBJECT
public:
    TourFormCubit(std::shared_ptr<TourRepository> tours, std::shared_ptr<VehicleRepository> vehicles,
                  std::shared_ptr<ConstructionSiteRepository> sites,
                  std::shared_ptr<ContainerRepository> containers);

    // The three lists, one after the other, into TourFormInitial; a failure sets TourFormError.
    QCoro::Task<> loadData();
    // Writes the tour and its stops from the draft. The form keeps the draft across attempts, so
    // a save after a partial failure goes on from what the last one stored.
    QCoro::Task<> save(std::shared_ptr<TourDraft> draft);

    // The last lists read, kept across a save and its failure so the form can be saved again.
    const TourFormInitial &lists() const { return m_lists; }

private:
    QCoro::Task<TourFormInitial> readLists();

    std::shared_ptr<TourRepository> m_tours;
    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<ConstructionSiteRepository> m_sites;
    std::shared_ptr<ContainerRepository> m_containers;
    TourFormInitial m_lists;
};
