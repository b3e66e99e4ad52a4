#pragma once
#include <memory>

class EquipmentTimelineCubit;
class WeekTimelineView;

// The equipment's four-week grid: one row per piece, with its own use on a site, its
// maintenance and its rentals. It loads the current four weeks at once and closes the state
// holder when it goes.
WeekTimelineView *makeEquipmentTimelineView(std::shared_ptr<EquipmentTimelineCubit> cubit);
