/*
 * Creates a week grid whose legend pairs three tour statuses with their colours, then binds it to
 * the cubit.
 */
#include "features/tours/presentation/widgets/vehicle_timeline_view.h"

#include "features/shared/presentation/week_timeline_binding.h"
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"

using namespace Qt::StringLiterals;

WeekTimelineView *makeVehicleTimelineView(std::shared_ptr<VehicleTimelineCubit> cubit)
{
    auto *view =
        new WeekTimelineView(u"Fahrzeug"_s, {{u"Geplant"_s, tourStatusColor(TourStatus::geplant)},
                                             {u"Aktiv"_s, tourStatusColor(TourStatus::aktiv)},
                                             {u"Erledigt"_s, tourStatusColor(TourStatus::abgeschlossen)}});
    // The template arguments name the cubit's loading, loaded and error states, in that order;
    // ownership of the cubit's shared pointer passes to the binding.
    return bindWeekTimeline<VehicleTimelineLoading, VehicleTimelineLoaded, VehicleTimelineError>(
        view, std::move(cubit));
}
