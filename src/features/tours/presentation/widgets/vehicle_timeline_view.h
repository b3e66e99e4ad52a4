#pragma once
#include <memory>

class VehicleTimelineCubit;
class WeekTimelineView;

// The vehicles' four-week grid: one row per vehicle, a bar for each tour on its day in the
// tour's status colour, labelled with the site of its first stop. It loads the current four
// weeks at once and closes the state holder when it goes.
WeekTimelineView *makeVehicleTimelineView(std::shared_ptr<VehicleTimelineCubit> cubit);
