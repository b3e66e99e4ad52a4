/*
 * Brings the stops of one booking in the tours in line with a request. A filing first takes the
 * lock of its booking, then reads the stops already there, settles the site, finds or makes the
 * day's tour, and finally reuses, adds or deletes stops. The locks, the waiting queues and the
 * sites already made are static, so they are shared by all instances for the whole run. None of
 * them has a mutex: filings have to start and resume on the thread of the application object.
 */
#include "features/container_bookings/domain/booking_tour_filing.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/tours/data/repositories/tour_repository.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <coroutine>

using namespace Qt::StringLiterals;

namespace
{

// Which bookings are being filed now, and who waits for each. The lock passes straight from one
// filing to the next waiter, so no third request can slip in between.
QSet<QString> &heldBookings()
{
    static QSet<QString> held;
    return held;
}

QHash<QString, QList<std::coroutine_handle<>>> &waitingFilings()
{
    static QHash<QString, QList<std::coroutine_handle<>>> waiting;
    return waiting;
}

// Takes the lock at once if the booking is free, otherwise parks the coroutine in the booking's
// queue. With A filing and B and C waiting, A's end wakes B, B's end wakes C, and C's end frees
// the booking.
struct BookingLockAwaiter {
    QString bookingId;

    bool await_ready() const
    {
        if (heldBookings().contains(bookingId))
            return false;
        heldBookings().insert(bookingId);
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) const { waitingFilings()[bookingId].append(handle); }
    // Nothing to take here: a woken waiter already owns the lock, because the id stayed in the
    // held set.
    void await_resume() const noexcept {}
};

// Hands the lock on when the filing ends, however it ends.
struct BookingLock {
    QString bookingId;
    ~BookingLock()
    {
        auto &waiting = waitingFilings();
        auto queued = waiting.find(bookingId);
        // A queue emptied by an earlier hand-over is still in the hash, so an empty list counts as
        // no waiter and is removed here.
        if (queued == waiting.end() || queued->isEmpty()) {
            waiting.remove(bookingId);
            heldBookings().remove(bookingId);
            return;
        }
        const std::coroutine_handle<> next = queued->takeFirst();
        // Resumed from the event loop rather than inside this destructor, so the ending filing
        // unwinds completely before the next one runs.
        QTimer::singleShot(0, qApp, [next] { next.resume(); });
    }
};

// The sites filings made, by booking: a save that still carried no site (its page was opened
// before the site was written back) gets the same one again instead of a second.
QHash<QString, QString> &madeSites()
{
    static QHash<QString, QString> made;
    return made;
}

// One past the highest index, not the number of steps: indices 0, 1 and 4 give 5, so gaps cause no
// clash. A tour without steps gives 0.
int nextOrderIndex(const TourModel &tour)
{
    int next = 0;
    for (const auto &step : tour.steps)
        next = std::max(next, step.orderIndex + 1);
    return next;
}

} // namespace

BookingFilingRequest BookingFilingRequest::of(const ContainerBookingModel &booking)
{
    BookingFilingRequest r;
    r.bookingId = booking.id;
    r.vehicleId = booking.vehicleId;
    r.day = booking.startDate;
    r.endDay = booking.endDate;
    r.siteId = booking.constructionSiteId;
    r.action = booking.transportAction;
    r.containerId = booking.assignedContainerId;
    r.street = booking.street;
    r.postalCode = booking.postalCode;
    r.city = booking.city;
    r.ortsteil = booking.ortsteil;
    r.latitude = booking.latitude;
    r.longitude = booking.longitude;
    return r;
}

