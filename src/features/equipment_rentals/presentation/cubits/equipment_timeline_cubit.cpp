/*
 * Turns the equipment and its rentals into the rows of a week grid and moves the grid's window in
 * time. A load reads both repositories and publishes the loaded state or an error through
 * guardedRun. Stepping takes the window from the loaded state and loads everything again for the
 * shifted one, while the rows are worked out from that state on each call.
 */
#include "features/equipment_rentals/presentation/cubits/equipment_timeline_cubit.h"

#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"

#include <QHash>

using namespace Qt::StringLiterals;
using namespace equipment_timeline;

QList<TimelineRow> EquipmentTimelineLoaded::rows() const
{
    QHash<QString, QList<TimelineBar>> rentalsOf;
    for (const auto &rental : rentals) {
        // A rental with no machine assigned yet has no row to stand in.
        if (rental.equipmentId.isEmpty())
            continue;
        const QString label = rental.client ? rental.client->displayName() : u"Fremdvermietung"_s;
        rentalsOf[rental.equipmentId].append({rental.startDate, rental.endDate, rented, label});
    }
    // An open end reaches one day past the window, so its bar runs over the edge instead of
    // seeming to stop on the last day: with the 28th as last day it ends on the 29th.
    const QDate afterWindow = window.last.addDays(1);
    QList<TimelineRow> result;
    result.reserve(equipment.size());
    for (const auto &item : equipment) {
        QList<TimelineBar> bars;
        if (item.assignmentStart && !item.isAtHomebase) {
            const QString site = item.currentSite ? item.currentSite->nickname : QString();
            bars.append({item.assignmentStart->date(),
                         item.assignmentEnd ? item.assignmentEnd->date() : afterWindow, ownUse,
                         site.isEmpty() ? u"Eigeneinsatz"_s : site});
        }
        if (item.status == EquipmentStatus::inWartung)
            bars.append({window.first, afterWindow, maintenance, u"Wartung"_s});
        bars.append(rentalsOf.value(item.id));
        result.append({item.identifier, displayName(item.category), std::move(bars)});
    }
    return result;
}

EquipmentTimelineCubit::EquipmentTimelineCubit(std::shared_ptr<EquipmentRepository> equipment,
                                               std::shared_ptr<EquipmentRentalRepository> rentals)
    : Cubit(EquipmentTimelineInitial{}), m_equipment(std::move(equipment)), m_rentals(std::move(rentals))
{
}

QCoro::Task<EquipmentTimelineLoaded> EquipmentTimelineCubit::read(TimelineWindow window)
{
    auto equipment = co_await m_equipment->getAll();
    auto rentals = co_await m_rentals->getActiveAndUpcoming();
    EquipmentTimelineLoaded loaded{std::move(equipment), std::move(rentals), window};
    co_return loaded;
}

QCoro::Task<> EquipmentTimelineCubit::loadTimeline(TimelineWindow window)
{
    return guardedRun<EquipmentTimelineLoading, EquipmentTimelineLoaded, EquipmentTimelineError>(
        read(window));
}

QCoro::Task<> EquipmentTimelineCubit::step(int weeks)
{
    // Keeps the cubit alive while the load is awaited.
    const auto self = shared_from_this();
    const auto *loaded = std::get_if<EquipmentTimelineLoaded>(&state());
    if (!loaded)
        co_return;
    // Worked out before the load, because a change of state replaces what loaded points to.
    const TimelineWindow next = loaded->window.shiftedByWeeks(weeks);
    co_await loadTimeline(next);
}

QCoro::Task<> EquipmentTimelineCubit::nextWeek()
{
    return step(1);
}

QCoro::Task<> EquipmentTimelineCubit::previousWeek()
{
    return step(-1);
}
