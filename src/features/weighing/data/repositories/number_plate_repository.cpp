#include "features/weighing/data/repositories/number_plate_repository.h"

QCoro::Task<QList<NumberPlateModel>> NumberPlateRepository::getAll() const
{
    co_return {};
}
QCoro::Task<NumberPlateModel> NumberPlateRepository::create(QJsonObject) const
{
    co_return {};
}
