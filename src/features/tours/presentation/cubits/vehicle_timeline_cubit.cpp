/*
 * Reads the vehicles, then the tours of a date window, joins both in one loaded state and groups
 * the tours into a row per vehicle on request. Paging starts from the window kept in that loaded
 * state and runs through the same load as the first one.
 */
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"

#include "core/theme/status_colors.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

#include <QHash>

using namespace Qt::StringLiterals;

QColor tourStatusColor(TourStatus status)
{
    switch (status) {
    case TourStatus::geplant:
        return StatusColors::blue;
    case TourStatus::aktiv:
        return StatusColors::green;
    case TourStatus::abgeschlossen:
        break;
    }
    return StatusColors::grey;
}

QList<TimelineRow> VehicleTimelineLoaded::rows() const
{
    // Grouped by vehicle first, so each row needs one lookup. A tour whose vehicle is not in the
    // list gets no row.
    QHash<QString, QList<TimelineBar>> barsOf;
    for (const auto &tour : tours) {
        QString label = u"Touren"_s;
        if (!tour.steps.isEmpty() && tour.steps.first().siteName && !tour.steps.first().siteName->isEmpty())
            label = *tour.steps.first().siteName;
        // A bar ends on the day after the tour: one on 3 March runs from 3 to 4 March.
        barsOf[tour.vehicleId].append({tour.date, tour.date.addDays(1), tourStatusColor(tour.status), label});
    }
    QList<TimelineRow> result;
    result.reserve(vehicles.size());
    for (const auto &vehicle : vehicles)
        result.append({vehicle.nickname, displayName(vehicle.type), barsOf.value(vehicle.id)});
    return result;
}

VehicleTimelineCubit::VehicleTimelineCubit(std::shared_ptr<VehicleRepository> vehicles,
                                           std::shared_ptr<TourRepository> tours)
    : Cubit(VehicleTimelineInitial{}), m_vehicles(std::move(vehicles)), m_tours(std::move(tours))
{
}

QCoro::Task<VehicleTimelineLoaded> VehicleTimelineCubit::read(TimelineWindow window)
{
    auto vehicles = co_await m_vehicles->getAll();
    auto tours = co_await m_tours->getByDateRangeWithSteps(window.first, window.last);
    VehicleTimelineLoaded loaded{std::move(vehicles), std::move(tours), window};
    co_return loaded;
}

QCoro::Task<> VehicleTimelineCubit::loadTimeline(TimelineWindow window)
{
    return guardedRun<VehicleTimelineLoading, VehicleTimelineLoaded, VehicleTimelineError>(read(window));
}

QCoro::Task<> VehicleTimelineCubit::step(int weeks)
{
    // Holds the cubit until the load ends, even if its owner lets go meanwhile.
    const auto self = shared_from_this();
    const auto *loaded = std::get_if<VehicleTimelineLoaded>(&state());
    if (!loaded)
        co_return;
    // Worked out before the load, because loaded points into the state that the load replaces.
    const TimelineWindow next = loaded->window.shiftedByWeeks(weeks);
    co_await loadTimeline(next);
}

QCoro::Task<> VehicleTimelineCubit::nextWeek()
{
    return step(1);
}

QCoro::Task<> VehicleTimelineCubit::previousWeek()
{
    return step(-1);
}
