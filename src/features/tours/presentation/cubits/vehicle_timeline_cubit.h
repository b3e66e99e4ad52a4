#pragma once
#include "core/state/cubit.h"
#include "features/shared/presentation/week_timeline.h"
#include "features/tours/data/models/tour_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

class TourRepository;
class VehicleRepository;

struct VehicleTimelineInitial {
    bool operator==(const VehicleTimelineInitial &) const = default;
};
struct VehicleTimelineLoading {
    bool operator==(const VehicleTimelineLoading &) const = default;
};
struct VehicleTimelineLoaded {
    QList<VehicleModel> vehicles;
    QList<TourModel> tours; // by date, each with its stops
    TimelineWindow window;

    int dayCount() const { return window.dayCount(); }
    // One row per vehicle in list order, one bar per tour of it.
    QList<TimelineRow> rows() const;
    bool operator==(const VehicleTimelineLoaded &) const = default;
};
struct VehicleTimelineError {
    QString message;
    bool operator==(const VehicleTimelineError &) const = default;
};
using VehicleTimelineState =
    std::variant<VehicleTimelineInitial, VehicleTimelineLoading, VehicleTimelineLoaded, VehicleTimelineError>;

// The four-week grid of the vehicles and their tours.
class VehicleTimelineCubit : public Cubit<VehicleTimelineState>
{
public:
    VehicleTimelineCubit(std::shared_ptr<VehicleRepository> vehicles, std::shared_ptr<TourRepository> tours);

    // The vehicles, then the tours of the window with their stops. Never throws.
    QCoro::Task<> loadTimeline(TimelineWindow window);
    // Only from a loaded grid: the window a week later or earlier.
    QCoro::Task<> nextWeek();
    QCoro::Task<> previousWeek();

private:
    QCoro::Task<VehicleTimelineLoaded> read(TimelineWindow window);
    QCoro::Task<> step(int weeks);

    std::shared_ptr<VehicleRepository> m_vehicles;
    std::shared_ptr<TourRepository> m_tours;
};

// The bar colour of a tour's status.
QColor tourStatusColor(TourStatus status);
