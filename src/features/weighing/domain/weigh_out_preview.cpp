/*
 * Works out what a weigh-out comes to from two weights, a client, a price list and a chosen
 * material. The quote is all or nothing and lets every refusal through, while the preview catches
 * refusals and returns the parts it could fill. Both follow one chain: the weights give direction
 * and net weight, these narrow the prices, the chosen id is looked up among the narrowed ones, and
 * the tier and the line follow. The list for quantities uses the same narrowing but takes its
 * direction from the caller.
 */
#include "features/weighing/domain/weigh_out_preview.h"

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<BulkGoodsPriceModel> offeredPrice(const QList<BulkGoodsPriceModel> &offered,
                                                const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const auto &price : offered)
        if (price.id == *id)
            return price;
    return std::nullopt;
}

WeighOutQuote WeighOutQuote::of(double weightIn, double weightOut, const ClientModel &client,
                                const QList<BulkGoodsPriceModel> &prices, const QString &materialId,
                                const QString &plate, std::optional<double> quantity, const QDateTime &time)
{
    const WeighingCalculation calculation(weightIn, weightOut);
    const auto available =
        WeighingCalculation::availablePrices(prices, client, calculation.direction(), time);
    // The id is searched in the narrowed list, not in prices, so a price of the other direction or
    // customer type, or one replaced by a newer price, is refused like an unknown id.
    const auto chosen = offeredPrice(available, materialId);
    if (!chosen)
        throw WeighingFormatError(
            u"Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen."_s);
    auto price = WeighingCalculation::effectivePrice(*chosen, available, calculation.netWeight());
    auto line = WeighingCalculation::lineItem(calculation, price, plate, quantity);
    return WeighOutQuote{calculation, std::move(price), std::move(line)};
}

WeighOutPreview WeighOutPreview::of(const Entered &entered, const QList<BulkGoodsPriceModel> &prices,
                                    const QDateTime &time)
{
    WeighOutPreview preview;
    try {
        // A missing second weight becomes not-a-number, which validateWeight refuses, so an empty
        // field and an invalid weight both end in an empty preview.
        preview.calculation = WeighingCalculation(entered.weightIn, entered.weightOut.value_or(std::nan("")));
    } catch (const WeighingFormatError &) {
        return preview;
    }
    if (!entered.client)
        return preview;
    preview.offered =
        WeighingCalculation::availablePrices(prices, *entered.client, preview.calculation->direction(), time);
    preview.chosen = offeredPrice(preview.offered, entered.materialId);
    if (!preview.chosen)
        return preview;
    try {
        // The order decides what survives a refusal: if no tier covers the weight, both effective
        // and line stay none; if only the line is refused, effective is already set and stays.
        preview.effective = WeighingCalculation::effectivePrice(*preview.chosen, preview.offered,
                                                                preview.calculation->netWeight());
        preview.line = WeighingCalculation::lineItem(*preview.calculation, *preview.effective, entered.plate,
                                                     entered.quantity);
    } catch (const WeighingFormatError &) {
        // a tier that does not cover the weight, or a line the rules refuse: nothing to expect yet
    }
    return preview;
}

QList<BulkGoodsPriceModel> quantityPrices(const QList<BulkGoodsPriceModel> &prices, const ClientModel &client,
                                          WeighingDirection direction, const QDateTime &time)
{
    QList<BulkGoodsPriceModel> offered;
    for (const auto &price : WeighingCalculation::availablePrices(prices, client, direction, time)) {
        const auto unit = WeighingCalculation::billingUnit(price.unit);
        if (unit == u"m³"_s || unit == u"Stück"_s)
            offered.append(price);
    }
    return offered;
}
