#include "features/weighing/data/models/number_plate_model.h"

NumberPlateModel NumberPlateModel::fromRecord(const pb::RecordModel &)
{
    return {};
}
QJsonObject NumberPlateModel::toJson() const
{
    return {};
}
