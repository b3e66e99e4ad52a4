#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/repository_base.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/data/models/named_refs.h"
#include "features/shared/data/repositories/reference_repository.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on equipment. Keeps the session's record-server client; no work at construction
// and no cache. Every failure of the client reaches the caller unchanged.
class EquipmentRepository : public RepositoryBase
{
public:
    explicit EquipmentRepository(pb::PbClient &pb) : RepositoryBase(pb), m_references(pb) {}

    // Every item by equipment number, with its site expanded.
    QCoro::Task<QList<EquipmentModel>> getAll() const;
    // The rentable items of that category whose stored status is available, by equipment number.
    QCoro::Task<QList<EquipmentModel>> getRentableByCategory(EquipmentCategory category) const;
    // The same for a category as stored text (a rental's requested category, say); the text is
    // bound into the filter, so it matches only itself.
    QCoro::Task<QList<EquipmentModel>> getRentableByCategory(QString categoryName) const;
    // Create and update expand nothing: the answer has the site's id but not the site.
    QCoro::Task<EquipmentModel> create(QJsonObject body) const;
    QCoro::Task<EquipmentModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;
    // The sites an item can be sent to: status "aktiv" or "geplant", by nickname.
    QCoro::Task<QList<SiteRef>> getAssignableSites() const { return m_references.getOpenSites(); }

private:
    QCoro::Task<QList<EquipmentModel>> list(pb::QueryOptions options) const;

    ReferenceRepository m_references;
};
