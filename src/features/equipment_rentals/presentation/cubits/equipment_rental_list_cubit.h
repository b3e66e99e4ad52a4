#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class EquipmentRentalRepository;
class EquipmentRepository;

struct EquipmentRentalListInitial {
    bool operator==(const EquipmentRentalListInitial &) const = default;
};
struct EquipmentRentalListLoading {
    bool operator==(const EquipmentRentalListLoading &) const = default;
};
struct EquipmentRentalListLoaded {
    EquipmentRentalListLoaded() = default;
    // A fresh load comes without a status filter.
    EquipmentRentalListLoaded(QList<EquipmentRentalModel> list,
                              std::optional<RentalStatus> filter = std::nullopt)
        : rentals(std::move(list)), statusFilter(filter)
    {
    }

    QList<EquipmentRentalModel> rentals;      // latest start first
    std::optional<RentalStatus> statusFilter; // none: all
    // The rentals of the chosen status, in list order; all without one.
    QList<EquipmentRentalModel> filteredRentals() const;
    // Over all rentals, whatever the filter.
    int countOf(RentalStatus status) const;
    int pendingCount() const { return countOf(RentalStatus::pending); }
    int approvedCount() const { return countOf(RentalStatus::approved); }
    int activeCount() const { return countOf(RentalStatus::active); }
    int completedCount() const { return countOf(RentalStatus::completed); }
    int rejectedCount() const { return countOf(RentalStatus::rejected); }
    bool operator==(const EquipmentRentalListLoaded &) const = default;
};
struct EquipmentRentalListError {
    QString message;
    bool operator==(const EquipmentRentalListError &) const = default;
};

using EquipmentRentalListState = std::variant<EquipmentRentalListInitial, EquipmentRentalListLoading,
                                              EquipmentRentalListLoaded, EquipmentRentalListError>;

// What the search keeps: all for an empty query; otherwise the rentals whose expanded equipment's
// name, client's display name or site's nickname, lower-cased, contains the lower-cased query.
QList<EquipmentRentalModel> searchRentals(const QList<EquipmentRentalModel> &rentals, const QString &query);

// All equipment rentals with one optional status filter, the five actions on one rental and the
// machines an approval may choose from.
class EquipmentRentalListCubit : public Cubit<EquipmentRentalListState>
{
    Q_OBJECT
public:
    EquipmentRentalListCubit(std::shared_ptr<EquipmentRentalRepository> repository,
                             std::shared_ptr<EquipmentRepository> equipment);

    // Every load ends with no filter.
    QCoro::Task<> loadRentals();
    // Only on a loaded list; no request.
    void filterByStatus(std::optional<RentalStatus> status);

    // Each waits for the server: none when the change went through, otherwise the text to show
    // (the state is then the error). A list that was loaded is read again afterwards; a
    // never-loaded one (a detail page's) has nothing to refresh.
    QCoro::Task<std::optional<QString>> approveRental(QString id, QString equipmentId);
    QCoro::Task<std::optional<QString>> rejectRental(QString id);
    QCoro::Task<std::optional<QString>> activateRental(QString id);
    QCoro::Task<std::optional<QString>> completeRental(QString id);
    QCoro::Task<std::optional<QString>> deleteRental(QString id);

    // What the rental can be approved with; leaves the state as it is, a failure throws.
    QCoro::Task<QList<EquipmentModel>> approvableEquipment(EquipmentRentalModel rental);

private:
    template <class T> QCoro::Task<std::optional<QString>> act(QCoro::Task<T> change);

    std::shared_ptr<EquipmentRentalRepository> m_repository;
    std::shared_ptr<EquipmentRepository> m_equipment;
    bool m_listed = false; // loadRentals ran at least once
};
