#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/weighing/data/models/number_plate_model.h"

#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

// Data access on number_plates. Keeps the session's record-server client; no work at construction.
class NumberPlateRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every plate in plate order, client and site expanded.
    QCoro::Task<QList<NumberPlateModel>> getAll() const;
    // The body goes out unchanged; the answer has client and site expanded.
    QCoro::Task<NumberPlateModel> create(QJsonObject body) const;
    // A vehicle remembered with its usual client and site (empty: none).
    QCoro::Task<NumberPlateModel> remember(QString plate, QString clientId, QString siteId) const;
};
