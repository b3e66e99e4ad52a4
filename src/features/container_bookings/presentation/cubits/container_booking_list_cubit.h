#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/container_bookings/data/models/container_booking_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ContainerBookingRepository;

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

// The bookings behind the list, map and overview pages, and the three actions of the detail
// page. Every reload starts again without a filter.
class ContainerBookingListCubit : public Cubit<ContainerBookingListState>
{
    Q_OBJECT
public:
    explicit ContainerBookingListCubit(std::shared_ptr<ContainerBookingRepository> repository);

    QCoro::Task<> loadBookings();
    // Only on a loaded list; no request.
    void filterByStatus(std::optional<BookingStatus> status);

    // Each writes, then reloads unless told not to; a refusal sets ContainerBookingListError, loads
    // nothing and is given back as the text to tell the user (none when the write went through).
    QCoro::Task<std::optional<QString>> acceptBooking(QString bookingId, QString containerId,
                                                      bool reload = true);
    QCoro::Task<std::optional<QString>> declineBooking(QString bookingId, bool reload = true);
    QCoro::Task<std::optional<QString>> deleteBooking(QString bookingId, bool reload = true);

private:
    QCoro::Task<std::optional<QString>> reloadAfter(std::optional<QString> refusal, bool reload);

    std::shared_ptr<ContainerBookingRepository> m_repository;
};
