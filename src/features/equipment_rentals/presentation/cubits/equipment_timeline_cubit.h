#pragma once
#include "core/state/cubit.h"
#include "core/theme/status_colors.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/shared/presentation/week_timeline.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

class EquipmentRepository;
class EquipmentRentalRepository;

struct EquipmentTimelineInitial {
    bool operator==(const EquipmentTimelineInitial &) const = default;
};
struct EquipmentTimelineLoading {
    bool operator==(const EquipmentTimelineLoading &) const = default;
};
struct EquipmentTimelineLoaded {
    QList<EquipmentModel> equipment;
    QList<EquipmentRentalModel> rentals; // approved and active ones, by start date
    TimelineWindow window;

    int dayCount() const { return window.dayCount(); }
    // One row per piece of equipment in list order: its own use, its maintenance, then its rentals.
    QList<TimelineRow> rows() const;
    bool operator==(const EquipmentTimelineLoaded &) const = default;
};
struct EquipmentTimelineError {
    QString message;
    bool operator==(const EquipmentTimelineError &) const = default;
};
using EquipmentTimelineState = std::variant<EquipmentTimelineInitial, EquipmentTimelineLoading,
                                            EquipmentTimelineLoaded, EquipmentTimelineError>;

// The four-week grid of the equipment: where it works itself, when it is in maintenance and
// when it is rented out.
class EquipmentTimelineCubit : public Cubit<EquipmentTimelineState>
{
public:
    EquipmentTimelineCubit(std::shared_ptr<EquipmentRepository> equipment,
                           std::shared_ptr<EquipmentRentalRepository> rentals);

    // The equipment, then the approved and active rentals (whatever their dates). Never throws.
    QCoro::Task<> loadTimeline(TimelineWindow window);
    // Only from a loaded grid: the window a week later or earlier.
    QCoro::Task<> nextWeek();
    QCoro::Task<> previousWeek();

private:
    QCoro::Task<EquipmentTimelineLoaded> read(TimelineWindow window);
    QCoro::Task<> step(int weeks);

    std::shared_ptr<EquipmentRepository> m_equipment;
    std::shared_ptr<EquipmentRentalRepository> m_rentals;
};

namespace equipment_timeline
{
inline const QColor ownUse = StatusColors::blue;
inline const QColor rented = StatusColors::green;
inline const QColor maintenance = StatusColors::grey;
} // namespace equipment_timeline
