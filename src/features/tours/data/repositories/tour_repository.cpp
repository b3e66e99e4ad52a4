/*
 * Reads, writes and saves tours with their stops through the session's record-server client. Lists
 * with stops come from two parallel reads, one of tours and one of stops, which are joined by tour
 * id once both are complete. A save works on a shared draft: each record passes through one helper
 * that chooses between update and create, and the draft records what the server confirmed. That
 * bookkeeping is what lets a later save with the same draft continue after a failure, so its order
 * relative to the requests matters.
 */
#include "features/tours/data/repositories/tour_repository.h"

#include "core/pocketbase/filter.h"
#include "core/state/serial_work.h"
#include "core/utils/random_id.h"

#include <QHash>
#include <exception>

using namespace Qt::StringLiterals;

namespace
{
const QString toursCollection = u"tours"_s;
const QString stepsCollection = u"tour_steps"_s;
// Asked for in the reads that build tours with their stops; the stops of a booking are read
// without it.
const QString stepExpand = u"site,container"_s;

bool isNotFound(const pb::ClientException &error)
{
    return error.statusCode() == 404;
}

// The tours in their order, each with its stops out of one list sorted by order_index.
QList<TourModel> joined(const QList<pb::RecordModel> &tours,
                        const QHash<QString, QList<TourStepModel>> &byTour)
{
    // A tour with no entry in the hash gets an empty stop list, and stops whose tour is not among
    // the records are left out.
    QList<TourModel> result;
    result.reserve(tours.size());
    for (const auto &record : tours)
        result.append(TourModel::fromRecord(record, byTour.value(record.id())));
    return result;
}

} // namespace

// Marks the tour and every stop as stored, so the first save updates them and creates only the
// stops added since. Empty notes and an empty container id become absent values.
TourDraft TourDraft::of(const TourModel &tour)
{
    TourDraft draft;
    draft.tourId = tour.id;
    draft.stored.insert(tour.id);
    draft.tour = {tour.vehicleId, tour.date, tour.status,
                  tour.notes.isEmpty() ? std::nullopt : std::optional<QString>(tour.notes)};
    for (const auto &step : tour.steps) {
        TourStepFormValues values{step.siteId, step.action,
                                  step.containerId.isEmpty() ? std::nullopt
                                                             : std::optional<QString>(step.containerId),
                                  step.completed, step.estimatedHours};
        draft.steps.append(TourStepDraft{step.id, values});
        draft.stored.insert(step.id);
    }
    return draft;
}

// An index outside the list is ignored. A stop without an id was never sent to the server, so it
// leaves the list and needs no deletion.
void TourDraft::removeStep(qsizetype index)
{
    if (index < 0 || index >= steps.size())
        return;
    // The reference points into the element about to be removed, so the id must be copied into the
    // removal list first.
    if (const auto &id = steps.at(index).id)
        removedStepIds.append(*id);
    steps.removeAt(index);
}

