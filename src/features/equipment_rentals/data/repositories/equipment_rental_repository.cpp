/*
 * Reads and writes rental records through the PocketBase client and works out which equipment is
 * free for a rental's period. The list reads go through list and the four status changes through
 * changeStatus, so they share one set of expanded relations. approvableEquipment joins two reads:
 * the rentable equipment of the category, minus the ids from heldEquipmentIds. That method and
 * getActiveAndUpcoming both use holdingStatuses, so they agree on which rentals occupy a machine.
 */
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"

#include "core/pocketbase/filter.h"
#include "core/utils/date_utils.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace
{
const QString rentalCollection = u"equipment_rentals"_s;
const QString rentalExpand = u"client,equipment,construction_site,linked_offers"_s;

pb::QueryOptions expanded()
{
    pb::QueryOptions options;
    options.expand = rentalExpand;
    return options;
}

// The parentheses keep the two statuses together when heldEquipmentIds appends its && conditions;
// without them those conditions could end up applying to one status only.
QString holdingStatuses()
{
    return pb::filter(u"(status = {:approved} || status = {:active})"_s,
                      {{u"approved"_s, wireString(RentalStatus::approved)},
                       {u"active"_s, wireString(RentalStatus::active)}});
}
} // namespace

QCoro::Task<QList<EquipmentRentalModel>> EquipmentRentalRepository::list(pb::QueryOptions options) const
{
    // Overwrites an expand set by the caller, so every listed model carries the same related
    // records.
    options.expand = rentalExpand;
    return pb::fullListOf<EquipmentRentalModel>(pb(), rentalCollection, options);
}

QCoro::Task<QList<EquipmentRentalModel>> EquipmentRentalRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"-start_date"_s;
    return list(std::move(options));
}

QCoro::Task<QList<EquipmentRentalModel>> EquipmentRentalRepository::getActiveAndUpcoming() const
{
    pb::QueryOptions options;
    options.filter = holdingStatuses();
    options.sort = u"start_date"_s;
    return list(std::move(options));
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::create(QJsonObject body) const
{
    return createModel<EquipmentRentalModel>(rentalCollection, equipmentRentalCreateBody(std::move(body)),
                                             expanded());
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::update(QString id, QJsonObject body) const
{
    return updateModel<EquipmentRentalModel>(rentalCollection, std::move(id), std::move(body), expanded());
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::changeStatus(QString id, QJsonObject body) const
{
    // The same write as update, used with the bodies from rentalStatusBody.
    return updateModel<EquipmentRentalModel>(rentalCollection, std::move(id), std::move(body), expanded());
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::approveRental(QString id,
                                                                           QString equipmentId) const
{
    return changeStatus(std::move(id), rentalStatusBody(RentalStatus::approved, std::move(equipmentId)));
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::rejectRental(QString id) const
{
    return changeStatus(std::move(id), rentalStatusBody(RentalStatus::rejected));
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::activateRental(QString id) const
{
    return changeStatus(std::move(id), rentalStatusBody(RentalStatus::active));
}

QCoro::Task<EquipmentRentalModel> EquipmentRentalRepository::completeRental(QString id) const
{
    return changeStatus(std::move(id), rentalStatusBody(RentalStatus::completed));
}

QCoro::Task<> EquipmentRentalRepository::remove(QString id) const
{
    co_await pb().collection(rentalCollection).remove(id);
}

QCoro::Task<QSet<QString>> EquipmentRentalRepository::heldEquipmentIds(QDate from, QDate to,
                                                                       QString exceptRentalId) const
{
    // A reversed period is turned round, not treated as empty: the 5th to the 2nd is checked as
    // the 2nd to the 5th.
    if (to < from)
        std::swap(from, to);
    // date fields are stored as "yyyy-MM-dd HH:mm:ss.zzzZ" and compared as text: whole-day bounds;
    // as the server counts it, a rental without an end runs on for good, one without a start from
    // the beginning
    pb::QueryOptions options;
    // Two periods overlap when each starts no later than the other ends. For the 10th to the 12th,
    // a rental starting on the 12th is held, because its start is not after the last bound; one
    // that ended on the 9th is not, because its end lies before the first bound. Rentals without
    // equipment are left out, as they would add an empty id, and the rental being approved is left
    // out so that it does not block its own machine.
    options.filter =
        holdingStatuses() +
        pb::filter(u" && equipment != '' && id != {:self} && (start_date = '' || start_date <= {:last}) && "
                   u"(end_date = '' || end_date >= {:first})"_s,
                   {{u"self"_s, exceptRentalId},
                    {u"last"_s, QString(toIsoDate(to) + u" 23:59:59.999Z"_s)},
                    {u"first"_s, QString(toIsoDate(from) + u" 00:00:00.000Z"_s)}});
    // Only the equipment id is used below, so this read asks for two fields and expands nothing.
    options.fields = u"id,equipment"_s;
    const auto records = co_await pb().collection(rentalCollection).getFullList(options);
    // A machine held by several rentals appears once.
    QSet<QString> held;
    for (const auto &record : records)
        held.insert(record.getString(u"equipment"_s));
    co_return held;
}

QCoro::Task<QList<EquipmentModel>>
EquipmentRentalRepository::approvableEquipment(EquipmentRentalModel rental,
                                               const EquipmentRepository &equipment) const
{
    auto offering = equipment.getRentableByCategory(rental.requestedCategory);
    const auto offered = co_await offering;
    auto holding =
        heldEquipmentIds(rental.startDate, rental.endDate, rental.id); // no temporaries in the co_await
    const auto held = co_await holding;
    // Filtering keeps the order of the equipment read: offered A, B, C with B held gives A, C.
    // Held ids of other categories match nothing and have no effect.
    QList<EquipmentModel> free;
    for (const auto &item : offered)
        if (!held.contains(item.id))
            free.append(item);
    co_return free;
}