QList<TourStepAction> stopActionsFor(ContainerTransportAction action)
{
    switch (action) {
    case ContainerTransportAction::anstellen:
        return {TourStepAction::containerBringen};
    case ContainerTransportAction::abholen:
        return {TourStepAction::containerHolen};
    case ContainerTransportAction::tauschen:
        return {TourStepAction::containerBringen, TourStepAction::containerHolen};
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a new action.
    return {TourStepAction::containerBringen};
}

BookingTourFiling::BookingTourFiling(std::shared_ptr<TourRepository> tours,
                                     std::shared_ptr<ConstructionSiteRepository> sites,
                                     std::shared_ptr<ContainerBookingRepository> bookings)
    : m_tours(std::move(tours)), m_sites(std::move(sites)), m_bookings(std::move(bookings))
{
}

QCoro::Task<BookingFilingResult> BookingTourFiling::file(BookingFilingRequest request) const
{
    BookingLockAwaiter turn{request.bookingId};
    co_await turn;
    // Must follow the wait directly: from here on the lock is released on every way out, a thrown
    // failure included. The request is this coroutine's own copy, so the reference given to
    // fileNow stays valid across its waits.
    BookingLock lock{request.bookingId};
    auto result = co_await fileNow(request);
    co_return result;
}

QCoro::Task<BookingFilingResult> BookingTourFiling::fileNow(const BookingFilingRequest &request) const
{
    BookingFilingResult result;
    // Read under the lock, so the stops written by a filing that ran just before are seen and not
    // added twice.
    const auto existing = co_await m_tours->getStepsOfBooking(request.bookingId);
    QList<TourStepModel> open;
    QList<TourStepAction> done;
    for (const auto &step : existing) {
        if (step.completed)
            done.append(step.action);
        else
            open.append(step);
    }

    // Without a vehicle or a valid day there is no tour to stand in. The result stays empty and no
    // site is made.
    if (request.vehicleId.isEmpty() || !request.day.isValid()) {
        for (const auto &step : open)
            co_await m_tours->deleteStep(step.id);
        co_return result;
    }

    bool siteCreated = false;
    const QString siteId = co_await siteFor(request, &siteCreated);
    result.siteId = siteId;
    result.siteCreated = siteCreated;
    const TourModel tour = co_await tourOfDay(request);
    result.tourId = tour.id;
    // Counted on locally from the tour as read, so two stops added in one filing get successive
    // indices without reading the tour again.
    int next = nextOrderIndex(tour);

    // A swap whose bringing is ticked off leaves just the fetching to file.
    QList<TourStepAction> wanted = stopActionsFor(request.action);
    for (TourStepAction action : done)
        wanted.removeOne(action); // done work is not filed again
    for (TourStepAction action : wanted) {
        const BookingStop stop{request.bookingId, result.siteId, action, request.containerId};
        const auto same = std::find_if(open.begin(), open.end(),
                                       [&](const TourStepModel &s) { return s.action == action; });
        // A stop with the same action is preferred, then any open stop, then a new one. When a
        // pickup becomes a swap, the open fetching stop is rewritten as the bringing one and a new
        // fetching stop goes to the end, which keeps bringing before fetching.
        const auto reuse = same != open.end() ? same : open.begin();
        if (reuse == open.end()) {
            const QJsonObject created = bookingStepCreateBody(tour.id, next++, stop);
            auto added = co_await m_tours->addStep(created);
            result.stops.append(std::move(added));
            continue;
        }
        // Copied before the erase, which invalidates the iterator. Taking it out of the open list
        // also keeps it from being reused twice or deleted below.
        const TourStepModel previous = *reuse;
        open.erase(reuse);
        // Inside the same tour no index is passed or used up; a move takes the next free index of
        // the new tour.
        const QJsonObject body = previous.tourId == tour.id ? bookingStepUpdateBody(stop)
                                                            : bookingStepUpdateBody(stop, tour.id, next++);
        const QString previousId = previous.id;
        auto updated = co_await m_tours->updateStep(previousId, body);
        result.stops.append(std::move(updated));
    }
    for (const auto &step : open)
        co_await m_tours->deleteStep(step.id); // the action changed: a stop it no longer takes
    co_return result;
}

QCoro::Task<QString> BookingTourFiling::siteFor(const BookingFilingRequest &request, bool *created) const
{
    if (!request.siteId.isEmpty())
        co_return request.siteId;
    const QString bookingId = request.bookingId;
    // A site found here leaves the created flag false, but the link is still written to the
    // booking below.
    QString siteId = madeSites().value(bookingId);
    if (siteId.isEmpty()) {
        ConstructionSiteInput input;
        input.nickname = request.street + u", "_s + request.city;
        input.street = request.street;
        input.postalCode = request.postalCode;
        input.city = request.city;
        input.ortsteil = request.ortsteil;
        input.latitude = request.latitude;
        input.longitude = request.longitude;
        input.status = u"aktiv"_s;
        input.plannedStart = request.day;
        // A missing end day makes the site planned for the start day alone.
        input.plannedEnd = request.endDay.isValid() ? request.endDay : request.day;
        const QJsonObject siteBody = constructionSiteBody(input, true);
        const auto site = co_await m_sites->create(siteBody);
        siteId = site.id;
        // Remembered before the link is written: if that update fails, the next filing finds this
        // site instead of making a second one.
        madeSites().insert(bookingId, siteId);
        *created = true;
    }
    // Written back at once, so the next save of the booking finds it.
    const QJsonObject link = containerBookingSiteBody(siteId);
    co_await m_bookings->update(bookingId, link);
    co_return siteId;
}

QCoro::Task<TourModel> BookingTourFiling::tourOfDay(const BookingFilingRequest &request) const
{
    const QString vehicleId = request.vehicleId;
    const QDate day = request.day;
    // The day's tours cover all vehicles; the first one of this vehicle is taken, and a planned
    // tour is made if there is none.
    const auto tours = co_await m_tours->getByDate(day);
    for (const auto &tour : tours)
        if (tour.vehicleId == vehicleId) {
            TourModel found = tour;
            co_return found;
        }
    TourFormValues values;
    values.vehicleId = vehicleId;
    values.date = day;
    values.status = TourStatus::geplant;
    const QJsonObject body = tourFormBody(values);
    auto created = co_await m_tours->create(body);
    co_return created;
}
