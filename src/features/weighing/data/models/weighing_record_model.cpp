#include "features/weighing/data/models/weighing_record_model.h"

WeighingRecordModel WeighingRecordModel::fromRecord(const pb::RecordModel &)
{
    return {};
}
QJsonObject WeighingRecordModel::toJson() const
{
    return {};
}
QString WeighingRecordModel::orderNumber() const
{
    return {};
}
QString WeighingRecordModel::receiptNumber() const
{
    return {};
}
QString WeighingRecordModel::clientDisplay() const
{
    return {};
}
bool WeighingRecordModel::isQuantity() const
{
    return false;
}
QString WeighingRecordModel::weightInDisplay() const
{
    return {};
}
QString WeighingRecordModel::weightOutDisplay() const
{
    return {};
}
QString WeighingRecordModel::netWeightDisplay() const
{
    return {};
}
QString WeighingRecordModel::weightInTimeDisplay() const
{
    return {};
}
QString formatTonnes(double)
{
    return {};
}
