#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"

#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/containers/data/repositories/container_repository.h"

#include <algorithm>

QList<ContainerBookingModel> ContainerBookingListLoaded::filteredBookings() const
{
    if (!statusFilter)
        return bookings;
    QList<ContainerBookingModel> shown;
    for (const auto &booking : bookings)
        if (booking.status == *statusFilter)
            shown.append(booking);
    return shown;
}

int ContainerBookingListLoaded::count(BookingStatus status) const
{
    return int(std::count_if(bookings.cbegin(), bookings.cend(),
                             [status](const ContainerBookingModel &b) { return b.status == status; }));
}

QList<ContainerModel> offeredContainers(const QList<ContainerModel> &atHomebase,
                                        const ContainerBookingModel &booking, const QSet<QString> &held)
{
    QList<ContainerModel> offered;
    for (const auto &container : atHomebase)
        if (container.containerType == booking.requestedContainerType &&
            container.wasteType == booking.wasteType && !held.contains(container.id))
            offered.append(container);
    return offered;
}

ContainerBookingListCubit::ContainerBookingListCubit(std::shared_ptr<ContainerBookingRepository> repository,
                                                     std::shared_ptr<ContainerRepository> containers)
    : Cubit<ContainerBookingListState>(ContainerBookingListInitial{}), m_repository(std::move(repository)),
      m_containers(std::move(containers))
{
}

QCoro::Task<QList<ContainerModel>> ContainerBookingListCubit::containersFor(ContainerBookingModel booking)
{
    const auto self = shared_from_this();
    auto atHomebase = co_await m_containers->getAtHomebase();
    auto held = co_await m_repository->heldContainerIds(booking.id, QDate::currentDate());
    co_return offeredContainers(atHomebase, booking, held);
}

QCoro::Task<> ContainerBookingListCubit::loadBookings()
{
    return guardedRun<ContainerBookingListLoading, ContainerBookingListLoaded, ContainerBookingListError>(
        m_repository->getAll());
}

void ContainerBookingListCubit::filterByStatus(std::optional<BookingStatus> status)
{
    const auto *loaded = std::get_if<ContainerBookingListLoaded>(&state());
    if (!loaded)
        return;
    ContainerBookingListLoaded next = *loaded;
    next.statusFilter = status;
    setState(std::move(next));
}

QCoro::Task<std::optional<QString>> ContainerBookingListCubit::acceptBooking(QString bookingId,
                                                                             QString containerId, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<ContainerBookingListError>(
        m_repository->acceptBooking(std::move(bookingId), std::move(containerId)));
    const auto outcome = co_await reloadAfter(refusal, reload);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ContainerBookingListCubit::declineBooking(QString bookingId, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal =
        co_await attempt<ContainerBookingListError>(m_repository->declineBooking(std::move(bookingId)));
    const auto outcome = co_await reloadAfter(refusal, reload);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ContainerBookingListCubit::deleteBooking(QString bookingId, bool reload)
{
    const auto self = shared_from_this();
    const auto refusal =
        co_await attempt<ContainerBookingListError>(m_repository->remove(std::move(bookingId)));
    const auto outcome = co_await reloadAfter(refusal, reload);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ContainerBookingListCubit::reloadAfter(std::optional<QString> refusal,
                                                                           bool reload)
{
    const auto self = shared_from_this();
    // A closed holder would drop the reload's states anyway: its page is gone.
    if (!refusal && reload && !isClosed())
        co_await loadBookings();
    co_return refusal;
}
