#pragma once
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What a weigh-out comes to with the prices held: the two weights, the price that applies (the
// chosen one or its flat-rate tier) and the line. The server works the same out when it stores the
// weigh-out; the visit checks it before it sends.
struct WeighOutQuote {
    WeighingCalculation calculation;
    BulkGoodsPriceModel price;
    LineItemModel line;

    // Refuses with a WeighingFormatError: the weights' rules, a chosen price that does not apply to
    // the client, the direction and the time ("Kein gültiger Gewichtspreis …"), a tier that does not
    // cover the weight, and the line's rules.
    static WeighOutQuote of(double weightIn, double weightOut, const ClientModel &client,
                            const QList<BulkGoodsPriceModel> &prices, const QString &materialId,
                            const QString &plate, std::optional<double> quantity, const QDateTime &time);
};

// What a weigh-out comes to from what the operator has entered so far, as the step shows it before
// the press. Each part is none (or empty) until what it needs is there and passes the rules; the
// visit works it out again with WeighOutQuote when the weigh-out is pressed.
struct WeighOutPreview {
    // The open weighing's first weight and plate, and what was typed or picked for the second.
    struct Entered {
        double weightIn = 0;
        std::optional<double> weightOut{};
        std::optional<ClientModel> client{};
        std::optional<QString> materialId{};
        QString plate{};
        std::optional<double> quantity{};
    };

    std::optional<WeighingCalculation> calculation{}; // once the second weight passes
    QList<BulkGoodsPriceModel> offered{};             // for the client and the direction, at the time
    std::optional<BulkGoodsPriceModel> chosen{};      // the offered price of the material picked
    std::optional<BulkGoodsPriceModel> effective{};   // the chosen one or its flat-rate tier
    std::optional<LineItemModel> line{};

    static WeighOutPreview of(const Entered &entered, const QList<BulkGoodsPriceModel> &prices,
                              const QDateTime &time);
};

// The offered price under the id; none without an id.
std::optional<BulkGoodsPriceModel> offeredPrice(const QList<BulkGoodsPriceModel> &offered,
                                                const std::optional<QString> &id);

// The prices a quantity booked without the scale may take: those for the client and the direction
// at the time that are billed by m³ or Stück.
QList<BulkGoodsPriceModel> quantityPrices(const QList<BulkGoodsPriceModel> &prices, const ClientModel &client,
                                          WeighingDirection direction, const QDateTime &time);
