/*
 * Reads and writes equipment records through the client kept by the base class. Both kinds of list
 * read end in list, which fixes the order and the expanded site and turns records into models, so
 * they differ only in their filter. Create and update pass the collection name to the base class's
 * helpers.
 */
#include "features/equipment/data/repositories/equipment_repository.h"

#include "core/pocketbase/filter.h"

using namespace Qt::StringLiterals;

namespace
{
const QString equipmentCollection = u"equipment"_s;
}

QCoro::Task<QList<EquipmentModel>> EquipmentRepository::list(pb::QueryOptions options) const
{
    // Sort and expand are overwritten whatever the caller set; the other options go through
    // unchanged.
    options.sort = u"identifier"_s;
    options.expand = u"current_site"_s;
    const auto records = co_await pb().collection(equipmentCollection).getFullList(options);
    co_return pb::modelsOf<EquipmentModel>(records);
}

QCoro::Task<QList<EquipmentModel>> EquipmentRepository::getAll() const
{
    return list({});
}

QCoro::Task<QList<EquipmentModel>>
EquipmentRepository::getRentableByCategory(EquipmentCategory category) const
{
    return getRentableByCategory(wireString(category));
}

QCoro::Task<QList<EquipmentModel>> EquipmentRepository::getRentableByCategory(QString categoryName) const
{
    // This is a coroutine, so an exception from building the filter reaches the caller through the
    // task, like a failed request.
    pb::QueryOptions options;
    // throws before any request for a text the binder cannot write
    options.filter =
        pb::filter(u"category = {:category} && is_rentable = true && status = {:status}"_s,
                   {{u"category"_s, categoryName}, {u"status"_s, wireString(EquipmentStatus::verfuegbar)}});
    co_return co_await list(std::move(options));
}

QCoro::Task<EquipmentModel> EquipmentRepository::create(QJsonObject body) const
{
    return createModel<EquipmentModel>(equipmentCollection, std::move(body));
}

QCoro::Task<EquipmentModel> EquipmentRepository::update(QString id, QJsonObject body) const
{
    return updateModel<EquipmentModel>(equipmentCollection, std::move(id), std::move(body));
}

// The id is taken by value, so it lives in the coroutine while the request is under way.
QCoro::Task<> EquipmentRepository::remove(QString id) const
{
    co_await pb().collection(equipmentCollection).remove(id);
}
