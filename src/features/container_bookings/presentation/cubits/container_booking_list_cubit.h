#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ContainerBookingRepository;
class ContainerRepository;

struct ContainerBookingListInitial {
    bool operator==(const ContainerBookingListInitial &) const = default;
};
struct ContainerBookingListLoading {
    bool operator==(const ContainerBookingListLoading &) const = default;
};
struct ContainerBookingListLoaded {
    QList<ContainerBookingModel> bookings;       // newest first, as the repository gives them
    std::optional<BookingStatus> statusFilter{}; // absent: all

    // The bookings of the filter, in the loaded order.
    QList<ContainerBookingModel> filteredBookings() const;
    // Counted over all bookings, whatever the filter.
    int pendingCount() const { return count(BookingStatus::pending); }
    int acceptedCount() const { return count(BookingStatus::accepted); }
    int declinedCount() const { return count(BookingStatus::declined); }
    int count(BookingStatus status) const;

    bool operator==(const ContainerBookingListLoaded &) const = default;
};
struct ContainerBookingListError {
    QString message;
    bool operator==(const ContainerBookingListError &) const = default;
};

using ContainerBookingListState = std::variant<ContainerBookingListInitial, ContainerBookingListLoading,
                                               ContainerBookingListLoaded, ContainerBookingListError>;

// The home-yard containers a booking can be accepted with: the requested type and waste type
// exactly (a container set aside for no waste is never offered), none that another accepted
// booking still holds; in the yard's order.
QList<ContainerModel> offeredContainers(const QList<ContainerModel> &atHomebase,
                                        const ContainerBookingModel &booking, const QSet<QString> &held);

// The bookings behind the list, map and overview pages, and the three actions of the detail
// page with the containers its accept offers. Every reload starts again without a filter.
class ContainerBookingListCubit : public Cubit<ContainerBookingListState>
{
    Q_OBJECT
public:
    // containers: where the detail page's accept finds its containers; the list pages need none.
    explicit ContainerBookingListCubit(std::shared_ptr<ContainerBookingRepository> repository,
                                       std::shared_ptr<ContainerRepository> containers = nullptr);

    QCoro::Task<> loadBookings();
    // Only on a loaded list; no request.
    void filterByStatus(std::optional<BookingStatus> status);

    // Each writes, then reloads unless told not to; a refusal sets ContainerBookingListError, loads
    // nothing and is given back as the text to tell the user (none when the write went through).
    QCoro::Task<std::optional<QString>> acceptBooking(QString bookingId, QString containerId,
                                                      bool reload = true);
    QCoro::Task<std::optional<QString>> declineBooking(QString bookingId, bool reload = true);
    QCoro::Task<std::optional<QString>> deleteBooking(QString bookingId, bool reload = true);
    // The containers offered for the booking today (offeredContainers); a failed read reaches the
    // caller and sets no state.
    QCoro::Task<QList<ContainerModel>> containersFor(ContainerBookingModel booking);

private:
    QCoro::Task<std::optional<QString>> reloadAfter(std::optional<QString> refusal, bool reload);

    std::shared_ptr<ContainerBookingRepository> m_repository;
    std::shared_ptr<ContainerRepository> m_containers;
};
