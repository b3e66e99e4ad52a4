#pragma once
// Factories of timeline state holders for the pages that show a timeline: each call gives a new
// holder over the shared repositories (for the list pages: a new view over a new holder). The
// page's scope outlives the page's timelines.
#include "core/state/provider_scope.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/equipment_rentals/presentation/cubits/equipment_timeline_cubit.h"
#include "features/equipment_rentals/presentation/widgets/equipment_timeline_view.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/cubits/vehicle_timeline_cubit.h"
#include "features/tours/presentation/widgets/vehicle_timeline_view.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

#include <functional>
#include <memory>

inline std::function<std::shared_ptr<VehicleTimelineCubit>()> vehicleTimelines(ProviderScope *scope)
{
    return [scope] {
        return std::make_shared<VehicleTimelineCubit>(scope->lookup<VehicleRepository>(),
                                                      scope->lookup<TourRepository>());
    };
}

inline std::function<std::shared_ptr<EquipmentTimelineCubit>()> equipmentTimelines(ProviderScope *scope)
{
    return [scope] {
        return std::make_shared<EquipmentTimelineCubit>(scope->lookup<EquipmentRepository>(),
                                                        scope->lookup<EquipmentRentalRepository>());
    };
}

inline std::function<QWidget *()> vehicleTimelineViews(ProviderScope *scope)
{
    return
        [makeCubit = vehicleTimelines(scope)]() -> QWidget * { return makeVehicleTimelineView(makeCubit()); };
}

inline std::function<QWidget *()> equipmentTimelineViews(ProviderScope *scope)
{
    return [makeCubit = equipmentTimelines(scope)]() -> QWidget * {
        return makeEquipmentTimelineView(makeCubit());
    };
}
