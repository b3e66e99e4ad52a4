#pragma once
#include "core/state/cubit.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class VehicleRepository;

struct VehicleListInitial {
    bool operator==(const VehicleListInitial &) const = default;
};
struct VehicleListLoading {
    bool operator==(const VehicleListLoading &) const = default;
};
struct VehicleListLoaded {
    QList<VehicleModel> vehicles;
    bool operator==(const VehicleListLoaded &) const = default;
};
struct VehicleListError {
    QString message;
    bool operator==(const VehicleListError &) const = default;
};

using VehicleListState =
    std::variant<VehicleListInitial, VehicleListLoading, VehicleListLoaded, VehicleListError>;

// What the search keeps: every vehicle for an empty query; otherwise those whose nickname, else
// number plate, lower-cased, contains the lower-cased query (not trimmed). The order stays.
QList<VehicleModel> filterVehicles(const QList<VehicleModel> &vehicles, const QString &query);

// All vehicles, and deleting one.
class VehicleListCubit : public Cubit<VehicleListState>
{
    Q_OBJECT
public:
    explicit VehicleListCubit(std::shared_ptr<VehicleRepository> repository);

    QCoro::Task<> loadVehicles();
    // Waits for the server: none when the record is gone, otherwise the text to show. A refusal
    // also moves to the error state. After a deletion a list that was loaded is read again; a
    // never-loaded one (a detail page's) has nothing to refresh.
    QCoro::Task<std::optional<QString>> deleteVehicle(QString id);

private:
    std::shared_ptr<VehicleRepository> m_repository;
    bool m_listed = false; // loadVehicles ran at least once
};
