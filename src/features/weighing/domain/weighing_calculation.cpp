#include "features/weighing/domain/weighing_calculation.h"

WeighingFormatError::WeighingFormatError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

WeighingCalculation::WeighingCalculation(double firstTons, double secondTons)
    : m_first(firstTons), m_second(secondTons)
{
}
double WeighingCalculation::money(double amount)
{
    return amount;
}
void WeighingCalculation::validateWeight(double) {}
double WeighingCalculation::roundToKilograms(double tons)
{
    return tons;
}
QString WeighingCalculation::plateKey(const QString &plate)
{
    return plate;
}
QString WeighingCalculation::normalizePlate(const QString &plate)
{
    return plate;
}
std::optional<QString> WeighingCalculation::weightUnit(const QString &)
{
    return std::nullopt;
}
std::optional<QString> WeighingCalculation::billingUnit(const QString &)
{
    return std::nullopt;
}
BulkGoodsCustomerType WeighingCalculation::customerType(const ClientModel &)
{
    return BulkGoodsCustomerType::business;
}
QList<BulkGoodsPriceModel> WeighingCalculation::availablePrices(const QList<BulkGoodsPriceModel> &prices,
                                                                const ClientModel &, WeighingDirection,
                                                                const QDateTime &)
{
    return prices;
}
BulkGoodsPriceModel WeighingCalculation::effectivePrice(const BulkGoodsPriceModel &price,
                                                        const QList<BulkGoodsPriceModel> &, double)
{
    return price;
}
LineItemModel WeighingCalculation::lineItem(const WeighingCalculation &, const BulkGoodsPriceModel &,
                                            const QString &, std::optional<double>)
{
    return {};
}
LineItemModel WeighingCalculation::quantityLine(const BulkGoodsPriceModel &, double)
{
    return {};
}
