/*
 * Turns each booking operation into requests on one collection and the answers into booking
 * models. Single writes hand a ready-made body to the base class helpers and get the record back
 * with its relations expanded. The full read is a pipeline instead: pages come in through a
 * callback, become models in queued jobs, and the list is handed out once both sides have
 * finished. The lookup of held containers skips the models and reads a single field.
 */
#include "features/container_bookings/data/repositories/container_booking_repository.h"

#include "core/pocketbase/filter.h"
#include "core/pocketbase/page_reader.h"
#include "core/pocketbase/related_models.h"
#include "core/state/serial_work.h"
#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;

namespace
{
// The one place that names the collection for every request here.
const QString bookingsCollection = u"container_bookings"_s;

// Shared by the full read and the writes, so a booking returned from a save carries the same
// related records as one from the list.
pb::QueryOptions expanded()
{
    pb::QueryOptions options;
    options.expand = u"client,construction_site,assigned_container,vehicle,linked_offers"_s;
    return options;
}
} // namespace

QCoro::Task<QList<ContainerBookingModel>> ContainerBookingRepository::getAll() const
{
    auto options = expanded();
    options.sort = u"-created"_s;
    options.skipTotal = true;
    // Thousands of expanded bookings: each page is made into bookings on the worker while the next
    // ones travel and arrive.
    struct Made {
        QList<ContainerBookingModel> bookings;
        pb::RelatedModels related;
    };
    // Held by shared_ptr and copied into every job, so the list and the related records outlive
    // this coroutine's frame if a page read throws while jobs are still queued. Jobs touch both
    // without a lock, which relies on them running one after another.
    auto made = std::make_shared<Made>();
    SerialWork work;
    std::function<void(QList<pb::RecordModel> &&)> take = [&work, made](QList<pb::RecordModel> &&page) {
        // The page is moved into the job, so the job owns its records and the callback can return
        // at once.
        work.add([made, records = std::move(page)] {
            // no reserve per page: growing by one page each time would move every booking made so far
            for (const auto &record : records)
                made->bookings.append(ContainerBookingModel::fromRecord(record, &made->related));
        });
    };
    co_await pb::forEachPage(pb(), bookingsCollection, options, std::move(take));
    // The last page having arrived does not mean it has been converted. Taking the list before
    // this wait would read it while a job still appends.
    co_await pb::finishedWork(pb(), work.done());
    QList<ContainerBookingModel> bookings = std::move(made->bookings);
    co_return bookings;
}

QCoro::Task<ContainerBookingModel> ContainerBookingRepository::create(QJsonObject body) const
{
    return createModel<ContainerBookingModel>(bookingsCollection, containerBookingCreateBody(std::move(body)),
                                              expanded());
}

QCoro::Task<ContainerBookingModel> ContainerBookingRepository::update(QString id, QJsonObject body) const
{
    return updateModel<ContainerBookingModel>(bookingsCollection, std::move(id), std::move(body), expanded());
}

QCoro::Task<ContainerBookingModel> ContainerBookingRepository::acceptBooking(QString id,
                                                                             QString containerId) const
{
    return updateModel<ContainerBookingModel>(bookingsCollection, std::move(id),
                                              containerBookingAcceptBody(containerId), expanded());
}

QCoro::Task<ContainerBookingModel> ContainerBookingRepository::declineBooking(QString id) const
{
    return updateModel<ContainerBookingModel>(bookingsCollection, std::move(id),
                                              containerBookingDeclineBody(), expanded());
}

QCoro::Task<> ContainerBookingRepository::remove(QString id) const
{
    co_await pb().collection(bookingsCollection).remove(id);
}

QCoro::Task<QSet<QString>> ContainerBookingRepository::heldContainerIds(QString exceptBookingId,
                                                                        QDate day) const
{
    pb::QueryOptions options;
    // a stored date reads "2024-05-01 00:00:00.000Z", which sorts at or after "2024-05-01"
    options.filter = pb::filter(u"status = {:accepted} && assigned_container != \"\" && id != {:self} && "
                                u"(end_date = \"\" || end_date >= {:day})"_s,
                                {{u"accepted"_s, wireString(BookingStatus::accepted)},
                                 {u"self"_s, exceptBookingId},
                                 {u"day"_s, toIsoDate(day)}});
    // With one field fetched, these records cannot be made into booking models.
    options.fields = u"assigned_container"_s;
    options.skipTotal = true;
    const auto records = co_await pb().collection(bookingsCollection).getFullList(options);
    // A set, so a container named by two accepted bookings counts once.
    QSet<QString> held;
    for (const auto &record : records)
        held.insert(record.getString(u"assigned_container"_s));
    co_return held;
}