QCoro::Task<QList<TourModel>> TourRepository::toursWithSteps(QString tourFilter, QString stepFilter) const
{
    pb::QueryOptions tourOptions;
    tourOptions.filter = tourFilter;
    // Without a filter the newest tour comes first; a filtered day or range runs from the earliest
    // date onwards.
    tourOptions.sort = tourFilter.isEmpty() ? u"-date"_s : u"date"_s;
    tourOptions.expand = u"vehicle"_s;
    pb::QueryOptions stepOptions;
    stepOptions.filter = stepFilter;
    // Stops are appended to their tour in the order they arrive, so this sort alone decides the
    // stop order within each tour.
    stepOptions.sort = u"order_index"_s;
    stepOptions.expand = stepExpand;
    // each page of stops is read into models on the worker while the pages after it travel
    auto byTour = std::make_shared<QHash<QString, QList<TourStepModel>>>();
    SerialWork work;
    // The jobs share ownership of the hash and fill it without a lock, which relies on them
    // running one after another. The reference to the local work queue holds because the page read
    // is awaited before this call ends.
    std::function<void(QList<pb::RecordModel> &&)> take = [&work, byTour](QList<pb::RecordModel> &&page) {
        work.add([byTour, records = std::move(page)] {
            for (const auto &record : records) {
                auto step = TourStepModel::fromRecord(record);
                (*byTour)[step.tourId].append(std::move(step));
            }
        });
    };
    // The stops do not wait for the tours: both lists travel at once. Neither read outlives the
    // call, so a failed one waits for the other before its failure is passed on.
    auto tourRead = pb().collection(toursCollection).getFullList(tourOptions);
    auto stepRead = pb::forEachPage(pb(), stepsCollection, stepOptions, std::move(take));
    // C++ does not allow co_await inside a catch handler, so a failure is kept here while the
    // other read is awaited.
    std::exception_ptr failure;
    QList<pb::RecordModel> tours;
    try {
        auto read = co_await std::move(tourRead);
        tours = std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(stepRead);
        // Receiving the last page does not mean it has been grouped; the hash may be read only
        // once the queued jobs are done.
        co_await pb::finishedWork(pb(), work.done());
    } catch (...) {
        // When both reads fail, the failure of the tour read is the one passed on.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return joined(tours, *byTour);
}

QCoro::Task<QList<TourModel>> TourRepository::getAll() const
{
    return toursWithSteps(QString(), QString());
}

QCoro::Task<TourModel> TourRepository::getById(QString id) const
{
    pb::QueryOptions tourOptions;
    tourOptions.expand = u"vehicle"_s;
    // The tour is read before its stops, so a failure here ends the call without a second request.
    const auto tour = co_await pb().collection(toursCollection).getOne(id, tourOptions);
    auto steps = co_await stepsOf(id);
    co_return TourModel::fromRecord(tour, std::move(steps));
}

QCoro::Task<QList<TourStepModel>> TourRepository::stepsOf(QString tourId) const
{
    pb::QueryOptions options;
    options.filter = pb::filter(u"tour = {:id}"_s, {{u"id"_s, tourId}});
    options.sort = u"order_index"_s;
    options.expand = stepExpand;
    const auto steps = co_await pb().collection(stepsCollection).getFullList(options);
    co_return pb::modelsOf<TourStepModel>(steps);
}

QCoro::Task<QList<TourStepModel>> TourRepository::getStepsOfBooking(QString bookingId) const
{
    pb::QueryOptions options;
    options.filter = pb::filter(u"booking = {:id}"_s, {{u"id"_s, bookingId}});
    options.sort = u"order_index"_s;
    const auto steps = co_await pb().collection(stepsCollection).getFullList(options);
    co_return pb::modelsOf<TourStepModel>(steps);
}

QCoro::Task<QList<TourModel>> TourRepository::getByDate(QDate day) const
{
    // The day is a half-open range: for the 5th it runs from the 5th up to but excluding the 6th,
    // so a stored time of day does not matter. Both filters must use the same bounds, or tours and
    // stops would not match up.
    const pb::FilterParams params{{u"day"_s, day}, {u"next"_s, day.addDays(1)}};
    return toursWithSteps(pb::filter(u"date >= {:day} && date < {:next}"_s, params),
                          pb::filter(u"tour.date >= {:day} && tour.date < {:next}"_s, params));
}

QCoro::Task<QList<TourModel>> TourRepository::getByDateRange(QDate first, QDate last) const
{
    pb::QueryOptions options;
    // Adding a day to the last one includes it: the 3rd to the 5th asks for dates before the 6th.
    // Equal arguments give a single day.
    options.filter = pb::filter(u"date >= {:first} && date < {:after}"_s,
                                {{u"first"_s, first}, {u"after"_s, last.addDays(1)}});
    options.sort = u"date"_s;
    options.expand = u"vehicle"_s;
    const auto records = co_await pb().collection(toursCollection).getFullList(options);
    co_return pb::modelsOf<TourModel>(records);
}

QCoro::Task<QList<TourModel>> TourRepository::getByDateRangeWithSteps(QDate first, QDate last) const
{
    const pb::FilterParams params{{u"first"_s, first}, {u"after"_s, last.addDays(1)}};
    return toursWithSteps(pb::filter(u"date >= {:first} && date < {:after}"_s, params),
                          pb::filter(u"tour.date >= {:first} && tour.date < {:after}"_s, params));
}

QCoro::Task<TourModel> TourRepository::create(QJsonObject body) const
{
    const auto record = co_await pb().collection(toursCollection).create(body);
    co_return TourModel::fromRecord(record);
}

QCoro::Task<TourModel> TourRepository::update(QString id, QJsonObject body) const
{
    const auto record = co_await pb().collection(toursCollection).update(id, body);
    // The stops take a second request. If that one fails, the caller gets an error although the
    // tour itself has already been updated.
    auto steps = co_await stepsOf(id);
    auto tour = TourModel::fromRecord(record, std::move(steps));
    co_return tour;
}

QCoro::Task<> TourRepository::remove(QString id) const
{
    co_await pb().collection(toursCollection).remove(id);
}

QCoro::Task<TourStepModel> TourRepository::addStep(QJsonObject body) const
{
    return createModel<TourStepModel>(stepsCollection, std::move(body));
}

QCoro::Task<TourStepModel> TourRepository::updateStep(QString id, QJsonObject body) const
{
    return updateModel<TourStepModel>(stepsCollection, std::move(id), std::move(body));
}

QCoro::Task<> TourRepository::deleteStep(QString id) const
{
    try {
        co_await pb().collection(stepsCollection).remove(id);
    } catch (const pb::ClientException &error) {
        // Accepting a 404 lets a save repeat a deletion that succeeded but whose answer was lost.
        if (!isNotFound(error))
            throw;
    }
}

QCoro::Task<TourStepModel> TourRepository::completeStep(QString id, bool completed) const
{
    return updateModel<TourStepModel>(stepsCollection, std::move(id), tourStepCompletionBody(completed));
}

// Takes one of three ways: an id not yet confirmed is tried as an update and created on a 404, a
// confirmed id is updated, and a missing id is generated and created. The id pointer aims into the
// draft, which the shared pointer held by this coroutine keeps alive across the requests.
QCoro::Task<> TourRepository::put(QString collection, std::shared_ptr<TourDraft> draft,
                                  std::optional<QString> *id, QJsonObject body) const
{
    auto records = pb().collection(collection);
    if (id->has_value() && !draft->stored.contains(**id)) {
        // an earlier attempt may have stored it before its answer was lost
        bool found = true;
        try {
            co_await records.update(**id, body);
        } catch (const pb::ClientException &error) {
            if (!isNotFound(error))
                throw;
            // The 404 leaves the handler as a flag, because the create that follows has to be
            // awaited outside it.
            found = false;
        }
        if (found) {
            draft->stored.insert(**id);
            co_return;
        }
    }
    if (draft->stored.contains(id->value_or(QString()))) {
        // For a confirmed record a 404 is not turned into a create; it reaches the caller like
        // every other failure.
        co_await records.update(**id, body);
        co_return;
    }
    // Written into the draft before the request goes out. If the answer is lost, the next save
    // finds this id and tries an update first, which avoids a duplicate.
    if (!id->has_value())
        *id = randomRecordId();
    body.insert(u"id"_s, **id);
    co_await records.create(body);
    // Reached only when the create succeeded; a throw skips it and leaves the id unconfirmed.
    draft->stored.insert(**id);
}

QCoro::Task<TourModel> TourRepository::save(std::shared_ptr<TourDraft> draft) const
{
    // The tour goes first because each stop's body carries the tour id, which a new tour receives
    // in this call.
    co_await put(toursCollection, draft, &draft->tourId, tourFormBody(draft->tour));
    const QString tourId = *draft->tourId;

    while (!draft->removedStepIds.isEmpty()) {
        // Copied by value, since the entry is taken off the list before the id is used for the
        // last time.
        const QString id = draft->removedStepIds.first();
        co_await deleteStep(id);
        // Done only after the deletion succeeded, so a failure leaves this id at the head of the
        // list for the next save.
        draft->removedStepIds.removeFirst();
        draft->stored.remove(id);
    }

    // Suppose the second of three new stops is refused. The first is confirmed, the second has an
    // id only, the third has none. The next save updates the first, tries the second as an update
    // and creates it on a 404, then gives the third an id.
    for (qsizetype i = 0; i < draft->steps.size(); ++i) {
        auto &step = draft->steps[i];
        co_await put(stepsCollection, draft, &step.id, tourStepFormBody(tourId, int(i), step.values));
    }

    auto stored = co_await getById(tourId);
    co_return stored;
}
