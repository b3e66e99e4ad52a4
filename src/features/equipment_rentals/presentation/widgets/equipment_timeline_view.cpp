/*
 * Builds the grid view with three labelled kinds of entry, own use, rental to others and
 * maintenance, then ties it to the cubit through bindWeekTimeline, whose type arguments name the
 * cubit's loading, loaded and error states.
 */
#include "features/equipment_rentals/presentation/widgets/equipment_timeline_view.h"

#include "features/equipment_rentals/presentation/cubits/equipment_timeline_cubit.h"
#include "features/shared/presentation/week_timeline_binding.h"

using namespace Qt::StringLiterals;

WeekTimelineView *makeEquipmentTimelineView(std::shared_ptr<EquipmentTimelineCubit> cubit)
{
    auto *view = new WeekTimelineView(u"Gerät"_s, {{u"Eigeneinsatz"_s, equipment_timeline::ownUse},
                                                   {u"Fremdvermietung"_s, equipment_timeline::rented},
                                                   {u"Wartung"_s, equipment_timeline::maintenance}});
    return bindWeekTimeline<EquipmentTimelineLoading, EquipmentTimelineLoaded, EquipmentTimelineError>(
        view, std::move(cubit));
}
