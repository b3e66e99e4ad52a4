#pragma once
#include "core/constants/enums.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/line_item_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

// A value the weighing rules refuse. message() is the German text the operator sees unchanged;
// the visit tells this error apart from every other failure.
class WeighingFormatError : public std::exception
{
public:
    explicit WeighingFormatError(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The weighing station's rules without network. The object is the result of two weighings; every
// other rule is a static function of its arguments. Every refusal is a WeighingFormatError.
class WeighingCalculation
{
public:
    // First (weigh-in) and second (weigh-out) vehicle weight in tonnes. Both must pass
    // validateWeight and differ by at least one kilogram.
    WeighingCalculation(double firstTons, double secondTons);

    // Whole kilograms in tonnes.
    double firstWeight() const { return m_first; }
    double secondWeight() const { return m_second; }
    double netWeight() const { return m_net; }
    // intake when the vehicle left lighter than it came, else sale.
    WeighingDirection direction() const { return m_direction; }

    // Cents, halves away from zero.
    static double money(double amount);
    // Above 0, at most 1,000,000 t, finite, and at least one kilogram once rounded.
    static void validateWeight(double tons);
    // Tonnes rounded to whole kilograms, halves away from zero.
    static double roundToKilograms(double tons);

    // Upper case; only A to Z, Ä, Ö, Ü and digits are kept. Two plates with one key are one vehicle.
    static QString plateKey(const QString &plate);
    // Trimmed, upper case, every run of white space one blank: the stored form.
    static QString normalizePlate(const QString &plate);

    // "t" or "kg" for the weight units (a leading "pro" is ignored), else none.
    static std::optional<QString> weightUnit(const QString &unit);
    // A weight unit, "m³", "pauschal" or "Stück"; none for a unit that is never billed.
    static std::optional<QString> billingUnit(const QString &unit);

    // The customer type the client's prices are chosen by.
    static BulkGoodsCustomerType customerType(const ClientModel &client);
    // The prices that apply to the client, the direction and the day of the time; of the prices
    // for one material, waste code and unit only the newest one already valid. Sorted by name.
    static QList<BulkGoodsPriceModel> availablePrices(const QList<BulkGoodsPriceModel> &prices,
                                                      const ClientModel &client, WeighingDirection direction,
                                                      const QDateTime &time);
    // The smallest flat-rate tier of the price's group that covers the net weight; the price
    // itself outside a group or for a group member without limit.
    static BulkGoodsPriceModel effectivePrice(const BulkGoodsPriceModel &price,
                                              const QList<BulkGoodsPriceModel> &prices, double netTons);
    // The document line of a completed weighing; the quantity counts only for m³ and Stück.
    static LineItemModel lineItem(const WeighingCalculation &calculation, const BulkGoodsPriceModel &price,
                                  const QString &plate, std::optional<double> quantity = std::nullopt);
    // The document line of a quantity booked without the scale.
    static LineItemModel quantityLine(const BulkGoodsPriceModel &price, double quantity);

    // A line's net: quantity × net unit price in cents; its tax comes from that rounded net.
    static double lineNet(const LineItemModel &line);
    static double lineTax(const LineItemModel &line);
    static double lineGross(const LineItemModel &line);
    // Sums of lines, each line rounded before it is added (as receipts and bills sum them).
    struct Totals {
        double net = 0;
        double tax = 0;
        double gross = 0;
    };
    static Totals totals(const QList<LineItemModel> &lines);

    bool operator==(const WeighingCalculation &) const = default;

private:
    double m_first = 0;
    double m_second = 0;
    double m_net = 0;
    WeighingDirection m_direction = WeighingDirection::sale;
};
